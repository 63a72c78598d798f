#pragma once

// One QAction per command id, shared by the menu, the toolbar and the
// accelerators, built from the resource tables. Triggering an action routes
// its id; updates run before a menu opens and on idle.

#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "framework/command_router.h"
#include "orv/export.h"
#include "uires/resource_types.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace framework {

class ORV_EXPORT CommandActions : public QObject {
 public:
  // Returns the string of an id, nullptr when there is none. Command strings
  // are "prompt\ntooltip".
  using StringLookup = std::function<const char*(int id)>;

  explicit CommandActions(CommandRouter* router, QObject* parent = nullptr);
  ~CommandActions() override;

  void SetRouter(CommandRouter* router) { router_ = router; }
  CommandRouter* Router() const { return router_; }
  void SetStringLookup(StringLookup lookup) { strings_ = std::move(lookup); }

  // The action of an id, made on first use.
  QAction* Action(int id);
  // nullptr when there is no action for the id yet.
  QAction* Find(int id) const;
  const std::map<int, QAction*>& All() const { return actions_; }

  // The menu bar's popups from the template, in order.
  void BuildMenuBar(QMenuBar* bar, const uires::MenuTemplate& menu);
  // Binds each accelerator to its command's action and adds the action to
  // the window, so the keys work wherever the focus is in it.
  void AddAccelerators(QWidget* window, const uires::Accelerator* table, size_t count);
  // The toolbar's buttons in order (0 is a separator); the strip holds one
  // image per button, left to right, in the toolbar's button size.
  void BuildToolBar(QToolBar* bar, const uires::ToolbarTemplate& toolbar,
                    const uires::BitmapResource* strip);

  // Routes the id; true when a target handled it.
  bool Trigger(int id);
  // Runs the update handlers of every action / of one menu's actions.
  void UpdateAll();
  void UpdateMenu(QMenu* menu);
  void UpdateAction(int id, QAction* action);

 private:
  void FillMenu(QMenu* menu, const uires::MenuItem* items, size_t count);
  void ApplyStrings(int id, QAction* action);

  CommandRouter* router_;
  StringLookup strings_;
  std::map<int, QAction*> actions_;
};

}  // namespace framework
