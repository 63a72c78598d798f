#pragma once

// Failures the operator must know for as long as they last (a lock file
// that cannot be opened, a laser line that hung up, a log that cannot be
// written): any thread raises one under a key and clears it by the same key
// when it ends; the user interface shows what is in force. The raiser also
// logs it. Thread-safe; nothing here waits on the user interface.

#include <cstdint>
#include <string>
#include <vector>

#include "orv/export.h"

namespace winsys {

// A key raised again replaces its text. At most kMaxAlerts keys are held; a
// raise beyond them is dropped (the log has it).
inline constexpr size_t kMaxAlerts = 16;
ORV_EXPORT void RaiseAlert(const std::string& key, const std::string& text);
ORV_EXPORT void ClearAlert(const std::string& key);
// The texts in force, in the order they were raised.
ORV_EXPORT std::vector<std::string> Alerts();
// Changes whenever the texts in force change.
ORV_EXPORT uint64_t AlertsSerial();
// Forgets every alert (tests that start anew).
ORV_EXPORT void ResetAlerts();

}  // namespace winsys
