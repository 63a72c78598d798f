#pragma once

// Command handling by id, as the operator application's menus, toolbar and
// accelerators expect: handlers for a command and for its enable/check state.

#include <functional>
#include <unordered_map>

#include "orv/export.h"

namespace framework {

// The state an update handler sets for one command. Only what a handler set
// is applied; the rest stays as it was.
class ORV_EXPORT CommandUI {
 public:
  explicit CommandUI(int id) : id_(id) {}
  int Id() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; enableSet_ = true; }
  // 0 unchecked, 1 checked (2, indeterminate, shows as checked).
  void SetCheck(int check = 1) { check_ = check; checkSet_ = true; }
  bool EnableSet() const { return enableSet_; }
  bool CheckSet() const { return checkSet_; }
  bool Enabled() const { return enabled_; }
  int Check() const { return check_; }

 private:
  int id_;
  bool enabled_ = true;
  bool enableSet_ = false;
  int check_ = 0;
  bool checkSet_ = false;
};

// One link of the routing chain (view, document, frame, application).
class ORV_EXPORT CommandTarget {
 public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandUI&)>;

  virtual ~CommandTarget();

  void OnCommand(int id, Handler handler);
  void OnUpdateCommand(int id, UpdateHandler handler);

  // True when this target handled the command.
  virtual bool HandleCommand(int id);
  // True when this target has an update handler for the id (it ran).
  virtual bool HandleUpdate(CommandUI& ui);
  virtual bool HasCommand(int id) const;

 private:
  std::unordered_map<int, Handler> commands_;
  std::unordered_map<int, UpdateHandler> updates_;
};

}  // namespace framework
