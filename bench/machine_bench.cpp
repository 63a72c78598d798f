// The simulated machine under a long emulated run and the driver's waits on
// real time, each measured against a baseline of the same run:
// - resident memory that ten million card calls add with the records off,
//   and with a ring of 4096 entries, as a share of what keeping every record
//   of the same calls costs (baseline: one million calls kept, scaled);
// - the time of a card call without records against the bare frame of one
//   (the machine's lock and the clock);
// - the CPU time of a 5-second emulated turn-off wait as a share of its wall
//   time, against a plain 5-second sleep.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "bench_support.h"
#include "iocards/iocards.h"
#include "iocards/sim_machine.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

constexpr uint64_t kLongRunCalls = 10'000'000;
constexpr uint64_t kKeptCalls = 1'000'000;
constexpr size_t kRingEntries = 4096;

struct Results {
  double offGrowthKiB = -1, ringGrowthKiB = -1, keptGrowthKiB = -1;
  double callNs = -1, frameNs = -1;
  double waitCpuShare = -1, sleepCpuShare = -1;
} g;

double ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An emulated machine with its drum at 1200 rpm, on virtual time.
void FreshMachine(size_t recordEntries) {
  winsys::SetVirtualTime(true);
  iocards::sim::Reset();
  iocards::sim::SetRecording(recordEntries);
  CARDTarn_CreateCardObjects();
  CARDTarn_SetEmulation(TRUE);
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  DCATarn_SetDRIVESpeedVoltage(10.0);
  IODVesk_RepSendTxt("Sa");
  MBUTarn_GravurVorbereiten();
}

// The card calls of an engraving: poll for a free bank, write and trigger a
// block there, move the head now and then.
void EngravingCalls(uint64_t calls) {
  static BYTE data[256];
  uint64_t made = 0, blocks = 0;
  while (made < calls) {
    ++made;
    if (!MBUTarn_WriteToBankPossible()) continue;
    SBLOCKDATA block = NewBlockData();
    block.pData = data;
    block.dwByteLength = sizeof data;
    block.dwAdvanceSteps = 4;
    block.wBank = static_cast<WORD>(blocks++ % 2);
    uint32_t turns = 0;
    MBUTarn_WriteBlock(block, &turns);
    MBUTarn_TriggerBlock(block);
    IODVesk_RepSendTxt(blocks % 2 ? "Hp000010" : "Fp000010");
    made += 3;
  }
}

double GrowthKiB(size_t recordEntries, uint64_t calls) {
  FreshMachine(recordEntries);
  EngravingCalls(kRingEntries * 64);  // the ring, if any, is full before measuring
  const double before = ResidentKiB();
  EngravingCalls(calls);
  const double after = ResidentKiB();
  benchmark::DoNotOptimize(iocards::sim::RecordedSize());
  return after - before;
}

void LongRunRecordsOff(benchmark::State& state) {
  for (auto _ : state) g.offGrowthKiB = GrowthKiB(0, kLongRunCalls);
  state.counters["rss_growth_KiB"] = g.offGrowthKiB;
}

void LongRunRecordsInARing(benchmark::State& state) {
  for (auto _ : state) g.ringGrowthKiB = GrowthKiB(kRingEntries, kLongRunCalls);
  state.counters["rss_growth_KiB"] = g.ringGrowthKiB;
}

void BaselineEveryRecordKept(benchmark::State& state) {
  for (auto _ : state) {
    g.keptGrowthKiB = GrowthKiB(kKeptCalls * 2, kKeptCalls);
    iocards::sim::SetRecording(0);
  }
  state.counters["rss_growth_KiB"] = g.keptGrowthKiB;
}

void CardCall(benchmark::State& state) {
  FreshMachine(0);
  for (auto _ : state) benchmark::DoNotOptimize(IODTarn_TestRapportStand());
}

void BaselineLockAndClock(benchmark::State& state) {
  std::mutex m;
  winsys::SetVirtualTime(true);
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(m);
    winsys::NotePoll();
    benchmark::DoNotOptimize(winsys::NowMs());
  }
}

// A block on a drum at 12 rpm: the turn-off wait lasts one revolution, 5 s.
void EmulatedTurnOffWait(benchmark::State& state) {
  winsys::SetVirtualTime(false);
  iocards::sim::Reset();
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MIN, 1.0);
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 1200.0);
  RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, TRUE);
  RIGCORE_OnlyDrumOn(12);
  for (auto _ : state) {
    SGRAVURVORBEREITEN prepare{};
    RIGCORE_GravurVorbereiten(prepare);
    BYTE data[16] = {};
    SBLOCKDATA block = NewBlockData();
    block.pData = data;
    block.dwByteLength = sizeof data;
    uint32_t turns = 0;
    RIGCORE_WriteBlock(block, &turns);
    RIGCORE_TriggerBlock(block);
    const double wall = WallSeconds(), cpu = CpuSeconds();
    RIGCORE_WaitForTurnOffPossible();
    g.waitCpuShare = (CpuSeconds() - cpu) / (WallSeconds() - wall);
  }
  RIGCORE_ClearMaschinenType();
  state.counters["cpu_share"] = g.waitCpuShare;
}

void BaselineSleep(benchmark::State& state) {
  winsys::SetVirtualTime(false);
  for (auto _ : state) {
    const double wall = WallSeconds(), cpu = CpuSeconds();
    winsys::Sleep(5000);
    g.sleepCpuShare = (CpuSeconds() - cpu) / (WallSeconds() - wall);
  }
  state.counters["cpu_share"] = g.sleepCpuShare;
}

// Keeps the time per iteration of the two call benchmarks for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.benchmark_name() == "CardCall") g.callNs = ns;
      if (run.benchmark_name() == "BaselineLockAndClock") g.frameNs = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(LongRunRecordsOff)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongRunRecordsInARing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineEveryRecordKept)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CardCall);
BENCHMARK(BaselineLockAndClock);
BENCHMARK(EmulatedTurnOffWait)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineSleep)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  ::unsetenv("ORV_MACHINE_RECORDS");
  winsys::ResetDataFolder();

  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double kept = g.keptGrowthKiB * static_cast<double>(kLongRunCalls / kKeptCalls);
  std::printf("\nMemory of %llu card calls against keeping every record of them (%.0f KiB)\n",
              static_cast<unsigned long long>(kLongRunCalls), kept);
  if (kept > 0 && g.offGrowthKiB >= -0.5) {
    std::printf("  records off            %.4f\n", g.offGrowthKiB / kept);
    std::printf("  ring of %zu entries  %.4f\n", kRingEntries, g.ringGrowthKiB / kept);
  }
  if (g.callNs > 0 && g.frameNs > 0)
    std::printf("Card call without records against its lock and clock: %.2f times the time\n", g.callNs / g.frameNs);
  if (g.waitCpuShare >= 0)
    std::printf("CPU share of a 5 s emulated turn-off wait: %.4f (a plain 5 s sleep: %.4f)\n", g.waitCpuShare,
                g.sleepCpuShare);
  return 0;
}
