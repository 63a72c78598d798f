#pragma once

#include <span>

#include "orv/export.h"
#include "orv/wintypes.h"

namespace rigcore {

// One test of a status bit: the bit's value (1 set, anything else clear)
// equals set. A bit below 0 is no test.
struct StatusCondition {
  int bit;
  bool set;
};

// A rule names its error when either of its two tests holds.
struct StatusRule {
  StatusCondition first;
  StatusCondition second;
  DWORD code;
};

using StatusRules = std::span<const StatusRule>;

// The machine generations' rules, in the order they are tried.
ORV_EXPORT StatusRules StatusRulesFlexoQOR();
ORV_EXPORT StatusRules StatusRulesMultibeam();
ORV_EXPORT StatusRules StatusRulesVajVesk();
ORV_EXPORT StatusRules StatusRulesTuVesk();

// The code of the first rule that applies to the 16 bit values, 0 when none does.
ORV_EXPORT DWORD StatusErrorFor(StatusRules rules, const int* values);
// Records the code of the first rule that applies, under the source name.
void RecordStatusError(StatusRules rules, const int* values, const char* source);

}  // namespace rigcore
