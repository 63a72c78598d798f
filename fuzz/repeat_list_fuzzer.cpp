// A repeat list of any bytes, read as the table of circumferences reads it.
// Traps when the table holds more than its room, a value that is not a
// positive finite number, or a label without its value.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cylmain/views/repeat_table.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orvfuzz::WriteInput("QUN_Repeats.txt", data, size);
  CRepeatTable table(path);
  if (table.Count() < 2 || table.Count() > CRepeatTable::kCapacity) __builtin_trap();
  for (int i = 0; i < table.Count(); ++i) {
    const double value = table.Value(i);
    // The last slot is the typed value, 0 until one is typed.
    if (i < table.LastIndex() && !(std::isfinite(value) && value > 0)) __builtin_trap();
    table.Label(i);
  }
  orvfuzz::TrimLog();
  return 0;
}
