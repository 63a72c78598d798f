/*
 * Drives the Tarn I/O, DCA and FLC cards and brings the drum up to speed. StartingUp chains
 * DrumOn, WaitForDrumSpeed and WaitForPLL, each run only if the one before succeeded. The
 * set-point goes from SetSpeed through SpeedToDriveVoltage to the DCA card, and text commands are
 * checked before they reach the I/O card. The highest drive speed and the start delays come from
 * the setup, which is filled with the class's defaults when it holds nothing usable. Several
 * methods are fixed answers that a derived class can replace.
 */
#include "device/chw_tarn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rigcore/rigcore.h"
#include "commands/command_table.h"
#include "device/chw_vesk.h"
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

// The array has exactly 13 entries. A shorter braced list still compiles and leaves the missing
// delays at 0 seconds, so a derived class must list them all.
void CHwTarn::SetStartDelays(const WORD (&delays)[kStartDelayCount]) {
  std::copy(delays, delays + kStartDelayCount, m_startDelays);
}

BOOL CHwTarn::IsPLLInRange() { return TRUE; }

namespace {
constexpr DWORD INFO_STARTUP_DRUM_ON = 3004;
constexpr DWORD INFO_STARTUP_WAIT_SPEED = 3005;
constexpr DWORD INFO_STARTUP_WAIT_PLL = 3006;
}  // namespace

// The notice appears only after DrumOn has succeeded and is hidden on success and failure alike.
// The general start error is added only if no step has recorded a cause.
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

// Polls for up to 240 rounds of 250 ms, about 60 s. The three hits need not follow each other, and
// after the third the PLL gets eight more waits, 2 s, to settle. An emulated device passes after
// one round.
BOOL CHwTarn::WaitForPLL() {
  RIG_LOG("CHwTarn::WaitForPLL  \n");
  int hits = 0;
  for (int round = 0; round < 240; ++round) {
    if (IsPLLInRange() && ++hits == 3) {
      for (int i = 0; i < 8 && !IsEmulation(); ++i) {
        winsys::Sleep(250);
        // A stop while the PLL settles is a stop, not a locked PLL.
        if (!CheckKeyboard()) return FALSE;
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

// The cards are started in this order and the first failure ends the chain. The comparison is with
// TRUE itself, so a result other than 1 counts as failed.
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
  char answer[kAnswerSize];
  // The text of the answer is not looked at; that KOM_DK is answered at all is the test.
  return AskRow(KOM_DK, answer, sizeof answer);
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
  SetSMSpeedHigh(FALSE);
  return TRUE;
}

double CHwTarn::SpeedToDriveVoltage(WORD rpm) {
  if (rpm == 0) return 0.0;
  rpm = LimitSpeed(rpm);
  // CHwTuTarn lowers rpm here to the fixing roller's maximum. It is a local copy, so the caller's
  // value stays as it was.
  IsFixrolChangeSpeed(&rpm);
  double maximum = HDWSETUP_GetSetupValue(SETUP_DRIVE_SPEED_MAX);
  // Zero, a negative or an unreadable maximum is unset: the class default.
  if (!(maximum > 0.0)) {
    maximum = m_maxDriveSpeedDefault;
    HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, maximum);
  }
  // At a maximum of 1200, 600 rpm gives 127.5 and so 5 V, while 1500 rpm is cut to 255 and gives
  // 10 V.
  return std::clamp(std::min(255.0 * rpm / maximum, 255.0) / 25.5, 0.0, 10.0);
}

BOOL CHwTarn::SetSpeed(WORD rpm) {
  RIG_LOG("SetSpeed %d on DRIVE-Card \n", rpm);
  return DCATarn_SetDRIVESpeedVoltage(SpeedToDriveVoltage(rpm));
}

namespace {
// Reads up to max numbers separated by blanks, commas or semicolons; a token
// that is no number ends the list.
int ParseDelays(const char* text, WORD* values, int max) {
  int count = 0;
  const char* p = text;
  while (count < max) {
    while (*p == ' ' || *p == ',' || *p == ';' || *p == '\t') ++p;
    if (!*p) break;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    // A token must end at a separator or at the end of the text, so "10,12a,14" yields the single
    // value 10.
    if (end == p || (*end && *end != ' ' && *end != ',' && *end != ';' && *end != '\t')) break;
    values[count++] = orv::Saturate<WORD>(v);
    p = end;
  }
  return count;
}
}  // namespace

WORD CHwTarn::GetStartDelay(WORD rpm) {
  if (rpm == 0) return 0;
  size_t index = std::min<size_t>(rpm / 100, kStartDelayCount - 1);  // beyond the table: its last entry
  // Room for 13 delays of three digits, 12 separators and the final zero. The preset has four
  // numbers, too few for a full list, so it leads to the class's table.
  char text[52] = "10,11,12,13";
  HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, text, sizeof text);
  WORD read[kStartDelayCount] = {};
  int count = ParseDelays(text, read, kStartDelayCount);
  if (count == kStartDelayCount) return read[index];
  if (count != 1) RIG_LOG("String zu kurz\n");
  std::string list;
  for (int i = 0; i < kStartDelayCount; ++i) {
    if (i) list += ',';
    list += std::to_string(m_startDelays[i]);
  }
  // A short list is not completed: the class's whole table replaces it.
  HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, list.c_str());
  return m_startDelays[index];
}

// Waits for a computed time only; the drum speed is not measured here.
BOOL CHwTarn::WaitForDrumSpeed(WORD rpm, WORD previousRpm) {
  double delay = GetStartDelay(rpm);
  // A change between two speeds waits in proportion to the difference, but no longer than a start
  // from standstill. With this class's table and a maximum of 1200 rpm, going from 600 to 900 rpm
  // gives 2 * 300 * 23 / 1200 = 11.5 s, below the 20 s from standstill. A target of 0 rpm has
  // delay 0, so there is no wait.
  if (previousRpm != 0) {
    unsigned difference = rpm > previousRpm ? rpm - previousRpm : previousRpm - rpm;
    RIG_LOG("revolution difference %u \n", difference);
    WORD maxRpm = orv::ToInt<WORD>(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX));
    // Without a highest speed there is nothing to scale by: wait as from standstill.
    if (maxRpm != 0) delay = std::min(2.0 * difference * GetStartDelay(maxRpm) / maxRpm, delay);
  }
  RIG_LOG("CHwTarn::WaitForDrumSpeed only delay %3.2lf sec \n", delay);
  if (!IsEmulation()) {
    int steps = orv::ToInt<int>(std::ceil(delay * 4.0));
    for (int i = 0; i < steps; ++i) {
      winsys::Sleep(250);
      if (!CheckKeyboard()) return FALSE;
    }
  }
  RIG_LOG("CHwTarn::WaitForDrumSpeed correct finished \n");
  return TRUE;
}

BOOL CHwTarn::GetDeviceReady() {
  if (IODTarn_TestDeviceReady() == 1) return TRUE;
  // The controller's own word may still say ready (bit 0).
  CHwVesk* vesk = GetCHwVeskPtr();
  if (vesk) {
    int values[20];
    if (vesk->GetButtonLED(values, 20) && values[0] == 1) return TRUE;
  }
  RecordError(ERR_DEVICE_NOT_READY, kSrc, __LINE__);
  RIG_LOG("CHwTarn::GetDeviceReady   no device ready \n");
  // The status bits name the cause, recorded after the not-ready error.
  if (vesk) vesk->CheckStatus();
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

// Side 0 is left; every other value is taken as right.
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
  if (!CheckSendable(text, "CHwTarn::SendKommando", kSrc)) return FALSE;
  // Commands that contain "Fp" are sent like the others, only not logged.
  if (!std::strstr(text, "Fp")) RIG_LOG("CHwTarn::SendKommando '%s' \n", text);
  return IODTarn_RepSendTxt(text);
}

BOOL CHwTarn::SendKommandoWithAnswer(const char* text, char* answer, size_t size) {
  // A size of 0 must be refused here, or size - 1 below would wrap around and the write would land
  // outside the buffer.
  if (!answer || size == 0 || !CheckSendable(text, "CHwTarn::SendKommandoWithAnswer", kSrc)) return FALSE;
  RIG_LOG("CHwTarn::SendKommandoWithAnswer '%s' \n", text);
  BOOL ok = IODTarn_RepReceiveTxt(text, answer, size);
  // Every reader takes the answer as a text: it ends inside the buffer whatever the card wrote.
  answer[size - 1] = '\0';
  return ok;
}

}  // namespace rigcore
