// Saves PNGs of the picture pane: a grey pattern fitted to the pane, the
// rubber band being drawn over it, and the zoomed part, into the folder given
// on the command line.

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/views/graph_view.h"
#include "framework/uires_resources.h"
#include "patternio/patternio.h"
#include "snapshot_folder.h"

namespace {

// Writes a ring pattern into the data folder, loads it through a document into an off-screen view,
// and then drives that view with made-up mouse events as an operator would. The pictures are taken
// between the events, so their order matters: one before the press, one while the button is held
// and one after the release. This shared object saves them, collects failures and gives main its
// exit code.
orvtest::SnapshotFolder g_shots;

// Rings around the middle on a slope, so that zooming shows its pixels.
bool WritePattern(const std::string& path, DWORD rows, DWORD pixels) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_GREY8);
  if (!h) return false;
  CBuffer row(pixels);
  bool ok = true;
  for (DWORD r = 0; r < rows && ok; ++r) {
    for (DWORD p = 0; p < pixels; ++p) {
      const double dx = r - rows / 2.0, dy = p - pixels / 2.0;
      const double ring = 0.5 + 0.5 * std::cos(std::sqrt(dx * dx + dy * dy) / 6.0);
      // The ring gives 0 to 180 and the slope adds less than 70, so the sum fits a byte. In the
      // middle of a 480 by 300 pattern it is 180 + 35 = 215.
      row.GetData()[p] = static_cast<BYTE>(std::lround(ring * 180.0 + 70.0 * r / rows));
    }
    ok = ORVFILE_WriteRow(h, r, row, pixels) == 1;
  }
  ORVFILE_DeleteHandle(h);
  return ok;
}

void Mouse(QWidget& widget, QEvent::Type type, QPoint at) {
  // Qt expects the buttons still held after the event, so a release reports none.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  // Delivered at once, not queued: the view has handled the event when this returns, and can be
  // saved straight away.
  QApplication::sendEvent(&widget, &event);
}

void GraphViews(const std::string& folder) {
  if (!WritePattern(folder + "RINGS.GRT", 480, 300)) {
    std::fprintf(stderr, "cannot write the pattern\n");
    g_shots.Fail();
    return;
  }
  CEngrApp app;
  CEngrDoc doc;
  // The graph editor's live colours: dark blue through green to pale yellow.
  std::vector<GRAPHCOLOR> palette(GRAPH_PALETTE_ENTRIES);
  // Entry 100 becomes red 100, green 140, blue 98. Green reaches its limit of 255 at entry 215,
  // and the minimum stops it from wrapping round after that.
  for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(std::min(255, 40 + i)), static_cast<BYTE>(160 - i * 5 / 8),
                  0};
  doc.SetPalette(palette.data());
  CGraphView view;
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(600, 400);
  doc.AddView(&view);
  view.OnInitialUpdate();
  view.show();
  QApplication::processEvents();
  if (doc.AddFile("RINGS.GRT", folder.c_str()) < 0) {
    std::fprintf(stderr, "cannot open RINGS.GRT\n");
    g_shots.Fail();
    return;
  }
  int index = 0;
  SFILERECORD record;
  record.Clear();
  if (doc.GetNextDataTrans(index, record)) doc.SetCurrentFile(&record);
  doc.UpdateAllViews(nullptr, HINT_PICTURE);
  if (!view.FullPicture()) {
    std::fprintf(stderr, "no preview of RINGS.GRT\n");
    g_shots.Fail();
  }
  g_shots.Save(view, "graph_view_full");
  Mouse(view, QEvent::MouseButtonPress, {250, 120});
  // The drag spans 100 by 50 pixels. The button stays down until the band has been saved, since
  // the release is what turns the band into a zoom.
  Mouse(view, QEvent::MouseMove, {350, 170});
  g_shots.Save(view, "graph_view_band");
  Mouse(view, QEvent::MouseButtonRelease, {350, 170});
  if (!view.IsZoom()) {
    std::fprintf(stderr, "the band did not zoom\n");
    g_shots.Fail();
  }
  g_shots.Save(view, "graph_view_zoom");
  doc.RemoveView(&view);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = g_shots.Open(argc, argv, "graph_view_home")) return failed;
  QApplication app(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  GraphViews(g_shots.DataDir());
  // Clears the global pointer while the local object it names still exists.
  framework::SetResources(nullptr);
  return g_shots.ExitCode();
}
