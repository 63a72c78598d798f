#pragma once

#include <cstdint>

#include "orv/wintypes.h"

// The three members of the operator application's application object that the
// engine writes while it runs. The application owns the record and registers its
// address with the engine; the GUI shows it.
struct SHostState {
  int32_t m_nBlocksInBuffer = 0;
  double m_dbSecondsPerTurn = 0.0;
  int32_t m_nMissedRevolutions = 0;
};

// What the engine asks of the host application's framework: its message
// filter, its idle work (called with 0, 1, 2, ... while it returns nonzero)
// and the laser-values broadcast, which the host queues to its GUI thread.
struct SHostHooks {
  BOOL (*pfnPreTranslateMessage)(void* message) = nullptr;
  BOOL (*pfnOnIdle)(long count) = nullptr;
  void (*pfnBroadcastLaserValues)() = nullptr;
};
