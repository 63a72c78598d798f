// Parameter texts as the operator types them: the first byte picks the
// parameter, the unit system and the setter, the rest is the text. An
// accepted text leaves a finite value; a refused one changes nothing and says
// why. The value's own text form reads back without refusal. HELPER_atof
// gets the same text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "faultbook/faultbook.h"
#include "fuzz_home.h"
#include "patternio/parameter_api.h"
#include "winaid/winaid.h"

namespace {

constexpr int kParameters = 101;
constexpr size_t kTextBuffer = 1024;

double Value(HORV h, KGVINDEX index) {
  double v = 0.0;
  ORVFILE_GetParameter(h, index, v);
  return v;
}

// The text getter stays inside its 1024 bytes and ends them.
std::string Text(HORV h, KGVINDEX index) {
  char out[kTextBuffer + 16];
  std::memset(out, 'z', sizeof out);
  ORVFILE_GetParameter(h, index, out);
  const void* end = std::memchr(out, '\0', kTextBuffer);
  if (!end) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const HORV h = [] {
    orvfuzz::Home();
    return ORVFILE_GetHandle((orvfuzz::Home() + "/text.SEP").c_str());
  }();
  if (!h) __builtin_trap();
  const KGVINDEX index = static_cast<KGVINDEX>(data[0] % kParameters);
  const bool inch = data[0] & 0x80;
  const bool withUnit = (data[0] / kParameters) & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // cut at a zero byte

  ORVFILE_SetUnitSystem(h, inch ? UNIT_INCH : UNIT_METRIC, inch ? UNIT_INCH : UNIT_METRIC);
  ORVFILE_SetParameter(h, index, 1.0, WORD{0});
  const double before = Value(h, index);
  const std::string textBefore = Text(h, index);
  ORVERROR_ClearError();
  const int set = withUnit ? ORVFILE_SetParameterUnit(h, index, text.c_str(), WORD{1})
                           : ORVFILE_SetParameter(h, index, text.c_str(), WORD{1});
  const bool number = ORVFILE_GetType(h, index) != PT_STRING;
  if (set) {
    if (number && !std::isfinite(Value(h, index))) __builtin_trap();
  } else {
    if (ORVERROR_GetLastError() != ERR_PARAMETER_TEXT) __builtin_trap();
    if (Value(h, index) != before || Text(h, index) != textBefore) __builtin_trap();
  }
  // What the getter gives is a text the setter takes.
  const std::string shown = Text(h, index);
  if (number && !ORVFILE_SetParameter(h, index, shown.c_str(), WORD{1})) __builtin_trap();

  if (!std::isfinite(HELPER_atof(text.c_str()))) __builtin_trap();
  ORVERROR_ClearError();
  orvfuzz::TrimLog();
  return 0;
}
