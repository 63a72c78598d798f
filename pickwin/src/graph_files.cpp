#include "graph_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "faultbook/faultbook.h"
#include "pickwin/pickwin.h"


BOOL ORVDLG_ReadGraphData(const char* path, BYTE* graph, int count) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    pickwin::GraphFileError(path, __LINE__);
    return FALSE;
  }
  count = std::clamp(count, 0, 32767);
  std::string line;
  bool atEnd = false;
  for (int i = 0; i < count && graph; ++i) {
    if (!atEnd && !pickwin::ReadLine(f, line)) atEnd = true;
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
    std::snprintf(line, sizeof line, "%03d\r\n", graph[i]);
    text += line;
  }
  // Written beside the file and renamed over it: a failed write leaves the old graph.
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f) ok = (std::fclose(f) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path) == 0;
  if (!ok) {
    if (f) ::unlink(temp.c_str());
    pickwin::GraphFileError(path, __LINE__);
    return FALSE;
  }
  return TRUE;
}
