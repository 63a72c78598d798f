/*
 * Holds the controller's command table and builds command texts from it. Senders name a row by its
 * KOM_ constant and take the bare code with KommandoCode, or code plus number with
 * MakeArgKommando, which relies on AppendFixedWidth. IsSendableKommando and CheckSendable judge a
 * finished text before it goes out. CKommandoHelp gives access to the same rows by copying into
 * the caller's buffers.
 */
#include "commands/command_table.h"

#include <cstdio>
#include <cstring>

#include "driver_log.h"
#include "rigcore/rigcore_errors.h"
#include "orv/text.h"

namespace rigcore {
namespace {
// The position of a row is its key: KOM_SA is 68 because "Sa" stands at index 68. A row inserted
// or removed shifts all rows behind it, so the KOM_ constants and kKommandoCount must change with
// it. Too many rows do not compile, but too few leave null pointers in the last ones. Codes stay
// within 4 characters and descriptions within 40, the sizes CKommandoHelp copies.
constexpr KommandoRow kRows[kKommandoCount] = {
    {"2SVe", "n", "HYB service cover not activ"},  // 0
    {"2SVo", "n", "HYB service cover activ"},  // 1
    {"Ba", "n", "mode shutter off"},  // 2
    {"Bc", "n", "MB shutter close"},  // 3
    {"Be", "n", "mode shutter on"},  // 4
    {"Bf", "n", "VAJ fixroler blow up"},  // 5
    {"Bo", "n", "MB shutter open"},  // 6
    {"Bs", "n", "VAJ screen blow up"},  // 7
    {"Bu", "n", "VAJ screen/fixroler blow up"},  // 8
    {"Cd", "n", "fixing roller down"},  // 9
    {"Cs", "n", "set operating hours Cs######"},  // 10
    {"Cu", "n", "fixing roller up"},  // 11
    {"Df", "n", "VAJ air press. down fixing"},  // 12
    {"Di", "n", "VAJ air pressure down"},  // 13
    {"Dk", "y", "get device"},  // 14
    {"Dl", "n", "round direction left plotter"},  // 15
    {"Dm", "n", "QOR min waterflow stored in EPROM"},  // 16
    {"Dn", "n", "only Drum on"},  // 17
    {"Do", "n", "only Drum off"},  // 18
    {"Dr", "n", "round direction right plotter"},  // 19
    {"Ds", "n", "VAJ air press. down screen"},  // 20
    {"Ep", "n", "engraving position"},  // 21
    {"Fb", "n", "front pos Fb###### #### stp,frq"},  // 22
    {"Fc", "n", "fixing clamp close"},  // 23
    {"Fn", "n", "fixing clamp open"},  // 24
    {"Fo", "n", "set focus on display Fo###"},  // 25
    {"Fp", "n", "front pos [steps] Fp######"},  // 26
    {"Fs", "n", "front pos [steps] WEM Fs######"},  // 27
    {"Gc", "y", "get cutting speed [m/s] Vesk"},  // 28
    {"Gd", "y", "WEM get distance repeat Steps"},  // 29
    {"Ge", "y", "WEM get distance repeat error"},  // 30
    {"Gf", "y", "get waterflow"},  // 31
    {"Gh", "y", "get hour"},  // 32
    {"Gr", "y", "WEM get steps on head initsens."},  // 33
    {"Gs", "y", "get speed [RPM]"},  // 34
    {"Gt", "y", "get cooling temperature"},  // 35
    {"Hb", "n", "home pos Hb###### #### stp,frq"},  // 36
    {"Hp", "n", "home pos [steps] Hpxxxxxx"},  // 37
    {"Hs", "n", "head stop"},  // 38
    {"Ia", "n", "switch to alternative FLC"},  // 39
    {"Ip", "y", "input status port"},  // 40
    {"Is", "n", "switch to standard FLC"},  // 41
    {"Lf", "n", "argon laser off"},  // 42
    {"Lg", "n", "QUN status lamp green"},  // 43
    {"Ln", "n", "argon laser on"},  // 44
    {"Lr", "n", "QUN status lamp red"},  // 45
    {"Ly", "n", "QUN status lamp yellow"},  // 46
    {"Mb", "n", "MB beam find on"},  // 47
    {"Mf", "n", "MB light follow off"},  // 48
    {"Mn", "n", "MB light follow on"},  // 49
    {"Mo", "n", "MB beam find off"},  // 50
    {"Pl", "n", "plotter init"},  // 51
    {"Po", "n", "WEM purge off"},  // 52
    {"Pp", "n", "plotpower Ppxxx"},  // 53
    {"Pr", "n", "WEM purge request"},  // 54
    {"Ps", "y", "pressure send fan"},  // 55
    {"Qu", "n", "quit error"},  // 56
    {"Rc", "n", "repeat change position"},  // 57
    {"Rd", "n", "repeat distance WEM Rd####"},  // 58
    {"Re", "n", "WEM refresh on"},  // 59
    {"Rf", "n", "WEM refresh off"},  // 60
    {"Rm", "n", "calibrate head encoder (with 640 mm)"},  // 61
    {"Rn", "y", "get eprom rev. number"},  // 62
    {"Ro", "n", "repeating position"},  // 63
    {"Rp", "y", "get screen circumf."},  // 64
    {"Rs", "n", "set repeat  Rs####"},  // 65
    {"Rv", "y", "QUN lesen von oberen Absaugwert"},  // 66
    {"Rx", "y", "QUN lesen von unteren Absaugwert"},  // 67
    {"Sa", "n", "start engrave sequence"},  // 68
    {"Sb", "n", "WEM standby on"},  // 69
    {"Sc", "n", "scanner init "},  // 70
    {"Sf", "n", "WEM standby off"},  // 71
    {"So", "n", "stop engrave sequence"},  // 72
    {"St", "y", "get transmitt status"},  // 73
    {"Sv", "n", "QUN setzen von ob. Absaugwert Sv###"},  // 74
    {"Sw", "n", "BW adjust Black"},  // 75
    {"Sx", "n", "QUN setzen von unt. Absaugwert Sx###"},  // 76
    {"Tm", "n", "QOR max temperature stored in EPROM"},  // 77
    {"Ts", "n", "WEM test shot"},  // 78
    {"Tv", "y", "QUN measured Value suction"},  // 79
    {"Un", "n", "WEM light on"},  // 80
    {"Uo", "n", "WEM light off"},  // 81
    {"Wc", "n", "clear watchdog counter"},  // 82
    {"Wd", "y", "get watchdog counter"},  // 83
    {"Wn", "n", "QOR waste air on"},  // 84
    {"Wo", "n", "QOR waste air off"},  // 85
    {"Ws", "n", "BW adjust white"},  // 86
    {"Xc0", "n", "Magnet Valve off"},  // 87
    {"Xc1", "n", "Magnet Valve on"},  // 88
    {"Yi0", "n", ""},  // 89
    {"Yi1", "n", ""},  // 90
};
}  // namespace

// WORD is unsigned, so the upper bound is the only check needed.
const KommandoRow* KommandoAt(WORD row) { return row < kKommandoCount ? &kRows[row] : nullptr; }

// The empty text for a wrong row is one that IsSendableKommando refuses, so a bad row number does
// not turn into some other command.
const char* KommandoCode(WORD row) { return row < kKommandoCount ? kRows[row].code : ""; }

bool IsSendableKommando(const char* text) {
  if (!text || !text[0]) return false;
  size_t n = 0;
  for (; text[n]; ++n) {
    // Where char is signed, a byte such as 0xE4 would be negative; as unsigned it is 228 and fails
    // the upper bound.
    unsigned char c = static_cast<unsigned char>(text[n]);
    // The length is tested inside the loop, so the 80th character ends the scan and a text without
    // a terminator is not read beyond that.
    if (c < 0x20 || c > 0x7E || n >= kMaxKommandoLength) return false;
  }
  return true;
}

bool CheckSendable(const char* text, const char* where, const char* source) {
  if (IsSendableKommando(text)) return true;
  RIG_LOG("%s: command text refused (empty, too long or with a control character) \n", where);
  // The recorded line number is the one here for all callers; only source and the log line tell
  // them apart.
  RecordError(ERR_VALUE_OUT_OF_RANGE, source, __LINE__);
  return false;
}

bool AppendFixedWidth(char* out, size_t size, unsigned width, uint32_t value) {
  // Ten digits are enough for the largest uint32_t, 4294967295, and fit into digits with the
  // terminator.
  if (!out || width == 0 || width > 10) return false;
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%0*u", static_cast<int>(width), value);
  // The width in the format is only a minimum: 1234 with width 3 prints four characters, so n is 4
  // and the value is refused instead of cut.
  if (n < 0 || static_cast<unsigned>(n) != width) return false;
  // Without a terminator inside size bytes this yields size, and the next test then refuses.
  size_t used = strnlen(out, size);
  // The 1 is for the terminator: "Fo" plus three digits needs 2 + 3 + 1 = 6 bytes.
  if (used + width + 1 > size) return false;
  std::memcpy(out + used, digits, width + 1);
  return true;
}

bool MakeArgKommando(char* out, size_t size, WORD row, unsigned width, uint32_t value) {
  if (!out || size == 0) return false;
  // Emptied first, so a wrong row or a buffer too small for the code leaves no old command behind.
  out[0] = '\0';
  const KommandoRow* r = KommandoAt(row);
  if (!r || std::strlen(r->code) >= size) return false;
  orv::CopyText(out, size, r->code);
  // Row KOM_FO with width 3 and value 42 gives "Fo042".
  if (AppendFixedWidth(out, size, width, value)) return true;
  // Takes the code away again, since a bare "Fo" or "Hp" without its number would still pass as a
  // sendable text.
  out[0] = '\0';
  return false;
}

char* CKommandoHelp::GetKommandoOrReceive(char* destination, WORD row, int which) {
  const KommandoRow* r = KommandoAt(row);
  if (!r) {
    RIG_LOG("CKommandoHelp::GetKommandoOrReceive wrong number  \n");
    return nullptr;
  }
  // 5 is the longest code plus its terminator. The size is fixed here, so the caller's buffer must
  // really be that large.
  orv::CopyText(destination, 5, which == 0 ? r->code : r->receive);
  return destination;
}

char* CKommandoHelp::GetKommandoDescription(char* destination, WORD row) {
  const KommandoRow* r = KommandoAt(row);
  // A wrong row gives an empty text and a valid pointer here, not nullptr as in
  // GetKommandoOrReceive.
  orv::CopyText(destination, 41, r ? r->description : "");
  return destination;
}

}  // namespace rigcore
