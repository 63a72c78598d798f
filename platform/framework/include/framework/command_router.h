#pragma once

// Routes a command id along the chain view, document, frame, application: the
// first target with a handler takes it. Updates follow the same chain; a
// command nobody handles and nobody updates shows disabled. A guard asked
// before every route may refuse a command whatever window gave it.

#include <functional>
#include <vector>

#include "framework/command_target.h"
#include "orv/export.h"

namespace framework {

class ORV_EXPORT CommandRouter {
 public:
  using Chain = std::function<std::vector<CommandTarget*>()>;
  // False refuses the command; the guard has then told the operator why.
  using Guard = std::function<bool(int id)>;

  CommandRouter() = default;
  explicit CommandRouter(Chain chain) : chain_(std::move(chain)) {}
  virtual ~CommandRouter();

  void SetChain(Chain chain) { chain_ = std::move(chain); }
  void SetGuard(Guard guard) { guard_ = std::move(guard); }

  // True when the guard lets the command through (or there is none).
  bool Allows(int id) const;
  // True when a target handled it or the guard refused it.
  virtual bool Route(int id);
  // The state of the command after the chain's update handlers.
  virtual CommandUI Update(int id);

 private:
  std::vector<CommandTarget*> Targets() const;
  Chain chain_;
  Guard guard_;
};

}  // namespace framework
