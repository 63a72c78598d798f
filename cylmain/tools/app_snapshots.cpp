// Starts the operator application offscreen in emulation, with a data folder
// of its own, and saves PNGs of the main window at a fixed size in each pane
// layout, with each menu open, and the About box into the folder given on
// the command line.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "winaidqt/winaidqt.h"
#include "winsys/winsys.h"

namespace {

QString g_folder;
int g_failures = 0;

class QuietSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override {
    std::fprintf(stderr, "message %u: %s\n", request.code, request.text.c_str());
    return request.defaultAnswer;
  }
};

void Save(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  const QString path = QStringLiteral("%1/%2.png").arg(g_folder, name);
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
    ++g_failures;
    return;
  }
  std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), widget.width(), widget.height());
}

void Layouts(CEngrApp& app) {
  CMainFrame& frame = *app.MainFrame();
  frame.showNormal();
  frame.setGeometry(0, 0, 1000, 700);
  Save(frame, QStringLiteral("app_main_window_data_pane"));
  if (IPaneHost* panes = app.PaneHost()) {
    panes->ShowPane(PANE_GRAPH_VIEW, true);
    Save(frame, QStringLiteral("app_main_window_graph_pane"));
    panes->ShowPane(PANE_DATA_VIEW, false);
    Save(frame, QStringLiteral("app_main_window_screen_view_only"));
    panes->ShowPane(PANE_DATA_VIEW, true);
    panes->ShowPane(330, false);
    Save(frame, QStringLiteral("app_main_window_screen_view_hidden"));
    panes->ShowPane(330, true);
  }
}

void AboutBox() {
  const std::vector<char> record = CEngrApp::AboutRecord();
  SABOUTINFO info;
  std::memcpy(&info, record.data(), sizeof info);
  std::unique_ptr<QDialog> dialog(winaidqt::CreateAboutDialog(nullptr, info));
  dialog->show();
  Save(*dialog, QStringLiteral("app_about_box"));
}

void Menus(CMainFrame& frame) {
  int index = 0;
  for (QAction* popup : frame.menuBar()->actions()) {
    QMenu* menu = popup->menu();
    if (!menu) continue;
    frame.Actions().UpdateMenu(menu);
    menu->popup(frame.mapToGlobal(frame.menuBar()->actionGeometry(popup).bottomLeft()));
    QString name = popup->text().remove('&').toLower();
    Save(*menu, QStringLiteral("app_menu_%1_%2").arg(index++).arg(name));
    menu->hide();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: app_snapshots <folder>\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  ::setenv("ORV_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication qt(argc, argv);
  g_folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_folder);
  QuietSink messages;
  faultbook::SetMessageSink(&messages);
  winsys::WriteProfileString("Settings", "LaserPort", home.filePath("no-laser-line").toStdString());
  winsys::WriteProfileString("STARTUP", "SplashScreen", "0");
  {
    CEngrApp app;
    if (!app.InitInstance() || !app.MainFrame()) {
      std::fprintf(stderr, "start-up failed\n");
      ++g_failures;
    } else {
      Layouts(app);
      Menus(*app.MainFrame());
      AboutBox();
    }
    app.DestroyMainWindow();
    app.ExitInstance();
  }
  faultbook::SetMessageSink(nullptr);
  return g_failures == 0 ? 0 : 1;
}
