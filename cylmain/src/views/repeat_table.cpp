/*
 * Loads repeat lengths in millimetres and their labels from a text file into a table of fixed
 * capacity. The constructor frames what Read() finds with two built-in rows, 640.0 first and 0.0
 * last, so their order depends on the order of its three calls. A missing file is created empty
 * and an unreadable one is logged; either way the table keeps its built-in rows.
 */
#include "cylmain/views/repeat_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "faultbook/faultbook.h"
#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace {
// Longer lines are cut here; the rest of such a line is dropped.
constexpr size_t kLineBytes = 256;
// Label() returns a reference, so a bad index needs a string that outlives the call.
const std::string kEmpty;
}  // namespace

std::string CRepeatTable::DefaultPath() { return winsys::MapSystemPath("c:\\QUN_Repeats.txt"); }

CRepeatTable::CRepeatTable(const std::string& path) {
  m_Labels.reserve(kCapacity);
  Add(640.0, "");
  Read(path);
  Add(0.0, "");
}

double CRepeatTable::Value(int index) const {
  return index >= 0 && index < m_wCount ? m_dbValues[static_cast<size_t>(index)] : 0.0;
}

const std::string& CRepeatTable::Label(int index) const {
  return index >= 0 && index < m_wCount ? m_Labels[static_cast<size_t>(index)] : kEmpty;
}

void CRepeatTable::Add(double mm, const std::string& label) {
  if (m_wCount >= kCapacity) return;
  m_dbValues[m_wCount++] = mm;
  m_Labels.push_back(label);
}

bool CRepeatTable::ParseLine(const std::string& line, double* value, std::string* label) {
  // The "C" form whatever the process locale is.
  static locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  const char* text = line.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it; a stale ERANGE would refuse a good
  // line.
  errno = 0;
  const double number = cLocale ? ::strtod_l(text, &end, cLocale) : std::strtod(text, &end);
  // Zero and negative numbers are refused because CScreenView::ApplyCircumference() takes such a
  // row as no choice.
  if (end == text || errno == ERANGE || !std::isfinite(number) || number <= 0.0) return false;
  *value = number;
  *label = end;
  return true;
}

void CRepeatTable::Read(const std::string& path) {
  int fd = winsys::OpenRegularFile(path, O_RDONLY);
  if (fd < 0 && errno != ENOENT) {
    ORVERROR_WriteToLOGFile("repeat list %s not read: %s\n", path.c_str(), winsys::OpenFailureText(errno).c_str());
    return;
  }
  if (fd < 0) {
    // Created empty, and only as a new file: a link planted there is not followed.
    const int created = winsys::OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (created >= 0) ::close(created);
    else ORVERROR_WriteToLOGFile("repeat list %s not created: %s\n", path.c_str(), winsys::OpenFailureText(errno).c_str());
    return;
  }
  FILE* file = ::fdopen(fd, "r");
  if (!file) {
    ::close(fd);
    return;
  }
  char buffer[kLineBytes];
  bool continuation = false;
  while (m_wCount < kReadLimit && std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    const bool complete = !line.empty() && line.back() == '\n';
    const bool skip = continuation;
    // A line of 300 characters comes as 255 without a newline and then the rest: the first piece
    // is parsed, the second skipped.
    continuation = !complete;
    if (skip) continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    double value = 0.0;
    std::string label;
    if (ParseLine(line, &value, &label)) Add(value, label);
  }
  std::fclose(file);
}
