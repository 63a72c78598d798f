/*
 * Turns requests for readings and switching into short text commands and converts the answers. The
 * readings and switches go out through the owning device, so an override there takes part in each
 * of them, while SendKommando and SendKommandoWithAnswer here hand the text to the IODVesk card
 * functions. In emulation the three text readings make up a value and send nothing.
 */
#include "device/chw_vesk.h"

#include <cstdlib>
#include <cstring>

#include "commands/command_table.h"
#include "device/cdevice.h"
#include "driver_log.h"
#include "emulated_values.h"
#include "globals.h"
#include "orv/convert.h"
#include "iocards/iocards.h"
#include "orv/text.h"
#include "rigcore/rigcore_errors.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "chwVesk";

// Copies an answer that fits; else empties the text.
BOOL CopyFitting(const char* answer, char* text, WORD size) {
  if (!text || size == 0) return FALSE;
  // Strictly less, because the terminator needs room too: "1234" fits only from a size of 5.
  if (std::strlen(answer) < size) {
    orv::CopyText(text, size, answer);
    return TRUE;
  }
  text[0] = '\0';
  return FALSE;
}
}  // namespace

// The owner is a plain pointer, not deleted here and used without a null test, so it must outlive
// this object.
CHwVesk::CHwVesk(CDevice* owner) : m_owner(owner) { RIG_LOG("Konstruktor CHwVesk \n"); }
CHwVesk::~CHwVesk() { RIG_LOG("Destruktor CHwVesk \n"); }

BOOL CHwVesk::GetHour(char* text, WORD size) {
  RIG_LOG("CHwVesk GetHour \n");
  // A pending error ends the query before emulation or the card is asked, and the emptied text
  // keeps a stale value from being shown.
  if (ORVERROR_IsError()) {
    if (text && size) text[0] = '\0';
    return FALSE;
  }
  if (m_owner->IsEmulation()) return CopyFitting(EmulatedRandom(2) ? "123456" : "654321", text, size);
  char answer[kAnswerSize] = {};
  if (!m_owner->SendKommandoWithAnswer(KommandoCode(KOM_GH), answer, sizeof answer)) return FALSE;
  return CopyFitting(answer, text, size);
}

BOOL CHwVesk::DisplayFokus(WORD* value, BOOL store) {
  if (!value) return FALSE;
  // Only the exact value 1 stores; any other nonzero BOOL takes the reading branch and overwrites
  // *value.
  if (store == 1)
    Globals().displayFocus = *value;
  else
    *value = Globals().displayFocus;
  return TRUE;
}

BOOL CHwVesk::GetButtonLED(int* values, WORD count) {
  RIG_LOG("CHwVesk GetButtonLED \n");
  if (!values) return FALSE;
  // Cleared before the query, so after a failed exchange and in entries past the sixteenth the
  // caller finds 0.
  for (WORD i = 0; i < count; ++i) values[i] = 0;
  // Two raw bytes, low byte first; the zeroed buffer makes a short answer read as clear bits.
  char answer[kAnswerSize] = {};
  BOOL ok = m_owner->SendKommandoWithAnswer(KommandoCode(KOM_ST), answer, sizeof answer);
  if (!ok) return ok;
  // The casts keep a byte above 0x7F from being sign-extended into the upper bits. Bytes 0x04 and
  // 0x80 give 0x8004, that is bits 2 and 15.
  unsigned word = static_cast<unsigned char>(answer[0]) | (static_cast<unsigned char>(answer[1]) << 8);
  RIG_LOG("CHwVesk::GetButtonLED()  StatusValue 0x%x \n", word);
  // All sixteen bits or none: a smaller array stays all zero although the call succeeds.
  if (count > 15)
    for (int bit = 0; bit < 16; ++bit) values[bit] = (word >> bit) & 1;
  return TRUE;
}

BOOL CHwVesk::SetQuit() {
  RIG_LOG("CHwVesk SetQuit \n");
  return m_owner->SendOrRecord(KommandoCode(KOM_QU));
}

BOOL CHwVesk::SetAbsaugOn(BOOL on) {
  RIG_LOG("CHwVesk SetAbsaugOn \n");
  return m_owner->SendOrRecord(KommandoCode(on == 1 ? KOM_WN : KOM_WO));
}

BOOL CHwVesk::CheckStatus() {
  // The size must be at least 16, or GetButtonLED would deliver no bits.
  int values[20];
  BOOL ok = GetButtonLED(values, 20);
  // An unread word is all clear bits, which would name a fault that nobody reported.
  if (ok) m_owner->SetStatusError(values);
  return ok;
}

BOOL CHwVesk::GetDrumSpeed(WORD* rpm) {
  char answer[kAnswerSize] = {};
  BOOL ok = m_owner->SendKommandoWithAnswer(KommandoCode(KOM_GS), answer, sizeof answer);
  // A null rpm only asks whether the exchange works. Text without a leading number reads as 0.
  if (ok && rpm) *rpm = orv::Saturate<WORD>(std::atol(answer));
  return ok;
}

BOOL CHwVesk::GetDrumSpeedString(char* text, WORD size) {
  if (m_owner->IsEmulation()) return CopyFitting(EmulatedRandom(6) % 2 ? "4321" : "1234", text, size);
  char answer[kAnswerSize] = {};
  if (!m_owner->SendKommandoWithAnswer(KommandoCode(KOM_GS), answer, sizeof answer)) return FALSE;
  return CopyFitting(answer, text, size);
}

BOOL CHwVesk::GetCutSpeed(char* text, WORD size) {
  RIG_LOG("CHwVesk GetCutSpeed \n");
  if (m_owner->IsEmulation()) return CopyFitting(EmulatedRandom(2) ? "45.6" : "12.3", text, size);
  char answer[kAnswerSize] = {};
  if (!m_owner->SendKommandoWithAnswer(KommandoCode(KOM_GC), answer, sizeof answer)) return FALSE;
  // The answer carries tenths without a point: "456" becomes "45.6", which needs five places with
  // its terminator. Any other length is refused and the text emptied.
  if (std::strlen(answer) == 3 && size > 4) {
    char shown[5] = {answer[0], answer[1], '.', answer[2], '\0'};
    return CopyFitting(shown, text, size);
  }
  if (text && size) text[0] = '\0';
  return FALSE;
}

// For 20 rpm the window is 15 to 25, for 100 rpm it is 50 to 150. Both ends are exclusive, so 4
// rpm with its window of 3 to 5 accepts a reading of 4 alone.
DrumSpeedWindow SpeedWindowFor(WORD rpm) {
  unsigned lower, upper;
  if (rpm <= 50) {
    lower = orv::ToInt<unsigned>(rpm * 0.75);
    upper = orv::ToInt<unsigned>(rpm * 1.25);
  } else {
    lower = rpm - 50u;
    upper = rpm + 50u;
  }
  return {lower < 3 ? 3u : lower, upper < 5 ? 5u : upper};
}

BOOL CHwVesk::WaitForDrumSpeed(WORD rpm, WORD) {
  auto [lower, upper] = SpeedWindowFor(rpm);
  RIG_LOG("CHwVesk::WaitForDrumSpeed %u  range:%u - %u \n", static_cast<unsigned>(rpm), lower, upper);
  // Hits add up over the whole wait and are not reset by a reading outside the window, so the
  // three need not be consecutive.
  int hits = 0;
  // 1240 rounds of 250 ms give the drum about 310 seconds.
  for (int round = 0; round < 1240; ++round) {
    // Zeroed each round, so a failed reading lies below the window, whose lower end is at least 3.
    WORD speed = 0;
    m_owner->GetDrumSpeed(&speed);
    RIG_LOG("act Speed %d  \n", speed);
    if (lower < speed && speed < upper && ++hits == 3) return TRUE;
    if (!m_owner->IsEmulation()) winsys::Sleep(250);
    // These checks run in emulation too, before its early success; when one fails, the wait ends
    // without the speed error.
    if (!m_owner->DcaHitzeTest() || !m_owner->GetDeviceReady() || !m_owner->CheckKeyboard()) return FALSE;
    if (m_owner->IsEmulation()) return TRUE;
  }
  RIG_LOG("Speed not reached \n");
  RecordError(ERR_SPEED_NOT_REACHED, kSrc, __LINE__);
  return FALSE;
}

BOOL CHwVesk::SendKommando(const char* text) {
  if (!CheckSendable(text, "CHwVesk::SendKommando", kSrc)) return FALSE;
  BOOL ok = IODVesk_RepSendTxt(text);
  if (ok == 0) RIG_LOG("CHwVesk::Fehler bei SendKommando '%s' \n", text);
  return ok;
}

BOOL CHwVesk::SendKommandoWithAnswer(const char* text, char* answer, size_t size) {
  if (!answer || size == 0 || !CheckSendable(text, "CHwVesk::SendKommandoWithAnswer", kSrc)) return FALSE;
  BOOL ok = IODVesk_RepReceiveTxt(text, answer, size);
  // Every reader takes the answer as a text: it ends inside the buffer whatever the card wrote.
  answer[size - 1] = '\0';
  return ok;
}

BOOL CHwVesk::SetScreenPressureOn(BOOL on) {
  RIG_LOG("CHwVesk SetScreenPressureOn  \n");
  // Passes the command's table number, not its text, so that a device class overriding
  // SendPressureKommando can decide how it is sent.
  return m_owner->SendPressureKommando(on == 1 ? KOM_BS : KOM_DS, on);
}

BOOL CHwVesk::SetFixrolPressure(BOOL on) {
  RIG_LOG("CHwVesk SetFixrolPressure  \n");
  return m_owner->SendOrRecord(KommandoCode(on == 1 ? KOM_BF : KOM_DF));
}

}  // namespace rigcore
