#pragma once

#include "orv/wintypes.h"

namespace faultbook {

struct MessageText {
  DWORD code;
  const char* english;
  const char* german;
};

// The table of every code the system records or shows, sorted by code.
const MessageText* FindMessageText(DWORD code);

}  // namespace faultbook
