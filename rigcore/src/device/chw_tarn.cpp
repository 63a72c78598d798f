#include "device/chw_tarn.h"

#include <algorithm>
#include <cstring>

#include "rigcore/rigcore.h"
#include "commands/command_table.h"
#include "driver_log.h"
#include "fastbits/fastbits.h"
#include "iocards/iocards.h"
#include "orv/convert.h"
#include "rigcore/rigcore_errors.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "orv/hdwinfo.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "chwTarn";
}

CHwTarn::CHwTarn() { RIG_LOG("Konstruktor CHwTarn \n"); }
CHwTarn::~CHwTarn() { RIG_LOG("Destruktor CHwTarn \n"); }

void CHwTarn::SetStartDelays(const WORD (&delays)[13]) { std::copy(delays, delays + 13, m_startDelays); }

namespace {
constexpr DWORD INFO_STARTUP_DRUM_ON = 3004;
constexpr DWORD INFO_STARTUP_WAIT_SPEED = 3005;
constexpr DWORD INFO_STARTUP_WAIT_PLL = 3006;
}  // namespace

BOOL CHwTarn::StartingUp(WORD rpm, WORD previousRpm) {
  RIG_LOG("CHwTarn StartingUp() \n");
  BOOL ok = DrumOn(rpm);
  if (ok) {
    DWORD window = GetHdwInfoHandle();
    HDWGUI_ShowHDWInfo(window, INFO_STARTUP_DRUM_ON, nullptr);
    HELPER_CheckForMessage();
    HDWGUI_ShowHDWInfo(window, INFO_STARTUP_WAIT_SPEED, nullptr);
    ok = WaitForDrumSpeed(rpm, previousRpm);
    if (ok) {
      HDWGUI_ShowHDWInfo(window, INFO_STARTUP_WAIT_PLL, nullptr);
      ok = WaitForPLL();
    }
    HDWGUI_HideHDWInfo(window);
    HELPER_CheckForMessage();
  }
  if (ok) {
    RIG_LOG("CHwTarn StartingUp() correct finished \n");
    return TRUE;
  }
  RIG_LOG("Error in StartingUp \n");
  RecordErrorIfNone(ERR_STARTING_UP, kSrc, __LINE__);
  return FALSE;
}

BOOL CHwTarn::WaitForPLL() {
  RIG_LOG("CHwTarn::WaitForPLL  \n");
  int hits = 0;
  for (int round = 0; round < 240; ++round) {
    if (IsPLLInRange() && ++hits == 3) {
      for (int i = 0; i < 8 && !IsEmulation(); ++i) {
        winsys::Sleep(250);
        CheckKeyboard();
      }
      RIG_LOG("CHwTarn::WaitForPLL correct finished \n");
      return TRUE;
    }
    if (!IsEmulation()) winsys::Sleep(250);
    if (!DcaHitzeTest() || !GetDeviceReady() || !CheckKeyboard()) return FALSE;
    if (IsEmulation()) return TRUE;
  }
  RIG_LOG("CHwTarn::WaitForPLL  PLL not stand \n");
  RecordError(ERR_PLL_NOT_LOCKED, kSrc, __LINE__);
  return FALSE;
}

BOOL CHwTarn::CreateCards() { return CARDTarn_CreateCardObjects(); }

void CHwTarn::SetEmulation(BOOL emulation) {
  StoreEmulation(emulation);
  ASM_SetEmulation(emulation);
  CARDTarn_SetEmulation(emulation);
}

BOOL CHwTarn::InitElectronik() {
  RIG_LOG("CHwTarn InitElectronik \n");
  BOOL ok = IOD_Init() == TRUE && DCA_Init() == TRUE && FLC_Init() == TRUE && AuxCardInit() == TRUE &&
            OtherCardsInit() == TRUE;
  if (ok) return TRUE;
  RIG_LOG("Error in CHwTarn InitElectronik \n");
  RecordErrorIfNone(ERR_MACHINE_ON, kSrc, __LINE__);
  return FALSE;
}

BOOL CHwTarn::IOD_Init() {
  RIG_LOG("CHwTarn IOD_Init \n");
  BOOL ok = IODTarn_InitPowerOn();
  if (ok != TRUE) return ok;
  char answer[kAnswerSize] = {};
  return SendKommandoWithAnswer(KommandoCode(KOM_DK), answer);
}

BOOL CHwTarn::DCA_Init() {
  RIG_LOG("CHwTarn DCA_Init \n");
  return DCATarn_InitPowerOn();
}

BOOL CHwTarn::FLC_Init() {
  RIG_LOG("CHwTarn FLC_Init \n");
  return FLCTarn_InitPowerOn();
}

BOOL CHwTarn::SetFLCPulses(DWORD pulses) {
  RIG_LOG("CHwTarn SetFLCPulses %u \n", pulses);
  return FLCTarn_SetFLCPulses(pulses);
}

BOOL CHwTarn::OtherCardsInit() {
  if (!RIGCORE_SetQuit()) ORVERROR_ClearError();
  SetSMSpeedHigh(FALSE);
  return TRUE;
}

double CHwTarn::SpeedToDriveVoltage(WORD rpm) {
  if (rpm == 0) return 0.0;
  rpm = LimitSpeed(rpm);
  IsFixrolChangeSpeed(&rpm);
  double maximum = HDWSETUP_GetSetupValue(SETUP_DRIVE_SPEED_MAX);
  if (maximum == 0.0) {
    maximum = m_maxDriveSpeedDefault;
    HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, maximum);
  }
  return std::min(255.0 * rpm / maximum, 255.0) / 25.5;
}

BOOL CHwTarn::SetSpeed(WORD rpm) {
  RIG_LOG("SetSpeed %d on DRIVE-Card \n", rpm);
  return DCATarn_SetDRIVESpeedVoltage(SpeedToDriveVoltage(rpm));
}

WORD CHwTarn::GetStartDelay(WORD rpm) {
  if (rpm == 0) return 0;
  size_t index = std::min<size_t>(rpm / 100, 12);  // beyond the table: its last entry
  return m_startDelays[index];
}

BOOL CHwTarn::GetDeviceReady() {
  if (IODTarn_TestDeviceReady() == 1) return TRUE;
  RecordError(ERR_DEVICE_NOT_READY, kSrc, __LINE__);
  RIG_LOG("CHwTarn::GetDeviceReady   no device ready \n");
  return FALSE;
}

BOOL CHwTarn::GetDrumSpeed(WORD* rpm) {
  if (rpm) *rpm = 0;
  return TRUE;
}
BOOL CHwTarn::SetFokusValue(double) { return FALSE; }
BOOL CHwTarn::TestFokstat() { return TRUE; }
BOOL CHwTarn::WaitForTurnOffPossible() { return TRUE; }
BOOL CHwTarn::GravurVorbereiten(SGRAVURVORBEREITEN) { return TRUE; }

BOOL CHwTarn::DcaHitzeTest() {
  if (IsEmulation()) return TRUE;
  BOOL ok = DCATarn_TestFETTemperature();
  if (ok == 0) RecordError(ERR_FET_TEMPERATURE, kSrc, __LINE__);
  return ok;
}

BOOL CHwTarn::TestSensor(int side) { return side == 0 ? DCATarn_TestLeftSensor() : DCATarn_TestRightSensor(); }
BOOL CHwTarn::TestSchalter(int side) {
  return side == 0 ? DCATarn_TestLeftSchalter() : DCATarn_TestRightSchalter();
}
BOOL CHwTarn::TestFront() { return TestSchalter(1); }

BOOL CHwTarn::SetShutterOpen(BOOL open) {
  SetSWShutterOpen(open);
  return TRUE;
}
void CHwTarn::SetSWShutterOpen(BOOL) {}
BOOL CHwTarn::IsFixrolChangeSpeed(WORD*) { return FALSE; }
BOOL CHwTarn::OneSmStep() { return TRUE; }
BOOL CHwTarn::SetSMDirection(DWORD) { return TRUE; }
DWORD CHwTarn::GetEncoderPulses() { return 5000; }
DWORD CHwTarn::GetFLCPulses() { return 0; }

BOOL CHwTarn::SendKommando(const char* text) {
  if (!std::strstr(text, "Fp")) RIG_LOG("CHwTarn::SendKommando '%s' \n", text);
  return IODTarn_RepSendTxt(text);
}

BOOL CHwTarn::SendKommandoWithAnswer(const char* text, char* answer) {
  RIG_LOG("CHwTarn::SendKommandoWithAnswer '%s' \n", text);
  return IODTarn_RepReceiveTxt(text, answer, kAnswerSize);
}

}  // namespace rigcore
