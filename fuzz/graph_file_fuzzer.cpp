// A graph file of any bytes: read as a .gph (256 levels, and as many lines as
// a caller may ask for) and as a .gpm depth list turned into curves. Traps
// when a read fails on a file that exists, when the depth list is longer
// than the power steps, or when the inverse table points past the list.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_home.h"
#include "graph_files.h"
#include "pickwin/pickwin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string gph = orvfuzz::WriteInput("input.gph", data, size);
  BYTE graph[256];
  if (!ORVDLG_ReadGraphData(gph.c_str(), graph, 256)) __builtin_trap();
  std::vector<BYTE> many(32767);
  if (!ORVDLG_ReadGraphData(gph.c_str(), many.data(), 40000)) __builtin_trap();

  const std::string gpm = orvfuzz::WriteInput("input.gpm", data, size);
  const std::vector<WORD> depths = pickwin::ReadDepthList(gpm.c_str());
  if (depths.size() > pickwin::kMaxDepthSteps) __builtin_trap();
  if (!depths.empty()) {
    const std::vector<WORD> table = pickwin::InvertDepthList(depths);
    if (table.size() != pickwin::kMaxDepthUm + 1) __builtin_trap();
    for (WORD step : table)
      if (step >= depths.size()) __builtin_trap();
    // Percent and relief depth from the last bytes, and the edges.
    const double percent = size ? data[size - 1] * 0.5 : 100.0;
    const double relief = size > 1 ? data[size - 2] * 0.25 - 2.0 : 1.0;
    for (double r : {relief, 0.0, 31.0, 1e300, -0.0, std::nan("")}) pickwin::CurveFromDepth(table, percent, r);
  }
  orvfuzz::TrimLog();
  return 0;
}
