#pragma once

#include "orv/machine_records.h"

namespace rigswitch {

// Maps a configured device name to the machine-type record.
class CCheckString {
 public:
  virtual ~CCheckString() = default;
  // Writes the record in every case; TRUE when it is a valid machine.
  BOOL CheckDevice(const char* name, SMASCHINENTYPE* type) const;
};

// One identification try: the driver's record when it has a device, else (on
// the first try only) the configured name's. TRUE when identified.
BOOL IdentifyMachine(SMASCHINENTYPE* type, bool firstTry);

}  // namespace rigswitch
