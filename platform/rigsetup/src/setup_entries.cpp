/*
 * Holds the operator's text and the accepted range of the setup entries and finds one by its id.
 * The setup store uses the result to name entries in messages and to refuse values outside the
 * range. An entry listed without bounds gets the infinite ones of SetupEntryInfo, so no finite
 * value is refused for it.
 */
#include "setup_entries.h"

#include <algorithm>
#include <iterator>

namespace rigsetup {
namespace {

// Leaves a range open at the top: 0 to kInf refuses -1 but takes 5000.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sorted by id. Ranges only where a value beyond is plainly no machine's:
// negative counts, speeds and lengths, more valves than the card drives.
constexpr SetupEntryInfo kEntries[] = {
    {0, "lowest drum rpm", 0, kInf},
    {6, "valve distance (mm)", 0, kInf},
    {7, "measured valve distance (mm)", 0, kInf},
    {8, "number of valves", 0, 256},
    {10, "start position (mm)"},
    {13, "default repeat (mm)", 0, kInf},
    {17, "no display", 0, kInf},
    {18, "longest screen (mm)", 0, kInf},
    {19, "largest circumference (mm)", 0, kInf},
    {20, "smallest circumference (mm)", 0, kInf},
    {21, "highest fixed-roll rpm", 0, kInf},
    {22, "highest drum rpm", 0, kInf},
    {25, "first valve used", 0, 255},
    {28, "rotation on loading (degrees)"},
    {29, "write foreign file"},
    {34, "number of passes", 0, kInf},
    {35, "pass offset (mm)"},
    {43, "head retract distance (mm)"},
    {46, "highest drive speed", 0, kInf},
    {71, "current repeat (mm)", 0, kInf},
    {72, "drum speed delays"},
    {80, "write pattern header"},
    {90, "fan stop delay"},
    {93, "laser data byte", 0, kInf},
    {107, "reference after engraving"},
    {110, "print protocol"},
    {112, "smallest start on small circumferences (mm)", 0, kInf},
    {114, "vertical zoom (%)", 0, kInf},
    {115, "material thickness (mm)", 0, kInf},
    {116, "top margin (mm)"},
    {117, "reference first"},
    {119, "emulation"},
    {120, "repeat output"},
    {122, "drum type"},
};

}  // namespace

const SetupEntryInfo* FindEntryInfo(int id) {
  // The binary search relies on ascending ids; an entry added out of order could make lookups
  // miss.
  auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                             [](const SetupEntryInfo& e, int i) { return e.id < i; });
  // The end is tested before the id is read. Id 9 stops at entry 10 and fails the comparison, 123
  // runs past the last entry, and both give nullptr.
  return it != std::end(kEntries) && it->id == id ? it : nullptr;
}

}  // namespace rigsetup
