/*
 * Carries out the block, laser and card-info calls on the one simulated machine. Each function
 * opens a CardCall, which names the call and gives access to the machine as c.m and its time as
 * c.now, and then reads or sets the drum, laser or fault state. A block is written first and
 * triggered later, and both steps hand the laser model the same time base, c.now.
 */
#include "card_call.h"
#include "iocards/iocards.h"

using iocards::CardCall;

BOOL MBUTarn_IsPLLInRange() {
  CardCall c("MBUTarn_IsPLLInRange");
  return c.m.drum.PllLocked(c.now, c.m.geometry.pllLockDelayMs, c.m.faults.pllNoLock, c.m.emulation) ? TRUE : FALSE;
}

BOOL MBUTarn_IsTurnOffPossible() {
  CardCall c("MBUTarn_IsTurnOffPossible");
  // The conditional binds weaker than ||, so either an engraving in progress or the fault alone
  // gives FALSE.
  return c.m.laser.Engraving() || c.m.faults.turnOffRefused ? FALSE : TRUE;
}

BOOL MBUTarn_GravurVorbereiten() {
  CardCall c("MBUTarn_GravurVorbereiten");
  c.m.laser.Prepare();
  return TRUE;
}

BOOL MBUTarn_SetPlotHeightPI(DWORD plotHeightPulses) {
  CardCall c("MBUTarn_SetPlotHeightPI", plotHeightPulses);
  c.m.laser.plotHeight = plotHeightPulses;
  return TRUE;
}

BOOL MBUTarn_WriteAMUValues(DWORD dataFormat) {
  CardCall c("MBUTarn_WriteAMUValues", dataFormat);
  c.m.laser.dataFormat = dataFormat;
  return TRUE;
}

BOOL MBUTarn_WriteBlock(SBLOCKDATA block, uint32_t* turns) {
  CardCall c("MBUTarn_WriteBlock", block.wBank);
  if (!c.m.laser.Write(block, c.now, c.m.faults.memoryFull)) return FALSE;
  // Reached by accepted writes only, so a refused write leaves the two-turn fault pending for the
  // next one.
  uint32_t took = 1;
  if (c.m.faults.nextWriteTwoTurns) {
    c.m.faults.nextWriteTwoTurns = false;
    took = 2;
  }
  // turns may be null; a refused write leaves it unchanged.
  if (turns) *turns = took;
  return TRUE;
}

BOOL MBUTarn_TriggerBlock(SBLOCKDATA block) {
  CardCall c("MBUTarn_TriggerBlock", block.wBank);
  // Refuses before the laser model sees the trigger, so its banks stay as they were.
  if (c.m.faults.triggerRefused) return FALSE;
  return c.m.laser.Trigger(block, c.now) ? TRUE : FALSE;
}

BOOL MBUTarn_WriteToBankPossible() {
  CardCall c("MBUTarn_WriteToBankPossible");
  return c.m.laser.FreeBanks() > 0 ? TRUE : FALSE;
}

SCARDINFO MBUTarn_GetCardInfo() {
  CardCall c("MBUTarn_GetCardInfo");
  return SCARDINFO{0, c.m.cardMemoryBytes, 2};
}

BOOL MBUTarn_SetLaserpulsExplizit(BOOL on) {
  CardCall c("MBUTarn_SetLaserpulsExplizit", on);
  c.m.laserPulse = on != 0;
  return TRUE;
}
