/*
 * Answers a group of exports with constants, ignoring their parameters. No device, motor or error
 * state is touched, so they can be called at any time, even before RIGCORE_InitMaschinenType.
 */
#include "rigcore/rigcore.h"

// Services the machine does not have: fixed answers, nothing sent.
DWORD RIGCORE_INFOAirpressure(DWORD) { return 0; }
DWORD RIGCORE_INFOAirpressureFilterControl(DWORD) { return 0; }
DWORD RIGCORE_INFOBackCover(DWORD) { return 0; }
DWORD RIGCORE_INFOCoolingDevice(DWORD) { return 0; }
DWORD RIGCORE_INFOCover(DWORD) { return 0; }
DWORD RIGCORE_INFOLaserSecurityCover(DWORD) { return 0; }
DWORD RIGCORE_INFOOutputChannels(DWORD) { return 0; }
DWORD RIGCORE_INFOScreenMounted(DWORD) { return 0; }
DWORD RIGCORE_INFOServiceKey(DWORD) { return 0; }
DWORD RIGCORE_INFOShutter(DWORD) { return 0; }
DWORD RIGCORE_INFOSuction(DWORD) { return 0; }
DWORD RIGCORE_INFOSuctionSupport(DWORD) { return 0; }
DWORD RIGCORE_INFOWaterFlow(DWORD) { return 0; }
DWORD RIGCORE_INFOWaterTemperature(DWORD) { return 0; }
DWORD RIGCORE_TOOLShutter(DWORD) { return 0; }
DWORD RIGCORE_TOOLSuction(DWORD) { return 0; }
DWORD RIGCORE_MoveToRepeatPosition(DWORD) { return 0; }
// From here on the constant is TRUE instead of 0, so a caller that tests for success carries on
// although no trigger was checked and no calibration took place.
BOOL RIGCORE_IsTriggerPossible() { return TRUE; }
BOOL RIGCORE_TOOLStopCalibrateLaser() { return TRUE; }
BOOL RIGCORE_TOOLCalibrateDrumSpeed(DWORD) { return TRUE; }
BOOL RIGCORE_TOOLCalibrateLaser(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) { return TRUE; }
