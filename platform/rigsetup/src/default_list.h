#pragma once

namespace rigsetup {

struct DefaultEntry {
  int id;
  double value;
};

// The shipped default list: what makes the emulated flexo machine run.
const DefaultEntry* FindDefault(int id);
const DefaultEntry* DefaultsBegin();
const DefaultEntry* DefaultsEnd();


// General settings.
inline constexpr const char* kDefaultDevice = "QUN7702";

}  // namespace rigsetup
