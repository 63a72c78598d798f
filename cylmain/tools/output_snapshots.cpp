// Saves PNGs of the Output sheet with its engrave page: idle, during a run,
// paused, and in test output. The run is a stand-in engine that reports
// progress through the page's callback and is photographed from inside.

#include <QApplication>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/lasers/data_packet.h"
#include "cylmain/output/engrave_dlg.h"
#include "faultbook/faultbook.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "winsys/winsys.h"

namespace {

// Drives the dialog by hand instead of through the event loop: timer handlers are called directly,
// and each picture is saved as soon as the page is in the wanted state. The engine calls back into
// the sheet's code through a hook, so the running and paused pictures are taken while
// EngraveAllFiles has not yet returned. Both sheets use the one application and document built in
// main, and failures along the way end up in the exit code of the shared snapshot folder.
orvtest::SnapshotFolder g_shots;

// Reports a few rows, then lets the snapshot be taken.
class PictureEngine : public IOutputEngine {
 public:
  // Called with the run's context as the last step of EngraveAllFiles; when left empty, the engine
  // just reports its rows and returns.
  std::function<void(DWORD_PTR)> duringRun;
  BOOL EngraveAllFiles(CEngraveSetup*, DWORD_PTR context) override {
    TestCallback(GUIMSG_CURRENTFILE, 0, context);
    TestCallback(GUIMSG_ROWSTOTAL, 12000, context);
    TestCallback(GUIMSG_HEADPOSITION, 412.0, context);
    TestCallback(GUIMSG_PAUSEENABLE, 1, context);
    // The total was sent first, so this reads as 4500 of 12000 rows, 37.5 percent of the run.
    TestCallback(GUIMSG_ROWSDONE, 4500, context);
    if (duringRun) duringRun(context);
    return TRUE;
  }
  void UserAction(WORD) override {}
  BOOL ClearStatusLamp() override { return TRUE; }
};

void GoodLasers(CEngrApp& app) {
  SDataPacket packet;
  for (int n = 0; n < 3; ++n) {
    packet.sSetPoint[n] = 3000;
    // Gives 2990, 2790 and 2590 against the set point of 3000, so that the three lasers can be
    // told apart in the picture.
    packet.sActual[n] = 2990 - 200 * n;
    packet.sControl[n] = static_cast<int16_t>(2400 + 500 * n);
  }
  packet.nReceivedMs = winsys::NowMs();
  app.LaserMonitor().AddPacket(packet, 4);
}

void Sheets(CEngrApp& app, CEngrDoc& doc) {
  {
    framework::PropertySheet sheet("Output");
    auto* page = new CEngraveDlg(&doc);
    PictureEngine engine;
    page->SetEngine(&engine);
    sheet.AddPage(page);
    sheet.show();
    GoodLasers(app);
    page->OnTimer(engrave::kTimerNormal);
    g_shots.Save(sheet, "output_sheet_idle");
    // Must be set before PressOK, which starts the run. The lambda holds the page and sheet by
    // reference, so it may run only inside this block.
    engine.duringRun = [&](DWORD_PTR) {
      page->OnTimer(engrave::kTimerNormal);
      g_shots.Save(sheet, "output_sheet_running");
      page->OnPause();
      g_shots.Save(sheet, "output_sheet_paused");
    };
    sheet.PressOK();
  }
  // Switched once the first sheet is gone and before the next page is built, then switched back,
  // so the mode covers the test output picture alone.
  rigsetup::SetCalibrationMode(true);
  {
    framework::PropertySheet sheet("Output");
    auto* page = new CEngraveDlg(&doc);
    sheet.AddPage(page);
    sheet.show();
    page->OnTimer(engrave::kTimerTest);
    g_shots.Save(sheet, "output_sheet_test_output");
  }
  rigsetup::SetCalibrationMode(false);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = g_shots.Open(argc, argv, "output_home")) return failed;
  QApplication qt(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  {
    CEngrApp app;
    CEngrDoc doc;
    const std::string folder = g_shots.DataDir();
    const std::string path = folder + "SLEEVE_01.SEP";
    if (HORV h = ORVFILE_CreateORVEx(path.c_str(), 400, 800, 0, PUB_GREY8)) ORVFILE_DeleteHandle(h);
    // A negative result means the file was not added. The pictures are still attempted, but the
    // run counts as failed.
    if (doc.AddFile("SLEEVE_01.SEP", folder.c_str()) < 0) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      g_shots.Fail();
    }
    ORVERROR_ClearError();
    Sheets(app, doc);
  }
  framework::SetResources(nullptr);
  return g_shots.ExitCode();
}
