#include "rigcore/rigcore.h"

namespace {
RigcorePreTranslateHook s_preTranslate = nullptr;
RigcoreIdleHook s_onIdle = nullptr;
}  // namespace

void RIGCORE_SetHostHooks(RigcorePreTranslateHook preTranslate, RigcoreIdleHook onIdle) {
  s_preTranslate = preTranslate;
  s_onIdle = onIdle;
}

BOOL RIGCORE_PreTranslateMessage(void* message) { return s_preTranslate ? s_preTranslate(message) : FALSE; }

BOOL RIGCORE_OnIdle() {
  if (!s_onIdle) return 0;
  // Bounded: a host that always wants more idle time does not hang the caller.
  for (long count = 0; count < 1000 && s_onIdle(count); ++count) {
  }
  return 0;
}
