/*
 * Gives callers of the facade a thin path to the driver: each function makes one driver call with
 * its own arguments in their own order and returns that call's result. Nothing is checked, logged
 * or remembered here, so ranges, null pointers, blocking and the pending error are all up to the
 * driver. A function that needs a step of its own before or after the call belongs with the
 * facade's logic instead.
 */
#include "rigcore/rigcore.h"
#include "rigswitch/rigswitch.h"

// Calls relayed unchanged to the driver export of the same name.

BOOL ORVDEVIC_BlockSwabNecessary() { return RIGCORE_BlockSwabNecessary(); }
// No result is turned into TRUE or FALSE on the way, so a caller sees exactly the value the driver
// returned.
BOOL ORVDEVIC_CheckAllSensors() { return RIGCORE_CheckAllSensors(); }
BOOL ORVDEVIC_CheckCoolingWaterFlow(int* state, DWORD parameter) { return RIGCORE_CheckCoolingWaterFlow(state, parameter); }
BOOL ORVDEVIC_CheckCoolingWaterTemperature(int* state, DWORD parameter) { return RIGCORE_CheckCoolingWaterTemperature(state, parameter); }
BOOL ORVDEVIC_CheckForPauseBecauseOfWaterORTemperature() { return RIGCORE_CheckForPauseBecauseOfWaterORTemperature(); }
BOOL ORVDEVIC_CheckSystemStatus(DWORD mode, DWORD parameter) { return RIGCORE_CheckSystemStatus(mode, parameter); }
BOOL ORVDEVIC_DcaHitzeTest() { return RIGCORE_DcaHitzeTest(); }
BOOL ORVDEVIC_EPU_WriteToBankPossible() { return RIGCORE_EPU_WriteToBankPossible(); }
BOOL ORVDEVIC_GetDeviceReady() { return RIGCORE_GetDeviceReady(); }
WORD ORVDEVIC_GetVajFokusRowsStepDistance() { return RIGCORE_GetVajFokusRowsStepDistance(); }
// ORVDEVIC_GetPossibleSpeedMS calls the driver export directly, so a change made only in this
// relay would not reach it.
WORD ORVDEVIC_GetPossibleSpeedRPM(WORD rpm) { return RIGCORE_GetPossibleSpeedRPM(rpm); }
double ORVDEVIC_GetSMSpeedFaktor() { return RIGCORE_GetSMSpeedFaktor(); }
double ORVDEVIC_GetSpindleAscent() { return RIGCORE_GetSpindleAscent(); }
BOOL ORVDEVIC_IsAOMVoltageValid() { return RIGCORE_IsAOMVoltageValid(); }
BOOL ORVDEVIC_IsHeadMoving() { return RIGCORE_IsHeadMoving(); }
BOOL ORVDEVIC_IsTurnOffPossible() { return RIGCORE_IsTurnOffPossible(); }
// A lost command comes back as FALSE with ERR_DEVICE_NOT_READY pending; the relay adds no error of
// its own, which would compete with the driver's.
BOOL ORVDEVIC_MotorOff() { return RIGCORE_MotorOff(); }
BOOL ORVDEVIC_OnlyDrumOff() { return RIGCORE_OnlyDrumOff(); }
BOOL ORVDEVIC_OnlyDrumOn(WORD rpm) { return RIGCORE_OnlyDrumOn(rpm); }
BOOL ORVDEVIC_SetDisplayFokus(WORD focus) { return RIGCORE_SetDisplayFokus(focus); }
// The exposer line has no such operation: it answers FALSE and sends nothing.
BOOL ORVDEVIC_SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3) { return RIGCORE_SetEngrFokus(focusUM, word1, word2, word3); }
// Asking for pressure that is already on returns quickly, but the exposer line still sends its
// command.
BOOL ORVDEVIC_SetFixrolScreenPressureOn(BOOL on) { return RIGCORE_SetFixrolScreenPressureOn(on); }
BOOL ORVDEVIC_SetFLCPulses(DWORD pulses) { return RIGCORE_SetFLCPulses(pulses); }
BOOL ORVDEVIC_SetSMDirection(DWORD direction) { return RIGCORE_SetSMDirection(direction); }
// The speed does not widen the travel limit: with a 1000 mm maximum, 400005 steps are refused at
// high speed too.
BOOL ORVDEVIC_SetSMSpeedHigh(BOOL high) { return RIGCORE_SetSMSpeedHigh(high); }
// The facade's own start-up and shutter functions switch their lamps through this relay, so a
// change here affects them as well.
BOOL ORVDEVIC_SetStatusLamp(DWORD lamp, DWORD state) { return RIGCORE_SetStatusLamp(lamp, state); }
// After a refused count nothing has moved: the position reads as before and the zero point can
// still be set. With no maximum in the setup the default of 3000 mm applies, so 2000000 steps,
// which are 5000 mm, are refused.
BOOL ORVDEVIC_SmMove(DWORD steps, DWORD direction, DWORD flag) { return RIGCORE_SmMove(steps, direction, flag); }
// Blocks while the driver waits for the drum speed and the PLL lock; a stop from the operator ends
// either wait with FALSE. By the conversion in ORVDEVIC_GetPossibleSpeedMS, 2.0 m/s on 600 mm is
// 200 rpm.
BOOL ORVDEVIC_StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM) { return RIGCORE_StartingUp(speedMS, previousSpeedMS, circumferenceMM); }
// The block record travels by value, so it is copied into this function and again into the driver
// call.
BOOL ORVDEVIC_TriggerBlock(SBLOCKDATA block) { return RIGCORE_TriggerBlock(block); }
BOOL ORVDEVIC_WaitForMoveReady(DWORD direction, BOOL watchAbort) { return RIGCORE_WaitForMoveReady(direction, watchAbort); }
// The wait asks both the card and the head motor; either of them can hold it up.
BOOL ORVDEVIC_WaitForTurnOffPossible() { return RIGCORE_WaitForTurnOffPossible(); }
BOOL ORVDEVIC_WriteBlock(SBLOCKDATA block, uint32_t* turns) { return RIGCORE_WriteBlock(block, turns); }
// Distance first, then direction, the reverse of ORVDEVIC_GoDefinedDirection; the number types
// convert silently, so swapped arguments would still compile.
BOOL ORVDEVIC_CPH_WEM_MoveHeadMM(double mm, DWORD direction) { return RIGCORE_CPH_WEM_MoveHeadMM(mm, direction); }
BOOL ORVDEVIC_SendKommando(const char* text) { return RIGCORE_SendKommando(text); }
// When an error is already pending, a failure here leaves that one in place, so the caller may
// read an older reason such as ERR_USER_STOP.
BOOL ORVDEVIC_SetLaserPowerOn(BOOL on) { return RIGCORE_SetLaserPowerOn(on); }
BOOL ORVDEVIC_SetQuit() { return RIGCORE_SetQuit(); }
BOOL ORVDEVIC_GoDefinedDirection(WORD direction, double mm, DWORD flag) { return RIGCORE_GoDefinedDirection(direction, mm, flag); }
BOOL ORVDEVIC_GetAbsaugValue(WORD* value, WORD* level) { return RIGCORE_GetAbsaugValue(value, level); }
BOOL ORVDEVIC_GetButtonLED(int* values, WORD count) { return RIGCORE_GetButtonLED(values, count); }
BOOL ORVDEVIC_GetDisplayString(WORD kind, char* text, WORD size) { return RIGCORE_GetDisplayString(kind, text, size); }
double ORVDEVIC_GetMinStartValue(double first, double second) { return RIGCORE_GetMinStartValue(first, second); }
double ORVDEVIC_GetPosition() { return RIGCORE_GetPosition(); }
DWORD ORVDEVIC_MoveToRepeatPosition(DWORD value) { return RIGCORE_MoveToRepeatPosition(value); }
// No buffer size is passed along, so nothing below can check it; the caller alone has to provide
// the 20 bytes.
BOOL ORVDEVIC_SendKommandoWithAnswer(const char* text, char* answer) { return RIGCORE_SendKommandoWithAnswer(text, answer); }
BOOL ORVDEVIC_SetAbsaugOn(BOOL on) { return RIGCORE_SetAbsaugOn(on); }
// Turns FALSE when a home run fails because the head did not come to a stop at the sensor.
BOOL ORVDEVIC_SetZeroPointPossible() { return RIGCORE_SetZeroPointPossible(); }
// The one relay whose driver export has a different name: it asks RIGCORE_IsFixrolMounted.
BOOL ORVDEVIC_IsFixrol() { return RIGCORE_IsFixrolMounted(); }
// The two ignored values are still handed on, which keeps the call in step with the driver's
// parameter list.
BOOL ORVDEVIC_CPH_WEM_CalibrateHead(DWORD ignored1, DWORD ignored2, int32_t* steps) { return RIGCORE_CPH_WEM_CalibrateHead(ignored1, ignored2, steps); }
// size is a WORD, so a length of 65536 would arrive as 0.
int ORVDEVIC_DelStr(char* buffer, WORD size) { return RIGCORE_DelStr(buffer, size); }
BOOL ORVDEVIC_GetCoolingWaterFlow(int* result) { return RIGCORE_GetCoolingWaterFlow(result); }
BOOL ORVDEVIC_GetCoolingWaterTemperature(int* result) { return RIGCORE_GetCoolingWaterTemperature(result); }
BOOL ORVDEVIC_GetCutSpeedString(char* text, WORD size) { return RIGCORE_GetCutSpeedString(text, size); }
BOOL ORVDEVIC_GetDrumSpeed(WORD* rpm) { return RIGCORE_GetDrumSpeed(rpm); }
BOOL ORVDEVIC_GetDrumSpeedString(char* text, WORD size) { return RIGCORE_GetDrumSpeedString(text, size); }
BOOL ORVDEVIC_GetEncoderPulsesMode(WORD mode, DWORD* pulses) { return RIGCORE_GetEncoderPulsesMode(mode, pulses); }
BOOL ORVDEVIC_GetHour(char* text, WORD size) { return RIGCORE_GetHour(text, size); }
BOOL ORVDEVIC_GetFLCPulsesMode(WORD mode, DWORD* pulses) { return RIGCORE_GetFLCPulsesMode(mode, pulses); }
// Returns the driver's pointer as it is, so how long the text stays valid is the driver's rule.
char* ORVDEVIC_GetKommando(char* destination, WORD row) { return RIGCORE_GetKommando(destination, row); }
BOOL ORVDEVIC_GetReceiveNecessary(char* text) { return RIGCORE_GetReceiveNecessary(text); }
double ORVDEVIC_GetSpindleAscentOnHead() { return RIGCORE_GetSpindleAscentOnHead(); }
// Unlike ORVDEVIC_GoHome, this start of a home run leaves no line of the facade in the log.
BOOL ORVDEVIC_GoHomeNoWait() { return RIGCORE_GoHomeNoWait(); }
// Polls until the sensor is reached and pumps messages meanwhile, so handlers can run inside this
// call; a stop raised there ends it with FALSE.
BOOL ORVDEVIC_GoToSensor(DWORD ignored1, DWORD ignored2, DWORD* steps) { return RIGCORE_GoToSensor(ignored1, ignored2, steps); }
WORD ORVDEVIC_InitKommando(SKOMMANDO* rows) { return RIGCORE_InitKommando(rows); }
BOOL ORVDEVIC_IsScreenMounted() { return RIGCORE_IsScreenMounted(); }
BOOL ORVDEVIC_IsTriggerPossible() { return RIGCORE_IsTriggerPossible(); }
BOOL ORVDEVIC_SetFixrolPressureOn(BOOL on) { return RIGCORE_SetFixrolPressureOn(on); }
BOOL ORVDEVIC_SetLaserpulsExplizit(BOOL on, DWORD milliseconds) { return RIGCORE_SetLaserpulsExplizit(on, milliseconds); }
BOOL ORVDEVIC_SetScreenPressureOn(BOOL on) { return RIGCORE_SetScreenPressureOn(on); }
BOOL ORVDEVIC_SmMoveUntilReady(DWORD steps, DWORD direction, DWORD flag) { return RIGCORE_SmMoveUntilReady(steps, direction, flag); }
char* ORVDEVIC_pMakeConstlenString(WORD width, char pad, const char* text) { return RIGCORE_pMakeConstlenString(width, pad, text); }
BOOL ORVDEVIC_TOOLCalibrateDrumSpeed(DWORD value) { return RIGCORE_TOOLCalibrateDrumSpeed(value); }
// All eight values have the same type, so the compiler cannot notice two that change places; keep
// the order a to h.
BOOL ORVDEVIC_TOOLCalibrateLaser(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e, DWORD f, DWORD g, DWORD h) { return RIGCORE_TOOLCalibrateLaser(a, b, c, d, e, f, g, h); }
BOOL ORVDEVIC_TOOLGetCurrentDrumSpeed(DWORD* rpm) { return RIGCORE_TOOLGetCurrentDrumSpeed(rpm); }
BOOL ORVDEVIC_TOOLSetDrumSpeed(DWORD rpm) { return RIGCORE_TOOLSetDrumSpeed(rpm); }
DWORD ORVDEVIC_TOOLShutter(DWORD value) { return RIGCORE_TOOLShutter(value); }
BOOL ORVDEVIC_TOOLStopCalibrateLaser() { return RIGCORE_TOOLStopCalibrateLaser(); }
DWORD ORVDEVIC_TOOLSuction(DWORD value) { return RIGCORE_TOOLSuction(value); }
BOOL ORVDEVIC_TOOLXAxisMoveToPositionMM(DWORD direction, double mm, DWORD ignored) { return RIGCORE_TOOLXAxisMoveToPositionMM(direction, mm, ignored); }
// Direction comes before steps here, while ORVDEVIC_SmMove takes steps first. Both are DWORD, so a
// mix-up compiles.
BOOL ORVDEVIC_TOOLXAxisMoveToPositionSteps(DWORD direction, DWORD steps, DWORD ignored) { return RIGCORE_TOOLXAxisMoveToPositionSteps(direction, steps, ignored); }
BOOL ORVDEVIC_TOOLXAxisMoveToReference(BOOL front, DWORD ignored) { return RIGCORE_TOOLXAxisMoveToReference(front, ignored); }
// Goes to its own driver export, not through ORVDEVIC_MotorStop, so it writes no facade log line.
BOOL ORVDEVIC_TOOLXAxisStop() { return RIGCORE_TOOLXAxisStop(); }
