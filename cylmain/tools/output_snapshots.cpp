// Saves PNGs of the Output sheet with its engrave page: idle, during a run,
// paused, and in test output. The run is a stand-in engine that reports
// progress through the page's callback and is photographed from inside.

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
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
#include "winsys/winsys.h"

namespace {

QString g_folder;
int g_failures = 0;

void Save(QWidget& widget, const char* name) {
  QApplication::processEvents();
  const QString path = QStringLiteral("%1/%2.png").arg(g_folder, QString::fromUtf8(name));
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
    ++g_failures;
    return;
  }
  std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), widget.width(), widget.height());
}

// Reports a few rows, then lets the snapshot be taken.
class PictureEngine : public IOutputEngine {
 public:
  std::function<void(DWORD_PTR)> duringRun;
  BOOL EngraveAllFiles(CEngraveSetup*, DWORD_PTR context) override {
    TestCallback(GUIMSG_CURRENTFILE, 0, context);
    TestCallback(GUIMSG_ROWSTOTAL, 12000, context);
    TestCallback(GUIMSG_HEADPOSITION, 412.0, context);
    TestCallback(GUIMSG_PAUSEENABLE, 1, context);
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
    Save(sheet, "output_sheet_idle");
    engine.duringRun = [&](DWORD_PTR) {
      page->OnTimer(engrave::kTimerNormal);
      Save(sheet, "output_sheet_running");
      page->OnPause();
      Save(sheet, "output_sheet_paused");
    };
    sheet.PressOK();
  }
  rigsetup::SetCalibrationMode(true);
  {
    framework::PropertySheet sheet("Output");
    auto* page = new CEngraveDlg(&doc);
    sheet.AddPage(page);
    sheet.show();
    page->OnTimer(engrave::kTimerTest);
    Save(sheet, "output_sheet_test_output");
  }
  rigsetup::SetCalibrationMode(false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_folder = QString::fromLocal8Bit(argv[1]);
  const QString home = g_folder + QStringLiteral("/output_home");
  if (!QDir().mkpath(home)) {
    std::fprintf(stderr, "cannot create %s\n", home.toLocal8Bit().constData());
    return 1;
  }
  ::setenv("ORV_HOME", home.toLocal8Bit().constData(), 1);
  QApplication qt(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  {
    CEngrApp app;
    CEngrDoc doc;
    const std::string folder = home.toStdString() + "/";
    const std::string path = folder + "SLEEVE_01.SEP";
    if (HORV h = ORVFILE_CreateORVEx(path.c_str(), 400, 800, 0, PUB_GREY8)) ORVFILE_DeleteHandle(h);
    if (doc.AddFile("SLEEVE_01.SEP", folder.c_str()) < 0) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      ++g_failures;
    }
    ORVERROR_ClearError();
    Sheets(app, doc);
  }
  framework::SetResources(nullptr);
  return g_failures ? 1 : 0;
}
