/*
 * Builds the sentences that tell the operator what became of an entry: refused, changed, out of
 * range, or lost on saving. Limits come from the pattern library in file units and are turned into
 * display units through the CParameter, so they match what the form shows. Most checks answer with
 * an empty string when there is nothing to report, and callers can test for that.
 * CParameter::Refuse gets its message from RefusedText.
 */
#include "cylmain/job/parameter_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <utility>

#include "cylmain/job/data_trans.h"
#include "cylmain/job/parameter.h"
#include "orv/filename.h"
#include "patternio/parameter_api.h"

namespace {

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// With no unit the text stays as it is, without a trailing blank.
std::string WithUnit(std::string text, const std::string& unit) { return unit.empty() ? text : text + " " + unit; }

// "allowed lo .. hi unit" for a range in the file's units, shown in display units.
std::string AllowedText(const CParameter& parameter, PARTYPE type, double lo, double hi) {
  double low = parameter.ToDisplay(lo), high = parameter.ToDisplay(hi);
  // For example, 10 to 100 pixels per mm convert to 100 and 10 micrometres, shown as 10 .. 100.
  if (low > high) std::swap(low, high);  // micrometres per pixel turn the order round
  const char* format = type == PT_DOUBLE ? "%.3lf" : "%.0lf";
  // A low bound of 0.0001 prints as "0.000", the same as a true 0, and so becomes "above 0.000".
  std::string from = Format(format, low);
  // A bound just above 0 (a width that must not be 0) would read as 0.
  if (low > 0.0 && from == Format(format, 0.0)) from = "above " + from;
  return "allowed " + from + " .. " + WithUnit(Format(format, high), parameter.UnitText());
}

// The values the check accepts, in display units, or why there are none.
std::string AcceptedText(CDataTrans& file, const CParameter& parameter) {
  double lo = 0.0, hi = 0.0;
  if (!ORVFILE_GetAcceptedRange(file.GetHandle(), static_cast<KGVINDEX>(parameter.GetIndex()), lo, hi)) return "";
  // Tested in file units, before the conversion: in micrometres a good range also comes out
  // reversed, and AllowedText would swap an empty one into a range that looks valid.
  if (lo > hi) return ": no value fits while the others stay as they are";
  return ": " + AllowedText(parameter, file.GetParameterType(parameter.GetIndex()), lo, hi);
}

}  // namespace

namespace {

// The form's names; null for a parameter the operator does not meet.
const char* KnownName(WORD index) {
  // A name here does two things: it replaces the fallback "Parameter" with its number, and it
  // makes InvalidParametersText list the parameter on a line of its own instead of only counting
  // it.
  switch (index) {
    case KGV_ENG_REPEAT_WIDTH: return "File width";
    case KGV_ENG_REPEAT_HEIGHT: return "File height";
    case KGV_ENG_DROP: return "Drop";
    case KGV_ENG_REPEATS: return "Rep. p. Circ.";
    case KGV_ENG_RES_X: return "X-Resolution";
    case KGV_ENG_RES_Y: return "Y-Resolution";
    case KGV_ENG_BEGIN: return "Engrave begin";
    case KGV_ENG_WIDTH: return "Engrave width";
    case KGV_ENG_MODE: return "Engrave mode";
    case KGV_ENG_SPEED: return "Speed";
    case KGV_ENG_FOCUS: return "Focus";
    case KGV_ENG_LASER_POWER: return "Laser power";
    case KGV_ENG_PULSE_EXTENSION: return "Pulse extension";
    case KGV_ENG_TIME: return "Engraving time";
    case KGV_START_Y: return "Start position";
    case KGV_POWER_FACTOR: return "Power";
    case KGV_ZOOM: return "Distortion";
    case KGV_THICKNESS: return "Thickness";
    case KGV_OFFSET_Y: return "Offset Y";
    case KGV_ENDLESS: return "Endless";
    case KGV_END_OFFSET_X: return "Gap after file";
    case KGV_REMARK: return "Remark";
    default: return nullptr;
  }
}

}  // namespace

std::string ParameterName(WORD index) {
  const char* name = KnownName(index);
  return name ? name : "Parameter " + std::to_string(index);
}

// Gives one line for each named parameter in error, with its value and the accepted range, then a
// line with the count of the unnamed ones. The lines are parted by breaks with none at the end,
// and a file without errors gives an empty string.
std::string InvalidParametersText(CDataTrans& file) {
  std::string text;
  int unnamed = 0;
  for (WORD index = 0; index < KGV_COUNT; ++index) {
    if (!file.GetErrorFlag(index)) continue;
    // The parameters the operator knows by name; a file that marks every
    // parameter (a layer file in error) would list a hundred otherwise.
    if (!KnownName(index)) {
      ++unnamed;
      continue;
    }
    // The file's own object knows the setup's units; a plain one shows the file's.
    std::unique_ptr<CParameter> plain;
    const CParameter* parameter = file.FindParameterObject(index);
    // The temporary object is owned by plain, which lives to the end of this pass, so the pointer
    // stays valid while the line is built.
    if (!parameter) parameter = (plain = std::make_unique<CParameter>(&file, index)).get();
    std::string value;
    parameter->GetText(value);
    if (!text.empty()) text += "\n";
    text += ParameterName(index) + " " + WithUnit(Trimmed(value), parameter->UnitText()) +
            AcceptedText(file, *parameter);
  }
  if (unnamed > 0) text.append(text.empty() ? "" : "\n").append(std::to_string(unnamed)).append(" more parameters");
  return text;
}

// Both numbers are in display units. A typed 1200 that was limited to 1000 mm reads "1200 was
// taken as 1000.000 mm"; without a recorded request there is nothing to compare.
std::string TakenAsText(const CParameter& parameter) {
  const std::optional<double>& requested = parameter.RequestedValue();
  if (!requested) return "";
  // Half the last decimal the form shows.
  if (std::fabs(parameter.GetValue() - *requested) < 0.0005) return "";
  std::string stored;
  parameter.GetText(stored);
  return ParameterName(parameter.GetIndex()) + " " + Format("%g", *requested) + " was taken as " +
         WithUnit(Trimmed(stored), parameter.UnitText());
}

// Despite the name, a text comes back only when the value will be lost. Parameters outside the
// list give an empty string without the file being asked.
std::string KeptText(CDataTrans& file, WORD index) {
  static constexpr WORD kEntered[] = {KGV_REMARK, KGV_ENG_BEGIN, KGV_LONG_REMARK, KGV_POWER_FACTOR,
                                      KGV_ZOOM,   KGV_OFFSET_Y,  KGV_ENDLESS,     KGV_END_OFFSET_X};
  if (std::find(std::begin(kEntered), std::end(kEntered), index) == std::end(kEntered)) return "";
  if (ORVFILE_IsParameterStored(file.GetHandle(), static_cast<KGVINDEX>(index))) return "";
  const std::string extension = CFileName(file.GetPatternPath().c_str(), TRUE).GetExtension();
  return ParameterName(index) + " is not stored in " + extension + " files: it is lost when the job is saved";
}

// Gives the parameter's own range, where AcceptedText asks for the one the check accepts and may
// find none.
std::string RangeText(CDataTrans& file, const CParameter& parameter) {
  double lo = 0.0, hi = 0.0;
  if (!ORVFILE_GetParameterRange(file.GetHandle(), static_cast<KGVINDEX>(parameter.GetIndex()), lo, hi)) return "";
  return AllowedText(parameter, file.GetParameterType(parameter.GetIndex()), lo, hi);
}

// For a field without a CParameter: all numbers must already be in the unit named. A typed 250
// limited to 200 gives "250 was taken as 200.000 mm (allowed 0.000 .. 200.000 mm)".
std::string EntryTakenAsText(const std::string& name, const std::string& typed, double taken, double lo, double hi,
                             const std::string& unit) {
  // strtod skips leading blanks but stops at trailing ones, which would make a plain number look
  // incomplete below. The cast is needed because isspace is undefined for negative values.
  std::string text = typed;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  char* end = nullptr;
  // For an empty text strtod returns 0 with end on the terminator, so without the test for empty a
  // cleared field taken as 0 would pass unreported. "12abc" stops at the a and is reported even
  // when 12 was taken.
  const double value = std::strtod(text.c_str(), &end);
  // Half the last decimal the field shows.
  if (!text.empty() && end && *end == '\0' && std::fabs(value - taken) < 0.0005) return "";
  return name + " " + (text.empty() ? "(empty)" : text) + " was taken as " + WithUnit(Format("%.3lf", taken), unit) +
         " (allowed " + Format("%.3lf", lo) + " .. " + WithUnit(Format("%.3lf", hi), unit) + ")";
}

// Without a file, or when the library gives no range, the sentence ends after "is not taken".
std::string RefusedText(CDataTrans* file, const CParameter& parameter, const std::string& text) {
  std::string note = ParameterName(parameter.GetIndex()) + " " + text + " is not taken";
  const std::string range = file ? RangeText(*file, parameter) : "";
  return range.empty() ? note : note + ": " + range;
}
