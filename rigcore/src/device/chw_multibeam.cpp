/*
 * Implements the multibeam generation, with many operations passed straight to the MBUTarn and
 * DCATarn card functions. The logic added here lies in the waits before switching off, the
 * stepwise pressure rise and the shutter, whose last confirmed state is kept in the object. Long
 * waits call CheckKeyboard between short sleeps so that they can end early. Derived classes build
 * on this through virtual overrides and the shared SendShutter.
 */
#include "device/chw_multibeam.h"

#include "commands/command_table.h"
#include "device/status_rules.h"
#include "driver_log.h"
#include "faultbook/faultbook.h"
#include "orv/hdwinfo.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"
#include "iocards/iocards.h"
#include "rigcore/rigcore.h"
#include "rigcore/rigcore_errors.h"

namespace rigcore {

// The header only forward-declares this type; the definition has to stand before the destructor,
// because delete needs a complete type.
struct SFOCTAB {};

namespace {
constexpr const char* kSrc = "cmultibeam";
constexpr DWORD INFO_PRESSURE_RAMP = 4513;
// Longest wait for the card to allow switching off, and for the head to stand.
constexpr uint64_t kTurnOffWaitMs = 120000;
}  // namespace

CHwMultibeam::CHwMultibeam() {
  RIG_LOG("Konstruktor CHwMultibeam \n");
  SetSpindleAscents(0.00125, 0.00625, 0.005);
}

CHwMultibeam::~CHwMultibeam() {
  // The test is there for the log line, since delete itself accepts a null pointer.
  if (m_focusTable) {
    delete m_focusTable;
    RIG_LOG("Destruktor SFOCTAB\n");
  }
  RIG_LOG("Destruktor CHwMultibeam \n");
}

BOOL CHwMultibeam::IsPLLInRange() { return MBUTarn_IsPLLInRange(); }
void CHwMultibeam::SetStatusError(const int* values) {
  RecordStatusError(StatusRulesMultibeam(), values, kSrc);
}
BOOL CHwMultibeam::WaitFokstat() { return TRUE; }
BOOL CHwMultibeam::IsTurnOffPossible() { return MBUTarn_IsTurnOffPossible(); }

BOOL CHwMultibeam::WaitForTurnOffPossible() {
  // Both waits sleep, pump and end on a pending error, and are bounded on the
  // clock, so a card that never lets go or a head that never stands cannot
  // hang the program, and an operator's stop arrives.
  uint64_t start = winsys::NowMs();
  while (!MBUTarn_IsTurnOffPossible()) {
    winsys::Sleep(1);
    if (!CheckKeyboard()) return FALSE;
    if (winsys::NowMs() - start > kTurnOffWaitMs) {
      RIG_LOG("CHwMultibeam::WaitForTurnOffPossible card does not allow to turn off \n");
      RecordError(ERR_DEVICE_NOT_READY, kSrc, __LINE__);
      return FALSE;
    }
  }
  // The clock restarts for the second wait, so card and head get 120 s each and the whole call can
  // last about four minutes.
  start = winsys::NowMs();
  while (RIGCORE_IsHeadMoving()) {
    winsys::Sleep(1);
    if (!CheckKeyboard()) return FALSE;
    if (winsys::NowMs() - start > kTurnOffWaitMs) {
      RIG_LOG("CHwMultibeam::WaitForTurnOffPossible head does not stand \n");
      RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
      return FALSE;
    }
  }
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
BOOL CHwMultibeam::SendPressureKommando(WORD row, BOOL on) {
  BOOL wasOn = FALSE;
  if (on == 1) {
    ORVERROR_ClearError();
    wasOn = IsPressureOn();
    // The voltage is zeroed only if the pressure was off, so a repeated on request does not
    // interrupt pressure that already stands.
    if (!wasOn) DCATarn_SetLDKFokusspannung(0.0);
  } else {
    DCATarn_SetLDKFokusspannung(0.0);
  }
  BOOL sent = SendRow(row);
  if (sent && on == 1 && !wasOn) {
    DWORD window = HdwInfoOpen();
    HDWGUI_ShowHDWInfo(window, INFO_PRESSURE_RAMP, nullptr);
    bool stop = false;
    // Raises the voltage from 1 to 10, holding each level for two waits of 250 ms, about 5 s in
    // all. Splitting the hold lets CheckKeyboard end it within a quarter second, and the voltage
    // then stays at the level reached. Emulation sets 1 volt and leaves at once.
    for (int volts = 1; volts <= 10 && !stop; ++volts) {
      DCATarn_SetLDKFokusspannung(volts);
      for (int wait = 0; wait < 2 && !stop; ++wait) {
        if (IsEmulation()) {
          stop = true;
          break;
        }
        winsys::Sleep(250);
        stop = !CheckKeyboard();
      }
    }
    HDWGUI_HideHDWInfo(window);
    HdwInfoFinish();
  }
  RIG_LOG("CHwMultibeam SetFixrolScreenPressureOn finished \n");
  // Reports only whether the row's command went through; a ramp that was stopped early does not
  // change the result.
  return sent;
}

BOOL CHwMultibeam::IsPressureOn() { return StatusBit(8); }

// Only an open request is skipped when the kept state already matches; a close is sent each time.
// Any value of open other than 1 counts as close. The settle time is spent only after an open that
// went through, 100 ms here and 1000 ms for CHwFlexoQOR.
BOOL CHwMultibeam::SendShutter(BOOL open, const char* className, uint32_t settleMs) {
  if (open == 1 && m_shutterOpen) return TRUE;
  RIG_LOG("%s::SetShutterOpen '%s' \n", className, open == 1 ? "open" : "close");
  BOOL sent = SendRow(open == 1 ? KOM_BO : KOM_BC);
  // Kept only when the command went through, so a failed open is tried again.
  if (sent) m_shutterOpen = open == 1 ? TRUE : FALSE;
  if (open == 1 && sent) winsys::Sleep(settleMs);
  return sent;
}

BOOL CHwMultibeam::SetShutterOpen(BOOL open) {
  return SendShutter(open, "CHwMultibeam", 100);
}

BOOL CHwMultibeam::TriggerBlock(SBLOCKDATA block) { return MBUTarn_TriggerBlock(block); }
BOOL CHwMultibeam::EPU_WriteToBankPossible() { return MBUTarn_WriteToBankPossible(); }
SCARDINFO CHwMultibeam::GetCardInfo() { return MBUTarn_GetCardInfo(); }
BOOL CHwMultibeam::SetLaserpulsExplizit(BOOL on) { return MBUTarn_SetLaserpulsExplizit(on); }
BOOL CHwMultibeam::OneSmStep() { return DCATarn_OneSMStep(); }
BOOL CHwMultibeam::SetSMDirection(DWORD direction) { return DCATarn_SetSMDirection(direction); }
// The speed is also stored in the base class, so IsSMSpeedHigh can answer without asking the card.
void CHwMultibeam::SetSMSpeedHigh(BOOL high) {
  StoreSMSpeedHigh(high);
  DCATarn_SetSMSpeed(high);
}
// Both pulse counts are fixed numbers here; no card is read, so they cannot show movement.
DWORD CHwMultibeam::GetEncoderPulses() { return 7777; }
DWORD CHwMultibeam::GetFLCPulses() { return 7777; }
double CHwMultibeam::GetSpindleAscentOnHead() { return AscentOnHead(); }
WORD CHwMultibeam::GetDefaultVajFokusRowsStepDistance() { return 100; }
BOOL CHwMultibeam::IsScreenMounted() { return TRUE; }

BOOL CHwMultibeam::AppendStepCount(char* command, size_t size, DWORD steps) {
  return AppendFixedWidth(command, size, 6, steps) ? TRUE : FALSE;
}

BOOL CHwMultibeam::IsEngrPosMovePossible() { return TRUE; }
BOOL CHwMultibeam::IsFlexoDevice() { return FALSE; }

}  // namespace rigcore
