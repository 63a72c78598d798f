/*
 * Answers the three machine type calls with constants, keeping no state.
 */
#include "rigcore/rigcore.h"

BOOL RIGCORE_InitMaschinenType(SMASCHINENTYPE, BOOL) { return FALSE; }
BOOL RIGCORE_ClearMaschinenType() { return TRUE; }
BOOL RIGCORE_GetMaschinenType(SMASCHINENTYPE*) { return FALSE; }
