// The bitmap library on a 4096 x 4096 24-bit image: ReduceColors(dib, 8, 3)
// against a plain 3-3-2 quantiser with the same error diffusion (written
// here) and against a memcpy of the 48 MiB, and DIB8To24 against a memcpy of
// its output (into a new block, as the operation makes one; and into a warm
// buffer). Ratios are operation time / baseline time of the same run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bitmapkit/bitmapkit.h"
#include "orv/endian.h"
#include "winsys/gdi.h"

namespace {

constexpr int kSide = 4096;
constexpr size_t kStride24 = kSide * 3;
constexpr size_t kBytes24 = kStride24 * kSide;

HGLOBAL g_rgb = nullptr;
HGLOBAL g_eight = nullptr;

HGLOBAL MakeRgb() {
  HGLOBAL dib = winsys::GlobalAlloc(GHND, 40 + kBytes24);
  auto* p = static_cast<uint8_t*>(winsys::GlobalLock(dib));
  orv::WriteLE32(p, 40);
  orv::WriteLE32(p + 4, kSide);
  orv::WriteLE32(p + 8, kSide);
  orv::WriteLE16(p + 12, 1);
  orv::WriteLE16(p + 14, 24);
  uint32_t noise = 7;
  for (size_t y = 0; y < kSide; ++y)
    for (size_t x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* px = p + 40 + y * kStride24 + 3 * x;
      px[0] = static_cast<uint8_t>((x + y) / 32 + ((noise >> 24) & 7));
      px[1] = static_cast<uint8_t>(y / 16);
      px[2] = static_cast<uint8_t>(x / 16);
    }
  winsys::GlobalUnlock(dib);
  return dib;
}

void ReduceColorsBench(benchmark::State& state) {
  for (auto _ : state) {
    HGLOBAL out = ReduceColors(g_rgb, 8, 3);
    benchmark::DoNotOptimize(out);
    winsys::GlobalFree(out);
  }
}

// The baseline: a copy of the pixels, a fixed 3-3-2 palette looked up per
// pixel and the same diffusion (3/8 right, 3/8 next row, 1/4 diagonal).
void Quantise332Bench(benchmark::State& state) {
  std::vector<uint8_t> work(kBytes24), out(static_cast<size_t>(kSide) * kSide);
  const auto* src = static_cast<const uint8_t*>(winsys::GlobalLock(g_rgb)) + 40;
  auto spread = [](uint8_t* p, int e) { *p = static_cast<uint8_t>(std::clamp(*p + e, 0, 255)); };
  for (auto _ : state) {
    std::memcpy(work.data(), src, kBytes24);
    for (int i = 0; i < kSide; ++i) {
      uint8_t* row = work.data() + i * kStride24;
      uint8_t* next = i + 1 < kSide ? row + kStride24 : nullptr;
      for (int j = 0; j < kSide; ++j) {
        uint8_t* p = row + 3 * j;
        const int b = p[0] & 0xC0, g = p[1] & 0xE0, r = p[2] & 0xE0;
        out[static_cast<size_t>(i) * kSide + j] = static_cast<uint8_t>(r | g >> 3 | b >> 6);
        const int e[3] = {p[0] - b, p[1] - g, p[2] - r};
        for (int c = 0; c < 3; ++c) {
          if (j + 1 < kSide) spread(p + 3 + c, e[c] * 3 / 8);
          if (next) spread(next + 3 * j + c, e[c] * 3 / 8);
          if (next && j + 1 < kSide) spread(next + 3 * j + 3 + c, e[c] / 4);
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  winsys::GlobalUnlock(g_rgb);
}

void MemcpyBench(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// The same copy into a block made for it, as every new DIB is: the first
// touch of fresh memory is part of making an output.
void FreshMemcpyBench(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1);
  for (auto _ : state) {
    HGLOBAL block = winsys::GlobalAlloc(GHND, bytes);
    void* to = winsys::GlobalLock(block);
    std::memcpy(to, from.data(), bytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    winsys::GlobalUnlock(block);
    winsys::GlobalFree(block);
  }
}

void Dib8To24Bench(benchmark::State& state) {
  for (auto _ : state) {
    HGLOBAL out = DIB8To24(g_eight);
    benchmark::DoNotOptimize(out);
    winsys::GlobalFree(out);
  }
}

// Prints the runs, then each ratio of the operation's time to its baseline's.
class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nBitmap library against baselines (ratio = operation time / baseline time)\n");
    Ratio("ReduceColors(8, 3) / 3-3-2 with diffusion", "ReduceColors", "Quantise332", 3.0);
    Ratio("ReduceColors(8, 3) / memcpy 48 MiB", "ReduceColors", "Memcpy48MiB", 0.0);
    Ratio("DIB8To24 / memcpy of its output, new block", "DIB8To24", "MemcpyOutputNew", 4.0);
    Ratio("DIB8To24 / memcpy of its output, warm", "DIB8To24", "MemcpyOutput", 0.0);
    std::fflush(stdout);
  }

 private:
  void Ratio(const char* label, const std::string& op, const std::string& base, double goal) {
    const double *o = Time(op), *b = Time(base);
    if (!o || !b || *b <= 0.0) {
      std::printf("  %-44s not measured\n", label);
      return;
    }
    const double ratio = *o / *b;
    if (goal > 0)
      std::printf("  %-44s %.2f   (goal at most %.0f: %s)\n", label, ratio, goal, ratio <= goal ? "met" : "NOT met");
    else
      std::printf("  %-44s %.2f\n", label, ratio);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  g_rgb = MakeRgb();
  g_eight = DIB24To8(g_rgb, TRUE);

  auto add = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)->UseRealTime()->Unit(benchmark::kMillisecond);
  };
  add("ReduceColors", ReduceColorsBench);
  add("Quantise332", Quantise332Bench);
  add("Memcpy48MiB", [](benchmark::State& s) { MemcpyBench(s, kBytes24); });
  add("DIB8To24", Dib8To24Bench);
  add("MemcpyOutput", [](benchmark::State& s) { MemcpyBench(s, 40 + kBytes24); });
  add("MemcpyOutputNew", [](benchmark::State& s) { FreshMemcpyBench(s, 40 + kBytes24); });

  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  winsys::GlobalFree(g_rgb);
  winsys::GlobalFree(g_eight);
  return 0;
}
