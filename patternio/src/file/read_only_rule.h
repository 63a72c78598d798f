#pragma once

// Whether an existing file must be treated as read-only: its mode bits, a
// refused read-write open, or a read-only folder. Mode bits decide rather than
// access(), so a process running as root sees what the operator sees.

#include <string>

// False for a name that does not exist (the open reports it).
bool IsReadOnlyByRule(const std::string& name);
