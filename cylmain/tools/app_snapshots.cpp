// Starts the operator application offscreen in emulation, with a data folder
// of its own, and saves PNGs of the main window at a fixed size in each pane
// layout, with each menu open, and the About box into the folder given on
// the command line.

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "snapshot_folder.h"
#include "winaidqt/winaidqt.h"
#include "winsys/winsys.h"

namespace {

// Starts the application, takes it through its pane layouts, menus and About box, and saves a
// picture at each point. The message sink and the profile values are set before CEngrApp is
// created, and the window and the application are taken down before the sink is removed. This
// object is shared by all steps: it holds the output folder and its failure state gives the exit
// code.
orvtest::SnapshotFolder g_shots;

// Prints each message and returns its default answer at once, so no box waits for an operator
// during the run.
class QuietSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override {
    std::fprintf(stderr, "message %u: %s\n", request.code, request.text.c_str());
    return request.defaultAnswer;
  }
};

void Layouts(CEngrApp& app) {
  CMainFrame& frame = *app.MainFrame();
  frame.showNormal();
  frame.setGeometry(0, 0, 1000, 700);
  g_shots.Save(frame, QStringLiteral("app_main_window_data_pane"));
  if (IPaneHost* panes = app.PaneHost()) {
    panes->ShowPane(PANE_GRAPH_VIEW, true);
    g_shots.Save(frame, QStringLiteral("app_main_window_graph_pane"));
    panes->ShowPane(PANE_DATA_VIEW, false);
    g_shots.Save(frame, QStringLiteral("app_main_window_screen_view_only"));
    // The data pane returns before pane 330 is hidden, so the two are not switched off together.
    panes->ShowPane(PANE_DATA_VIEW, true);
    panes->ShowPane(330, false);
    g_shots.Save(frame, QStringLiteral("app_main_window_screen_view_hidden"));
    panes->ShowPane(330, true);
  }
}

void AboutBox() {
  const std::vector<char> record = CEngrApp::AboutRecord();
  SABOUTINFO info;
  // Copied rather than cast, because a char buffer is not an SABOUTINFO object; the record must
  // hold at least sizeof info bytes.
  std::memcpy(&info, record.data(), sizeof info);
  std::unique_ptr<QDialog> dialog(winaidqt::CreateAboutDialog(nullptr, info));
  dialog->show();
  g_shots.Save(*dialog, QStringLiteral("app_about_box"));
}

void Menus(CMainFrame& frame) {
  int index = 0;
  for (QAction* popup : frame.menuBar()->actions()) {
    QMenu* menu = popup->menu();
    if (!menu) continue;
    frame.Actions().UpdateMenu(menu);
    // popup() returns at once, unlike exec(), so the open menu can be saved and then hidden.
    menu->popup(frame.mapToGlobal(frame.menuBar()->actionGeometry(popup).bottomLeft()));
    QString name = popup->text().remove('&').toLower();
    // The index counts only entries that have a menu; a first entry "&File" would give
    // app_menu_0_file.
    g_shots.Save(*menu, QStringLiteral("app_menu_%1_%2").arg(index++).arg(name));
    menu->hide();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = g_shots.Open(argc, argv, "app_home")) return failed;
  QApplication qt(argc, argv);
  QuietSink messages;
  faultbook::SetMessageSink(&messages);
  winsys::WriteProfileString("Settings", "LaserPort", g_shots.DataDir() + "no-laser-line");
  winsys::WriteProfileString("STARTUP", "SplashScreen", "0");
  {
    CEngrApp app;
    if (!app.InitInstance() || !app.MainFrame()) {
      std::fprintf(stderr, "start-up failed\n");
      g_shots.Fail();
    } else {
      Layouts(app);
      Menus(*app.MainFrame());
      AboutBox();
    }
    // Runs after a failed start too, so both outcomes leave by the same path.
    app.DestroyMainWindow();
    app.ExitInstance();
  }
  // The sink is a local of main, so the pointer to it is withdrawn before it is destroyed.
  faultbook::SetMessageSink(nullptr);
  return g_shots.ExitCode();
}
