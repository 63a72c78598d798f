/*
 * Restarts a periodic tick that counts only while m_bArmed is set, and calls
 * ORVDEVIC_SetAbsaugOn(0) once the count passes the setup delay.
 */
#include "cylmain/app/fan_stop_timer.h"

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"

namespace {
constexpr int SETUP_FAN_STOP_DELAY = 90;
}

CFanStopTimer::CFanStopTimer() : m_Timers([this](int) { OnTick(); }) {}

void CFanStopTimer::Start() {
  m_Timers.KillTimer(kTimerId);
  m_nCounter = 0;
  m_bArmed = false;
  m_Timers.SetTimer(kTimerId, kPeriodMs);
}

void CFanStopTimer::OnTick() {
  if (!m_bArmed) return;
  ++m_nCounter;
  // With a delay of 3, counted ticks 1 to 3 return here and the 4th goes on.
  if (m_nCounter <= orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_FAN_STOP_DELAY))) return;
  m_Timers.KillTimer(kTimerId);
  m_nCounter = 0;
  m_bArmed = false;
  if (!ORVDEVIC_SetAbsaugOn(0)) ORVERROR_ShowError();
}
