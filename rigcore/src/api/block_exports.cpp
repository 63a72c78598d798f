/*
 * Passes the laser card, focus and calibration exports on to the one device object. The usual path
 * asks NeedDevice under the export's own name, hands the arguments over unchanged and returns the
 * device's answer, or a fixed fallback when there is no device. Two exports look at g_pDevice
 * directly instead: the explicit laser pulse, and the focus row step, which can do without a
 * device.
 */
#include "api/export_guard.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

using namespace rigcore;

namespace {
constexpr int SETUP_VAJ_FOCUS_ROWS_STEP = 44;
}

BOOL RIGCORE_GravurVorbereiten(SGRAVURVORBEREITEN record) {
  CDevice* d = NeedDevice("RIGCORE_GravurVorbereiten");
  return d ? d->GravurVorbereiten(record) : FALSE;
}

BOOL RIGCORE_WriteBlock(SBLOCKDATA block, uint32_t* turns) {
  CDevice* d = NeedDevice("RIGCORE_WriteBlock");
  return d ? d->WriteBlock(block, turns) : FALSE;
}

BOOL RIGCORE_TriggerBlock(SBLOCKDATA block) {
  CDevice* d = NeedDevice("RIGCORE_TriggerBlock");
  return d ? d->TriggerBlock(block) : FALSE;
}

BOOL RIGCORE_BlockSwabNecessary() {
  CDevice* d = NeedDevice("RIGCORE_BlockSwabNecessary");
  return d ? d->BlockSwabNecessary() : FALSE;
}

BOOL RIGCORE_EPU_WriteToBankPossible() {
  CDevice* d = NeedDevice("RIGCORE_EPU_WriteToBankPossible");
  return d ? d->EPU_WriteToBankPossible() : FALSE;
}

BOOL RIGCORE_IsTurnOffPossible() {
  CDevice* d = NeedDevice("RIGCORE_IsTurnOffPossible");
  return d ? d->IsTurnOffPossible() : FALSE;
}

BOOL RIGCORE_WaitForTurnOffPossible() {
  CDevice* d = NeedDevice("RIGCORE_WaitForTurnOffPossible");
  return d ? d->WaitForTurnOffPossible() : FALSE;
}

SCARDINFO RIGCORE_GetCardInfo() {
  CDevice* d = NeedDevice("RIGCORE_GetCardInfo");
  // The caller expects a record, so this fixed one takes the place of FALSE.
  return d ? d->GetCardInfo() : SCARDINFO{0, 16777216, 2};
}

BOOL RIGCORE_SetLaserpulsExplizit(BOOL on, DWORD milliseconds) {
  RIG_LOG("SetLaserpulsExplizit %s \n", on == 1 ? "on" : "off");
  if (!g_pDevice) return FALSE;
  // A time other than 0 means a complete pulse: 200 switches on, waits 200 ms on the calling
  // thread and switches off again, even if on is FALSE. The answer returned is that of switching
  // off.
  if (milliseconds != 0) {
    g_pDevice->SetLaserpulsExplizit(TRUE);
    winsys::Sleep(milliseconds);
    return g_pDevice->SetLaserpulsExplizit(FALSE);
  }
  return g_pDevice->SetLaserpulsExplizit(on);
}

BOOL RIGCORE_SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3) {
  CDevice* d = NeedDevice("RIGCORE_SetEngrFokus");
  if (!d) return FALSE;
  // The answer is kept so that HdwInfoHide runs after a failure as well as after a success.
  BOOL ok = d->SetEngrFokus(focusUM, word1, word2, word3);
  HdwInfoHide();
  return ok;
}

BOOL RIGCORE_SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps) {
  CDevice* d = NeedDevice("RIGCORE_SetCalibParam");
  return d ? d->SetCalibParam(circumferenceMM, calibCircumferenceMM, calibSteps) : FALSE;
}

BOOL RIGCORE_CPH_WEM_CalibrateHead(DWORD, DWORD, int32_t* steps) {
  CDevice* d = NeedDevice("RIGCORE_CPH_WEM_CalibrateHead");
  return d ? d->CPH_WEM_CalibrateHead(steps) : FALSE;
}

BOOL RIGCORE_CPH_WEM_MoveHeadMM(double mm, DWORD direction) {
  CDevice* d = NeedDevice("RIGCORE_CPH_WEM_MoveHeadMM");
  if (!d) return FALSE;
  BOOL ok = d->CPH_WEM_MoveHeadMM(mm, direction);
  HdwInfoHide();
  return ok;
}

WORD RIGCORE_GetVajFokusRowsStepDistance() {
  WORD value = orv::ToInt<WORD>(HDWSETUP_GetSetupValue(SETUP_VAJ_FOCUS_ROWS_STEP));
  // A setup value of 0 counts as not set, so 0 itself can never be the configured distance.
  if (value != 0) return value;
  value = g_pDevice ? g_pDevice->GetDefaultVajFokusRowsStepDistance() : 50;
  // Storing the default lets the next call find it in the setup and return early.
  HDWSETUP_SetSetupValue(SETUP_VAJ_FOCUS_ROWS_STEP, value);
  return value;
}
