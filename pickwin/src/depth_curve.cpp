/*
 * Turns a text file of depths, one per step, into a 256-entry curve. ReadDepthList yields the
 * depth of each step, InvertDepthList turns that into the step for each depth, and CurveFromDepth
 * samples this table. An empty list gives an empty table, and an empty table gives no curve.
 */
#include "graph_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "faultbook/faultbook.h"
#include "pickwin/pickwin.h"
#include "winsys/file_update.h"

namespace pickwin {
void GraphFileError(const char* path, int line) {
  ORVERROR_SetLastDebugError(ERR_GRAPH_FILE, 0, "depth_curve.cpp", line);
  ORVERROR_ShowErrorEx(ERR_GRAPH_FILE, path ? path : "");
}

// Reads one line (LF or CR LF) and keeps only its start, which is all atoi
// looks at; false at the end of the file.
FILE* OpenGraphFile(const char* path) {
  const int fd = path ? winsys::OpenRegularFile(path, O_RDONLY) : -1;
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "rb");
  // When fdopen fails the descriptor still belongs to this function; after success, fclose closes
  // it.
  if (!f) ::close(fd);
  return f;
}

bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters beyond 64 are read but dropped, so the next call starts on the next line.
    if (line.size() < 64) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

std::vector<WORD> ReadDepthList(const char* path) {
  std::vector<WORD> depths;
  FILE* f = OpenGraphFile(path);
  if (!f) {
    GraphFileError(path, __LINE__);
    return depths;
  }
  std::string line;
  // The size is tested first, so no line is read past the limit. A blank line counts as depth 0
  // and still takes a step.
  while (depths.size() < kMaxDepthSteps && ReadLine(f, line))
    depths.push_back(static_cast<WORD>(std::atoi(line.c_str())));
  std::fclose(f);
  return depths;
}

std::vector<WORD> InvertDepthList(const std::vector<WORD>& v, int maxDepth) {
  std::vector<WORD> table;
  if (v.empty() || maxDepth < 0) return table;
  table.resize(static_cast<size_t>(maxDepth) + 1);
  // A step shallower than an earlier one counts as that earlier depth, so the
  // list rises and the first step reaching d only moves forward.
  std::vector<WORD> w(v);
  // For example 0, 5, 3, 8 becomes 0, 5, 5, 8.
  for (size_t k = 1; k < w.size(); ++k) w[k] = std::max(w[k], w[k - 1]);
  const size_t n = w.size();
  size_t j = 0;
  for (int d = 0; d <= maxDepth; ++d) {
    while (j < n && w[j] < d) ++j;
    size_t pick = n - 1;
    if (j < n) {
      pick = j;
      // The nearer step wins and a tie goes to the earlier one: with depths 0 and 10, d = 5 picks
      // step 0 and d = 6 picks step 1.
      if (w[j] > d && j > 0 && w[j] - d >= d - w[j - 1]) pick = j - 1;
    }
    table[static_cast<size_t>(d)] = static_cast<WORD>(pick);
  }
  return table;
}

std::optional<GraphCurve> CurveFromDepth(const std::vector<WORD>& table, double percent, double reliefMm) {
  if (table.empty() || !std::isfinite(reliefMm) || reliefMm < 0 || !std::isfinite(percent)) return std::nullopt;
  // Clamped while still a double, since converting an out-of-range value to int is undefined. 20
  // percent gives 819.
  const double stepLimit = std::clamp(std::trunc(percent * 4095 * 0.01 + 0.5), 0.0, 4095.0);
  const int maxStep = static_cast<int>(stepLimit);
  const size_t lastIndex = table.size() - 1;
  GraphCurve curve{};
  for (int t = 0; t < 256; ++t) {
    const double depth = std::min(t * reliefMm * 0.00392156862745098, 30.0);
    // The table has one entry per thousandth of the depth unit: relief 2 at t = 128 is 1.0039,
    // index 1003.
    const size_t index = std::min(static_cast<size_t>(std::trunc(depth * 1000)), lastIndex);
    const int step = std::min<int>(table[index], maxStep);
    // Scales 0..4095 to 0..255, so the result fits a byte: step 2000 gives 125.
    curve[static_cast<size_t>(t)] = static_cast<BYTE>(std::trunc(step * 255 * 0.0002442002442002442 + 0.5));
  }
  return curve;
}

}  // namespace pickwin
