/*
 * Translates a machine's status bits into a single error code. Each machine generation has a
 * constant table, and StatusErrorFor walks it from the top and stops at the first rule that holds,
 * so the order of the rows is their priority. The tables have static lifetime, which keeps the
 * returned spans valid.
 */
#include "device/status_rules.h"

#include <iterator>

#include "driver_log.h"
#include "rigcore/rigcore_errors.h"

namespace rigcore {
namespace {
// Fills the unused second place of a rule: Holds rejects bit -1, so it can never trigger the rule.
constexpr StatusCondition kNone{-1, false};
constexpr StatusCondition Set(int bit) { return {bit, true}; }
constexpr StatusCondition Clear(int bit) { return {bit, false}; }

// The last row applies when bit 10 is set or bit 11 is clear. A word of all zeros therefore yields
// ERR_MACHINE_STATUS_2131, not "no error".
constexpr StatusRule kFlexoQOR[] = {
    {Set(1), kNone, ERR_MACHINE_STATUS_2150},     {Set(2), kNone, ERR_STATUS_COVER_HOOD},
    {Set(5), kNone, ERR_MACHINE_STATUS_2128},     {Set(6), kNone, ERR_STATUS_COMPRESSED_AIR},
    {Set(7), kNone, ERR_STATUS_TRANSMISSION},     {Set(8), kNone, ERR_STATUS_WATER_COOLING},
    {Set(9), kNone, ERR_STATUS_LASER_SECURITY},   {Set(10), Clear(11), ERR_MACHINE_STATUS_2131},
};

constexpr StatusRule kMultibeam[] = {
    {Set(1), kNone, ERR_MACHINE_STATUS_2150},   {Set(2), kNone, ERR_STATUS_COVER_HOOD},
    {Set(3), kNone, ERR_MACHINE_STATUS_2129},   {Set(6), kNone, ERR_STATUS_COMPRESSED_AIR},
    {Set(7), kNone, ERR_STATUS_TRANSMISSION},   {Set(10), Clear(11), ERR_MACHINE_STATUS_2131},
    {Set(12), kNone, ERR_MACHINE_STATUS_2127},  {Clear(13), kNone, ERR_MACHINE_STATUS_2127},
    {Set(14), Clear(15), ERR_MACHINE_STATUS_2132},
};

// Bit numbers are not shared between the tables: bit 9 means a missing screen here but laser
// security in kFlexoQOR.
constexpr StatusRule kVajVesk[] = {
    {Set(2), kNone, ERR_STATUS_COVER_HOOD},     {Set(3), kNone, ERR_MACHINE_STATUS_2123},
    {Set(6), kNone, ERR_STATUS_COMPRESSED_AIR}, {Set(7), kNone, ERR_STATUS_TRANSMISSION},
    {Set(9), kNone, ERR_NO_SCREEN_MOUNTED},     {Set(12), Clear(13), ERR_MACHINE_STATUS_2127},
};

constexpr StatusRule kTuVesk[] = {
    {Set(1), kNone, ERR_MACHINE_STATUS_2128},   {Set(2), kNone, ERR_STATUS_COVER_HOOD},
    {Set(3), kNone, ERR_MACHINE_STATUS_2129},   {Set(4), kNone, ERR_MACHINE_STATUS_2130},
    {Set(5), kNone, ERR_NO_SCREEN_MOUNTED},     {Set(6), kNone, ERR_STATUS_COMPRESSED_AIR},
    {Set(7), kNone, ERR_STATUS_TRANSMISSION},   {Set(10), kNone, ERR_MACHINE_STATUS_2131},
    {Clear(11), kNone, ERR_MACHINE_STATUS_2131}, {Set(12), kNone, ERR_MACHINE_STATUS_2127},
    {Clear(13), kNone, ERR_MACHINE_STATUS_2127}, {Set(14), Clear(15), ERR_MACHINE_STATUS_2132},
};

bool Holds(const StatusCondition& c, const int* values) {
  if (c.bit < 0 || c.bit > 15) return false;
  // Only the value 1 counts as set, so a 2 would satisfy a Clear test.
  return (values[c.bit] == 1) == c.set;
}
}  // namespace

StatusRules StatusRulesFlexoQOR() { return kFlexoQOR; }
StatusRules StatusRulesMultibeam() { return kMultibeam; }
StatusRules StatusRulesVajVesk() { return kVajVesk; }
StatusRules StatusRulesTuVesk() { return kTuVesk; }

DWORD StatusErrorFor(StatusRules rules, const int* values) {
  if (!values) return 0;
  // The array needs 16 entries. With bits 2 and 6 both set, kTuVesk reports the cover hood,
  // because that row comes before compressed air.
  for (const StatusRule& rule : rules)
    if (Holds(rule.first, values) || Holds(rule.second, values)) return rule.code;
  return 0;
}

void RecordStatusError(StatusRules rules, const int* values, const char* source) {
  DWORD code = StatusErrorFor(rules, values);
  if (code != 0) RecordError(code, source, __LINE__);
}

}  // namespace rigcore
