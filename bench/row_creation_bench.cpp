// The engine's grey row creation on a 64,000-pixel row: CreateRow (read from
// memory, device curve, emptiness test, rotation and repeat, round-dot raster
// into packed bits, counting) against a memcpy of the same row at the speed
// of memory. Reported as a ratio; there is no goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "engines/eng_the_files.h"
#include "screener/screener.h"

namespace {

constexpr DWORD kPixels = 64000;
std::vector<BYTE> g_row(kPixels);

// An engine whose rows come from memory instead of a pattern file.
class MemoryRowEngine : public CEngTheFiles {
 public:
  MemoryRowEngine() : buffer1_(128150), buffer2_(128150) {
    SetRowBuffers(&buffer1_, &buffer2_);
    m_wFileType = FT_GRT;
    m_wRepeats = 1;
    m_dwPixelY = m_dwRowPixels = kPixels;
    m_dbHeight = m_dbRepeatHeight = m_dbResY = m_dbFileResY = 1.0;
    m_dwRepeatOffset = 12345;  // every row is rotated
    CheckDeviceGraph();
  }
  BOOL ReadPatternRow(CBuffer* buffer, DWORD* length) override {
    std::memcpy(buffer->GetData(), g_row.data(), kPixels);
    *length = kPixels;
    return TRUE;
  }
  BOOL Next() {
    m_adwRowLen[2] = kPixels;
    ++m_dwRowsDone;
    return CreateRow();
  }

 private:
  CBuffer buffer1_, buffer2_;
};

void CreateRowBench(benchmark::State& state) {
  MemoryRowEngine engine;
  tagSONFLYDATA r;
  r.dwInputPixels = r.dwOutputPixels = kPixels;
  r.wRasterType = 1;
  r.dbRasterAngle = 15.0;
  r.dbResX = r.dbResY = 40.0;
  if (!ORVRST_OpenRasterEngine(&r)) {
    state.SkipWithError("open refused");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.Next());
    benchmark::ClobberMemory();
  }
  ORVRST_CloseRasterEngine();
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRow creation against memcpy (ratio = operation time / baseline time)\n");
    const double *o = Time("CreateRowGrey"), *b = Time("MemcpyRow");
    if (!o || !b || *b <= 0.0)
      std::printf("  grey CreateRow / memcpy of the row      not measured\n");
    else
      std::printf("  grey CreateRow / memcpy of the row      %.1f\n", *o / *b);
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The engine object reads and writes setup values: never the user's.
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  uint32_t noise = 11;
  for (auto& b : g_row) b = static_cast<BYTE>((noise = noise * 1664525u + 1013904223u) >> 24);
  benchmark::RegisterBenchmark("CreateRowGrey", CreateRowBench)->UseRealTime()->Unit(benchmark::kMicrosecond);
  orvbench::RegisterMemcpyAtMemorySpeed("MemcpyRow", kPixels)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
