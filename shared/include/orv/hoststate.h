#pragma once

#include <cstdint>

// The three members of the operator application's application object that the
// engine writes while it runs. The application owns the record and registers its
// address with the engine; the GUI shows it.
struct SHostState {
  int32_t m_nBlocksInBuffer = 0;
  double m_dbSecondsPerTurn = 0.0;
  int32_t m_nMissedRevolutions = 0;
};
