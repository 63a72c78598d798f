/*
 * Offers the machine to its callers as flat functions that take plain values, pointers and
 * records, grouped by drum, head, status, commands and laser card. Many return a BOOL for success
 * and put their data through a pointer; others return the value itself and so have no separate
 * sign of failure. Calls that need the machine all go to the same device object, so the state one
 * call leaves there is what the next one meets. The command table and text helpers work without a
 * device.
 */
#pragma once

// The machine driver: one device object and its head stepper motor, reached
// through plain RIGCORE_* exports (only the device facade calls them).
// Exports that need the device or the motor return FALSE with ERR_NO_DEVICE
// recorded when there is none.

#include <cstdint>

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"
#include "rigcore/rigcore_errors.h"

// One row of the command table as RIGCORE_InitKommando hands it out (46 bytes).
struct SKOMMANDO {
  // Four characters and the terminator.
  char szKommando[5];
  // Forty characters and the terminator.
  char szDescription[41];
};
// Callers pass arrays of these rows across the library boundary, so the row size is part of the
// interface. Only char members keep it at 5 + 41 bytes without padding.
static_assert(sizeof(SKOMMANDO) == 46);

// ---- Lifetime and machine type ------------------------------------------------
ORV_EXPORT BOOL RIGCORE_InitMaschinenType(SMASCHINENTYPE type, BOOL emulation);
ORV_EXPORT BOOL RIGCORE_ClearMaschinenType();
ORV_EXPORT BOOL RIGCORE_InitHardware(int32_t group);
ORV_EXPORT BOOL RIGCORE_GetMaschinenType(SMASCHINENTYPE* type);
ORV_EXPORT BOOL RIGCORE_InitMachine();

// ---- Drum ---------------------------------------------------------------------
ORV_EXPORT BOOL RIGCORE_StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM);
ORV_EXPORT BOOL RIGCORE_OnlyDrumOn(WORD rpm);
ORV_EXPORT BOOL RIGCORE_OnlyDrumOff();
ORV_EXPORT BOOL RIGCORE_MotorOff();
ORV_EXPORT BOOL RIGCORE_GetDrumSpeed(WORD* rpm);
ORV_EXPORT WORD RIGCORE_GetPossibleSpeedRPM(WORD rpm);
// The speed is a DWORD here but a WORD in RIGCORE_GetDrumSpeed, so the two calls cannot share a
// variable.
ORV_EXPORT BOOL RIGCORE_TOOLGetCurrentDrumSpeed(DWORD* rpm);
ORV_EXPORT BOOL RIGCORE_TOOLSetDrumSpeed(DWORD rpm);
ORV_EXPORT BOOL RIGCORE_GetEncoderPulsesMode(WORD mode, DWORD* pulses);
ORV_EXPORT BOOL RIGCORE_GetFLCPulsesMode(WORD mode, DWORD* pulses);
ORV_EXPORT BOOL RIGCORE_SetFLCPulses(DWORD pulses);
ORV_EXPORT double RIGCORE_GetMinStartValue(double first, double second);

// ---- Head and stepper motor ------------------------------------------------------
ORV_EXPORT BOOL RIGCORE_SmMove(DWORD steps, DWORD direction, DWORD flag);
ORV_EXPORT BOOL RIGCORE_SmMoveUntilReady(DWORD steps, DWORD direction, DWORD flag);
ORV_EXPORT BOOL RIGCORE_WaitForMoveReady(DWORD direction, BOOL watchAbort);
ORV_EXPORT BOOL RIGCORE_GoToSensor(DWORD ignored1, DWORD ignored2, DWORD* steps);
ORV_EXPORT BOOL RIGCORE_GoHome();
ORV_EXPORT BOOL RIGCORE_GoHomeNoWait();
ORV_EXPORT BOOL RIGCORE_GoFront();
ORV_EXPORT BOOL RIGCORE_GoDefinedDirection(WORD direction, double mm, DWORD flag);
ORV_EXPORT BOOL RIGCORE_MotorStop();
ORV_EXPORT BOOL RIGCORE_IsHeadMoving();
ORV_EXPORT BOOL RIGCORE_CheckAllSensors();
// The position is the return value, so there is no BOOL beside it to report a failure.
ORV_EXPORT double RIGCORE_GetPosition();
ORV_EXPORT BOOL RIGCORE_SetZeroPoint();
ORV_EXPORT BOOL RIGCORE_SetZeroPointPossible();
ORV_EXPORT BOOL RIGCORE_SetSMDirection(DWORD direction);
ORV_EXPORT BOOL RIGCORE_SetSMSpeedHigh(BOOL high);
ORV_EXPORT double RIGCORE_GetSMSpeedFaktor();
ORV_EXPORT double RIGCORE_GetSpindleAscent();
ORV_EXPORT double RIGCORE_GetSpindleAscentOnHead();
// Takes the distance in motor steps, while the next function takes it in millimetres; the last
// argument is ignored in both.
ORV_EXPORT BOOL RIGCORE_TOOLXAxisMoveToPositionSteps(DWORD direction, DWORD steps, DWORD ignored);
ORV_EXPORT BOOL RIGCORE_TOOLXAxisMoveToPositionMM(DWORD direction, double mm, DWORD ignored);
ORV_EXPORT BOOL RIGCORE_TOOLXAxisMoveToReference(BOOL front, DWORD ignored);
ORV_EXPORT BOOL RIGCORE_TOOLXAxisStop();

// ---- Status, safety and display ------------------------------------------------------
ORV_EXPORT BOOL RIGCORE_GetDeviceReady();
// values is an array with room for count entries.
ORV_EXPORT BOOL RIGCORE_GetButtonLED(int* values, WORD count);
ORV_EXPORT BOOL RIGCORE_SetQuit();
ORV_EXPORT BOOL RIGCORE_CheckSystemStatus(DWORD mode, DWORD parameter);
ORV_EXPORT BOOL RIGCORE_CheckCoolingWaterTemperature(int* state, DWORD parameter);
ORV_EXPORT BOOL RIGCORE_CheckCoolingWaterFlow(int* state, DWORD parameter);
ORV_EXPORT BOOL RIGCORE_GetCoolingWaterTemperature(int* result);
ORV_EXPORT BOOL RIGCORE_GetCoolingWaterFlow(int* result);
ORV_EXPORT BOOL RIGCORE_CheckForPauseBecauseOfWaterORTemperature();
ORV_EXPORT BOOL RIGCORE_GetAbsaugValue(WORD* value, WORD* level);
ORV_EXPORT BOOL RIGCORE_SetAbsaugOn(BOOL on);
ORV_EXPORT BOOL RIGCORE_SetScreenPressureOn(BOOL on);
ORV_EXPORT BOOL RIGCORE_SetFixrolPressureOn(BOOL on);
ORV_EXPORT BOOL RIGCORE_SetFixrolScreenPressureOn(BOOL on);
ORV_EXPORT BOOL RIGCORE_IsFixrolMounted();
ORV_EXPORT BOOL RIGCORE_IsScreenMounted();
ORV_EXPORT BOOL RIGCORE_SetShutterOpen(BOOL open);
ORV_EXPORT BOOL RIGCORE_SetLaserPowerOn(BOOL on);
ORV_EXPORT BOOL RIGCORE_SetStatusLamp(DWORD lamp, DWORD state);
ORV_EXPORT BOOL RIGCORE_SetRapportPos(BOOL repeatPosition);
ORV_EXPORT BOOL RIGCORE_DcaHitzeTest();
ORV_EXPORT BOOL RIGCORE_IsAOMVoltageValid();
ORV_EXPORT BOOL RIGCORE_CheckKeyboard();
// size is the room in text, in bytes. It is a WORD, so a buffer beyond 65535 bytes cannot be
// described.
ORV_EXPORT BOOL RIGCORE_GetDisplayString(WORD kind, char* text, WORD size);
ORV_EXPORT BOOL RIGCORE_GetDrumSpeedString(char* text, WORD size);
ORV_EXPORT BOOL RIGCORE_GetCutSpeedString(char* text, WORD size);
ORV_EXPORT BOOL RIGCORE_GetHour(char* text, WORD size);
ORV_EXPORT BOOL RIGCORE_SetDisplayFokus(WORD focus);

// ---- Commands ----------------------------------------------------------------------------
ORV_EXPORT WORD RIGCORE_InitKommando(SKOMMANDO* rows);
// Returns null for a null destination. Five bytes are enough for a code, since the same routine
// fills szKommando.
ORV_EXPORT char* RIGCORE_GetKommando(char* destination, WORD row);
// May change the text: a leading '@' forces TRUE and is removed in place, so the text must be
// writable and is ready to send afterwards. Without it the first two characters are looked up in
// the command table, and an unknown command gives FALSE.
ORV_EXPORT BOOL RIGCORE_GetReceiveNecessary(char* text);
// Null text gives FALSE and nothing is sent.
ORV_EXPORT BOOL RIGCORE_SendKommando(const char* text);
// answer holds at least 20 bytes.
ORV_EXPORT BOOL RIGCORE_SendKommandoWithAnswer(const char* text, char* answer);
// Aligns text to the right, with pad in front. The result lies in a shared buffer that the next
// call overwrites, so copy it if it must last. Null text counts as empty.
ORV_EXPORT char* RIGCORE_pMakeConstlenString(WORD width, char pad, const char* text);
// Fills size bytes with zeros, and does nothing for a null buffer. The answer is 0 in both cases
// and says nothing about success.
ORV_EXPORT int RIGCORE_DelStr(char* buffer, WORD size);

// ---- Laser card, blocks, focus and head calibration ----------------------------------------
ORV_EXPORT BOOL RIGCORE_GravurVorbereiten(SGRAVURVORBEREITEN record);
ORV_EXPORT BOOL RIGCORE_WriteBlock(SBLOCKDATA block, uint32_t* turns);
ORV_EXPORT BOOL RIGCORE_TriggerBlock(SBLOCKDATA block);
ORV_EXPORT BOOL RIGCORE_BlockSwabNecessary();
ORV_EXPORT BOOL RIGCORE_EPU_WriteToBankPossible();
ORV_EXPORT BOOL RIGCORE_IsTurnOffPossible();
ORV_EXPORT BOOL RIGCORE_WaitForTurnOffPossible();
// There is no BOOL to fail with: without a device a fixed record comes back.
ORV_EXPORT SCARDINFO RIGCORE_GetCardInfo();
// With a time other than 0 this gives one whole pulse and blocks the caller for its length; on is
// then ignored. With 0 it just switches to on and returns.
ORV_EXPORT BOOL RIGCORE_SetLaserpulsExplizit(BOOL on, DWORD milliseconds);
ORV_EXPORT BOOL RIGCORE_SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3);
ORV_EXPORT BOOL RIGCORE_SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps);
// Only steps is used, and it can come back negative, unlike the unsigned counts of the motor
// calls.
ORV_EXPORT BOOL RIGCORE_CPH_WEM_CalibrateHead(DWORD ignored1, DWORD ignored2, int32_t* steps);
ORV_EXPORT BOOL RIGCORE_CPH_WEM_MoveHeadMM(double mm, DWORD direction);
// Can write as well as read: when the setup holds 0, a default is stored there and returned.
ORV_EXPORT WORD RIGCORE_GetVajFokusRowsStepDistance();

// ---- Stubs: fixed answers, no machine access ---------------------------------------------------
ORV_EXPORT DWORD RIGCORE_INFOAirpressure(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOAirpressureFilterControl(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOBackCover(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOCoolingDevice(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOCover(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOLaserSecurityCover(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOOutputChannels(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOScreenMounted(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOServiceKey(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOShutter(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOSuction(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOSuctionSupport(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOWaterFlow(DWORD value);
ORV_EXPORT DWORD RIGCORE_INFOWaterTemperature(DWORD value);
ORV_EXPORT DWORD RIGCORE_TOOLShutter(DWORD value);
ORV_EXPORT DWORD RIGCORE_TOOLSuction(DWORD value);
ORV_EXPORT DWORD RIGCORE_MoveToRepeatPosition(DWORD value);
ORV_EXPORT BOOL RIGCORE_IsTriggerPossible();
ORV_EXPORT BOOL RIGCORE_TOOLStopCalibrateLaser();
ORV_EXPORT BOOL RIGCORE_TOOLCalibrateDrumSpeed(DWORD value);
ORV_EXPORT BOOL RIGCORE_TOOLCalibrateLaser(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e, DWORD f, DWORD g,
                                           DWORD h);

// ---- Framework hooks -------------------------------------------------------------------------------
// The host application's message filter and idle work (installed by the host;
// headless there is none: PreTranslateMessage answers 0 and OnIdle does nothing).
using RigcorePreTranslateHook = BOOL (*)(void* message);
using RigcoreIdleHook = BOOL (*)(long count);
// The hooks are plain function pointers without a context argument, so a hook has to find its own
// state. The message is a void pointer, which keeps the host's message type out of this header.
ORV_EXPORT void RIGCORE_SetHostHooks(RigcorePreTranslateHook preTranslate, RigcoreIdleHook onIdle);
ORV_EXPORT BOOL RIGCORE_PreTranslateMessage(void* message);
ORV_EXPORT BOOL RIGCORE_OnIdle();
