// The laser history's open and first paint with 1,000,000 packets against
// copying the same packets out of the monitor block under its lock (the
// least any snapshot costs). Ratio = open and paint time / copy time; the
// open should stay under 0.5 s and within 5 times the copy.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/uires_resources.h"

namespace {

constexpr int kPackets = 1'000'000;
CLaserMonitorBlock* g_block = nullptr;

void Fill(CLaserMonitorBlock& block) {
  for (int i = 0; i < kPackets; ++i) {
    SDataPacket p;
    for (int k = 0; k < 3; ++k) {
      p.sActual[k] = static_cast<int16_t>(2000 + (i * 7 + k * 100) % 700);
      p.sControl[k] = static_cast<int16_t>(2500 + k * 200);
    }
    p.sTemperature = static_cast<int16_t>(300 + i % 50);
    p.sSuction = 80;
    p.sData = static_cast<int16_t>(i % 1000 < 10 ? 0x75 : 0x77);
    block.AddPacket(p, kPackets);
  }
}

void OpenAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    CHistoryDlg dialog(*g_block);
    dialog.InitDialog();
    QImage picture = dialog.grab().toImage();
    benchmark::DoNotOptimize(picture.constBits());
  }
}

void CopyUnderLock(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<SDataPacket> copy = g_block->Packets();
    benchmark::DoNotOptimize(copy.data());
  }
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nHistory open and first paint against copying the packets (ratio = open / copy)\n");
    const double *o = Time("HistoryOpenAndPaint"), *b = Time("CopyPacketsUnderLock");
    if (!o || !b || *b <= 0.0) {
      std::printf("  open / copy of %d packets      not measured\n", kPackets);
    } else {
      // Times are in milliseconds (the cases' unit).
      std::printf("  open / copy of %d packets      %.1f  (open %.0f ms: %s 500 ms, %s 5x the copy)\n", kPackets,
                  *o / *b, *o, *o < 500.0 ? "under" : "NOT under", *o / *b <= 5.0 ? "within" : "NOT within");
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  CLaserMonitorBlock block;
  Fill(block);
  g_block = &block;
  benchmark::RegisterBenchmark("HistoryOpenAndPaint", OpenAndPaint)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CopyPacketsUnderLock", CopyUnderLock)->UseRealTime()->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  framework::SetResources(nullptr);
  return 0;
}
