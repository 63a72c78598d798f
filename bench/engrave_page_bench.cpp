// The engrave page's share of a run: rows-done callbacks on a page in an
// Output sheet offscreen, against the same number of calls of an empty
// callback through the same pointer type.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/engrave_dlg.h"
#include "faultbook/faultbook.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"

namespace {

// Both cases run the same loop of 10,000 indirect calls per iteration and differ only in the
// callback they pass in, so the ratio of their times shows what the page's handling adds to a bare
// call. The page must exist before either case runs: main shows the sheet, stores the page's
// context in a global that the loop hands to each call, and keeps the sheet alive until the runs
// are over. The reporter then finds both times by case name.
constexpr int kCalls = 10000;
DWORD_PTR g_context = 0;

int EmptyCallback(WORD code, double value, DWORD_PTR context) {
  benchmark::DoNotOptimize(code);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(context);
  return 1;
}

void Run(benchmark::State& state, HDWCALLBACK callback) {
  // The volatile pointer is read anew for each call, so the compiler cannot inline EmptyCallback
  // and the baseline keeps the price of an indirect call.
  volatile HDWCALLBACK call = callback;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(call(GUIMSG_ROWSDONE, i, g_context));
  }
}

void RowsDoneOnPage(benchmark::State& state) { Run(state, &TestCallback); }
void EmptyCallbacks(benchmark::State& state) { Run(state, &EmptyCallback); }

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n10,000 rows-done callbacks on the engrave page (ratio = page time / baseline time)\n");
    const double *page = Time("RowsDoneOnPage"), *empty = Time("EmptyCallbacks");
    if (!page || !empty || *empty <= 0.0) {
      std::printf("  not measured\n");
    } else {
      // A page time of 50 ms, for example, gives 50 / 10,000 = 0.005 ms per callback, within the
      // bound.
      const double perCallMs = *page / kCalls;  // the cases report milliseconds
      std::printf("  page / empty callback                  %.0f\n", *page / *empty);
      std::printf("  per rows-done callback                 %.4f ms (bound 0.2 ms): %s\n", perCallMs,
                  perCallMs < 0.2 ? "within" : "OVER");
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  int result = 0;
  {
    // The inner scope destroys the sheet, the document and the application, in that order, while
    // the resources are still set and the QApplication still exists.
    CEngrApp app;
    CEngrDoc doc;
    framework::PropertySheet sheet("Output");
    auto* page = new CEngraveDlg(&doc);
    sheet.AddPage(page);
    sheet.show();
    // Handles the events that showing the sheet has queued, so that they do not fall into the
    // timed calls.
    QApplication::processEvents();
    ORVERROR_ClearError();
    g_context = CallbackContextOf(page);
    page->SetRowsTotal(kCalls);
    benchmark::RegisterBenchmark("RowsDoneOnPage", RowsDoneOnPage)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EmptyCallbacks", EmptyCallbacks)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    orvbench::RunWithRepetitions(argc, argv, reporter);
    sheet.hide();
  }
  framework::SetResources(nullptr);
  return result;
}
