#include "default_list.h"

#include <algorithm>
#include <iterator>

namespace rigsetup {
namespace {
// Sorted by id. Values chosen for the emulated flexo machine where no Part
// gives one; every choice is listed in the project's notes.
constexpr DefaultEntry kDefaults[] = {
    {0, 10.0, "SETUP_DRUM_RPM_MIN"},
    {8, 3.0, "SETUP_VALVE_COUNT"},
    {10, 10.0, "SETUP_START_POSITION_MM"},
    {13, 640.0, "SETUP_DEFAULT_REPEAT_MM"},
    {18, 3000.0, "SETUP_MAX_SCREEN_LENGTH_MM"},
    {19, 2000.0, "SETUP_CIRCUMFERENCE_MAX_MM"},
    {20, 200.0, "SETUP_CIRCUMFERENCE_MIN_MM"},
    {21, 1000.0, "SETUP_FIXROL_RPM_MAX"},
    {22, 1000.0, "SETUP_DRUM_RPM_MAX"},
    {34, 1.0, "SETUP_PASS_COUNT"},
    {43, 100.0, "SETUP_HEAD_RETRACT_MM"},
    {46, 1200.0, "SETUP_DRIVE_SPEED_MAX"},
    {71, 640.0, "SETUP_CURRENT_REPEAT_MM"},
    {80, 1.0, "SETUP_WRITE_PATTERN_HEADER"},
    {114, 100.0, "SETUP_VERT_ZOOM_PERCENT"},
    {119, 1.0, "SETUP_EMULATION"},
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
