#include "default_list.h"

#include <algorithm>
#include <iterator>

namespace rigsetup {
namespace {
// Sorted by id. Values chosen for the emulated flexo machine where no Part
// gives one; every choice is listed in the project's notes.
constexpr DefaultEntry kDefaults[] = {
    {0, 10.0},
    {8, 3.0},
    {10, 10.0},
    {13, 640.0},
    {18, 3000.0},
    {19, 2000.0},
    {20, 200.0},
    {21, 1000.0},
    {22, 1000.0},
    {34, 1.0},
    {43, 100.0},
    {46, 1200.0},
    {71, 640.0},
    {80, 1.0},
    {114, 100.0},
    {119, 1.0},
};

}  // namespace

const DefaultEntry* DefaultsBegin() { return std::begin(kDefaults); }
const DefaultEntry* DefaultsEnd() { return std::end(kDefaults); }

const DefaultEntry* FindDefault(int id) {
  auto it = std::lower_bound(std::begin(kDefaults), std::end(kDefaults), id,
                             [](const DefaultEntry& e, int i) { return e.id < i; });
  return it != std::end(kDefaults) && it->id == id ? it : nullptr;
}

}  // namespace rigsetup
