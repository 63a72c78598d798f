/*
 * Parses a step count by hand, writing the result only on success; the digit limit keeps the value
 * at 999999 or less, so int32_t cannot overflow.
 */
#include "device/step_answer.h"

namespace rigcore {

bool ReadStepAnswer(const char* answer, int32_t* steps) {
  if (!answer || !steps) return false;
  const char* p = answer;
  while (*p == ' ') ++p;
  int32_t value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 6) return false;
    value = value * 10 + (*p - '0');
  }
  while (*p == ' ') ++p;
  if (digits == 0 || *p != '\0') return false;
  *steps = value;
  return true;
}

}  // namespace rigcore
