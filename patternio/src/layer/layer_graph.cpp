/*
 * Supplies a default raster graph from a text file and works out the 256-byte table that turns row
 * values into output values. Neither function keeps state: the caller puts the graph into the
 * parameters first and then has the table built from them.
 */
#include "layer/layer_graph.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "colour/graph_translation.h"
#include "orv/convert.h"
#include "params/kgv_parameter.h"
#include "params/number_text.h"
#include "winsys/file_update.h"

bool ReadDefaultGraphFile(const std::string& path, WORD (&graph)[256]) {
  // A FIFO of that name would hold up every layer file's open.
  const int fd = winsys::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "r");
  // The descriptor belongs to the stream only once fdopen succeeds, so a failure closes it by
  // hand.
  if (!file) {
    ::close(fd);
    return false;
  }
  std::fill(std::begin(graph), std::end(graph), WORD{0});
  char line[256];
  for (int entry = 0; entry < 256; ++entry) {
    if (!std::fgets(line, sizeof line, file)) break;
    // The rest of an overlong line belongs to no entry.
    while (!std::strchr(line, '\n') && std::strlen(line) == sizeof line - 1) {
      char rest[256];
      if (!std::fgets(rest, sizeof rest, file)) break;
      if (std::strchr(rest, '\n')) break;
    }
    const std::optional<int64_t> value = ParseLeadingInteger(line);
    graph[entry] = static_cast<WORD>(std::clamp<int64_t>(value.value_or(0), 0, 255));
  }
  std::fclose(file);
  return true;
}

void BuildLayerTranslationTable(const CKGVParameter& kgv, BYTE (&table)[256]) {
  std::fill(std::begin(table), std::end(table), BYTE{255});
  if (kgv.Get<int>(KGV_RASTER_TYPE) == 0) {
    FillTwoLevelGraph(std::min<WORD>(kgv.Get<WORD>(KGV_RASTER_THRESHOLD), 255), table);
    return;
  }
  double p = kgv.Get<double>(KGV_POWER_FACTOR) * 0.01;
  // The test for NaN comes first because clamp would let it through.
  p = std::isnan(p) ? 1.0 : std::clamp(p, 0.0, 1.0);
  // A power factor of 50 gives 127.5, truncated to 127, and a floor of 128: a graph entry of 200
  // yields 55 and is raised to 128.
  const int floor = 255 - orv::ToInt<int>(p * 255.0);
  for (int i = 0; i < 256; ++i) {
    WORD entry = 0;
    kgv.GetRastergraph(static_cast<WORD>(i), entry);
    table[i] = static_cast<BYTE>(std::max(255 - std::min<int>(entry, 255), floor));
  }
}
