#pragma once

#include "faultbook/faultbook.h"

namespace rigcore {

// Records a debug error with the driver's source name for it.
inline void RecordError(DWORD code, const char* source, int line) {
  ORVERROR_SetLastDebugError(code, 0, source, line);
}
// Records the code only when no error is pending, so a chain keeps its first.
inline void RecordErrorIfNone(DWORD code, const char* source, int line) {
  if (!ORVERROR_IsError()) ORVERROR_SetLastDebugError(code, 0, source, line);
}

}  // namespace rigcore

#define RIG_LOG(...) ORVERROR_WriteToLOGFile(__VA_ARGS__)
