// The raster engine on a 64,000-pixel grey row: ORVRST_RasterOneRow of a
// turned round-dot raster into packed bits, against a pass over the same
// bytes that compares each with a 16 x 16 threshold table and packs the bits
// (written here). Ratio = operation time / baseline time of the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "screener/screener.h"

namespace {

constexpr DWORD kPixels = 64000;
std::vector<BYTE> g_src(kPixels), g_dst((kPixels + 7) / 8);
BYTE g_table[256];

void RasterOneRowBench(benchmark::State& state) {
  tagSONFLYDATA r;
  r.dwInputPixels = r.dwOutputPixels = kPixels;
  r.wRasterType = 1;
  r.dbRasterAngle = 15.0;
  r.dbRasterWidth = 27.0;
  r.dbResX = r.dbResY = 40.0;
  // Opening and closing the engine stay outside the timed loop, so only the row calls count.
  if (!ORVRST_OpenRasterEngine(&r)) {
    state.SkipWithError("open refused");
    return;
  }
  DWORD row = 0, set = 0;
  for (auto _ : state) {
    ORVRST_RasterOneRow(g_src.data(), kPixels, g_dst.data(), static_cast<DWORD>(g_dst.size()), row, row, &set);
    ++row;
    benchmark::DoNotOptimize(set);
    benchmark::ClobberMemory();
  }
  ORVRST_CloseRasterEngine();
}

void ThresholdTableBench(benchmark::State& state) {
  DWORD row = 0;
  for (auto _ : state) {
    // The table row follows the image row modulo 16: row 17 uses entries 16 to 31.
    const BYTE* t = g_table + 16 * (row++ & 15);
    DWORD set = 0;
    unsigned acc = 0;
    for (DWORD y = 0; y < kPixels; ++y) {
      const unsigned on = g_src[y] > t[y & 15];
      acc = acc << 1 | on;
      set += on;
      // The first pixel of eight ends up in the top bit: pixels 0 and 7 alone give 0x81. Bytes are
      // stored only when full, which covers the row because 64000 is a multiple of 8.
      if ((y & 7) == 7) g_dst[y >> 3] = static_cast<BYTE>(acc), acc = 0;
    }
    benchmark::DoNotOptimize(set);
    benchmark::ClobberMemory();
  }
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRaster engine against baselines (ratio = operation time / baseline time)\n");
    const double *o = Time("RasterOneRow"), *b = Time("ThresholdTable");
    if (!o || !b || *b <= 0.0) {
      std::printf("  RasterOneRow / threshold table pass   not measured\n");
    } else {
      // Lower is better here: 300 us against 120 us gives 2.50. Both cases are registered in the
      // same unit, so it cancels.
      const double ratio = *o / *b;
      std::printf("  RasterOneRow / threshold table pass   %.2f   (goal at most 3: %s)\n", ratio,
                  ratio <= 3.0 ? "met" : "NOT met");
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  uint32_t noise = 7;
  // The fixed seed gives the same bytes in every run. The top byte is used, as the low bits of
  // such a generator repeat quickly.
  for (auto& b : g_src) b = static_cast<BYTE>((noise = noise * 1664525u + 1013904223u) >> 24);
  // 97 shares no factor with 255, so entries 0 to 254 hold each value from 0 to 254 once and entry
  // 255 repeats 0. With the strict comparison a pixel of 255 is set everywhere, one of 0 nowhere.
  for (int i = 0; i < 256; ++i) g_table[i] = static_cast<BYTE>((i * 97) % 255);
  benchmark::RegisterBenchmark("RasterOneRow", RasterOneRowBench)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ThresholdTable", ThresholdTableBench)->UseRealTime()->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
