/*
 * Maps command ids to handlers and runs them, reporting to a caller such as the router whether
 * this target knows the id. Exceptions from command handlers end here as a log entry and an error
 * box; those from update handlers pass through.
 */
#include "framework/command_target.h"

#include "faultbook/faultbook.h"

namespace framework {

namespace {
constexpr DWORD kInternalError = 2001;
}  // namespace

CommandTarget::~CommandTarget() = default;

void CommandTarget::OnCommand(int id, Handler handler) {
  // An empty handler removes the entry, so HasCommand turns false again.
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
  // The last catch of a command: a failure is shown and the program goes on.
  try {
    handler();
  } catch (const faultbook::CodedError& error) {
    ORVERROR_WriteToLOGFile("command %d failed with error %u\n", id, error.code);
    ORVERROR_ShowErrorEx(error.code, nullptr);
  } catch (const std::exception& error) {
    ORVERROR_WriteToLOGFile("command %d failed: %s\n", id, error.what());
    ORVERROR_ShowErrorEx(kInternalError, error.what());
  } catch (...) {
    ORVERROR_WriteToLOGFile("command %d failed\n", id);
    ORVERROR_ShowErrorEx(kInternalError, nullptr);
  }
  // A failed command was still handled; returning false would let the router try it on the next
  // target.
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
