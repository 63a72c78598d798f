// PNGs of the graph editor: a drawn curve, a graph file, a masked curve, a
// two-level pattern, and the relief-depth question of a depth list.
//   graph_snapshots <folder>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/dialog_items.h"
#include "framework/file_dialogs.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "snapshot_folder.h"

namespace {

QWidget* Control(QWidget* window, int id) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if (framework::ControlId(w) == id) return w;
  return nullptr;
}

// The graph is left for the caller to fill before the record is shown. No callback is set, so the
// editor runs here without one.
GRAPHPARAMS Record(const char* name) {
  GRAPHPARAMS r{};
  orv::CopyText(r.szFileName, name);
  r.wRasterType = 1;
  r.dRasterWidth = 60;
  r.dRasterAngle = 45;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  orvtest::SnapshotFolder shots;
  if (const int failed = shots.Open(argc, argv, "graph_home")) return failed;
  QApplication app(argc, argv);
  const QString& folder = shots.Path();

  // A gamma-like curve of a pattern.
  GRAPHPARAMS pattern = Record("/data/patterns/rose_04.sep");
  // An exponent below 1 lifts the middle tones and leaves the ends at 0 and 255: tone 128 becomes
  // 255 * 0.502^0.6, about 169.
  for (int i = 0; i < 256; ++i) pattern.byGraph[i] = static_cast<BYTE>(std::lround(255 * std::pow(i / 255.0, 0.6)));
  ORVDLG_ShowGraph(&pattern, GRAPHMODE_PATTERN);
  auto* window = static_cast<QWidget*>(pattern.pSheetWnd);
  shots.Save(*window, "graph_pattern");
  static_cast<QAbstractButton*>(Control(window, 519))->click();
  shots.Save(*window, "graph_masked");
  ORVDLG_DeleteGraph(&pattern);

  // The device graph from its file.
  const QString device = folder + "/device.gph";
  BYTE falling[256];
  // Zero below tone 40, then a straight rise that reaches 255 at tone 220 and is capped from there
  // on; tone 130 gives 90 * 255 / 180 = 127 in whole numbers.
  for (int i = 0; i < 256; ++i) falling[i] = static_cast<BYTE>(i < 40 ? 0 : std::min(255, (i - 40) * 255 / 180));
  ORVDLG_WriteGraphData(device.toUtf8().constData(), falling, 256);
  GRAPHPARAMS file = Record(device.toUtf8().constData());
  // Read back from the file just written, so the picture shows the curve as the file holds it.
  ORVDLG_ReadGraphData(file.szFileName, file.byGraph, 256);
  ORVDLG_ShowGraph(&file, GRAPHMODE_FILE);
  window = static_cast<QWidget*>(file.pSheetWnd);
  shots.Save(*window, "graph_file");

  // Open of a depth list asks for the relief depth.
  const QString depths = folder + "/steps.gpm";
  if (FILE* f = std::fopen(depths.toUtf8().constData(), "wb")) {
    // Integer division makes the steps alternate between 1 and 2: 0, 1, 3, 4, 6, up to 6142 at
    // step 4095.
    for (int k = 0; k < 4096; ++k) std::fprintf(f, "%d\r\n", k * 3 / 2);
    std::fclose(f);
  }
  framework::ScriptedFileDialogSink files;
  framework::SetFileDialogSink(&files);
  // The answer must be queued before the click on 2557, which asks for the file.
  files.AnswerFiles(std::vector<std::string>{depths.toStdString()});
  // Must be set up before that click too: the question is modal and holds the click until it is
  // closed, so only a timer running in its event loop can fill it in. Without a modal window the
  // timer does nothing.
  QTimer::singleShot(0, [&] {
    QWidget* question = QApplication::activeModalWidget();
    if (!question) return;
    if (auto* edit = qobject_cast<QLineEdit*>(Control(question, 2341))) edit->setText("4000");
    shots.Save(*question, "graph_deepness", false);
    // Closes the question, which lets the click on 2557 return and the next picture show the
    // result.
    static_cast<QAbstractButton*>(Control(question, 1))->click();
  });
  static_cast<QAbstractButton*>(Control(window, 2557))->click();
  shots.Save(*window, "graph_file_depths");
  // The sink is a local object, so it is unhooked before main ends.
  framework::SetFileDialogSink(nullptr);
  ORVDLG_DeleteGraph(&file);
  QDir().remove(device);
  QDir().remove(depths);

  // Two-level: the curve and its edits are not there.
  GRAPHPARAMS twoLevel = Record("/data/patterns/line_art.grt");
  // Record set the raster type to 1; 0 makes this the two-level case.
  twoLevel.wRasterType = 0;
  twoLevel.wThresholdPercent = 50;
  for (int i = 0; i < 256; ++i) twoLevel.byGraph[i] = static_cast<BYTE>(i);
  ORVDLG_ShowGraph(&twoLevel, GRAPHMODE_PATTERN);
  shots.Save(*static_cast<QWidget*>(twoLevel.pSheetWnd), "graph_two_level");
  ORVDLG_DeleteGraph(&twoLevel);
  return shots.ExitCode();
}
