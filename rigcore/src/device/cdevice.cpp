/*
 * Base behaviour of a machine: switching on and off, drum control, focus, pulse measuring and
 * spindle ascents are put together here from small steps such as SetSpeed, SendKommando and
 * TestFokstat. The versions of those steps in this class do no work; they return a fixed answer,
 * many with a "not defined" log line, and a derived device has to replace them. Commands go out by
 * table row through SendRow, which records an error when sending fails. Waiting loops call
 * CheckKeyboard, which turns a standing error into an abort.
 */
#include "device/cdevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands/command_table.h"
#include "driver_log.h"
#include "fastbits/fastbits.h"
#include "orv/convert.h"
#include "rigcore/rigcore_errors.h"
#include "rigsetup/rigsetup.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "cdevice";
}

CDevice::CDevice() { RIG_LOG("Konstruktor CDevice \n"); }
CDevice::~CDevice() { RIG_LOG("Destruktor CDevice \n"); }

// ---- Drum, PLL, electronics ---------------------------------------------------
BOOL CDevice::IsPLLInRange() { return TRUE; }
BOOL CDevice::WaitForPLL() {
  RIG_LOG("CDevice WaitForPLL not defined \n");
  return FALSE;
}
// Initialising the drum means bringing it to a stop: speed 0 and the stop command.
BOOL CDevice::InitDrumMotor() { return MotorOff(); }
BOOL CDevice::CreateCards() {
  RIG_LOG("CDevice CreateCards \n");
  return FALSE;
}
BOOL CDevice::InitElectronik() {
  RIG_LOG("CDevice InitElectronik not defined  \n ");
  return FALSE;
}
void CDevice::SetEmulation(BOOL) { RIG_LOG("CDevice SetEmulation not defined \n "); }

BOOL CDevice::MaschineEin() {
  // All three steps run even after a failure, so the drum ends stopped and
  // the shutter closed whatever the electronics did.
  BOOL electronics = InitElectronik();
  BOOL drum = InitDrumMotor();
  BOOL shutter = SetShutterOpen(FALSE);
  // Compared with TRUE itself, so a step that returns some other non-zero value counts as failed.
  if (electronics == TRUE && drum == TRUE && shutter == TRUE) return TRUE;
  // A step that failed may already have recorded the exact cause; the general error is added only
  // when none stands.
  if (!ORVERROR_IsError()) {
    RIG_LOG("Error in CDevice MaschineEin \n");
    RecordError(ERR_MACHINE_ON, kSrc, __LINE__);
  }
  return FALSE;
}

BOOL CDevice::MaschineAus() {
  // The shutter is closed before the drum is stopped. Its result is not used; the answer is that
  // of MotorOff.
  SetShutterOpen(FALSE);
  return MotorOff();
}

BOOL CDevice::DrumOn(WORD rpm) {
  if (!GetDeviceReady()) return FALSE;
  SetSpeed(rpm);
  // The error state decides here, not SetSpeed's result, so an error left from an earlier call
  // also keeps the drum from starting.
  if (ORVERROR_IsError()) return FALSE;
  return SendRow(KOM_SA);
}

BOOL CDevice::MotorOff() {
  BOOL set = SetSpeed(0);
  // Sent even when SetSpeed failed, so the stop command still goes out; TRUE needs both to
  // succeed.
  BOOL sent = SendRow(KOM_SO);
  return set && sent ? TRUE : FALSE;
}

BOOL CDevice::OnlyDrumOn(WORD rpm) {
  BOOL set = SetSpeed(rpm);
  BOOL sent = SendRow(KOM_DN);
  return set && sent ? TRUE : FALSE;
}

BOOL CDevice::OnlyDrumOff() {
  BOOL set = SetSpeed(0);
  BOOL sent = SendRow(KOM_DO);
  return set && sent ? TRUE : FALSE;
}

BOOL CDevice::SetFokusValue(double) {
  RIG_LOG("CDevice SetFokusValue not defined \n");
  return FALSE;
}
BOOL CDevice::SetSpeed(WORD) {
  RIG_LOG("CDevice SetSpeed not defined \n");
  return FALSE;
}

WORD CDevice::LimitSpeed(WORD rpm) {
  // 0 means stop and must not be raised to the minimum speed.
  if (rpm == 0) return 0;
  WORD maxRpm = orv::ToInt<WORD>(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX));
  WORD minRpm = orv::ToInt<WORD>(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MIN));
  if (rpm > maxRpm) rpm = maxRpm;
  // Applied last, so the minimum wins if the setup holds a minimum above the maximum. With limits
  // of 100 and 2000, 50 becomes 100 and 2500 becomes 2000.
  if (rpm < minRpm) rpm = minRpm;
  return rpm;
}

BOOL CDevice::StartingUp(WORD, WORD) {
  RIG_LOG("CDevice StartingUp(dword Drehzahl) not defined \n");
  return FALSE;
}

BOOL CDevice::StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM) {
  RIG_LOG("CDevice StartingUp %2.2lf m/s \n", speedMS);
  // Without a circumference there is no speed to turn at.
  if (!(circumferenceMM > 0.0)) {
    // The negated comparison brings NaN here as well as zero and negative values, before anything
    // is divided by them.
    RIG_LOG("CDevice StartingUp circumference %2.2lf mm not valid \n", circumferenceMM);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrc, __LINE__);
    return FALSE;
  }
  // Metres per second times 1000 mm and 60 s, divided by the circumference, gives turns per
  // minute: 2 m/s on 600 mm is 120000 / 600 = 200 rpm.
  WORD rpm = orv::ToInt<WORD>(speedMS * 60000.0 / circumferenceMM);
  WORD previous = orv::ToInt<WORD>(previousSpeedMS * 60000.0 / circumferenceMM);
  // The WORD arguments select the rpm overload, which does the actual start.
  return StartingUp(rpm, previous);
}

BOOL CDevice::WaitForDrumSpeed(WORD, WORD) {
  RIG_LOG("CDevice WaitForDrumSpeed not defined \n");
  return FALSE;
}
BOOL CDevice::GetDeviceReady() {
  RIG_LOG("CDevice GetDeviceReady not defined \n");
  return FALSE;
}
BOOL CDevice::GetDrumSpeed(WORD*, WORD*) {
  RIG_LOG("CDevice GetDrumSpeed not defined \n");
  return FALSE;
}
BOOL CDevice::GetDrumSpeed(WORD*) {
  RIG_LOG("CDevice GetDrumSpeed not defined \n");
  return FALSE;
}
BOOL CDevice::GetCutSpeed(char*, WORD) {
  RIG_LOG("CDevice GetCutSpeed not defined \n");
  return FALSE;
}

// ---- Status and safety ----------------------------------------------------------
BOOL CDevice::GetAbsaugValue(WORD* value, WORD* level) {
  if (value) *value = 0;
  if (level) *level = 0;
  return TRUE;
}
BOOL CDevice::GetCoolingWaterTemperature(int* result) {
  // result must point to two ints; the same holds for the flow query and for state in the two
  // checks below.
  if (result) result[0] = result[1] = 0;
  return TRUE;
}
BOOL CDevice::GetCoolingWaterFlow(int* result) {
  if (result) result[0] = result[1] = 0;
  return TRUE;
}
BOOL CDevice::CheckCoolingWaterTemperature(int* state, DWORD) {
  if (state) state[0] = state[1] = 0;
  // TRUE means no objection, so on a device without its own cooling checks
  // RIGCORE_CheckSystemStatus goes straight on to the laser power.
  return TRUE;
}
BOOL CDevice::CheckCoolingWaterFlow(int* state, DWORD) {
  if (state) state[0] = state[1] = 0;
  return TRUE;
}
BOOL CDevice::CheckForPauseBecauseOfWaterORTemperature() { return TRUE; }
BOOL CDevice::CheckSystemStatus(DWORD, DWORD) { return TRUE; }
double CDevice::GetMinStartValue(double, double) { return 0.0; }
BOOL CDevice::SetRapportPos(BOOL) { return TRUE; }
void CDevice::SetStatusError(const int*) {}
BOOL CDevice::IsHeadMovePossible() { return TRUE; }
CHwVesk* CDevice::GetCHwVeskPtr() {
  RIG_LOG("CDevice GetCHwVeskPtr not defined \n");
  // With nullptr, VeskPart() is empty and the exports take their branch for a machine without that
  // part.
  return nullptr;
}

// ---- Commands -------------------------------------------------------------------
BOOL CDevice::SendKommando(const char*) {
  RIG_LOG("CDevice SendKommando not defined \n");
  return FALSE;
}
BOOL CDevice::SendKommandoWithAnswer(const char*, char*, size_t) {
  RIG_LOG("CDevice SendKommandoWithAnswer not defined \n");
  return FALSE;
}

// ---- Focus, laser card, blocks ----------------------------------------------------
BOOL CDevice::TestFokstat() {
  RIG_LOG("CDevice TestFokstat not defined \n");
  return FALSE;
}

BOOL CDevice::WaitFokstat() {
  // 600 tries with 50 ms between them make about 30 seconds; in emulation the tries follow each
  // other without a pause.
  for (int i = 0; i < 600; ++i) {
    if (TestFokstat()) return TRUE;
    if (!IsEmulation()) winsys::Sleep(50);
    // An abort leaves without recording the focus error, because CheckKeyboard fails only when an
    // error already stands.
    if (!CheckKeyboard()) return FALSE;
  }
  RIG_LOG("CDevice::WaitFokstat  focus not standing \n");
  RecordError(ERR_FOCUS_NOT_STANDING, kSrc, __LINE__);
  return FALSE;
}

BOOL CDevice::WaitForTurnOffPossible() {
  RIG_LOG("CDevice WaitForTurnOffPossible not defined \n");
  return FALSE;
}
BOOL CDevice::IsTurnOffPossible() { return FALSE; }
BOOL CDevice::GravurVorbereiten(SGRAVURVORBEREITEN) {
  RIG_LOG("CDevice GravurVorbereiten not defined \n");
  return FALSE;
}
BOOL CDevice::BlockSwabNecessary() { return FALSE; }
// The block calls refuse without a log line, and the uint32_t target is left unwritten.
BOOL CDevice::WriteBlock(SBLOCKDATA, uint32_t*) { return FALSE; }
BOOL CDevice::TriggerBlock(SBLOCKDATA) { return FALSE; }
BOOL CDevice::EPU_WriteToBankPossible() { return FALSE; }
BOOL CDevice::SetCalibParam(double, double, int32_t) { return TRUE; }
BOOL CDevice::CPH_WEM_CalibrateHead(int32_t*) { return TRUE; }
BOOL CDevice::CPH_WEM_MoveHeadMM(double, DWORD) { return TRUE; }

// ---- Cards ------------------------------------------------------------------------
BOOL CDevice::DCA_Init() {
  RIG_LOG("CDevice DCA_Init not defined \n");
  return FALSE;
}
BOOL CDevice::IOD_Init() {
  RIG_LOG("CDevice IOD_Init not defined \n");
  return FALSE;
}
BOOL CDevice::FLC_Init() {
  RIG_LOG("CDevice FLC_Init not defined \n");
  return FALSE;
}
BOOL CDevice::SetFLCPulses(DWORD) {
  RIG_LOG("CDevice SetFLCPulses not defined \n");
  return FALSE;
}
// TRUE, unlike the card steps around it, so a device that does not replace it is not failed for
// want of an auxiliary card.
BOOL CDevice::AuxCardInit() { return TRUE; }
BOOL CDevice::OtherCardsInit() {
  RIG_LOG("CDevice OtherCardsInit not defined \n");
  return FALSE;
}
BOOL CDevice::DcaHitzeTest() {
  RIG_LOG("CDevice::DcaHitzeTest not defined \n");
  return FALSE;
}
BOOL CDevice::TestSensor(int) {
  RIG_LOG("CDevice  TestSensor not defined \n ");
  return FALSE;
}
BOOL CDevice::TestSchalter(int) {
  RIG_LOG("CDevice  TestSchalter not defined \n ");
  return FALSE;
}
BOOL CDevice::TestFront() {
  RIG_LOG("CDevice TestFront not defined \n ");
  return FALSE;
}

// ---- Pressure, shutter, fixing roller -----------------------------------------------
BOOL CDevice::SendPressureKommando(WORD, BOOL) { return TRUE; }
// TRUE without sending anything. RIGCORE_InitMaschinenType and RIGCORE_ClearMaschinenType call
// this before they delete the device and do not look at the answer.
BOOL CDevice::SetFixrolScreenPressureOn(BOOL) { return TRUE; }
BOOL CDevice::IsPressureOn() { return FALSE; }

SCARDINFO CDevice::GetCardInfo() {
  RIG_LOG("BOOL CDevice::GetCardInfo()   not allowed to call this function \n");
  // Reaching this version counts as an internal error, so a device whose card data is asked for
  // must bring its own.
  RecordError(ERR_INTERNAL, kSrc, __LINE__);
  return SCARDINFO{0, 16777216, 2};
}

BOOL CDevice::SetShutterOpen(BOOL) {
  RIG_LOG("CDevice SetShutterOpen not defined \n ");
  // TRUE although nothing is moved: MaschineEin needs TRUE from its shutter step, and FALSE would
  // keep a device without this function from ever starting.
  return TRUE;
}
void CDevice::SetSWShutterOpen(BOOL) { RIG_LOG("CDevice SetSWShutterOpen not defined \n "); }
BOOL CDevice::IsAOMVoltageValid() { return TRUE; }
BOOL CDevice::IsFixrolChangeSpeed(WORD*) {
  RIG_LOG("CDevice IsFixrolChangeSpeed not defined \n ");
  // The rpm behind the pointer stays as it was, so RIGCORE_GetPossibleSpeedRPM then returns the
  // plain result of LimitSpeed.
  return FALSE;
}
BOOL CDevice::IsFixrolMounted() {
  RIG_LOG("CDevice IsFixrolMounted not defined \n ");
  return FALSE;
}

BOOL CDevice::SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3) {
  RIG_LOG("CDevice::SetEngrFokus \n");
  return SetEngrFokusTarn(focusUM, word1, word2, word3);
}

BOOL CDevice::SetEngrFokusTarn(double focusUM, DWORD word1, DWORD word2, DWORD word3) {
  RIG_LOG("CDevice::SetEngrFokusTarn \n");
  // NaN is replaced first, because clamp would let it through. The upper end, 999, is the largest
  // value the three digits of the focus command can carry.
  focusUM = std::isnan(focusUM) ? 0.0 : std::clamp(focusUM, 0.0, 999.0);
  if (!SendFokusKommando(focusUM)) {
    RecordError(ERR_FOCUS, kSrc, __LINE__);
    return FALSE;
  }
  // The voltage is worked out for the log line only; what reaches the machine is the focus command
  // sent above.
  double volts = std::clamp(ASM_GetLinearInterpoliertenWert(word1, word2, word3, focusUM), 0.0, 10.0);
  RIG_LOG("Vudadu-Focus: %3.2lf V   %2.0lf um\n", volts, focusUM);
  return TRUE;
}

BOOL CDevice::SendFokusKommando(double focusUM) {
  char text[16];
  // Clamped again after the conversion, so the number fits three digits whoever calls: 42.0 gives
  // "Fo042".
  if (!MakeArgKommando(text, sizeof text, KOM_FO, 3, std::clamp(orv::ToInt<uint32_t>(focusUM), 0u, 999u)))
    return FALSE;
  // Goes past SendOrRecord, so a failure records nothing here and SetEngrFokusTarn can record
  // ERR_FOCUS.
  return SendKommando(text);
}

BOOL CDevice::SendOrRecord(const char* text) {
  if (SendKommando(text)) return TRUE;
  // The text may be null, which %s must not be given.
  RIG_LOG("CDevice command '%s' not sent \n", text ? text : "");
  // The general "not ready" error gives way to a more exact one that SendKommando has already
  // recorded.
  RecordErrorIfNone(ERR_DEVICE_NOT_READY, kSrc, __LINE__);
  return FALSE;
}

// A row outside the table becomes the empty text.
BOOL CDevice::SendRow(WORD row) { return SendOrRecord(KommandoCode(row)); }

BOOL CDevice::AskRow(WORD row, char* answer, size_t size) {
  if (!answer || size == 0) return FALSE;
  // Cleared before asking, so that after a failed query the caller does not take old buffer
  // content for an answer.
  std::memset(answer, 0, size);
  // Unlike SendRow, a failure is only returned, neither logged nor recorded here; the caller
  // decides what it means.
  return SendKommandoWithAnswer(KommandoCode(row), answer, size);
}

// ---- Head stepper ---------------------------------------------------------------------
BOOL CDevice::OneSmStep() {
  RIG_LOG("CDevice::OneSmStep not defined \n");
  return FALSE;
}
BOOL CDevice::SetSMDirection(DWORD) {
  RIG_LOG("CDevice::SetSMDirection() not defined \n");
  return FALSE;
}
// m_smSpeedHigh is not changed here, so asking this class for high speed has no effect on
// GetSMSpeedFaktor.
void CDevice::SetSMSpeedHigh(BOOL) {}
BOOL CDevice::SetLaserpulsExplizit(BOOL) {
  RIG_LOG("SetLaserpulsExplizit not defined \n");
  return FALSE;
}

namespace {
// Pulse measurement: mode 0 turns the drum and waits, 1 reads, 2 stops.
template <typename Read>
BOOL PulsesMode(CDevice& d, WORD mode, DWORD* pulses, WORD rpm, Read read) {
  // The host makes one call for each mode, in the order 0, 1, 2. The drum keeps turning between
  // the calls, also after an aborted wait, until mode 2 stops it.
  switch (mode) {
    case 0: {
      // A drum that was not started gives no pulses worth waiting for.
      if (!d.OnlyDrumOn(d.LimitSpeed(rpm))) return FALSE;
      BOOL ok = TRUE;
      // Ten waits of 500 ms give the drum about 5 seconds to settle, split up so that messages are
      // handled and an error ends the wait within half a second.
      for (int i = 0; i < 10; ++i) {
        if (!d.IsEmulation()) winsys::Sleep(500);
        ok = d.CheckKeyboard();
        if (!ok) break;
      }
      return ok;
    }
    case 1:
      // Only the low 16 bits are passed on: a reading of 65537 arrives as 1.
      if (pulses) *pulses = static_cast<WORD>(read());
      return TRUE;
    case 2:
      return d.OnlyDrumOff();
    default:
      return TRUE;
  }
}
}  // namespace

BOOL CDevice::GetEncoderPulsesMode(WORD mode, DWORD* pulses) {
  // 350 rpm is the wanted speed, 500 in the FLC version below; PulsesMode sends both through
  // LimitSpeed, so the setup limits may change them.
  return PulsesMode(*this, mode, pulses, 350, [this] { return GetEncoderPulses(); });
}
BOOL CDevice::GetFLCPulsesMode(WORD mode, DWORD* pulses) {
  return PulsesMode(*this, mode, pulses, 500, [this] { return GetFLCPulses(); });
}
DWORD CDevice::GetEncoderPulses() {
  RIG_LOG("GetEncoderPulses not defined \n");
  return 0;
}
DWORD CDevice::GetFLCPulses() {
  RIG_LOG("GetFLCPulses not defined \n");
  return 0;
}

BOOL CDevice::CheckKeyboard() {
  // Messages are handled before the error state is read, so an abort raised by one of them is
  // noticed in the same call. No key is read here directly.
  HELPER_CheckForMessage();
  if (ORVERROR_IsError() == 1) {
    RIG_LOG("in CDevice CheckKeyboard aborted \n");
    return FALSE;
  }
  return TRUE;
}

BOOL CDevice::SetLaserPowerOn(BOOL) { return TRUE; }

// ---- Machine type and ascents -------------------------------------------------------------
void CDevice::SetMaschinenType(const SMASCHINENTYPE& type) { m_type = type; }
SMASCHINENTYPE CDevice::GetMaschinenType() const { return m_type; }
WORD CDevice::GetMaschinenGruppe() const { return static_cast<WORD>(m_type.nGruppe); }
double CDevice::GetSpindleAscentOnHead() { return 1.0; }
WORD CDevice::GetDefaultVajFokusRowsStepDistance() { return 50; }
BOOL CDevice::SetStatusLamp(DWORD, DWORD) { return TRUE; }

double CDevice::GetLongestTravelMM() const {
  constexpr double kDefaultLongestTravelMM = 3000.0;
  double mm = HDWSETUP_GetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM);
  // A missing, negative, infinite or NaN setup value gives way to the default, so callers get a
  // finite length above zero.
  return std::isfinite(mm) && mm > 0.0 ? mm : kDefaultLongestTravelMM;
}

double CDevice::GetSpindleAscent() {
  // 0.0 stands for "not set"; it is logged and still returned, so a caller must not divide by it
  // unchecked.
  if (m_ascent == 0.0) RIG_LOG("interner Fehler: Spindelsteigung not defined \n");
  return m_ascent;
}

void CDevice::SetSpindleAscents(double ascent, double highSpeedAscent, double ascentOnHead) {
  m_ascent = ascent;
  m_highSpeedAscent = highSpeedAscent;
  m_ascentOnHead = ascentOnHead;
}

// For machines with one ascent at both speeds. The 0.0 marks that there is no separate ascent on
// the head, and InitSpindleAscents then skips the third setup value.
void CDevice::SetSpindleAscentPair(double ascent) { SetSpindleAscents(ascent, ascent, 0.0); }

void CDevice::InitSpindleAscents() {
  // The members must already hold the machine's defaults. With a default of 5.0, a stored 4.0 is
  // taken over, a stored 0 is replaced in the setup by 5.0, and a stored -1 or NaN stays stored
  // while 5.0 is used.
  auto load = [](int id, double& value) {
    double v = HDWSETUP_GetSetupValue(id);
    if (v > 0.0) {
      value = v;
    } else if (v == 0.0) {
      HDWSETUP_SetSetupValue(id, value);
    } else {
      // A step size at or below zero would turn every move into nonsense;
      // the stored value is left for the operator to mend.
      RIG_LOG("Setup %d: spindle ascent %g is no step size, default %g used \n", id, v, value);
    }
  };
  load(SETUP_SPINDLE_ASCENT_1, m_ascent);
  load(SETUP_SPINDLE_ASCENT_2, m_highSpeedAscent);
  if (m_ascentOnHead != 0.0) load(SETUP_SPINDLE_ASCENT_3, m_ascentOnHead);
}

double CDevice::GetSMSpeedFaktor() const {
  // Ratio of the two ascents: 10 at high speed against 5 gives 2.0. The test for 0.0 keeps an
  // unset ascent out of the division.
  if (m_smSpeedHigh && m_ascent != 0.0) return m_highSpeedAscent / m_ascent;
  return 1.0;
}

}  // namespace rigcore
