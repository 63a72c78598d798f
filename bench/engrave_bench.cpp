// An emulated engraving on virtual time (every wait of the machine ends at
// once, so the wall time is the engine's own work) on the flexo machine with
// three valves, one-bit and three-plane patterns at 18,000 and 60,000 pulses
// per turn. Reported: the wall time per block against one drum revolution at
// the highest drum speed (goal at most 0.1), and the run's pattern bytes per
// second against a memcpy of the same bytes at the speed of memory
// (three-plane goal within 50x).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "support/engrave_run.h"

namespace {

constexpr int kMaxPulseFrequency = 37;  // setup id, Hz

struct Case {
  const char* name;
  bool grey;
  double res;  // pixels per mm; 600 mm of circumference make the pulses per turn
};
constexpr Case kCases[] = {
    {"OneBit18000", false, 30.0},
    {"OneBit60000", false, 100.0},
    {"ThreePlane18000", true, 30.0},
    {"ThreePlane60000", true, 100.0},
};

e2e::RunPlan Plan(const Case& c) {
  e2e::RunPlan s;
  s.res = s.fileResY = c.res;
  s.circumferenceMM = 600.0;
  s.repeatHeightMM = 540.0;
  s.repeatWidthMM = s.widthMM = 2.0;
  s.speed = 10.0;  // 1000 rpm on 600 mm, the highest drum speed
  s.lacquer = c.grey;  // three-plane planes keep their polarity
  return s;
}

e2e::Pattern PatternOf(const Case& c, const e2e::RunPlan& s) {
  e2e::Pattern p;
  p.grey = c.grey;
  p.pixels = static_cast<uint32_t>(s.repeatHeightMM * s.res);
  const uint32_t rows = static_cast<uint32_t>(s.widthMM * s.res) * (c.grey ? 1 : 3);
  uint32_t noise = 7;
  for (uint32_t r = 0; r < rows; ++r) {
    e2e::Bytes row(p.pixels);
    for (auto& b : row) {
      noise = noise * 1664525u + 1013904223u;
      b = c.grey ? static_cast<uint8_t>(noise >> 24) : static_cast<uint8_t>((noise >> 28) & 1);
    }
    p.rows.push_back(std::move(row));
  }
  return p;
}

// Bytes of the pattern rows as stored.
double PatternBytes(const e2e::Pattern& p) {
  const double row = p.grey ? p.pixels : (p.pixels + 7) / 8;
  return row * static_cast<double>(p.rows.size());
}

struct Measured {
  double blocks = 0;
  double patternBytes = 0;
};
Measured g_measured[4];
double g_rpmMax = 0;

struct Silent : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override { return r.defaultAnswer; }
} g_silent;

void EngraveBench(benchmark::State& state, int index) {
  const Case& c = kCases[index];
  const e2e::RunPlan plan = Plan(c);
  const e2e::Pattern pattern = PatternOf(c, plan);
  e2e::WriteMachine(plan);
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM, 2000.0);
  // No speed cut by the pulse frequency: the drum turns at its highest speed,
  // so the waits for the card are as short as the machine allows.
  HDWSETUP_SetSetupValue(kMaxPulseFrequency, 1e9);
  g_rpmMax = HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX);
  faultbook::SetMessageSink(&g_silent);
  SENGRAVEINIT init;
  std::string error;
  if (!e2e::BringUp(init, 0, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  char folder[260] = {};
  HDWSETUP_GetDefaultPath(folder, sizeof folder);
  const HORV file = e2e::WritePattern(std::string(folder) + (c.grey ? "bench.grt" : "bench.sep"), pattern, plan, &error);
  if (!file) {
    state.SkipWithError(error.c_str());
    return;
  }
  const double blocks = plan.widthMM * plan.res + 2 * static_cast<int>(plan.valveDistanceMM * plan.res);
  for (auto _ : state) {
    CEngraveSetup record = e2e::Record(plan, file);
    if (!ORVLYXIO_EngraveAllFiles(&record, 0)) {
      state.SkipWithError(("run failed, error " + std::to_string(e2e::PendingError())).c_str());
      break;
    }
  }
  g_measured[index] = {blocks, PatternBytes(pattern)};
  ORVFILE_DeleteHandle(file);
  ORVLYXIO_ClearLyxio();
  faultbook::SetMessageSink(nullptr);
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nEmulated engraving, 3 valves (ratio = operation / baseline)\n");
    for (int i = 0; i < 4; ++i) {
      const std::string name = kCases[i].name;
      const double* run = Time("Engrave" + name);
      const double* copy = Time("Memcpy" + name);
      const Measured& m = g_measured[i];
      if (!run || m.blocks <= 0 || g_rpmMax <= 0) {
        std::printf("  %-16s not measured\n", name.c_str());
        continue;
      }
      // Times are in milliseconds (the unit of the cases).
      const double perBlockMs = *run / m.blocks;
      const double turnMs = 60000.0 / g_rpmMax;
      std::printf("  %-16s block %.3f ms / turn at %.0f rpm %.1f ms = %.3f (goal <= 0.1)\n", name.c_str(), perBlockMs,
                  g_rpmMax, turnMs, perBlockMs / turnMs);
      if (copy && *copy > 0)
        std::printf("  %-16s pattern bytes/s: memcpy / run = %.1f%s\n", name.c_str(), *run / *copy,
                    kCases[i].grey ? " (goal <= 50)" : "");
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  for (int i = 0; i < 4; ++i) {
    const std::string name = kCases[i].name;
    benchmark::RegisterBenchmark(("Engrave" + name).c_str(), EngraveBench, i)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    const e2e::Pattern pattern = PatternOf(kCases[i], Plan(kCases[i]));
    orvbench::RegisterMemcpyAtMemorySpeed("Memcpy" + name, static_cast<size_t>(PatternBytes(pattern)))
        ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
