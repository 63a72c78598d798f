// An emulated engraving on virtual time (every wait of the machine ends at
// once, so the wall time is the engine's own work) on the flexo machine with
// three valves, one-bit and three-plane patterns at 18,000 and 60,000 pulses
// per turn. Reported: the wall time per block against one drum revolution at
// the highest drum speed (goal at most 0.1), and the run's pattern bytes per
// second against a memcpy of the same bytes at the speed of memory
// (three-plane goal within 50x). The run and its memcpy are timed alternately,
// pass for pass, and the best of each is compared; the three-plane runs, whose
// rows become words through byte tables, run once for each vector path the
// processor has, side by side.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "support/engrave_run.h"
#include "winsys/winsys.h"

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

struct Silent : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override { return r.defaultAnswer; }
} g_silent;

double g_rpmMax = 0;

// Blocks of a run (rows to engrave and the valve gaps before and after).
double Blocks(const e2e::RunPlan& plan) {
  return plan.widthMM * plan.res + 2 * static_cast<int>(plan.valveDistanceMM * plan.res);
}

void EngraveBench(benchmark::State& state, orvbench::BestPair& best, int index, orv::VectorPath path) {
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
  orvbench::MemcpyPass memcpy(static_cast<size_t>(PatternBytes(pattern)));
  orvbench::RunPair(state, best, [&] { return memcpy(); }, [&] {
    winsys::LimitVectorPaths(path);
    return orvbench::SecondsOf([&] {
      CEngraveSetup record = e2e::Record(plan, file);
      return ORVLYXIO_EngraveAllFiles(&record, 0) != 0;
    });
  });
  ORVFILE_DeleteHandle(file);
  ORVLYXIO_ClearLyxio();
  faultbook::SetMessageSink(nullptr);
}

// The vector paths this processor runs and the scalar one, widest first.
std::vector<orv::VectorPath> Paths() {
  std::vector<orv::VectorPath> paths;
  for (orv::VectorPath p : {orv::VectorPath::Avx512Vbmi, orv::VectorPath::Avx2, orv::VectorPath::Scalar})
    if (p <= winsys::OfferedVectorPath()) paths.push_back(p);
  return paths;
}

std::string Key(int index, orv::VectorPath path) {
  return std::string(kCases[index].name) + "/" + orv::VectorPathName(path);
}

// The block time against a turn (best run); the run against its memcpy, a
// column for each path; the goal holds for every vector path.
void PrintRatios(const std::vector<orv::VectorPath>& paths, const std::map<std::string, orvbench::BestPair>& best) {
  std::printf("\nEmulated engraving, 3 valves (best of the passes of both sides taken alternately)\n");
  const double turnMs = g_rpmMax > 0 ? 60000.0 / g_rpmMax : 0;
  for (int i = 0; i < 4; ++i) {
    auto it = best.find(Key(i, paths.front()));
    if (it == best.end() || !it->second.Measured() || turnMs <= 0) {
      std::printf("  %-16s not measured\n", kCases[i].name);
      continue;
    }
    const double perBlockMs = it->second.measured * 1000.0 / Blocks(Plan(kCases[i]));
    std::printf("  %-16s block %.3f ms / turn at %.0f rpm %.1f ms = %.3f (goal <= 0.1)\n", kCases[i].name, perBlockMs,
                g_rpmMax, turnMs, perBlockMs / turnMs);
  }
  std::printf("  %-36s", "pattern bytes/s: memcpy / run");
  for (orv::VectorPath path : paths) std::printf(" %12s", orv::VectorPathName(path));
  std::printf("\n");
  for (int i = 0; i < 4; ++i) {
    const bool byPath = kCases[i].grey;
    std::printf("  %-36s", kCases[i].name);
    bool met = true;
    for (orv::VectorPath path : paths) {
      auto it = best.find(Key(i, path));
      if (it == best.end() || !it->second.Measured()) {
        std::printf(" %12s", byPath || path == paths.front() ? "-" : "");
        met = met && !(byPath || path == paths.front());
        continue;
      }
      const double times = 1.0 / it->second.Ratio();
      std::printf(" %12.1f", times);
      if (path != orv::VectorPath::Scalar || paths.size() == 1) met = met && times <= 50.0;
    }
    if (byPath) std::printf("   (goal <= 50: %s)", met ? "met" : "NOT met");
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  const std::vector<orv::VectorPath> paths = Paths();
  std::map<std::string, orvbench::BestPair> best;
  for (int i = 0; i < 4; ++i) {
    for (orv::VectorPath path : paths) {
      if (!kCases[i].grey && path != paths.front()) continue;
      orvbench::RegisterPair("Engrave vs memcpy/" + Key(i, path), best[Key(i, path)],
                             [i, path](benchmark::State& s, orvbench::BestPair& b) { EngraveBench(s, b, i, path); });
    }
  }
  benchmark::ConsoleReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  winsys::LimitVectorPaths(paths.front());
  PrintRatios(paths, best);
  return 0;
}
