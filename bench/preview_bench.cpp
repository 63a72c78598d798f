// The picture pane's fitted preview of a 40,000 x 20,000 grey pattern (rows x
// pixels of a row) into a 600 x 400 pane, against opening the file and
// reading just the rows the preview shows. Ratio = baseline time / preview
// time; within 2x is the goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "imageview/imageview.h"
#include "patternio/patternio.h"
#include "winsys/gdi.h"

namespace {

constexpr DWORD kRows = 40000, kPixels = 20000;
constexpr int kPaneWidth = 600, kPaneHeight = 400;
std::string g_path;

// The grey value rises by one every 64 steps of r + p and wraps at 256: r = 100, p = 28 gives 2.
// The loop stops at the first row that fails to write, and the handle is deleted on that path too.
bool MakePattern(const std::string& path) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), kRows, kPixels, 0, PUB_GREY8);
  if (!h) return false;
  CBuffer row(kPixels);
  bool ok = true;
  for (DWORD r = 0; r < kRows && ok; ++r) {
    for (DWORD p = 0; p < kPixels; ++p) row.GetData()[p] = static_cast<BYTE>((r + p) >> 6);
    ok = ORVFILE_WriteRow(h, r, row, kPixels) == 1;
  }
  ORVFILE_DeleteHandle(h);
  return ok;
}

// The request only holds the pointer `fitted`, so the caller's two-element array must live until
// the conversion has returned.
ZOOMDIBREQUEST FittedRequest(int32_t* fitted) {
  ZOOMDIBREQUEST r{};
  r.nKind = ZOOM_REQUEST_SENT;
  std::snprintf(r.szPath, sizeof r.szPath, "%s", g_path.c_str());
  r.nOutWidth = r.nWholeWidth = kPaneWidth;
  r.nOutHeight = r.nWholeHeight = kPaneHeight;
  r.pFittedSize = fitted;
  r.nMode = ZOOM_MODE_GREY;
  r.byOption2 = 1;
  return r;
}

void Preview(benchmark::State& state) {
  for (auto _ : state) {
    int32_t fitted[2];
    ZOOMDIBREQUEST r = FittedRequest(fitted);
    HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&r);
    if (!dib) {
      state.SkipWithError("no preview");
      return;
    }
    // The block is the caller's to free; doing it here keeps one picture per iteration from piling
    // up, and its cost is timed.
    winsys::GlobalFree(dib);
  }
}

// The rows under the centres of the fitted picture's columns, read once each.
void ReadShownRows(benchmark::State& state) {
  int32_t fitted[2] = {0, 0};
  ZOOMDIBREQUEST r = FittedRequest(fitted);
  // One untimed preview runs just to learn the fitted size. Since fitted[0] starts at 0, a
  // conversion that leaves it unset is caught below.
  if (HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&r)) winsys::GlobalFree(dib);
  if (fitted[0] <= 0) {
    state.SkipWithError("no fitted size");
    return;
  }
  std::vector<DWORD> rows;
  for (int i = 0; i < fitted[0]; ++i) {
    // The centre (i + 0.5) * kRows / columns, doubled to stay in integers. With 600 columns, i = 0
    // gives row 33, i = 1 row 100 and i = 599 row 39966, so the result stays below kRows.
    const auto row = static_cast<DWORD>((2 * int64_t{i} + 1) * kRows / (2 * int64_t{fitted[0]}));
    // Rows come in ascending order, so comparing with the last one is enough to drop repeats.
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  }
  CBuffer buffer(2 * kPixels);
  for (auto _ : state) {
    HORV h = ORVFILE_GetHandle(g_path.c_str());
    if (!h || !ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
      state.SkipWithError("cannot open");
      return;
    }
    for (DWORD row : rows) {
      DWORD length = 0;
      ORVFILE_ReadRowEx(h, row, buffer, length, ROW_TRANSLATED);
      benchmark::DoNotOptimize(buffer.GetData()[length / 2]);
    }
    ORVFILE_DeleteHandle(h);
  }
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double *baseline = Time("read the shown rows"), *measured = Time("fitted preview");
    std::printf("\nPreview against reading its rows (ratio = baseline time / preview time)\n");
    if (!baseline || !measured || *measured <= 0) {
      std::printf("  not measured\n");
      return;
    }
    // Higher is better: 100 ms against a preview of 160 ms gives 0.63, while 0.50 means the
    // preview takes twice as long.
    const double ratio = *baseline / *measured;
    std::printf("  %-60s %.2f   (goal 0.50: %s)\n", "fitted preview vs reading the shown rows", ratio,
                ratio >= 0.5 ? "met" : "NOT met");
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  // Both cases open the file by this name, so it must be set and written before they run.
  g_path = std::string(std::getenv("ORV_HOME")) + "/big.GRT";
  if (!MakePattern(g_path)) {
    std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("fitted preview", Preview)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("read the shown rows", ReadShownRows)->UseRealTime()->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
