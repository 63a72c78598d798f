#include "framework/command_target.h"

namespace framework {

CommandTarget::~CommandTarget() = default;

void CommandTarget::OnCommand(int id, Handler handler) {
  if (handler)
    commands_[id] = std::move(handler);
  else
    commands_.erase(id);
}

void CommandTarget::OnUpdateCommand(int id, UpdateHandler handler) {
  if (handler)
    updates_[id] = std::move(handler);
  else
    updates_.erase(id);
}

bool CommandTarget::HandleCommand(int id) {
  auto it = commands_.find(id);
  if (it == commands_.end()) return false;
  // A copy: the handler may replace itself.
  Handler handler = it->second;
  handler();
  return true;
}

bool CommandTarget::HandleUpdate(CommandUI& ui) {
  auto it = updates_.find(ui.Id());
  if (it == updates_.end()) return false;
  UpdateHandler handler = it->second;
  handler(ui);
  return true;
}

bool CommandTarget::HasCommand(int id) const { return commands_.count(id) != 0; }

}  // namespace framework
