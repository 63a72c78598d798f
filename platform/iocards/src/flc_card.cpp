/*
 * Keeps the pulse count on the shared machine; the power-on call just succeeds.
 */
#include "card_call.h"
#include "iocards/iocards.h"

using iocards::CardCall;

BOOL FLCTarn_InitPowerOn() {
  CardCall c("FLCTarn_InitPowerOn");
  return TRUE;
}

BOOL FLCTarn_SetFLCPulses(DWORD pulses) {
  CardCall c("FLCTarn_SetFLCPulses", pulses);
  c.m.flcPulses = pulses;
  return TRUE;
}
