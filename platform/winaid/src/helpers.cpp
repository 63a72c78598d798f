/*
 * Small helpers that answer bad input through the return value, FALSE or 0.0, and record no error.
 * The message pump and the program folder come from winsys, the path checks read file system
 * modes, and parsing and resampling are worked out here. The only state kept between calls is the
 * locale object of HELPER_atof.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "orv/text.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

BOOL HELPER_CheckForMessage() {
  winsys::PumpMessages();
  return TRUE;
}

void HELPER_OnIdle() {}

BOOL HELPER_IsFileAvailable(const char* path) {
  if (!path || !*path) return FALSE;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts as one.
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) ? TRUE : FALSE;
}

BOOL HELPER_IsPathAvailable(const char* folder) {
  if (!folder || !*folder) return FALSE;
  struct stat st {};
  return ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL HELPER_IsPathReadOnly(const char* folder) {
  if (!folder || !*folder) return FALSE;
  struct stat st {};
  // A folder that cannot be examined is not reported as read-only, so FALSE does not prove that it
  // exists.
  if (::stat(folder, &st) != 0) return FALSE;
  // One write bit of owner, group or others is enough to pass: 0555 is read-only, 0755 is not.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TRUE;
  struct statvfs vfs {};
  if (::statvfs(folder, &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return TRUE;
  return FALSE;
}

BOOL HELPER_GetModulePath(const void* /*instance*/, char* buffer, int size) {
  if (!buffer || size <= 0) return FALSE;
  std::string folder = winsys::ProgramFolder() + "/";
  // The extra 1 is the terminator: a folder text of 7 characters needs a size of 8. A refused call
  // still leaves an empty string.
  if (folder.size() + 1 > static_cast<size_t>(size)) {
    buffer[0] = '\0';
    return FALSE;
  }
  orv::CopyText(buffer, static_cast<size_t>(size), folder);
  return TRUE;
}

double HELPER_atof(const char* text) {
  if (!text) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  std::string copy(text);
  // Changes every comma, so a thousands group is not understood: "1,000" becomes "1.000" and gives
  // 1.
  for (char& c : copy)
    if (c == ',') c = '.';
  // Created on the first call and kept for the process. It keeps the parse independent of the
  // process locale, which applies only if the creation fails.
  static locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  char* end = nullptr;
  // strtod sets errno only on an error, so an old ERANGE would refuse a good number.
  errno = 0;
  const double value = cLocale ? ::strtod_l(copy.c_str(), &end, cLocale) : std::strtod(copy.c_str(), &end);
  // Beyond the double range (either way) or no finite number: refused, never
  // an infinity or a zero that stands for a tiny number.
  if (end == copy.c_str() || errno == ERANGE || !std::isfinite(value)) return 0.0;
  return value;
}

BOOL HELPER_LinearInterpolation(const WORD* in, int inCount, WORD* out, int outCount, WORD minValue,
                                WORD maxValue) {
  if (!in || !out || inCount <= 0 || outCount <= 0 || minValue > maxValue) return FALSE;
  // Input is still read while out fills, so the two arrays should not overlap.
  for (int i = 0; i < outCount; ++i) {
    // A single output would divide by zero.
    double x = outCount == 1 ? 0.0
                             : static_cast<double>(i) * static_cast<double>(inCount - 1) /
                                   static_cast<double>(outCount - 1);
    int j = static_cast<int>(std::floor(x));
    if (j > inCount - 1) j = inCount - 1;
    double f = x - j;
    double a = in[j];
    double b = j + 1 < inCount ? in[j + 1] : in[j];
    // Halves round up: {10, 5} resampled to 3 gives 7.5 in the middle, stored as 8. Clamping comes
    // before the cast, so the value fits a WORD.
    double v = std::floor(a + f * (b - a) + 0.5);
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    out[i] = static_cast<WORD>(v);
  }
  return TRUE;
}
