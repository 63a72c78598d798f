// One job engraved through the Output sheet of the running application,
// offscreen, against the engine's export called headless with an empty
// callback on the same machine, file and record values. Both run on virtual
// time (every wait of the machine ends at once), so the ratio is what the
// page adds: its timers, the progress paints and the message pump. Both
// halves must write the same blocks to the simulated card, else the ratio is
// not reported.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "support/card_picture.h"
#include "support/engrave_run.h"

namespace {

// The job: a one-bit separation of 64 rows, 40 mm of drum each.
e2e::RunPlan Plan() {
  e2e::RunPlan plan;
  plan.circumferenceMM = 45.0;
  plan.repeatHeightMM = 40.0;
  return plan;
}

e2e::Pattern JobPattern(const e2e::RunPlan& plan) {
  e2e::Pattern p;
  p.pixels = static_cast<uint32_t>(plan.repeatHeightMM * plan.fileResY);
  for (uint32_t r = 0; r < static_cast<uint32_t>(plan.repeatWidthMM * plan.res); ++r) {
    e2e::Bytes row(p.pixels);
    for (uint32_t y = 0; y < p.pixels; ++y) row[y] = ((y + 3 * r) / (1 + r % 5)) % 2 == 0 ? 1 : 0;
    p.rows.push_back(std::move(row));
  }
  return p;
}

// The data of every block the card received in the last run.
std::vector<e2e::Bytes> BlocksWritten() {
  std::vector<e2e::Bytes> data;
  for (const e2e::CardBlock& block : e2e::CardBlocks()) data.push_back(block.data);
  return data;
}

std::vector<e2e::Bytes> g_headlessBlocks, g_pageBlocks;

struct Silent : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override { return r.defaultAnswer; }
} g_silent;

int EmptyCallback(WORD code, double value, DWORD_PTR context) {
  benchmark::DoNotOptimize(code);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(context);
  return 1;
}

void HeadlessEngraveAllFiles(benchmark::State& state) {
  const e2e::RunPlan plan = Plan();
  e2e::WriteMachine(plan);
  faultbook::SetMessageSink(&g_silent);
  SENGRAVEINIT init;
  init.pfnHdwCallback = &EmptyCallback;
  std::string error;
  if (!e2e::BringUp(init, 1 << 20, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  char folder[260] = {};
  HDWSETUP_GetDefaultPath(folder, sizeof folder);
  const HORV file = e2e::WritePattern(std::string(folder) + "JOB.SEP", JobPattern(plan), plan, &error);
  if (!file) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    iocards::sim::ClearRecords();
    CEngraveSetup record = e2e::Record(plan, file);
    if (!ORVLYXIO_EngraveAllFiles(&record, 0)) {
      state.SkipWithError(("run failed, error " + std::to_string(e2e::PendingError())).c_str());
      break;
    }
  }
  g_headlessBlocks = BlocksWritten();
  ORVFILE_DeleteHandle(file);
  ORVLYXIO_ClearLyxio();
  faultbook::SetMessageSink(nullptr);
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne job through the Output page against the headless engine (ratio = page / baseline)\n");
    const double *page = Time("OutputPageRun"), *headless = Time("HeadlessEngraveAllFiles");
    std::printf("  blocks: %zu headless, %zu through the page\n", g_headlessBlocks.size(), g_pageBlocks.size());
    if (!page || !headless || *headless <= 0.0) {
      std::printf("  not measured\n");
    } else if (g_headlessBlocks.empty() || g_headlessBlocks != g_pageBlocks) {
      std::printf("  the two runs wrote different blocks: no ratio\n");
    } else {
      const double ratio = *page / *headless;
      std::printf("  Output page run / headless run  %.2f (goal <= 1.3: %s)\n", ratio, ratio <= 1.3 ? "met" : "NOT met");
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  benchmark::RegisterBenchmark("HeadlessEngraveAllFiles", HeadlessEngraveAllFiles)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
