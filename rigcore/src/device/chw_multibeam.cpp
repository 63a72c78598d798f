#include "device/chw_multibeam.h"

#include <cstdio>
#include <cstring>

#include "driver_log.h"
#include "iocards/iocards.h"
#include "rigcore/rigcore.h"
#include "rigcore/rigcore_errors.h"

namespace rigcore {

struct SFOCTAB {};

CHwMultibeam::CHwMultibeam() {
  RIG_LOG("Konstruktor CHwMultibeam \n");
  SetSpindleAscents(0.00125, 0.00625, 0.005);
}

CHwMultibeam::~CHwMultibeam() {
  if (m_focusTable) {
    delete m_focusTable;
    RIG_LOG("Destruktor SFOCTAB\n");
  }
  RIG_LOG("Destruktor CHwMultibeam \n");
}

BOOL CHwMultibeam::IsPLLInRange() { return MBUTarn_IsPLLInRange(); }
BOOL CHwMultibeam::IsTurnOffPossible() { return MBUTarn_IsTurnOffPossible(); }

BOOL CHwMultibeam::WaitForTurnOffPossible() {
  // Bounded: a card that never allows switching off ends the wait as a fault.
  constexpr int kMaxPolls = 10000000;
  int polls = 0;
  while (!MBUTarn_IsTurnOffPossible()) {
    if (++polls >= kMaxPolls) {
      RecordError(ERR_POSITION_NOT_REACHED, "cmultibeam", __LINE__);
      return FALSE;
    }
  }
  while (RIGCORE_IsHeadMoving())
    if (!CheckKeyboard()) return FALSE;
  return TRUE;
}

BOOL CHwMultibeam::GravurVorbereiten(SGRAVURVORBEREITEN record) {
  RIG_LOG("CHwMultibeam GravurVorbereiten \n");
  BOOL prepared = MBUTarn_GravurVorbereiten();
  BOOL height = MBUTarn_SetPlotHeightPI(record.dwPlotHeightPI);
  return prepared && height ? TRUE : FALSE;
}

BOOL CHwMultibeam::BlockSwabNecessary() { return TRUE; }
BOOL CHwMultibeam::WriteBlock(SBLOCKDATA block, uint32_t* turns) { return MBUTarn_WriteBlock(block, turns); }
BOOL CHwMultibeam::TriggerBlock(SBLOCKDATA block) { return MBUTarn_TriggerBlock(block); }
BOOL CHwMultibeam::EPU_WriteToBankPossible() { return MBUTarn_WriteToBankPossible(); }
SCARDINFO CHwMultibeam::GetCardInfo() { return MBUTarn_GetCardInfo(); }
BOOL CHwMultibeam::SetLaserpulsExplizit(BOOL on) { return MBUTarn_SetLaserpulsExplizit(on); }
BOOL CHwMultibeam::OneSmStep() { return DCATarn_OneSMStep(); }
BOOL CHwMultibeam::SetSMDirection(DWORD direction) { return DCATarn_SetSMDirection(direction); }
void CHwMultibeam::SetSMSpeedHigh(BOOL high) {
  StoreSMSpeedHigh(high);
  DCATarn_SetSMSpeed(high);
}
DWORD CHwMultibeam::GetEncoderPulses() { return 7777; }
DWORD CHwMultibeam::GetFLCPulses() { return 7777; }
double CHwMultibeam::GetSpindleAscentOnHead() { return AscentOnHead(); }
WORD CHwMultibeam::GetDefaultVajFokusRowsStepDistance() { return 100; }
BOOL CHwMultibeam::IsScreenMounted() { return TRUE; }

void CHwMultibeam::AppendStepCount(char* command, size_t size, DWORD steps) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06u", steps % 1000000u);
  size_t used = std::strlen(command);
  if (used < size) std::snprintf(command + used, size - used, "%s", digits);
}

BOOL CHwMultibeam::IsEngrPosMovePossible() { return TRUE; }
BOOL CHwMultibeam::IsFlexoDevice() { return FALSE; }

}  // namespace rigcore
