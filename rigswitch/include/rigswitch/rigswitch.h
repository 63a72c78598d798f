/*
 * Declares the flat set of exported functions through which callers reach the machine, with the
 * lamp codes they pass. The upper group adds something of its own, such as a check, a log line, a
 * lamp or a conversion, and the lower group hands its arguments straight to the driver. Operations
 * report by BOOL and leave their reason in the pending ORVERROR error, while readings come back as
 * return values or through pointers. Hardware start-up uses the machine group that identification
 * answers with, so the machine has to be known before ORVDEVIC_InitHardware runs.
 */
#pragma once

// The device facade: the machine as the engine, the operator application and
// the pattern file library see it. Identifies the machine kind from the
// configured device name and relays to the driver.

#include <cstdint>

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"

// Status lamps of ORVDEVIC_SetStatusLamp.
constexpr DWORD STATUSLAMP_YELLOW = 0;    // on while the shutter is open
constexpr DWORD STATUSLAMP_GREENRED = 1;  // TRUE green, FALSE red
constexpr DWORD STATUSLAMP_TEST = 2;      // all lamps on, then off

// ---- Machine identification and life cycle ---------------------------------
ORV_EXPORT BOOL ORVDEVIC_InitEngraver(BOOL emulation);
// Passes the identified group to the driver and touches the lamps only when the driver answers
// TRUE; any other result is returned as it is.
ORV_EXPORT BOOL ORVDEVIC_InitHardware();
// Also hides the hardware info display before the driver gives up the machine.
ORV_EXPORT BOOL ORVDEVIC_ClearMaschinenType();
ORV_EXPORT WORD ORVDEVIC_GetMaschinenType();
ORV_EXPORT int32_t ORVDEVIC_GetMaschinenGruppe();
// FALSE for machine type 4 and TRUE for every other type.
ORV_EXPORT BOOL ORVDEVIC_DevReadyValidWhenDrumStand();

// Test seam for the users of the facade: while set, identification answers
// with this record (copied) instead of the driver's or the configured name's.
// nullptr clears it.
ORV_EXPORT void ORVDEVIC_OverrideMaschinenTypeForTests(const SMASCHINENTYPE* type);

// ---- Logic of the facade ---------------------------------------------------------
// 0.0 (and no driver call) for a circumference of 0 or below.
ORV_EXPORT double ORVDEVIC_GetPossibleSpeedMS(double speedMS, double circumferenceMM);
// Enlarges the circumference by the plate thickness before passing it on; the sign of the
// thickness does not matter.
ORV_EXPORT BOOL ORVDEVIC_CPH_WEM_SetCalibParamOnlyForGUI(double circumferenceMM, double calibCircumferenceMM,
                                                         int32_t calibSteps, double plateThicknessMM);
// Sets the same driver parameters with the circumference taken as given, so the later of the two
// calls decides.
ORV_EXPORT BOOL ORVDEVIC_CPH_WEM_SetCalibParamNotForGUI(double circumferenceMM, double calibCircumferenceMM,
                                                        int32_t calibSteps);
ORV_EXPORT BOOL ORVDEVIC_GravurVorbereiten(WORD plotOrEngrave, WORD rowsCompressed, WORD modeFlagA, WORD modeFlagB,
                                           DWORD pulsesPerTurn, WORD rowPixels, double pulseExtension,
                                           double speedMS, DWORD plotHeightPI, WORD startYPulses,
                                           DWORD dataFormat);
// Returns the callback just passed in, not the one it replaces; a caller who wants to restore the
// old one must fetch it with ORVDEVIC_GetHDWCallback first. nullptr unregisters.
ORV_EXPORT HDWCALLBACK ORVDEVIC_SetHDWCallback(HDWCALLBACK callback);
ORV_EXPORT HDWCALLBACK ORVDEVIC_GetHDWCallback();
// Returns what the callback returns, or 0 when none is registered, so 0 alone does not tell
// whether anyone was listening.
ORV_EXPORT int ORVDEVIC_MsgToGUI(WORD code, DWORD value, DWORD_PTR context);
// TRUE needs both the shutter and the yellow lamp to succeed, so FALSE does not prove that the
// shutter failed to move.
ORV_EXPORT BOOL ORVDEVIC_SetShutterOpen(BOOL open);
// Stops the motor first and starts no move when that stop fails.
ORV_EXPORT BOOL ORVDEVIC_SetRapportPos(BOOL repeatPosition);
// Clears the pending error before it starts, which also discards a stop the operator raised
// earlier.
ORV_EXPORT BOOL ORVDEVIC_SetRapportPosEx(BOOL repeatPosition, DWORD ignored);
// Handles waiting messages, then answers FALSE while any error is pending, including one from
// before the call.
ORV_EXPORT BOOL ORVDEVIC_CheckKeyboard();
ORV_EXPORT BOOL ORVDEVIC_GoHome();
ORV_EXPORT BOOL ORVDEVIC_GoFront();
ORV_EXPORT BOOL ORVDEVIC_MotorStop();
ORV_EXPORT BOOL ORVDEVIC_SetZeroPoint();
ORV_EXPORT SCARDINFO ORVDEVIC_GetCardInfo();
ORV_EXPORT BOOL ORVDEVIC_PreTranslateMessage(void* message);
ORV_EXPORT BOOL ORVDEVIC_OnIdle();

// ---- Relayed unchanged to the driver -------------------------------------------------
ORV_EXPORT BOOL ORVDEVIC_BlockSwabNecessary();
ORV_EXPORT BOOL ORVDEVIC_CheckAllSensors();
ORV_EXPORT BOOL ORVDEVIC_CheckCoolingWaterFlow(int* state, DWORD parameter);
ORV_EXPORT BOOL ORVDEVIC_CheckCoolingWaterTemperature(int* state, DWORD parameter);
ORV_EXPORT BOOL ORVDEVIC_CheckForPauseBecauseOfWaterORTemperature();
ORV_EXPORT BOOL ORVDEVIC_CheckSystemStatus(DWORD mode, DWORD parameter);
ORV_EXPORT BOOL ORVDEVIC_DcaHitzeTest();
ORV_EXPORT BOOL ORVDEVIC_EPU_WriteToBankPossible();
ORV_EXPORT BOOL ORVDEVIC_GetDeviceReady();
ORV_EXPORT WORD ORVDEVIC_GetVajFokusRowsStepDistance();
// Works in whole revolutions per minute; ORVDEVIC_GetPossibleSpeedMS builds its limit on the same
// driver call.
ORV_EXPORT WORD ORVDEVIC_GetPossibleSpeedRPM(WORD rpm);
ORV_EXPORT double ORVDEVIC_GetSMSpeedFaktor();
ORV_EXPORT double ORVDEVIC_GetSpindleAscent();
ORV_EXPORT BOOL ORVDEVIC_IsAOMVoltageValid();
ORV_EXPORT BOOL ORVDEVIC_IsHeadMoving();
ORV_EXPORT BOOL ORVDEVIC_IsTurnOffPossible();
ORV_EXPORT BOOL ORVDEVIC_MotorOff();
ORV_EXPORT BOOL ORVDEVIC_OnlyDrumOff();
ORV_EXPORT BOOL ORVDEVIC_OnlyDrumOn(WORD rpm);
ORV_EXPORT BOOL ORVDEVIC_SetDisplayFokus(WORD focus);
ORV_EXPORT BOOL ORVDEVIC_SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3);
// Can block: when the pressure was off, the exposer line waits at least a second and the multibeam
// raises a voltage in steps.
ORV_EXPORT BOOL ORVDEVIC_SetFixrolScreenPressureOn(BOOL on);
ORV_EXPORT BOOL ORVDEVIC_SetFLCPulses(DWORD pulses);
ORV_EXPORT BOOL ORVDEVIC_SetSMDirection(DWORD direction);
ORV_EXPORT BOOL ORVDEVIC_SetSMSpeedHigh(BOOL high);
// lamp is one of the STATUSLAMP_ codes, and what state means depends on it: a colour for
// STATUSLAMP_GREENRED, on or off for STATUSLAMP_YELLOW.
ORV_EXPORT BOOL ORVDEVIC_SetStatusLamp(DWORD lamp, DWORD state);
// A count whose travel exceeds the maximum screen length in the setup is refused with
// ERR_VALUE_OUT_OF_RANGE before anything is sent. At low speed 400000 steps are 1000 mm, so with a
// 1000 mm maximum 400001 steps are refused.
ORV_EXPORT BOOL ORVDEVIC_SmMove(DWORD steps, DWORD direction, DWORD flag);
ORV_EXPORT BOOL ORVDEVIC_StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM);
ORV_EXPORT BOOL ORVDEVIC_TriggerBlock(SBLOCKDATA block);
// With watchAbort FALSE a stop does not cut the wait short; it lasts until the head stands and
// still returns FALSE, because the stop is pending.
ORV_EXPORT BOOL ORVDEVIC_WaitForMoveReady(DWORD direction, BOOL watchAbort);
// Ends with ERR_DEVICE_NOT_READY when the card keeps refusing for two minutes or more, and with
// ERR_USER_STOP when the operator stops it.
ORV_EXPORT BOOL ORVDEVIC_WaitForTurnOffPossible();
// *turns gets the drum revolutions the write took (more than 1: one was missed).
ORV_EXPORT BOOL ORVDEVIC_WriteBlock(SBLOCKDATA block, uint32_t* turns);
// A lost command shows here as ERR_POSITION_NOT_REACHED, not as the ERR_DEVICE_NOT_READY that
// ORVDEVIC_SendKommando leaves.
ORV_EXPORT BOOL ORVDEVIC_CPH_WEM_MoveHeadMM(double mm, DWORD direction);
ORV_EXPORT BOOL ORVDEVIC_SendKommando(const char* text);
ORV_EXPORT BOOL ORVDEVIC_SetLaserPowerOn(BOOL on);
ORV_EXPORT BOOL ORVDEVIC_SetQuit();
// Takes the distance in millimetres and keeps the same travel limit as ORVDEVIC_SmMove.
ORV_EXPORT BOOL ORVDEVIC_GoDefinedDirection(WORD direction, double mm, DWORD flag);
// On FALSE the outputs may be untouched, as on the exposer line, so give them a value beforehand.
ORV_EXPORT BOOL ORVDEVIC_GetAbsaugValue(WORD* value, WORD* level);
ORV_EXPORT BOOL ORVDEVIC_GetButtonLED(int* values, WORD count);
ORV_EXPORT BOOL ORVDEVIC_GetDisplayString(WORD kind, char* text, WORD size);
ORV_EXPORT double ORVDEVIC_GetMinStartValue(double first, double second);
ORV_EXPORT double ORVDEVIC_GetPosition();
ORV_EXPORT DWORD ORVDEVIC_MoveToRepeatPosition(DWORD value);
// answer holds at least 20 bytes.
ORV_EXPORT BOOL ORVDEVIC_SendKommandoWithAnswer(const char* text, char* answer);
ORV_EXPORT BOOL ORVDEVIC_SetAbsaugOn(BOOL on);
// Asks whether the zero point may be set and sets nothing; ORVDEVIC_SetZeroPoint does that.
ORV_EXPORT BOOL ORVDEVIC_SetZeroPointPossible();
ORV_EXPORT BOOL ORVDEVIC_IsFixrol();
ORV_EXPORT BOOL ORVDEVIC_CPH_WEM_CalibrateHead(DWORD ignored1, DWORD ignored2, int32_t* steps);
ORV_EXPORT int ORVDEVIC_DelStr(char* buffer, WORD size);
ORV_EXPORT BOOL ORVDEVIC_GetCoolingWaterFlow(int* result);
ORV_EXPORT BOOL ORVDEVIC_GetCoolingWaterTemperature(int* result);
ORV_EXPORT BOOL ORVDEVIC_GetCutSpeedString(char* text, WORD size);
ORV_EXPORT BOOL ORVDEVIC_GetDrumSpeed(WORD* rpm);
ORV_EXPORT BOOL ORVDEVIC_GetDrumSpeedString(char* text, WORD size);
ORV_EXPORT BOOL ORVDEVIC_GetEncoderPulsesMode(WORD mode, DWORD* pulses);
ORV_EXPORT BOOL ORVDEVIC_GetHour(char* text, WORD size);
ORV_EXPORT BOOL ORVDEVIC_GetFLCPulsesMode(WORD mode, DWORD* pulses);
ORV_EXPORT char* ORVDEVIC_GetKommando(char* destination, WORD row);
ORV_EXPORT BOOL ORVDEVIC_GetReceiveNecessary(char* text);
ORV_EXPORT double ORVDEVIC_GetSpindleAscentOnHead();
ORV_EXPORT BOOL ORVDEVIC_GoHomeNoWait();
ORV_EXPORT BOOL ORVDEVIC_GoToSensor(DWORD ignored1, DWORD ignored2, DWORD* steps);
// Declared without its contents, which is enough because only a pointer to it is passed on.
struct SKOMMANDO;
ORV_EXPORT WORD ORVDEVIC_InitKommando(SKOMMANDO* rows);
ORV_EXPORT BOOL ORVDEVIC_IsScreenMounted();
ORV_EXPORT BOOL ORVDEVIC_IsTriggerPossible();
ORV_EXPORT BOOL ORVDEVIC_SetFixrolPressureOn(BOOL on);
ORV_EXPORT BOOL ORVDEVIC_SetLaserpulsExplizit(BOOL on, DWORD milliseconds);
ORV_EXPORT BOOL ORVDEVIC_SetScreenPressureOn(BOOL on);
ORV_EXPORT BOOL ORVDEVIC_SmMoveUntilReady(DWORD steps, DWORD direction, DWORD flag);
ORV_EXPORT char* ORVDEVIC_pMakeConstlenString(WORD width, char pad, const char* text);
ORV_EXPORT BOOL ORVDEVIC_TOOLCalibrateDrumSpeed(DWORD value);
ORV_EXPORT BOOL ORVDEVIC_TOOLCalibrateLaser(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e, DWORD f, DWORD g, DWORD h);
ORV_EXPORT BOOL ORVDEVIC_TOOLGetCurrentDrumSpeed(DWORD* rpm);
ORV_EXPORT BOOL ORVDEVIC_TOOLSetDrumSpeed(DWORD rpm);
ORV_EXPORT DWORD ORVDEVIC_TOOLShutter(DWORD value);
ORV_EXPORT BOOL ORVDEVIC_TOOLStopCalibrateLaser();
ORV_EXPORT DWORD ORVDEVIC_TOOLSuction(DWORD value);
ORV_EXPORT BOOL ORVDEVIC_TOOLXAxisMoveToPositionMM(DWORD direction, double mm, DWORD ignored);
ORV_EXPORT BOOL ORVDEVIC_TOOLXAxisMoveToPositionSteps(DWORD direction, DWORD steps, DWORD ignored);
ORV_EXPORT BOOL ORVDEVIC_TOOLXAxisMoveToReference(BOOL front, DWORD ignored);
ORV_EXPORT BOOL ORVDEVIC_TOOLXAxisStop();
