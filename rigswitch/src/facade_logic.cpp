/*
 * Holds the facade functions that do more than pass a call on: they convert units, guard against
 * bad input, pair device actions with lamps, and write log lines. Nearly all end in a driver call
 * and return its result. The only state kept here is the progress callback, which
 * ORVDEVIC_MsgToGUI calls when one is set. Failures travel through the shared pending error, which
 * some functions set, one clears and the keyboard check reads.
 */
#include <cmath>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "rigcore/rigcore.h"
#include "rigswitch/rigswitch.h"
#include "winaid/winaid.h"

namespace {
// The progress callback the engine registers; GUI thread only.
HDWCALLBACK s_callback = nullptr;
constexpr double kPi = 3.14159265359;
}  // namespace

BOOL ORVDEVIC_InitHardware() {
  BOOL result = RIGCORE_InitHardware(ORVDEVIC_GetMaschinenGruppe());
  if (result != TRUE) return result;
  // The lamp test ends with all lamps off, so it has to come before green is switched on; the
  // other way round the machine would start without its green lamp. Neither lamp result changes
  // the outcome.
  ORVDEVIC_SetStatusLamp(STATUSLAMP_TEST, TRUE);
  ORVDEVIC_SetStatusLamp(STATUSLAMP_GREENRED, TRUE);
  return TRUE;
}

BOOL ORVDEVIC_ClearMaschinenType() {
  HdwInfoHide();
  return RIGCORE_ClearMaschinenType();
}

BOOL ORVDEVIC_DevReadyValidWhenDrumStand() { return ORVDEVIC_GetMaschinenType() == 4 ? FALSE : TRUE; }

double ORVDEVIC_GetPossibleSpeedMS(double speedMS, double circumferenceMM) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // the division below never sees them.
  if (!(circumferenceMM > 0.0)) {
    ORVERROR_WriteToLOGFile("ORVDEVIC_GetPossibleSpeedMS circumference %3.2lf mm not valid \n", circumferenceMM);
    ORVERROR_SetLastDebugError(ERR_VALUE_OUT_OF_RANGE, 0, "ORVDEVIC", __LINE__);
    return 0.0;
  }
  // 60000 is 60 seconds times 1000 mm per metre: 2.0 m/s on 1000 mm gives 120 rpm.
  WORD rpm = orv::ToInt<WORD>(60000.0 / circumferenceMM * speedMS);
  WORD limited = RIGCORE_GetPossibleSpeedRPM(rpm);
  // An unlimited speed is returned exactly as given, since converting the whole rpm back would
  // lose its fraction. Limited to 100 rpm, the 1000 mm example gives about 1.67 m/s.
  if (limited == rpm) return speedMS;
  return limited * circumferenceMM / 60000.0;
}

BOOL ORVDEVIC_CPH_WEM_SetCalibParamOnlyForGUI(double circumferenceMM, double calibCircumferenceMM,
                                              int32_t calibSteps, double plateThicknessMM) {
  ORVERROR_WriteToLOGFile("RIGCORE_CPH_WEM_SetCalibParamOnlyForGUI adds FlexoPlateThickness %3.2lf %%\n",
                          plateThicknessMM);
  if (plateThicknessMM < 0.0) {
    ORVERROR_WriteToLOGFile(
        "RIGCORE_CPH_WEM_SetCalibParamOnlyForGUI PlateThickness have negative value, changed to positiv \n");
    plateThicknessMM = -plateThicknessMM;
  }
  // A plate on the drum raises the radius by its thickness, so the circumference grows by 2 pi
  // times that: 600 mm with a 1.5 mm plate becomes about 609.42 mm.
  circumferenceMM += 2.0 * kPi * plateThicknessMM;
  return RIGCORE_SetCalibParam(circumferenceMM, calibCircumferenceMM, calibSteps);
}

BOOL ORVDEVIC_CPH_WEM_SetCalibParamNotForGUI(double circumferenceMM, double calibCircumferenceMM,
                                             int32_t calibSteps) {
  return RIGCORE_SetCalibParam(circumferenceMM, calibCircumferenceMM, calibSteps);
}

BOOL ORVDEVIC_GravurVorbereiten(WORD plotOrEngrave, WORD rowsCompressed, WORD modeFlagA, WORD modeFlagB,
                                DWORD pulsesPerTurn, WORD rowPixels, double pulseExtension, double speedMS,
                                DWORD plotHeightPI, WORD startYPulses, DWORD dataFormat) {
  // The braces zero the whole record, so a field not assigned below reaches the driver as 0.
  SGRAVURVORBEREITEN r{};
  r.wPlotOrEngrave = plotOrEngrave;
  r.wRowsCompressed = rowsCompressed;
  r.wModeFlagA = modeFlagA;
  r.wModeFlagB = modeFlagB;
  r.dwPulsesPerTurn = pulsesPerTurn;
  r.wRowPixels = rowPixels;
  r.dbPulseExtension = pulseExtension;
  r.dbSpeedMS = speedMS;
  r.dwPlotHeightPI = plotHeightPI;
  r.wStartYPulses = startYPulses;
  r.dwDataFormat = dataFormat;
  return RIGCORE_GravurVorbereiten(r);
}

HDWCALLBACK ORVDEVIC_SetHDWCallback(HDWCALLBACK callback) {
  s_callback = callback;
  return callback;
}

HDWCALLBACK ORVDEVIC_GetHDWCallback() { return s_callback; }

int ORVDEVIC_MsgToGUI(WORD code, DWORD value, DWORD_PTR context) {
  return s_callback ? s_callback(code, static_cast<double>(value), context) : 0;
}

BOOL ORVDEVIC_SetShutterOpen(BOOL open) {
  // The lamp is switched even when this call fails, and follows the requested state, not the
  // reached one.
  BOOL shutter = RIGCORE_SetShutterOpen(open);
  // The yellow lamp is on while the shutter is open.
  BOOL lamp = ORVDEVIC_SetStatusLamp(STATUSLAMP_YELLOW, open == 1 ? TRUE : FALSE);
  return shutter == TRUE && lamp == TRUE ? TRUE : FALSE;
}

BOOL ORVDEVIC_SetRapportPos(BOOL repeatPosition) {
  // A head that may still move is not sent anywhere else.
  if (!ORVDEVIC_MotorStop()) {
    ORVERROR_WriteToLOGFile("ORVDEVIC_SetRapportPos: the motor stop failed, no move \n");
    return FALSE;
  }
  return RIGCORE_SetRapportPos(repeatPosition);
}

BOOL ORVDEVIC_SetRapportPosEx(BOOL repeatPosition, DWORD) {
  // Must come before the stop and the move: an error left pending makes the driver's wait for the
  // repeat position fail.
  ORVERROR_ClearError();
  return ORVDEVIC_SetRapportPos(repeatPosition);
}

BOOL ORVDEVIC_CheckKeyboard() {
  // Messages are handled before the error is read, so a stop raised by one of them is reported by
  // this same call.
  HELPER_CheckForMessage();
  if (ORVERROR_IsError()) {
    ORVERROR_WriteToLOGFile("in CDevice CheckKeyboard aborted \n");
    return FALSE;
  }
  return TRUE;
}

BOOL ORVDEVIC_GoHome() {
  ORVERROR_WriteToLOGFile("ORVDEVIC_GoHome() \n");
  return RIGCORE_GoHome();
}

BOOL ORVDEVIC_GoFront() {
  ORVERROR_WriteToLOGFile("ORVDEVIC_GoFront() \n");
  return RIGCORE_GoFront();
}

BOOL ORVDEVIC_MotorStop() {
  ORVERROR_WriteToLOGFile("ORVDEVIC_MotorStop() \n");
  return RIGCORE_MotorStop();
}

BOOL ORVDEVIC_SetZeroPoint() {
  ORVERROR_WriteToLOGFile("RIGCORE_SetZeroPoint() \n");
  return RIGCORE_SetZeroPoint();
}

SCARDINFO ORVDEVIC_GetCardInfo() { return RIGCORE_GetCardInfo(); }

BOOL ORVDEVIC_PreTranslateMessage(void* message) { return RIGCORE_PreTranslateMessage(message); }

BOOL ORVDEVIC_OnIdle() { return RIGCORE_OnIdle(); }
