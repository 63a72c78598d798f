/*
 * Reads and writes a curve as text, one decimal level per line. Failures to open or write go
 * through GraphFileError and return FALSE.
 */
#include "graph_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "faultbook/faultbook.h"
#include "pickwin/pickwin.h"
#include "winsys/winsys.h"


BOOL ORVDLG_ReadGraphData(const char* path, BYTE* graph, int count) {
  FILE* f = pickwin::OpenGraphFile(path);
  if (!f) {
    pickwin::GraphFileError(path, __LINE__);
    return FALSE;
  }
  count = std::clamp(count, 0, 32767);
  std::string line;
  bool atEnd = false;
  for (int i = 0; i < count && graph; ++i) {
    if (!atEnd && !pickwin::ReadLine(f, line)) atEnd = true;
    // Lines missing at the end give 0, as does text that is no number; larger values keep their
    // low byte, so 300 becomes 44.
    graph[i] = atEnd ? 0 : static_cast<BYTE>(std::atoi(line.c_str()) & 0xFF);
  }
  std::fclose(f);
  return TRUE;
}

BOOL ORVDLG_WriteGraphData(const char* path, const BYTE* graph, int /*count*/) {
  if (!path || !graph) {
    pickwin::GraphFileError(path, __LINE__);
    return FALSE;
  }
  std::string text;
  text.reserve(256 * 5);
  char line[8];
  for (int i = 0; i < 256; ++i) {
    // A byte gives three digits plus CR LF, so level 7 is written as 007 and each line takes the
    // five characters reserved above.
    std::snprintf(line, sizeof line, "%03d\r\n", graph[i]);
    text += line;
  }
  // Through a copy renamed over the file: a failed write leaves the old graph.
  std::string error;
  if (!winsys::WriteFileAtomic(path, text, &error)) {
    ORVERROR_WriteToLOGFile("graph file not written: %s\n", error.c_str());
    pickwin::GraphFileError(path, __LINE__);
    return FALSE;
  }
  return TRUE;
}
