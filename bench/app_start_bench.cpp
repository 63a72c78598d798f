// The operator application's start-up, offscreen in emulation on real time:
// from constructing the application object to the main window's first paint,
// then its exit, against a plain QMainWindow with the same menu and toolbar
// shown and painted once in the same run. The laser line is a path that does
// not exist, so the monitor thread ends at once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "framework/application.h"
#include "framework/main_window.h"
#include "framework/uires_resources.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"

namespace {

// Answers every box with its default and keeps nothing.
class QuietSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override { return request.defaultAnswer; }
};

class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop's work until the window was painted (bounded).
void UntilPainted(QWidget* window, PaintWatch& watch) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!watch.painted && std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!watch.painted) window->repaint();
  }
}

void AppStartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    CEngrApp app;
    if (!app.InitInstance() || !app.MainFrame()) {
      state.SkipWithError("start-up failed");
      app.ExitInstance();
      break;
    }
    PaintWatch watch;
    app.MainFrame()->installEventFilter(&watch);
    UntilPainted(app.MainFrame(), watch);
    app.MainFrame()->removeEventFilter(&watch);
    app.DestroyMainWindow();
    app.ExitInstance();
  }
}

void PlainMainWindowShown(benchmark::State& state) {
  framework::UiresResources resources;
  for (auto _ : state) {
    framework::Application app;
    framework::MainWindow window;
    framework::LoadMainFrameResources(window, resources);
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.showMaximized();
    UntilPainted(&window, watch);
    window.removeEventFilter(&watch);
  }
}

class RatioReporter : public orvbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double *app = Time("AppStartToFirstPaint"), *plain = Time("PlainMainWindowShown");
    std::printf("\nApplication start-up against a plain main window (ratio = start-up time / baseline time)\n");
    if (!app || !plain || *plain <= 0.0) {
      std::printf("  not measured\n");
    } else {
      std::printf("  start to first paint and exit / plain window shown  %.2f\n", *app / *plain);
      // Times are in the cases' unit, milliseconds.
      std::printf("  start to first paint and exit: %.1f ms (goal under 1000 ms: %s)\n", *app,
                  *app < 1000.0 ? "met" : "NOT met");
    }
    std::fflush(stdout);
  }
};

}  // namespace

BENCHMARK(AppStartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PlainMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
  orvbench::BenchHome home;
  if (!home.Ok()) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  QuietSink messages;
  faultbook::SetMessageSink(&messages);
  winsys::WriteProfileString("Settings", "LaserPort", std::string(std::getenv("ORV_HOME")) + "/no-laser-line");
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  faultbook::SetMessageSink(nullptr);
  return 0;
}
