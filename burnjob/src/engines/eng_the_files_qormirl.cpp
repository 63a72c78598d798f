/*
 * Adds to the base engine the checks for cooling water and modulator voltage, and a start move
 * that includes the machine's own offset. CheckExtraSensors asks the driver for all three readings
 * and leaves the verdict and the log lines to SensorsPass, which touches no hardware and so can be
 * run with plain values.
 */
#include "engines/eng_the_files_qormirl.h"

#include <cstring>

#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"

using namespace burnjob;

namespace {
// The checks take the address of a double holding the limit; the driver uses
// the same 8 bytes as its two-int state.
BOOL CheckWith(BOOL (*check)(int*, DWORD), double limit) {
  // The check works on this local copy, so whatever it writes there is dropped and the next call
  // starts from the full limit again.
  int state[2];
  static_assert(sizeof state == sizeof limit);
  std::memcpy(state, &limit, sizeof state);
  return check(state, 1);
}
}  // namespace

CEngTheFilesQORMirl_OZVesk::CEngTheFilesQORMirl_OZVesk() {
  ORVERROR_WriteToLOGFile("Konstruktor CEngTheFilesQORMirl_OZVesk  \n");
}

CEngTheFilesQORMirl_OZVesk::~CEngTheFilesQORMirl_OZVesk() {
  ORVERROR_WriteToLOGFile("Destruktor CEngTheFilesQORMirl_OZVesk  \n");
}

BOOL CEngTheFilesQORMirl_OZVesk::SensorsPass(BOOL temperature, BOOL flow, BOOL voltage) {
  // A good voltage must not hide a failed cooling check.
  if (!temperature) ORVERROR_WriteToLOGFile("CheckExtraSensors: cooling water temperature not ok \n");
  if (!flow) ORVERROR_WriteToLOGFile("CheckExtraSensors: cooling water flow not ok \n");
  if (!voltage) ORVERROR_WriteToLOGFile("CheckExtraSensors: AOM voltage not valid \n");
  return temperature && flow && voltage ? TRUE : FALSE;
}

BOOL CEngTheFilesQORMirl_OZVesk::CheckExtraSensors() {
  // All three are read before the verdict, so one failure does not keep the others out of the log.
  const BOOL temperature = CheckWith(ORVDEVIC_CheckCoolingWaterTemperature, 1.0);
  const BOOL flow = CheckWith(ORVDEVIC_CheckCoolingWaterFlow, 2.0);
  return SensorsPass(temperature, flow, ORVDEVIC_IsAOMVoltageValid());
}

BOOL CEngTheFilesQORMirl_OZVesk::MoveToEngStartXPosition() {
  const CEngraveSetup* setup = EngineSetup();
  // Without a setup record only the machine's offset counts. An offset of 12.5 mm and a job start
  // of 30 mm give 42.5 mm.
  const double start = HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM) + (setup ? setup->dbStartPosX : 0.0);
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_MOVE_TO_START, nullptr);
  const BOOL result = ORVDEVIC_GoDefinedDirection(1, start, 1);
  // Kept even when the move failed; only the result tells the caller whether the head got there.
  m_dbStartPosX = start;
  return result;
}
