#pragma once

// The machine's cards as the driver calls them: card objects, the Tarn I/O
// card with its command channel, the Vesk command channel, the DCA card (drum
// drive, head stepper, sensors, focus voltage), the FLC card and the MBU laser
// card (banks, blocks, card info). Every call is answered by the simulated
// machine (iocards/sim_machine.h), so creating the card objects succeeds
// without hardware and the driver's waits finish on the winsys clock.

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"

// ---- Card objects ---------------------------------------------------------
ORV_EXPORT BOOL CARDTarn_CreateCardObjects();
ORV_EXPORT void CARDTarn_DeleteCardObjects();
ORV_EXPORT void CARDTarn_SetEmulation(BOOL emulation);
ORV_EXPORT BOOL CARDTarn_GetEmulation();

// ---- I/O card -------------------------------------------------------------
ORV_EXPORT BOOL IODTarn_InitPowerOn();
// 1 when the machine reports ready.
ORV_EXPORT BOOL IODTarn_TestDeviceReady();
// 1 while the head and the lens stand.
ORV_EXPORT BOOL IODTarn_TestRapportStand();
// Command text channel of the I/O card: nonzero when sent.
ORV_EXPORT BOOL IODTarn_RepSendTxt(const char* text);
// 1 when answered; the answer is written zero-terminated into answer[0..size).
ORV_EXPORT BOOL IODTarn_RepReceiveTxt(const char* text, char* answer, size_t size);

// ---- Vesk command channel -------------------------------------------------
ORV_EXPORT BOOL IODVesk_RepSendTxt(const char* text);
ORV_EXPORT BOOL IODVesk_RepReceiveTxt(const char* text, char* answer, size_t size);

// ---- DCA card ---------------------------------------------------------------
ORV_EXPORT BOOL DCATarn_InitPowerOn();
// Drum drive set-point, 0 to 10 V (10 V is the setup's highest drive speed).
ORV_EXPORT BOOL DCATarn_SetDRIVESpeedVoltage(double volts);
// 0 when the output stage is too hot.
ORV_EXPORT BOOL DCATarn_TestFETTemperature();
// 1 when the focus stands.
ORV_EXPORT BOOL DCATarn_TestTUFokstat();
// 1 while the sensor or limit switch is active.
ORV_EXPORT BOOL DCATarn_TestLeftSensor();
ORV_EXPORT BOOL DCATarn_TestRightSensor();
ORV_EXPORT BOOL DCATarn_TestLeftSchalter();
ORV_EXPORT BOOL DCATarn_TestRightSchalter();
// One head step in the direction set (0 left, 1 right).
ORV_EXPORT BOOL DCATarn_OneSMStep();
ORV_EXPORT BOOL DCATarn_SetSMDirection(DWORD direction);
// High stepper speed: one step moves the head by the high-speed step size.
ORV_EXPORT BOOL DCATarn_SetSMSpeed(BOOL high);
ORV_EXPORT BOOL DCATarn_SetLDKFokusspannung(double volts);

// ---- FLC card ---------------------------------------------------------------
ORV_EXPORT BOOL FLCTarn_InitPowerOn();
ORV_EXPORT BOOL FLCTarn_SetFLCPulses(DWORD pulses);

// ---- MBU laser card ---------------------------------------------------------
ORV_EXPORT BOOL MBUTarn_IsPLLInRange();
// Nonzero when no triggered block is still being engraved.
ORV_EXPORT BOOL MBUTarn_IsTurnOffPossible();
ORV_EXPORT BOOL MBUTarn_GravurVorbereiten();
ORV_EXPORT BOOL MBUTarn_SetPlotHeightPI(DWORD plotHeightPulses);
ORV_EXPORT BOOL MBUTarn_WriteAMUValues(DWORD dataFormat);
// Copies the block's data into its bank; *turns gets the drum revolutions the
// write took (1; more means a missed revolution). FALSE when the bank is not
// free, the data does not fit the card memory, or the record is unusable.
ORV_EXPORT BOOL MBUTarn_WriteBlock(SBLOCKDATA block, uint32_t* turns);
// Engraves the bank's block in the next drum revolution and then frees it.
ORV_EXPORT BOOL MBUTarn_TriggerBlock(SBLOCKDATA block);
// Nonzero when a bank is free.
ORV_EXPORT BOOL MBUTarn_WriteToBankPossible();
ORV_EXPORT SCARDINFO MBUTarn_GetCardInfo();
ORV_EXPORT BOOL MBUTarn_SetLaserpulsExplizit(BOOL on);
