#pragma once

// The device facade: the machine as the engine, the operator application and
// the pattern file library see it. Identifies the machine kind from the
// configured device name and relays to the driver.

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"

// ---- Machine identification and life cycle ---------------------------------
ORV_EXPORT BOOL ORVDEVIC_InitEngraver(BOOL emulation);
ORV_EXPORT WORD ORVDEVIC_GetMaschinenType();
ORV_EXPORT int32_t ORVDEVIC_GetMaschinenGruppe();

// Test seam for the users of the facade: while set, identification answers
// with this record (copied) instead of the driver's or the configured name's.
// nullptr clears it.
ORV_EXPORT void ORVDEVIC_OverrideMaschinenTypeForTests(const SMASCHINENTYPE* type);
