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
  if (c.m.faults.headNeverStands || c.m.faults.lensNeverStands) return FALSE;
  return !c.m.head.Moving() && !c.m.lens.Moving() ? TRUE : FALSE;
}

BOOL IODTarn_RepSendTxt(const char* text) {
  CardCall c("IODTarn_RepSendTxt", text ? text : "");
  return c.m.Command("IOD", text, false, nullptr) ? TRUE : FALSE;
}

BOOL IODTarn_RepReceiveTxt(const char* text, char* answer, size_t size) {
  CardCall c("IODTarn_RepReceiveTxt", text ? text : "");
  std::string a;
  if (!c.m.Command("IOD", text, true, &a)) return FALSE;
  return iocards::CopyAnswer(a, answer, size) ? TRUE : FALSE;
}
