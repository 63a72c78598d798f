/*
 * Drives the splash through its exported functions under virtual time and checks the windows,
 * texts, pixels and live resource counts that result. The fixture finds splash windows among the
 * application's top-level widgets, moves the clock in small steps and runs deferred deletions
 * itself, since no event loop is running. A closed window therefore still exists until a flush,
 * which several tests depend on. The pixel tests grab the window and compare it with positions
 * taken from its items, shifted from client to widget coordinates.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "framework/dialog_units.h"
#include "framework/module_resources.h"
#include "framework/timers.h"
#include "splashwin/splashwin.h"
#include "splash_resources.h"
#include "startup_dlg.h"
#include "test_home.h"
#include "uires/uires.h"
#include "winsys/gdi.h"
#include "winsys/winsys.h"

namespace {

using splashwin::CStartupDlg;

constexpr const char* kNotice = "This program is protected by copyright.";

// An 8-bit DIB whose pixel (x, y), counted from the top, is colour index(x, y).
template <typename Index>
HGLOBAL MakeDib8(int width, int height, const std::vector<QRgb>& colours, Index index) {
  // DIB rows are padded to a multiple of four bytes: a width of 101 gives 104, a width of 40 stays
  // 40.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const size_t tableBytes = colours.size() * sizeof(RGBQUAD);
  HGLOBAL dib = winsys::GlobalAlloc(0, sizeof(BITMAPINFOHEADER) + tableBytes + stride * height);
  // The block holds the header, the colour table and the pixels without gaps, and the caller must
  // free it. The colour count in the header lets the table be shorter than 256 entries.
  auto* header = static_cast<BITMAPINFOHEADER*>(winsys::GlobalLock(dib));
  *header = BITMAPINFOHEADER{40, width, height, 1, 8, 0, static_cast<DWORD>(stride * height), 0, 0,
                             static_cast<DWORD>(colours.size()), 0};
  auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
  for (size_t i = 0; i < colours.size(); ++i)
    table[i] = RGBQUAD{static_cast<BYTE>(qBlue(colours[i])), static_cast<BYTE>(qGreen(colours[i])),
                       static_cast<BYTE>(qRed(colours[i])), 0};
  auto* bits = reinterpret_cast<BYTE*>(table + colours.size());
  // A positive height means the bottom row is stored first, so for 67 rows y = 0 goes to stored
  // row 66.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits[(height - 1 - y) * stride + x] = static_cast<BYTE>(index(x, y));
  winsys::GlobalUnlock(dib);
  return dib;
}

class SplashTest : public orvtest::HomeTest {
 protected:
  void TearDown() override {
    // Hiding deals with the kept window; the loop then closes splashes that no hide reaches, such
    // as those shown with zero seconds, and the flush deletes them before the next test.
    STARTUP_HideStartup();
    for (CStartupDlg* window : Windows()) window->close();
    Flush();
  }

  // Leaves out hidden windows, so a splash that is closed but not yet deleted doesn't count.
  static std::vector<CStartupDlg*> Windows() {
    std::vector<CStartupDlg*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = dynamic_cast<CStartupDlg*>(widget); window && !window->isHidden()) windows.push_back(window);
    return windows;
  }
  // Null when there is no window and also when there are several, so a test that gets a pointer
  // knows the splash is alone.
  static CStartupDlg* OnlyWindow() {
    const std::vector<CStartupDlg*> windows = Windows();
    return windows.size() == 1 ? windows.front() : nullptr;
  }
  // Runs the deferred deletions of closed windows.
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void Advance(uint64_t ms) {
    // Small steps let a repeating timer come due several times within one call. The last step is
    // cut to fit: 25 ms runs as 10, 10 and 5.
    for (uint64_t step = 0; step < ms; step += 10) {
      winsys::AdvanceVirtualTime(ms - step < 10 ? ms - step : 10);
      framework::TimerSet::DeliverAllDue();
    }
    Flush();
  }
  // Takes over the DIB and frees it, so object counts read afterwards don't include it.
  std::string WritePicture(const std::string& name, HGLOBAL dib) {
    const std::string path = home_.File(name);
    EXPECT_TRUE(WriteDIB(path.c_str(), dib));
    winsys::GlobalFree(dib);
    return path;
  }
  static STARTUPPARAMS Record() {
    STARTUPPARAMS params;
    // Clears padding too, which the whole-record memcmp in a later test relies on.
    std::memset(&params, 0, sizeof params);
    return params;
  }
};

TEST_F(SplashTest, DefaultBitmapShowsTitleVersionRightsAndNotice) {
  std::string longVersion;
  // A hundred letters, more than the version field holds; the check below expects the first 49.
  for (int i = 0; i < 100; ++i) longVersion += static_cast<char>('a' + i % 26);
  const std::string year = winsys::LocalTimeText("%Y");
  for (const std::string& version : {std::string("V 5.1.2"), longVersion}) {
    SCOPED_TRACE(version);
    // The second round shows its window while the first is still up, which the count at the end
    // builds on.
    QWidget* handle = STARTUP_ShowStartupWithDefaultBitmap("T", version.c_str());
    auto* window = dynamic_cast<CStartupDlg*>(handle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(388, 267));
    EXPECT_EQ(window->TextColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(window->FindItem(splashwin::IDC_STARTUP_TITLE)->text, "T");
    EXPECT_EQ(window->FindItem(splashwin::IDC_STARTUP_VERSION)->text.toStdString(), version.substr(0, 49));
    EXPECT_EQ(window->FindItem(splashwin::IDC_STARTUP_RIGHTS)->text, QString::fromStdString("Copyright © " + year));
    EXPECT_EQ(window->FindItem(splashwin::IDC_STARTUP_FOOTER)->text, kNotice);
    for (int id : {splashwin::IDC_STARTUP_INFO1, splashwin::IDC_STARTUP_INFO2, splashwin::IDC_STARTUP_INFO3,
                   splashwin::IDC_STARTUP_INFO4, splashwin::IDC_STARTUP_INFO5})
      EXPECT_FALSE(window->FindItem(id)->visible) << id;
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(QApplication::focusWidget(), window);
  }
  // The second show replaced the first rather than leaving it behind.
  Flush();
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(SplashTest, HideDestroysTheKeptWindowOnce) {
  // Hiding with nothing shown also reports TRUE.
  EXPECT_EQ(STARTUP_HideStartup(), TRUE);
  QPointer<QWidget> window = STARTUP_ShowStartupWithDefaultBitmap("T", "1");
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(STARTUP_HideStartup(), TRUE);
  // The hide only closes the window; the deferred delete run here is what clears the QPointer.
  Flush();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(STARTUP_HideStartup(), TRUE);
  EXPECT_TRUE(Windows().empty());
}

// Before the event loop runs, the closed window is not deleted yet: a later
// tick must not map it again over the application's windows.
TEST_F(SplashTest, HiddenWindowStaysHiddenAndItsTimersStop) {
  QPointer<CStartupDlg> kept = dynamic_cast<CStartupDlg*>(STARTUP_ShowStartupWithDefaultBitmap("T", "1"));
  ASSERT_FALSE(kept.isNull());
  STARTUP_HideStartup();
  // Twenty ticks of 10 ms pass both the 50 and 100 ms repaints. Advance isn't used because its
  // flush would delete the window under test.
  for (int tick = 0; tick < 20 && kept; ++tick) {
    winsys::AdvanceVirtualTime(10);
    framework::TimerSet::DeliverAllDue();
    EXPECT_FALSE(kept->isVisible()) << "shown again at tick " << tick;
  }
  // Proves that the loop ran through all its ticks and didn't stop early on a deleted window.
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(kept->Timers().IsRunning(splashwin::IDT_STARTUP_REPAINT));

  STARTUPPARAMS params;
  STARTUP_InitDLL(&params);
  // The id of this library's default picture, found through the module handle that InitDLL puts in
  // the record.
  params.nBitmapID = 405;
  STARTUP_WithPictureID(&params, 3);
  QPointer<CStartupDlg> timed = OnlyWindow();
  ASSERT_FALSE(timed.isNull());
  // A plain hide, unlike close, doesn't delete the window, so both timers can still be asked
  // about.
  timed->hide();
  EXPECT_FALSE(timed->Timers().IsRunning(splashwin::IDT_STARTUP_REPAINT));
  EXPECT_FALSE(timed->Timers().IsRunning(splashwin::IDT_STARTUP_CLOSE));
  Advance(200);
  EXPECT_FALSE(timed->isVisible());
  // Deleted by hand, as TearDown looks only at windows that aren't hidden.
  delete timed.data();
}

TEST_F(SplashTest, PictureIdClosesByItsTimerOnly) {
  STARTUPPARAMS params;
  STARTUP_InitDLL(&params);
  params.nBitmapID = 405;
  EXPECT_EQ(STARTUP_WithPictureID(&params, 3), 0);
  QPointer<CStartupDlg> timed = OnlyWindow();
  ASSERT_FALSE(timed.isNull());
  EXPECT_TRUE(timed->HasPicture());
  // A kept window of its own, which the timed one's close must not forget.
  QPointer<QWidget> kept = STARTUP_ShowStartupWithDefaultBitmap("T", "1");
  EXPECT_TRUE(timed->Timers().IsRunning(splashwin::IDT_STARTUP_REPAINT));
  // Covers both repaints, after which that timer must have stopped by itself.
  Advance(200);
  EXPECT_FALSE(timed->Timers().IsRunning(splashwin::IDT_STARTUP_REPAINT));
  // 200 + 2790 = 2990 ms, just short of the three seconds; the next 10 ms reach 3000 and close the
  // window.
  Advance(2790);
  ASSERT_FALSE(timed.isNull());
  Advance(10);
  EXPECT_TRUE(timed.isNull());
  // The timed window's close leaves the other splash kept, so the hide below can still find it.
  ASSERT_FALSE(kept.isNull());
  STARTUP_HideStartup();
  Flush();
  EXPECT_TRUE(kept.isNull());

  // Zero seconds: nothing closes it, not even a hide.
  EXPECT_EQ(STARTUP_WithPictureID(&params, 0), 0);
  QPointer<CStartupDlg> endless = OnlyWindow();
  // A splash shown by picture id isn't the kept window, so this must leave it open; TearDown
  // closes it.
  STARTUP_HideStartup();
  Advance(100000);
  EXPECT_FALSE(endless.isNull());
}

TEST_F(SplashTest, PictureNameRefusesWhatIsNoReadableBitmap) {
  orvtest::WriteFile(home_.File("notes.bmp"), "just some text, not a picture\n");
  const std::string good = WritePicture("good.bmp", MakeDib8(40, 30, {qRgb(1, 2, 3)}, [](int, int) { return 0; }));
  const std::string bytes = orvtest::ReadFile(good);
  // The two BMP headers alone take 54 bytes, so 60 keep them whole but hold at most 6 of the 40 *
  // 30 = 1200 pixel bytes.
  orvtest::WriteFile(home_.File("cut.bmp"), bytes.substr(0, 60));
  // Read after the good file is written, so that only the refused attempts can change the counts.
  const winsys::ObjectCounts before = winsys::LiveObjects();
  for (const std::string& path : {home_.File("notes.bmp"), home_.File("missing.bmp"), home_.File("cut.bmp"), std::string()}) {
    SCOPED_TRACE(path);
    STARTUPPARAMS params = Record();
    std::snprintf(params.szBitmapFile, sizeof params.szBitmapFile, "%s", path.c_str());
    EXPECT_EQ(STARTUP_WithPictureName(&params, 2), FALSE);
    // Runs pending deletions first, so a refused window has released its objects before the final
    // count.
    Flush();
    EXPECT_TRUE(Windows().empty());
  }
  const winsys::ObjectCounts after = winsys::LiveObjects();
  // Equal counts show that no refusal left a memory block, bitmap or palette behind.
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.palettes, before.palettes);
}

TEST_F(SplashTest, InitDllRecordAndResourceHandles) {
  STARTUPPARAMS params;
  // Fills the record with a pattern, so a byte that InitDLL doesn't set shows up in the
  // comparison.
  std::memset(&params, 0xAB, sizeof params);
  EXPECT_EQ(STARTUP_InitDLL(&params), TRUE);
  // Expects zeros everywhere but in the module handle and the footer notice.
  STARTUPPARAMS expected = Record();
  expected.hInstance = STARTUP_GetResourceHandle();
  std::strcpy(expected.szFooter, kNotice);
  EXPECT_EQ(std::memcmp(&params, &expected, sizeof params), 0);

  ASSERT_NE(params.hInstance, nullptr);
  // The two handles stand for separate modules: bitmap 405 is found only through the first, and
  // the shared dialogs are looked up through the second.
  EXPECT_NE(params.hInstance, ORVLYXRC_GetInstanceHandle());
  EXPECT_NE(framework::ModuleResources(params.hInstance)->FindBitmap(405), nullptr);
  EXPECT_EQ(framework::ModuleResources(ORVLYXRC_GetInstanceHandle())->FindBitmap(405), nullptr);
  EXPECT_NE(framework::ModuleResources(ORVLYXRC_GetInstanceHandle())->FindDialog(uires::AllDialogs()[0]->id), nullptr);
  EXPECT_EQ(STARTUP_PreTranslateMessage(nullptr), FALSE);
}

// The rows that hold ink (grey below 100) in a rectangle of the picture: first and last, or -1.
std::pair<int, int> InkRows(const QImage& image, const QRect& rect) {
  // The results are rows of the image, not offsets into rect, so callers subtract the rectangle's
  // top where they need an offset.
  int first = -1, last = -1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        if (first < 0) first = y;
        last = y;
        // One dark pixel is enough for a row; the scan goes on with the next.
        break;
      }
  return {first, last};
}

// The version line's font is as tall as its control; its descenders show
// whole, and the rights line below it stays clear of them.
TEST_F(SplashTest, VersionLineShowsItsDescenders) {
  // A zeroed record selects black text, which InkRows can tell from the 0xC0 grey ground.
  STARTUPPARAMS params = Record();
  // The g and the p reach below the baseline, so a cut at the bottom would shorten the ink.
  std::snprintf(params.szVersion, sizeof params.szVersion, "%s", "rigsetup 1.0");
  std::snprintf(params.szRights, sizeof params.szRights, "%s", "Rights");
  CStartupDlg* window = dynamic_cast<CStartupDlg*>(STARTUP_ShowStartup(&params));
  ASSERT_NE(window, nullptr);
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_NE(CStartupDlg::VersionFont(), nullptr);
  // Item rectangles are in client coordinates while the grabbed image includes the border, hence
  // the shift.
  const QPoint client = window->ClientRect().topLeft();
  const QRect version = window->FindItem(splashwin::IDC_STARTUP_VERSION)->rect.translated(client);
  const QRect rights = window->FindItem(splashwin::IDC_STARTUP_RIGHTS)->rect.translated(client);

  // The same text in the same font with room all round.
  const QFont& font = *CStartupDlg::VersionFont();
  // As wide as the control, for the same right alignment, but four font heights high so nothing is
  // cut at the bottom.
  QImage alone(version.width(), 4 * QFontMetrics(font).height(), QImage::Format_RGB32);
  alone.fill(Qt::white);
  {
    // The scope ends the painter before the image's pixels are read.
    QPainter painter(&alone);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(alone.rect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, "rigsetup 1.0");
  }
  const auto [aloneTop, aloneBottom] = InkRows(alone, alone.rect());
  ASSERT_GE(aloneTop, 0);

  // Searches down to the rights line rather than to the control's own bottom, because the text is
  // painted over its font's whole height, which can be more.
  const auto [top, bottom] = InkRows(shot, QRect(version.left(), version.top(), version.width(), rights.top() - version.top()));
  const auto [rightsTop, rightsBottom] = InkRows(shot, rights);
  ASSERT_GE(top, 0);
  // Equal offsets and equal spans together mean that the ink starts where the free-standing text
  // does and loses no row.
  EXPECT_EQ(top - version.top(), aloneTop);
  EXPECT_EQ(bottom - top, aloneBottom - aloneTop) << "the version line's ink is cut";
  ASSERT_GE(rightsTop, 0);
  EXPECT_LT(bottom, rightsTop);
  EXPECT_LE(rightsBottom, rights.bottom());
}

TEST_F(SplashTest, FittedPictureFillsTheClientPixelForPixelUnderTheSeparatorLine) {
  // The record's text fields stay empty in this test, so only the separator line covers the
  // picture.
  const std::vector<QRgb> colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(250, 250, 0),
                                     qRgb(0, 0, 0),      qRgb(255, 255, 255)};
  // Changes from pixel to pixel in both directions, so a shift or a stretch gives many wrong
  // colours. For (2, 3) it is 14 + 9 + 1 = 24, and 24 % 6 = 0.
  auto index = [](int x, int y) { return (x * 7 + y * 3 + (x * y) % 5) % 6; };
  // A width of 101 leaves three padding bytes in each stored row, so a reader that ignores them
  // would skew the picture.
  const std::string path = WritePicture("fit.bmp", MakeDib8(101, 67, colours, index));
  const winsys::ObjectCounts before = winsys::LiveObjects();
  STARTUPPARAMS params = Record();
  params.bFitToBitmap = 1;
  std::snprintf(params.szBitmapFile, sizeof params.szBitmapFile, "%s", path.c_str());
  ASSERT_EQ(STARTUP_WithPictureName(&params, 1), TRUE);
  QPointer<CStartupDlg> window = OnlyWindow();
  ASSERT_FALSE(window.isNull());
  ASSERT_EQ(window->size(), QSize(101, 67));
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The separator line stands over the picture, above the footer.
  const QRect line = window->FindItem(splashwin::IDC_STARTUP_LINE)->rect.translated(window->ClientRect().topLeft());
  ASSERT_TRUE(QRect(1, 1, 99, 65).contains(line)) << line.x() << "," << line.y();
  int wrong = 0, lineDots = 0;
  // The client is 99 x 65 and starts at (1, 1). Picture pixel (0, 0) lies there, which is why
  // index gets x - 1 and y - 1; the picture's last two columns and rows fall outside.
  for (int y = 1; y < 66; ++y)
    for (int x = 1; x < 100; ++x) {
      const QRgb expected = line.contains(x, y) ? 0 : colours[index(x - 1, y - 1)];
      if ((shot.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF)) ++wrong;
      lineDots += line.contains(x, y) ? 1 : 0;
    }
  EXPECT_EQ(wrong, 0);
  // Makes sure the black line was really among the compared pixels.
  EXPECT_GT(lineDots, 0);
  // The one second given above has passed, so the window is deleted and the counts must be back
  // where they were.
  Advance(1000);
  EXPECT_TRUE(window.isNull());
  const winsys::ObjectCounts after = winsys::LiveObjects();
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.palettes, before.palettes);
}

TEST_F(SplashTest, TemplateSizeKeepsBevelStretchAndRightAlignment) {
  // Four colour blocks, 2 x 2, so the stretch shows in each quarter.
  const std::vector<QRgb> colours = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
  // Each block is 4 x 3 pixels, numbered left to right and then down: (5, 4) gives 1 + 2 = 3, the
  // yellow one.
  const std::string path =
      WritePicture("quad.bmp", MakeDib8(8, 6, colours, [](int x, int y) { return (x >= 4) + 2 * (y >= 3); }));
  STARTUPPARAMS params = Record();
  std::snprintf(params.szBitmapFile, sizeof params.szBitmapFile, "%s", path.c_str());
  std::snprintf(params.szInfo4, sizeof params.szInfo4, "%s", "Ink ends here");
  ASSERT_EQ(STARTUP_WithPictureName(&params, 0), TRUE);
  CStartupDlg* window = OnlyWindow();
  ASSERT_NE(window, nullptr);

  // Uses the font that the template is expected to name, so the sizes below follow the font found
  // on the machine and aren't fixed pixel numbers.
  const framework::DialogUnits units = framework::DialogUnits::FromFont(framework::DialogFont("MS Sans Serif", 8));
  const QRect client = window->ClientRect();
  ASSERT_EQ(client.size(), units.ToPixels(227, 145));
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Takes client coordinates and drops the alpha byte.
  auto at = [&](int x, int y) { return shot.pixel(client.x() + x, client.y() + y) & 0xFFFFFF; };
  const int cw = client.width(), ch = client.height();
  // Samples the middle of each side, away from the corners where white and grey meet.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(at(cw / 2, i), 0xFFFFFFu) << i;
    EXPECT_EQ(at(i, ch / 2), 0xFFFFFFu) << i;
    EXPECT_EQ(at(cw - 1 - i, ch / 2), 0x808080u) << i;
    EXPECT_EQ(at(cw / 2, ch - 1 - i), 0x808080u) << i;
  }
  // Row 4 and column cw - 5 are the first inside the four pixel bevel and must show the plain
  // ground.
  EXPECT_EQ(at(cw / 2, 4), 0xC0C0C0u);
  EXPECT_EQ(at(cw - 5, ch / 2), 0xC0C0C0u);

  const QRect picture = window->FindItem(splashwin::IDC_STARTUP_PICTURE)->rect;
  ASSERT_EQ(picture, units.ToPixels(uires::Rect{7, 8, 123, 111}));
  // Four points at the picture's corners and two on either side of its centre, where the blocks
  // meet, so a stretch that is off by more than a pixel or so is noticed.
  const struct {
    int x, y;
    QRgb colour;
  } corners[] = {{picture.left(), picture.top(), colours[0]},
                 {picture.right(), picture.top(), colours[1]},
                 {picture.left(), picture.bottom(), colours[2]},
                 {picture.right(), picture.bottom(), colours[3]},
                 {picture.center().x() - 1, picture.center().y() - 1, colours[0]},
                 {picture.center().x() + 1, picture.center().y() + 1, colours[3]}};
  for (const auto& corner : corners)
    EXPECT_EQ(at(corner.x, corner.y), corner.colour & 0xFFFFFF) << corner.x << "," << corner.y;
  // The pixels just outside the picture must be ground, which fixes its painted extent.
  EXPECT_EQ(at(picture.left() - 1, picture.top()), 0xC0C0C0u);
  EXPECT_EQ(at(picture.right() + 1, picture.bottom()), 0xC0C0C0u);

  // Black ink on the grey ground, from past the picture to the window's edge.
  const QRect line = window->FindItem(splashwin::IDC_STARTUP_INFO4)->rect;
  // Stays -1 when no ink is found, which makes the lower bound below fail.
  int inkRight = -1;
  for (int y = line.top(); y <= line.bottom(); ++y)
    for (int x = picture.right() + 2; x < cw - 4; ++x)
      if (qGray(at(x, y)) < 100) inkRight = std::max(inkRight, x);
  // Up to two empty columns are allowed at the right edge, as a letter's ink needn't fill its full
  // advance width; ink past the edge would mean the clip failed.
  EXPECT_GE(inkRight, line.right() - 2);
  EXPECT_LE(inkRight, line.right());
}

}  // namespace
