/*
 * Passes command texts to the shared send and receive helpers under the channel name "Vesk",
 * turning their result into TRUE or FALSE.
 */
#include "card_call.h"
#include "iocards/iocards.h"

BOOL IODVesk_RepSendTxt(const char* text) {
  return iocards::SendOn("Vesk", "IODVesk_RepSendTxt", text) ? TRUE : FALSE;
}

BOOL IODVesk_RepReceiveTxt(const char* text, char* answer, size_t size) {
  return iocards::ReceiveOn("Vesk", "IODVesk_RepReceiveTxt", text, answer, size) ? TRUE : FALSE;
}
