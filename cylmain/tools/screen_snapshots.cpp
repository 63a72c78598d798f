// Saves PNGs of the screen view with a job of three files and of the
// operator panel after one poll of the emulated machine, into the folder
// given on the command line.

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <cstdio>
#include <string>

#include "burnjob/burnjob.h"
#include "burnjob/engrave_records.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/panel/air_pressure_bar.h"
#include "cylmain/panel/disp_vesk.h"
#include "cylmain/views/screen_view.h"
#include "framework/timers.h"
#include "framework/uires_resources.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

// Prepares a complete emulated setting first and then pictures two windows, neither of which
// appears on the screen. The machine is started in main, the pattern files are made next, and
// ScreenView fills the document before Panel feeds the laser monitor and the simulated status
// word. No event loop runs, so selection changes and timer ticks are passed on by direct calls.
// Most failures are noted in the shared snapshot folder and the work goes on, so one run can
// report several of them.
orvtest::SnapshotFolder g_shots;

void MakeFiles(const std::string& folder) {
  for (const char* name : {"ROSES_CYAN.SEP", "ROSES_MAGENTA.SEP", "ROSES_YELLOW.SEP"}) {
    const std::string path = folder + name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 400, 800, 0, PUB_GREY8);
    if (!h) {
      std::fprintf(stderr, "cannot create %s\n", path.c_str());
      g_shots.Fail();
      // The remaining names are still tried, since a missing file only marks the run as failed.
      continue;
    }
    ORVFILE_CloseORV(h);
    ORVFILE_DeleteHandle(h);
  }
}

void ScreenView(CEngrApp& app, CEngrDoc& doc, const std::string& folder) {
  // Written before the view is built, so the table is in place when the view starts. The current
  // repeat set below, 800.0, matches its second entry.
  if (!winsys::WriteFileAtomic(CRepeatTable::DefaultPath(), "640.000 Standard\n800.000 Large\n914.400 36 inch\n"))
    g_shots.Fail();
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
  for (const char* name : {"ROSES_CYAN.SEP", "ROSES_MAGENTA.SEP", "ROSES_YELLOW.SEP"})
    if (doc.AddFile(name, folder.c_str()) < 0) g_shots.Fail();
  app.LaserMonitor().m_wSetPoints[0] = 2300;
  app.LaserMonitor().m_wSetPoints[1] = 2300;
  app.LaserMonitor().m_wSetPoints[2] = 4095 + 1800;
  CScreenView view;
  view.setAttribute(Qt::WA_DontShowOnScreen);
  doc.AddView(&view);
  view.OnInitialUpdate();
  // Rows count from 0, so row 1 is the second file added, ROSES_MAGENTA.SEP. The handler is then
  // called directly to bring the view in line with the selection.
  if (auto* list = view.Item<QListWidget>(uires::IDC_FILE_LIST)) list->setCurrentRow(1);
  view.OnSelChangeFileList();
  g_shots.Save(view, "screen_view_job");
  // The view is a local object and the document outlives it, so it has to be taken off the
  // document before it is destroyed.
  doc.RemoveView(&view);
}

void Panel(CEngrApp& app) {
  SDataPacket packet;
  const int16_t setPoints[3] = {1800, 1800, 1800};
  // Against set points of 1800 these are 95, about 83 and about 33 percent, which gives three
  // clearly different readings.
  const int16_t actual[3] = {1710, 1500, 600};
  for (int i = 0; i < 3; ++i) {
    packet.sSetPoint[i] = setPoints[i];
    packet.sActual[i] = actual[i];
  }
  packet.sData = 0x12;
  packet.nReceivedMs = winsys::NowMs();
  app.LaserMonitor().AddPacket(packet, 4);
  iocards::sim::SetStatusWord(0x0B67);
  CDispVesk panel;
  panel.setAttribute(Qt::WA_DontShowOnScreen);
  panel.show();
  panel.OnSuctionOn();
  // The single poll; the packet and the status word have to be in place before it. The suction
  // value is set afterwards so that the poll cannot replace it.
  panel.OnTimer(CDispVesk::kTimerId);
  // A known suction reading, the emulated one is random.
  if (auto* bar = panel.SuctionBar()) bar->SetValue(30, 1);
  g_shots.Save(panel, "operator_panel");
  panel.hide();
}

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = g_shots.Open(argc, argv, "screen_home")) return failed;
  // Comes first, so that everything started below already runs on the virtual clock.
  winsys::SetVirtualTime(true);
  QApplication qapp(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  rigsetup::SetDevice("QUN7702");
  SENGRAVEINIT init;
  init.bEmulation = 1;
  // The hardware step runs only if the software step succeeded. After a failure the pictures are
  // still attempted.
  if (!ORVLYXIO_InitLyxioSoftware(&init) || !ORVLYXIO_InitLyxioHardware()) {
    std::fprintf(stderr, "the emulated machine does not start\n");
    g_shots.Fail();
  }
  {
    CEngrApp app;
    CEngrDoc doc;
    MakeFiles(g_shots.DataDir());
    ScreenView(app, doc, g_shots.DataDir());
    Panel(app);
  }
  // Runs after the inner block has destroyed the document and application, so neither outlives the
  // emulated machine.
  ORVLYXIO_ClearLyxio();
  framework::SetResources(nullptr);
  return g_shots.ExitCode();
}
