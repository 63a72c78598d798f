// One job engraved through the Output sheet of the running application,
// offscreen, against the engine's export called headless with an empty
// callback on the same machine, file and record values. Both run on virtual
// time (every wait of the machine ends at once), so the ratio is what the
// page adds: its timers, the progress paints and the message pump. Both
// halves must write the same blocks to the simulated card, else the ratio is
// not reported. Two more cases split it up: the run with a pump that only
// delivers the timers due (no Qt event dispatch), and the sheet opened and
// cancelled without a run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_session.h"
#include "bench_support.h"
#include "burnjob/burnjob.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/output/output_seams.h"
#include "faultbook/faultbook.h"
#include "framework/property_sheet.h"
#include "framework/timers.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "support/card_picture.h"
#include "support/engrave_run.h"
#include "temp_home.h"
#include "winsys/winsys.h"

namespace {

// The job: a one-bit separation of 640 rows, 40 mm of drum each.
e2e::RunPlan Plan() {
  e2e::RunPlan plan;
  plan.circumferenceMM = 45.0;
  plan.repeatHeightMM = 40.0;
  plan.repeatWidthMM = plan.widthMM = 20.0;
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

std::vector<e2e::Bytes> g_headlessBlocks, g_pageBlocks, g_timersOnlyBlocks;

// What the application hands the engine for the job: the record and the
// file's engraving parameters as they stand when the run starts.
struct JobValues {
  struct Parameter {
    KGVINDEX index;
    PARTYPE type;
    double number;
    std::string text;
    bool valid;
  };
  CEngraveSetup record;
  std::vector<Parameter> parameters;
  double referenceFirst = 0, screenAir = 0;  // setup values the page sets at OK
  bool taken = false;
  long pumps = 0;      // calls of the message pump in one run
  uint64_t runMs = 0;  // the run's length on the clock
};

JobValues g_job;

std::vector<JobValues::Parameter> ParametersOf(HORV file) {
  std::vector<JobValues::Parameter> all;
  for (int i = 0; i <= KGV_RESERVED_100; ++i) {
    const auto index = static_cast<KGVINDEX>(i);
    if (index == KGV_FILENAME) continue;  // the file's own path
    JobValues::Parameter p{index, ORVFILE_GetType(file, index), 0.0, {}, ORVFILE_GetValid(file, index) == 1};
    if (p.type == PT_STRING) {
      char text[1024] = {};
      ORVFILE_GetParameter(file, index, text);
      p.text = text;
    } else {
      ORVFILE_GetParameter(file, index, p.number);
    }
    all.push_back(std::move(p));
  }
  return all;
}

void SetParameters(HORV file, const std::vector<JobValues::Parameter>& parameters) {
  for (const JobValues::Parameter& p : parameters) {
    if (p.type == PT_STRING)
      ORVFILE_SetParameter(file, p.index, p.text.c_str(), WORD{1});
    else
      ORVFILE_SetParameter(file, p.index, p.number, WORD{1});
    if (!p.valid) ORVFILE_ClearValid(file, p.index);
  }
}

// Passes the run on to the engine after keeping what the page handed it.
class KeepingEngine : public IOutputEngine {
 public:
  explicit KeepingEngine(JobValues& values) : values_(values) {}
  BOOL EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR context) override {
    values_.record = *setup;
    values_.parameters = ParametersOf(setup->ahFiles[0]);
    values_.referenceFirst = HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST);
    values_.screenAir = HDWSETUP_GetSetupValue(SETUP_SCREEN_AIR);
    values_.taken = setup->wFileCount == 1;
    const uint64_t start = winsys::NowMs();
    const BOOL ran = LibraryEngine().EngraveAllFiles(setup, context);
    values_.runMs = winsys::NowMs() - start;
    return ran;
  }
  void UserAction(WORD action) override { LibraryEngine().UserAction(action); }
  BOOL ClearStatusLamp() override { return LibraryEngine().ClearStatusLamp(); }

 private:
  JobValues& values_;
};

struct Silent : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override { return r.defaultAnswer; }
} g_silent;

int EmptyCallback(WORD code, double value, DWORD_PTR context) {
  benchmark::DoNotOptimize(code);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(context);
  return 1;
}

// The engine's own run: its exports brought up in emulation, as the
// application does at start, then the job's record run again and again.
void HeadlessEngraveAllFiles(benchmark::State& state) {
  if (!g_job.taken) {
    state.SkipWithError("the application's values of the job were not taken");
    return;
  }
  orvtest::TempHome home;
  const e2e::RunPlan plan = Plan();
  e2e::WriteMachine(plan);
  // The application's run writes its protocol: so does this one.
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1.0);
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, g_job.referenceFirst);
  HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, g_job.screenAir);
  faultbook::SetMessageSink(&g_silent);
  SENGRAVEINIT init;
  init.pfnHdwCallback = &EmptyCallback;
  std::string error;
  if (!e2e::BringUp(init, 200000, &error)) {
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
  SetParameters(file, g_job.parameters);
  for (auto _ : state) {
    iocards::sim::ClearRecords();
    CEngraveSetup record = g_job.record;
    record.ahFiles[0] = file;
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

// The running application with the job added by Ctrl+F2; Run() is Ctrl+F3
// and OK on the engrave page, the sheet closing when the job is done.
class RunningJob {
 public:
  RunningJob() {
    session_.OnFailure([this](const std::string& what) {
      if (failure_.empty()) failure_ = what;
    });
    session_.plan = Plan();
    session_.pattern = JobPattern(session_.plan);
    if (!session_.Ready()) {
      failure_ = "the simulated laser controller has no pty";
      return;
    }
    session_.WritePattern("JOB.SEP");
    if (session_.Start()) session_.AddFiles({"JOB.SEP"});
    if (failure_.empty() && (!session_.Started() || session_.app->Document()->GetFileCount() != 1))
      failure_ = "start-up with the job failed";
  }
  ~RunningJob() {
    if (session_.Started() && !session_.Exit()) std::fprintf(stderr, "the application did not close\n");
    session_.Close();
  }

  // Empty when all went well so far, else the first failure.
  const std::string& Failure() const { return failure_; }
  // Ctrl+F3 and Cancel: the sheet's own share of a run.
  bool OpenAndCancel() {
    const bool closed = session_.Output([this](framework::PropertySheet& sheet, CEngraveDlg&) {
      UsePump({});
      sheet.PressCancel();
    });
    if (!closed && failure_.empty()) failure_ = "the Output sheet did not open and close";
    return failure_.empty();
  }
  // Ctrl+F3 and OK with the given pump during the run (empty: the
  // application's own) and engine (null: the library's).
  bool Run(const winsys::MessagePump& pump = {}, IOutputEngine* engine = nullptr) {
    iocards::sim::ClearRecords();
    const bool closed = session_.Output([this, &pump, engine](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (engine) page.SetEngine(engine);
      UsePump(pump);
      sheet.PressOK();
    });
    if (!closed && failure_.empty()) failure_ = "the Output sheet did not run the job and close";
    return failure_.empty();
  }

 private:
  // The session puts its progress hook before the application's pump while
  // the sheet is open; the runs are measured with the pump they name alone.
  void UsePump(const winsys::MessagePump& pump) {
    if (pump)
      winsys::SetMessagePump(pump);
    else
      session_.app->InstallMessagePump();
  }

  e2eapp::AppSession session_;
  std::string failure_;
};

// One run outside the measurement, keeping what the headless half needs and
// counting the engine's calls of the pump.
bool TakeJobValues() {
  RunningJob job;
  KeepingEngine keeping(g_job);
  if (!job.Failure().empty() || !job.Run([] { ++g_job.pumps; }, &keeping) || !g_job.taken) {
    std::fprintf(stderr, "taking the job's values: %s\n", job.Failure().c_str());
    return false;
  }
  return true;
}

// Repeats `step` on one running application; false from it ends the case.
// The blocks of the last run go to `blocks` when given.
template <typename Step>
void OnRunningJob(benchmark::State& state, Step step, std::vector<e2e::Bytes>* blocks = nullptr) {
  RunningJob job;
  if (!job.Failure().empty()) {
    state.SkipWithError(job.Failure().c_str());
    return;
  }
  for (auto _ : state) {
    if (!step(job)) {
      state.SkipWithError(job.Failure().c_str());
      break;
    }
  }
  if (blocks) *blocks = BlocksWritten();
}

// The application as it runs: every pump dispatches Qt's events, then the
// timers due.
void OutputPageRun(benchmark::State& state) {
  OnRunningJob(state, [](RunningJob& job) { return job.Run(); }, &g_pageBlocks);
}

// The page's own share: the timers due at every pump, no event dispatch.
void OutputPageRunTimersOnly(benchmark::State& state) {
  OnRunningJob(
      state, [](RunningJob& job) { return job.Run([] { framework::TimerSet::DeliverAllDue(); }); },
      &g_timersOnlyBlocks);
}

void OutputSheetOpenCancel(benchmark::State& state) {
  OnRunningJob(state, [](RunningJob& job) { return job.OpenAndCancel(); });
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
      // Times are in the cases' unit, milliseconds.
      const double* timersOnly = Time("OutputPageRunTimersOnly");
      if (timersOnly && g_timersOnlyBlocks == g_headlessBlocks) {
        std::printf("  the same with timers only, no Qt event dispatch at the pumps  %.2f\n", *timersOnly / *headless);
        if (g_job.pumps > 0 && g_job.runMs > 0) {
          const double dispatchMs = *page - *timersOnly;
          std::printf("  the engine pumps %ld times a run: %.2f us per event dispatch\n", g_job.pumps,
                      dispatchMs * 1000.0 / static_cast<double>(g_job.pumps));
          // On the machine the pumps fall into the engine's waits.
          std::printf("  on the machine the job takes %.0f s, the event dispatch %.2f %% of it\n", g_job.runMs / 1000.0,
                      dispatchMs * 100.0 / static_cast<double>(g_job.runMs));
        }
      }
      if (const double* sheet = Time("OutputSheetOpenCancel"))
        std::printf("  the sheet opened and closed without a run: %.1f ms of %.1f ms\n", *sheet, *page);
    }
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  if (!TakeJobValues()) return 1;
  benchmark::RegisterBenchmark("HeadlessEngraveAllFiles", HeadlessEngraveAllFiles)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OutputPageRun", OutputPageRun)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OutputPageRunTimersOnly", OutputPageRunTimersOnly)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OutputSheetOpenCancel", OutputSheetOpenCancel)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  orvbench::RunWithRepetitions(argc, argv, reporter);
  return 0;
}
