#pragma once

// The fixed table of the parameter set: storage type, range and default of
// each parameter, the same for every file.

#include "params/kgv_parameter.h"

struct KGVTableEntry {
  PARTYPE type;
  double minimum;
  double maximum;
  double defaultValue;
};

// The entry of an index 0 .. 100, nullptr for any other.
const KGVTableEntry* KGVTableEntryOf(int index);
