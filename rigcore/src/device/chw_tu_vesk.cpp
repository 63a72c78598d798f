/*
 * Routes commands, answers and the drum speed through the embedded m_vesk, while the standstill of
 * the head is read from the Tarn I/O card. A move is sent first, and WaitForRapportStand then
 * polls until the head stands, a stop comes or the time runs out. Suction and status bits are
 * decoded from the controller's answers, and an unreadable answer gives FALSE.
 */
#include "device/chw_tu_vesk.h"

#include <cctype>
#include <cstdlib>

#include "commands/command_table.h"
#include "device/status_rules.h"
#include "driver_log.h"
#include "emulated_values.h"
#include "iocards/iocards.h"
#include "orv/hdwinfo.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"
#include "faultbook/faultbook.h"
#include "rigcore/rigcore_errors.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "chwVesk";
constexpr DWORD INFO_TO_REPEAT_POSITION = 3017;
constexpr DWORD INFO_TO_ENGRAVING_POSITION = 3018;
}  // namespace

CHwTuVesk::CHwTuVesk() : m_vesk(this) {
  RIG_LOG("Konstruktor CHwTuVesk \n");
  SetSpindleAscents(0.0125, 0.0125, 0.0);
}
CHwTuVesk::~CHwTuVesk() { RIG_LOG("Destruktor CHwTuVesk \n"); }

CHwVesk* CHwTuVesk::GetCHwVeskPtr() { return &m_vesk; }
BOOL CHwTuVesk::SendKommando(const char* text) { return m_vesk.SendKommando(text); }
BOOL CHwTuVesk::SendKommandoWithAnswer(const char* text, char* answer, size_t size) {
  return m_vesk.SendKommandoWithAnswer(text, answer, size);
}
BOOL CHwTuVesk::GetDrumSpeed(WORD* rpm) { return m_vesk.GetDrumSpeed(rpm); }
BOOL CHwTuVesk::WaitForDrumSpeed(WORD rpm, WORD previousRpm) {
  return m_vesk.WaitForDrumSpeed(rpm, previousRpm);
}

BOOL CHwTuVesk::GetAbsaugValue(WORD* value, WORD* level) {
  RIG_LOG("CHwVesk GetAbsaugValue \n");
  if (!value || !level) return FALSE;
  if (ORVERROR_IsError()) {
    *value = 0;
    return FALSE;
  }
  int reading = 0;
  if (IsEmulation()) {
    reading = 5 + EmulatedRandom(56);
  } else {
    char answer[kAnswerSize];
    if (!AskRow(KOM_PS, answer, sizeof answer)) return FALSE;
    // Two decimal digits or nothing: a garbled answer is no reading.
    if (!std::isdigit(static_cast<unsigned char>(answer[0])) ||
        !std::isdigit(static_cast<unsigned char>(answer[1]))) {
      RIG_LOG("CHwVesk GetAbsaugValue answer '%s' not readable \n", answer);
      *value = 0;
      *level = 0;
      return FALSE;
    }
    // Answer "07" gives 7 * 6 = 42 and level 1; "12" gives 72 and level 2, since the level rises
    // above 30 and again above 60.
    reading = ((answer[0] - '0') * 10 + (answer[1] - '0')) * 6;
  }
  *value = static_cast<WORD>(reading);
  *level = reading > 60 ? 2 : reading > 30 ? 1 : 0;
  return TRUE;
}

BOOL CHwTuVesk::SetRapportPos(BOOL repeatPosition) {
  RIG_LOG("CHwVesk SetRapportPos \n");
  HDWGUI_ShowHDWInfo(GetHdwInfoHandle(), repeatPosition ? INFO_TO_REPEAT_POSITION : INFO_TO_ENGRAVING_POSITION,
                     nullptr);
  if (!SendRow(repeatPosition ? KOM_RO : KOM_EP)) return FALSE;
  return WaitForRapportStand();
}

BOOL CHwTuVesk::WaitForRapportStand() {
  RIG_LOG("wait for repeat front/back begin \n");
  RIG_LOG("Delay \n");
  if (IsEmulation()) {
    RIG_LOG("Emulation: Head stand \n");
    return TRUE;
  }
  // Without this pause a head that has not yet started could be read as already standing.
  winsys::Sleep(1000);
  // 600 polls with 150 ms after each give up after about 90 s.
  for (int poll = 0; poll < 600; ++poll) {
    if (IODTarn_TestRapportStand() == 1) {
      RIG_LOG("Head stand \n");
      RIG_LOG("wait for repeat front/back correct finished \n");
      return TRUE;
    }
    winsys::Sleep(150);
    // A stop ends the wait; the head keeps what it was told.
    if (!CheckKeyboard()) return FALSE;
  }
  RIG_LOG("repeat/engraving-position not reached \n");
  RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
  RIG_LOG("wait for repeat front/back not correct finished \n");
  return FALSE;
}

void CHwTuVesk::SetStatusError(const int* values) { RecordStatusError(StatusRulesTuVesk(), values, kSrc); }

// Of the causes that make the device not ready, only the compressed air error blocks the head; any
// other is cleared and the move allowed. This relies on GetDeviceReady recording the cause from
// the status bits after the general not-ready error.
BOOL CHwTuVesk::IsHeadMovePossible() {
  if (GetDeviceReady()) return TRUE;
  if (ORVERROR_GetLastError() == ERR_STATUS_COMPRESSED_AIR) return FALSE;
  RIG_LOG("ClearError() in CStepperMotorTarn::IsMovePossible() \n");
  ORVERROR_ClearError();
  return TRUE;
}

BOOL CHwTuVesk::SetFixrolScreenPressureOn(BOOL on) {
  // Only the value 1 selects KOM_BU; any other, nonzero ones included, sends KOM_DI.
  return SendPressureKommando(on == 1 ? KOM_BU : KOM_DI, on);
}

BOOL CHwTuVesk::IsPressureOn() { return StatusBit(5); }

// A bit outside 0 to 15 gives FALSE just as an unread status does, so FALSE alone does not prove
// that the bit is clear.
BOOL CHwTuVesk::StatusBit(int bit) {
  int values[20];
  if (!m_vesk.GetButtonLED(values, 20)) return FALSE;
  return bit >= 0 && bit < 16 && values[bit] == 1 ? TRUE : FALSE;
}

}  // namespace rigcore
