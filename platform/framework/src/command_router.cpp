/*
 * Sends a command along a chain of targets until one handles it, and asks the same chain for the
 * command's state. The chain is fetched anew for each call.
 */
#include "framework/command_router.h"

namespace framework {

CommandRouter::~CommandRouter() = default;

std::vector<CommandTarget*> CommandRouter::Targets() const {
  std::vector<CommandTarget*> targets;
  if (chain_) targets = chain_();
  std::erase(targets, nullptr);
  return targets;
}

bool CommandRouter::Allows(int id) const { return !guard_ || guard_(id); }

bool CommandRouter::Route(int id) {
  // A command the guard refuses counts as handled, so the caller sees true although no target ran.
  if (!Allows(id)) return true;
  for (CommandTarget* target : Targets())
    if (target->HandleCommand(id)) return true;
  return false;
}

CommandUI CommandRouter::Update(int id) {
  CommandUI ui(id);
  const std::vector<CommandTarget*> targets = Targets();
  for (CommandTarget* target : targets)
    if (target->HandleUpdate(ui)) break;
  // An update handler that set only the check mark still gets the default enabling below.
  if (ui.EnableSet()) return ui;
  // Nobody decided: enabled exactly when someone would handle it.
  bool handled = false;
  for (CommandTarget* target : targets) handled = handled || target->HasCommand(id);
  ui.Enable(handled);
  return ui;
}

}  // namespace framework
