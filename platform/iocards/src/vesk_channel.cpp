#include "card_call.h"
#include "iocards/iocards.h"

using iocards::CardCall;

BOOL IODVesk_RepSendTxt(const char* text) {
  CardCall c("IODVesk_RepSendTxt", text ? text : "");
  return c.m.Command("Vesk", text, false, nullptr) ? TRUE : FALSE;
}

BOOL IODVesk_RepReceiveTxt(const char* text, char* answer, size_t size) {
  CardCall c("IODVesk_RepReceiveTxt", text ? text : "");
  std::string a;
  if (!c.m.Command("Vesk", text, true, &a)) return FALSE;
  return iocards::CopyAnswer(a, answer, size) ? TRUE : FALSE;
}
