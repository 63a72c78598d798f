#pragma once

#include <limits>

namespace rigsetup {

// What the operator reads about an entry (in a message that names it) and
// the values it can hold; a value outside them in the file is refused.
struct SetupEntryInfo {
  int id;
  const char* text;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

// nullptr for an id the table does not describe.
const SetupEntryInfo* FindEntryInfo(int id);

}  // namespace rigsetup
