/*
 * Reports the machine's readiness and standstill, and passes command text to it on the IOD
 * channel.
 */
#include "card_call.h"
#include "iocards/iocards.h"

using iocards::CardCall;

BOOL IODTarn_InitPowerOn() {
  CardCall c("IODTarn_InitPowerOn");
  return TRUE;
}

BOOL IODTarn_TestDeviceReady() {
  CardCall c("IODTarn_TestDeviceReady");
  return c.m.faults.deviceNotReady ? FALSE : TRUE;
}

BOOL IODTarn_TestRapportStand() {
  CardCall c("IODTarn_TestRapportStand");
  // One fault is enough to report motion.
  if (c.m.faults.headNeverStands || c.m.faults.lensNeverStands) return FALSE;
  return !c.m.head.Moving() && !c.m.lens.Moving() ? TRUE : FALSE;
}

BOOL IODTarn_RepSendTxt(const char* text) { return iocards::SendOn("IOD", "IODTarn_RepSendTxt", text) ? TRUE : FALSE; }

// FALSE may also mean the buffer was too small; the command has then already taken effect.
BOOL IODTarn_RepReceiveTxt(const char* text, char* answer, size_t size) {
  return iocards::ReceiveOn("IOD", "IODTarn_RepReceiveTxt", text, answer, size) ? TRUE : FALSE;
}
