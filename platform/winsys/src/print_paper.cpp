/*
 * Works out a paper size in tenths of a millimetre, from a printer's media name or from the
 * locale. PaperOfMedia reads a size written into the name or looks a short name up in a table, and
 * LocalePaper asks the C library. Sizes computed from text or the locale go through Portrait,
 * which puts the shorter side first.
 */
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "winsys/print.h"

namespace winsys {
namespace {

constexpr double kUnitsPerMM = 10.0;
constexpr double kUnitsPerInch = 254.0;
// Larger than any sheet a printer takes: a name that says more is no size.
constexpr int kLargestSide = 10000;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must be a number above 0, so "210mm" is refused. from_chars ignores the locale,
// so "8.5" parses even where a comma is the decimal sign.
std::optional<double> Number(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0.0)) return std::nullopt;
  return value;
}

std::optional<PrintPaper> Portrait(double a, double b) {
  const int w = static_cast<int>(std::lround(std::min(a, b))), h = static_cast<int>(std::lround(std::max(a, b)));
  // h is the larger side, so checking it covers both.
  if (w <= 0 || h > kLargestSide) return std::nullopt;
  return PrintPaper{w, h};
}

// "210x297mm", "8.5x11in"
std::optional<PrintPaper> SizeText(std::string_view text) {
  double scale = 0.0;
  if (text.ends_with("mm")) scale = kUnitsPerMM;
  else if (text.ends_with("in")) scale = kUnitsPerInch;
  else return std::nullopt;
  text.remove_suffix(2);
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<double> w = Number(text.substr(0, x)), h = Number(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return Portrait(*w * scale, *h * scale);
}

}  // namespace

std::optional<PrintPaper> PaperOfMedia(std::string_view media) {
  std::string name = Lower(media);
  // In a name with underscores the size comes last: "na_letter_8.5x11in" leaves "8.5x11in", which
  // gives 2159 by 2794. Such a name is never looked up in the table below, even when its size
  // cannot be read.
  if (const size_t last = name.rfind('_'); last != std::string::npos) return SizeText(std::string_view(name).substr(last + 1));
  // "A4.Borderless" and the like: the size is the part before the variant.
  name.erase(std::min(name.find('.'), name.size()));
  static const struct {
    const char* name;
    PrintPaper paper;
  } kNamed[] = {{"a3", {2970, 4200}},   {"a4", kPaperA4},          {"a5", {1480, 2100}},
                {"letter", kPaperLetter}, {"legal", {2159, 3556}}};
  for (const auto& named : kNamed)
    if (name == named.name) return named.paper;
  return std::nullopt;
}

PrintPaper LocalePaper() {
  // The empty name takes the locale from the environment, without touching the one the process has
  // set.
  locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return kPaperA4;
  // glibc hands the sizes in millimetres as the word of the pointer.
  union {
    const char* text;
    unsigned int mm;
  } width{nl_langinfo_l(_NL_PAPER_WIDTH, locale)}, height{nl_langinfo_l(_NL_PAPER_HEIGHT, locale)};
  const unsigned int w = width.mm, h = height.mm;
  freelocale(locale);
  // A locale that reports 0 for a side falls back to A4 here.
  return Portrait(w * kUnitsPerMM, h * kUnitsPerMM).value_or(kPaperA4);
}

}  // namespace winsys
