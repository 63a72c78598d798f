// The picture pane offscreen: when a preview is loaded and when it is kept,
// the rubber band's zoom, the palette rules of painting and the copy to the
// clipboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "bitmapkit/bitmapkit.h"
#include "cylmain/views/graph_view.h"
#include "framework/uires_resources.h"
#include "job_fixture.h"
#include "tagged_fixture.h"
#include "uires/resource_ids.h"

namespace {

using jobtest::JobTest;
using namespace uires;

// Row and pixel have different weights, so a picture that is mirrored or has its axes swapped
// gives other values. Row 25, pixel 119 gives 125 + 357 = 482, cut to the low byte 226.
BYTE GreyAt(DWORD row, DWORD pixel) { return static_cast<BYTE>((row * 5 + pixel * 3) & 0xFF); }

class GraphViewTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    // The resources are set before the view is constructed, and IsBuilt then tells whether its
    // controls could be made from them.
    view_ = std::make_unique<CGraphView>();
    ASSERT_TRUE(view_->IsBuilt());
    doc_->AddView(view_.get());
    view_->OnInitialUpdate();
    // The zoom tests work out their factors and cut-outs from this pane of 600 x 400.
    view_->resize(600, 400);
  }
  void TearDown() override {
    // The view goes first, while the resources and the document it was added to still exist.
    view_.reset();
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }

  // Writes a grey file of the GreyAt pattern and deletes the handle before returning the path, so
  // the file is finished when a test adds it to the job.
  std::string WriteGrey(const std::string& name, DWORD rows, DWORD pixels) {
    const std::string path = Folder() + name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_GREY8);
    EXPECT_NE(h, 0u);
    CBuffer row(pixels);
    for (DWORD r = 0; r < rows; ++r) {
      for (DWORD p = 0; p < pixels; ++p) row.GetData()[p] = GreyAt(r, p);
      EXPECT_EQ(ORVFILE_WriteRow(h, r, row, pixels), 1);
    }
    ORVFILE_DeleteHandle(h);
    return path;
  }
  std::string WriteTagged(const std::string& name) {
    tagfix::TaggedFile file;
    file.width = 20;  // rows at 1 per mm
    file.height = 10;
    file.rows = tagfix::RandomPicture(20, 10, 200, 5);
    const std::string path = Folder() + name;
    orvtest::WriteFile(path, tagfix::Build(file));
    return path;
  }
  // Adds the file, makes the newest entry current and sends the picture hint, the step that makes
  // the view load. A failed assertion leaves only this helper, not the calling test.
  void Show(const std::string& name) {
    ASSERT_GE(Add(name), 0) << name;
    MakeCurrent(doc_->GetFileCount() - 1);
    doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  }
  // A palette whose entry i is (i, 255 - i, 128).
  void SetPalette() {
    // Red equals the index, so a painted colour shows which palette entry a pixel used.
    std::vector<GRAPHCOLOR> palette(GRAPH_PALETTE_ENTRIES);
    for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i)
      palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 128, 0};
    doc_->SetPalette(palette.data());
  }
  // As a real mouse drags it: the events go to the view's window, whose
  // routing hands them to the widget under the pointer and keeps the grab.
  void Band(QPoint from, QPoint to) {
    QWidget* top = view_->window();
    // The window must be exposed before the mouse events, which are sent to its window handle.
    if (!top->isVisible()) {
      top->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    }
    QWindow* window = top->windowHandle();
    // Callers give points in the view's coordinates; this offset turns them into the window's.
    const QPoint at = view_->mapTo(top, QPoint(0, 0));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from + at);
    // A click has equal ends and gets no move event between press and release.
    if (to != from) QTest::mouseMove(window, to + at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to + at);
  }
  // The colour the DIB's table gives pixel x, y (top-down).
  static QRgb ColourAt(HGLOBAL dib, int x, int y) {
    auto* header = static_cast<const BITMAPINFOHEADER*>(winsys::GlobalLock(dib));
    // DIB rows are padded to a multiple of four bytes: 50 pixels of one byte take (50 + 3) & ~3 =
    // 52.
    const int stride = (header->biWidth + 3) & ~3;
    // The rows are stored from the bottom up, so y = 0 in a picture 200 high is read from stored
    // row 199.
    const BYTE index = GetDIBBits(header)[static_cast<size_t>(header->biHeight - 1 - y) * stride + x];
    // The colour table follows directly after the header, so header + 1 points at its first entry.
    const auto* table = reinterpret_cast<const RGBQUAD*>(header + 1);
    const QRgb colour = qRgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    winsys::GlobalUnlock(dib);
    return colour;
  }

  framework::UiresResources resources_;
  std::unique_ptr<CGraphView> view_;
};

TEST_F(GraphViewTest, ZoomFactorIsTheLargerWholeNumberFactor) {
  struct Case {
    QSize client, selection;
    // The factor is the larger of the two quotients: 600 / 100 = 6 and 400 / 50 = 8 give 8, while
    // 50 x 300 gives 12 from the width. A selection larger than the pane or without area gives 0,
    // meaning no zoom.
    int factor;
  } cases[] = {
      {{600, 400}, {100, 50}, 8},
      {{600, 400}, {300, 50}, 8},
      {{600, 400}, {50, 300}, 12},
      {{600, 400}, {700, 500}, 0},
      {{600, 400}, {0, 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGraphView::ZoomFactor(c.client, c.selection), c.factor) << c.selection.width() << "x"
                                                                        << c.selection.height();
}

TEST_F(GraphViewTest, LoadsOnlyIntoAPaneOfFiftyPixels) {
  WriteGrey("A.GRT", 60, 30);
  // One pixel short in width, and further down in height, is enough to stop the load; each
  // direction is tried with the other one large.
  view_->resize(49, 400);
  Show("A.GRT");
  EXPECT_EQ(view_->FullPicture(), nullptr);
  view_->resize(400, 49);
  doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  EXPECT_EQ(view_->FullPicture(), nullptr);
  // Hints of the parameters leave the pane alone.
  view_->resize(50, 50);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  EXPECT_EQ(view_->FullPicture(), nullptr);
  doc_->UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
  ASSERT_NE(view_->FullPicture(), nullptr);
  // The 60 rows of the file run across the picture and are fitted to the pane's 50 pixels.
  EXPECT_EQ(GetDIBWidth(view_->FullPicture()), 50);
}

TEST_F(GraphViewTest, KeepsThePictureOfTheSameFileButReloadsTaggedOnes) {
  WriteGrey("A.GRT", 60, 30);
  WriteTagged("B.D08");
  Show("A.GRT");
  // Without the graph editor's palette each update makes the picture again.
  const HGLOBAL first = view_->FullPicture();
  ASSERT_NE(first, nullptr);
  // With a palette set, the next update still makes a new picture, as the first one was loaded
  // without it; only the update after that keeps the handle.
  SetPalette();
  doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  const HGLOBAL second = view_->FullPicture();
  EXPECT_NE(second, first);
  doc_->UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
  EXPECT_EQ(view_->FullPicture(), second);

  Show("B.D08");
  const HGLOBAL tagged = view_->FullPicture();
  ASSERT_NE(tagged, nullptr);
  EXPECT_NE(tagged, first);
  doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  // The file and the palette are the same as before, yet a tagged file is loaded again at each
  // picture hint.
  EXPECT_NE(view_->FullPicture(), tagged);
  EXPECT_NE(view_->FullPicture(), nullptr);
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(GraphViewTest, AFailedPreviewKeepsTheOldPicture) {
  WriteGrey("A.GRT", 60, 30);
  const std::string gone = WriteGrey("B.GRT", 60, 30);
  Show("A.GRT");
  const HGLOBAL shown = view_->FullPicture();
  ASSERT_NE(shown, nullptr);
  // B.GRT has to be added while it still exists; only the later preview is meant to fail.
  ASSERT_GE(Add("B.GRT"), 0);
  // The job has the file open; the preview reads it afresh and finds nothing.
  ASSERT_EQ(std::remove(gone.c_str()), 0);
  MakeCurrent(1);
  doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  // The old handle stays in place when the new preview cannot be made, and no message is shown.
  EXPECT_EQ(view_->FullPicture(), shown);
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(GraphViewTest, FilesNotReadyShowTheSavingMessageAndLoadNothing) {
  MakeBmp("P.BMP", 40, 20);
  ASSERT_GE(Add("P.BMP"), 0);
  MakeCurrent(0);
  doc_->UpdateAllViews(nullptr, HINT_PICTURE);
  EXPECT_EQ(view_->FullPicture(), nullptr);
  EXPECT_TRUE(sink_.Shown(4519));
  // The wait flag is back at 0 after the message.
  EXPECT_EQ(doc_->GetDataManager()->m_bWaitForData, 0);
}

TEST_F(GraphViewTest, ARubberBandZoomsByTheLargerFactorAndCopiesTheZoom) {
  WriteGrey("A.GRT", 300, 150);
  SetPalette();
  Show("A.GRT");
  ASSERT_NE(view_->FullPicture(), nullptr);
  const ORVBMPSIZE fitted = view_->FittedSize();
  ASSERT_GT(fitted.cy, 110);  // the band lies inside the picture
  EXPECT_TRUE(view_->IsItemEnabled(IDC_ZOOM));
  EXPECT_FALSE(view_->IsItemEnabled(IDC_FULL));

  // 100 x 50 in 600 x 400: factor 8, the part from 8 x the band's corner.
  Band({50, 60}, {150, 110});
  ASSERT_TRUE(view_->IsZoom());
  const HGLOBAL zoom = view_->ZoomPicture();
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(view_->IsItemEnabled(IDC_FULL));
  EXPECT_FALSE(view_->IsItemEnabled(IDC_ZOOM));
  // These are the sizes of the whole picture at factor 8. If it was fitted to 600 x 300 that is
  // 4800 x 2400; the band's corner 50, 60 moves to 400, 480, and the 4400 x 1920 left from there
  // is cut to the pane's 600 x 400.
  const int wholeW = 8 * fitted.cx, wholeH = 8 * fitted.cy;
  const int width = std::min(600, wholeW - 400), height = std::min(400, wholeH - 480);
  ASSERT_EQ(GetDIBWidth(zoom), width);
  ASSERT_EQ(GetDIBHeight(zoom), height);
  (void)view_->grab();  // paints: the palette goes into the bitmap
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7) {
      // Each zoomed pixel is traced back from its centre, hence the 0.5. In a whole picture of
      // 4800 x 2400, x = 0 gives 400.5 * 300 / 4800 = 25.03, row 25, and y = 0 gives 480.5 * 150 /
      // 2400 = 30.03, so 30.
      const auto row = static_cast<DWORD>(std::floor((400 + x + 0.5) * 300 / wholeW));
      const auto up = static_cast<DWORD>(std::floor((480 + y + 0.5) * 150 / wholeH));
      // Pixel 0 of a row lies at the bottom of the picture, so a distance of 30 from the top is
      // pixel 119.
      const BYTE index = GreyAt(row, 149 - up);
      // A grey file keeps the palette as it is.
      ASSERT_EQ(ColourAt(zoom, x, y), qRgb(index, 255 - index, 128)) << x << "," << y;
    }

  view_->CopyToClipboard();
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(width, height));
  // The top byte is masked off, as only the colours have to agree and not the alpha values.
  for (int y = 0; y < height; y += 5)
    for (int x = 0; x < width; x += 5) ASSERT_EQ(copied.pixel(x, y) & 0xFFFFFF, ColourAt(zoom, x, y) & 0xFFFFFF);

  view_->ToggleFullZoom();
  EXPECT_FALSE(view_->IsZoom());
  view_->CopyToClipboard();
  // The clipboard gets what is on show, so after the toggle it is the full picture at its fitted
  // size.
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(fitted.cx, fitted.cy));
}

TEST_F(GraphViewTest, BandsWithoutAreaOrTooLargeAPictureStayFull) {
  WriteGrey("A.GRT", 300, 150);
  SetPalette();
  Show("A.GRT");
  struct Case {
    const char* what;
    // The first two bands lack a width or a height. The last would zoom by 600, and a picture
    // fitted to 600 x 300 would become 360000 x 180000, far more than 2^31 pixels.
    QPoint from, to;
  } cases[] = {
      {"a click", {50, 60}, {50, 60}},
      {"a line", {50, 60}, {150, 60}},
      {"1 x 1: beyond 2^31 pixels", {50, 60}, {51, 61}},
  };
  for (const Case& c : cases) {
    Band(c.from, c.to);
    EXPECT_FALSE(view_->IsZoom()) << c.what;
    EXPECT_EQ(view_->ZoomPicture(), nullptr) << c.what;
  }
  // Outside the picture no band starts.
  Band({300, 390}, {350, 395});
  EXPECT_FALSE(view_->IsZoom());
}

TEST_F(GraphViewTest, PaintsOnlyWithThePaletteAndForcesTheEndsForOtherFiles) {
  WriteTagged("B.D08");
  Show("B.D08");
  const HGLOBAL full = view_->FullPicture();
  ASSERT_NE(full, nullptr);
  const QRect shown = view_->DisplayRect();
  ASSERT_FALSE(shown.isEmpty());
  // Without the graph editor's palette nothing is drawn.
  const QImage before = view_->grab().toImage();
  const QRgb background = before.pixel(shown.center());
  // The corner and the centre share one colour, the bare background, although a picture is loaded.
  EXPECT_EQ(before.pixel(shown.topLeft() + QPoint(2, 2)), background);

  SetPalette();
  // Painting writes the palette into the bitmap, so the colour table may only be read after this
  // grab.
  const QImage painted = view_->grab().toImage();
  auto* header = static_cast<const BITMAPINFOHEADER*>(winsys::GlobalLock(full));
  const auto* table = reinterpret_cast<const RGBQUAD*>(header + 1);
  // The palette set above would make entry 0 (0, 255, 128) and entry 254 (254, 1, 128). For a file
  // that is not grey the ends are forced to black and white, while entry 9 between them stays as
  // given.
  EXPECT_EQ(qRgb(table[0].rgbRed, table[0].rgbGreen, table[0].rgbBlue), qRgb(0, 0, 0));
  EXPECT_EQ(qRgb(table[254].rgbRed, table[254].rgbGreen, table[254].rgbBlue), qRgb(255, 255, 255));
  EXPECT_EQ(qRgb(table[255].rgbRed, table[255].rgbGreen, table[255].rgbBlue), qRgb(255, 255, 255));
  EXPECT_EQ(qRgb(table[9].rgbRed, table[9].rgbGreen, table[9].rgbBlue), qRgb(9, 246, 128));
  winsys::GlobalUnlock(full);
  // The same point is looked up in the pane and in the bitmap, which works while the picture is
  // drawn from the pane's top left corner.
  for (QPoint at : {shown.topLeft() + QPoint(2, 2), shown.center()})
    EXPECT_EQ(painted.pixel(at) & 0xFFFFFF, ColourAt(full, at.x(), at.y()) & 0xFFFFFF);
}

TEST_F(GraphViewTest, ButtonsByFileTypeAndTheDocumentKnowsTheView) {
  EXPECT_EQ(doc_->GraphView(), view_.get());
  MakePattern("S.SEP", 40, 80, PUB_16BIT);
  Show("S.SEP");
  // A separation file leaves all three buttons disabled; the grey file shown next enables the
  // graph one.
  for (int id : {ID_VIEW_GRAPH, IDC_FULL, IDC_ZOOM}) EXPECT_FALSE(view_->IsItemEnabled(id)) << id;
  WriteGrey("A.GRT", 60, 30);
  Show("A.GRT");
  EXPECT_TRUE(view_->IsItemEnabled(ID_VIEW_GRAPH));
  // The command switches to the zoom without a rubber band having been drawn.
  view_->OnControlCommand(IDC_ZOOM);
  EXPECT_TRUE(view_->IsZoom());
  view_->OnControlCommand(IDC_FULL);
  EXPECT_FALSE(view_->IsZoom());
  // Destroying the view must also take it out of the document, which would otherwise keep a
  // dangling pointer.
  view_.reset();
  EXPECT_EQ(doc_->GraphView(), nullptr);
}

}  // namespace
