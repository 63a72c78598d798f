// Saves PNGs of the screen view with a job of three files and of the
// operator panel after one poll of the emulated machine, into the folder
// given on the command line.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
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
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

QString g_folder;
int g_failures = 0;

void Save(QWidget& widget, const char* name) {
  widget.show();
  QApplication::processEvents();
  const QString path = QStringLiteral("%1/%2.png").arg(g_folder, QString::fromUtf8(name));
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
    ++g_failures;
    return;
  }
  std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), widget.width(), widget.height());
}

bool ReplaceLabel(void* window, DWORD controlId, const char* label) {
  auto* items = dynamic_cast<framework::DialogItems*>(static_cast<QWidget*>(window));
  return items && items->SetDlgItemText(static_cast<int>(controlId), QString::fromUtf8(label));
}

void MakeFiles(const std::string& folder) {
  for (const char* name : {"ROSES_CYAN.SEP", "ROSES_MAGENTA.SEP", "ROSES_YELLOW.SEP"}) {
    const std::string path = folder + name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 400, 800, 0, PUB_GREY8);
    if (!h) {
      std::fprintf(stderr, "cannot create %s\n", path.c_str());
      ++g_failures;
      continue;
    }
    ORVFILE_CloseORV(h);
    ORVFILE_DeleteHandle(h);
  }
}

void ScreenView(CEngrApp& app, CEngrDoc& doc, const std::string& folder) {
  if (!winsys::WriteFileAtomic(CRepeatTable::DefaultPath(), "640.000 Standard\n800.000 Large\n914.400 36 inch\n"))
    ++g_failures;
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
  for (const char* name : {"ROSES_CYAN.SEP", "ROSES_MAGENTA.SEP", "ROSES_YELLOW.SEP"})
    if (doc.AddFile(name, folder.c_str()) < 0) ++g_failures;
  app.LaserMonitor().m_wSetPoints[0] = 2300;
  app.LaserMonitor().m_wSetPoints[1] = 2300;
  app.LaserMonitor().m_wSetPoints[2] = 4095 + 1800;
  CScreenView view;
  view.setAttribute(Qt::WA_DontShowOnScreen);
  doc.AddView(&view);
  view.OnInitialUpdate();
  if (auto* list = view.Item<QListWidget>(uires::IDC_FILE_LIST)) list->setCurrentRow(1);
  view.OnSelChangeFileList();
  Save(view, "screen_view_job");
  doc.RemoveView(&view);
}

void Panel(CEngrApp& app) {
  SDataPacket packet;
  const int16_t setPoints[3] = {1800, 1800, 1800};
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
  panel.OnTimer(CDispVesk::kTimerId);
  // A known suction reading, the emulated one is random.
  if (auto* bar = panel.SuctionBar()) bar->SetValue(30, 1);
  Save(panel, "operator_panel");
  panel.hide();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_folder = QString::fromLocal8Bit(argv[1]);
  const QString home = g_folder + QStringLiteral("/screen_home");
  QDir(home).removeRecursively();
  if (!QDir().mkpath(home)) {
    std::fprintf(stderr, "cannot create %s\n", home.toLocal8Bit().constData());
    return 1;
  }
  ::setenv("ORV_HOME", home.toLocal8Bit().constData(), 1);
  winsys::SetVirtualTime(true);
  QApplication qapp(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  rigsetup::SetMeasureTextReplacer(&ReplaceLabel);
  rigsetup::SetDevice("QUN7702");
  SENGRAVEINIT init;
  init.bEmulation = 1;
  if (!ORVLYXIO_InitLyxioSoftware(&init) || !ORVLYXIO_InitLyxioHardware()) {
    std::fprintf(stderr, "the emulated machine does not start\n");
    ++g_failures;
  }
  {
    CEngrApp app;
    CEngrDoc doc;
    MakeFiles(home.toStdString() + "/");
    ScreenView(app, doc, home.toStdString() + "/");
    Panel(app);
  }
  ORVLYXIO_ClearLyxio();
  rigsetup::SetMeasureTextReplacer(nullptr);
  framework::SetResources(nullptr);
  return g_failures ? 1 : 0;
}
