/*
 * Keeps two flags on the shared machine: whether the card objects exist, and emulation, which lets
 * moves started from then on end at once.
 */
#include "card_call.h"
#include "iocards/iocards.h"

using iocards::CardCall;

BOOL CARDTarn_CreateCardObjects() {
  CardCall c("CARDTarn_CreateCardObjects");
  c.m.cardsCreated = true;
  return TRUE;
}

void CARDTarn_DeleteCardObjects() {
  CardCall c("CARDTarn_DeleteCardObjects");
  c.m.cardsCreated = false;
}

void CARDTarn_SetEmulation(BOOL emulation) {
  CardCall c("CARDTarn_SetEmulation", emulation);
  c.m.emulation = emulation != 0;
}

BOOL CARDTarn_GetEmulation() {
  CardCall c("CARDTarn_GetEmulation");
  return c.m.emulation ? TRUE : FALSE;
}
