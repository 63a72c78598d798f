/*
 * Tests the preview and drawing helpers by looking at the pixels they produce. The fixture writes
 * a grey ramp into a temporary home and looks colours up in the packed DIBs that come back. The
 * preview tests compare the stored overview with a freshly drawn one, then try names that must
 * give none. The drawing test paints a one-colour DIB into memory bitmaps and checks their whole
 * surface. Returned DIBs belong to the test, which frees them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "faultbook/faultbook.h"
#include "imageview/imageview.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace {

class ImageViewTest : public orvtest::HomeTest {
 protected:
  // A grey pattern whose row r has every pixel at r: the overview brightens
  // from left (row 0) to right.
  std::string WriteGrey(const char* name, DWORD rows, DWORD pixels) {
    const std::string path = home_.File(name);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_16BIT);
    EXPECT_NE(h, 0u);
    CBuffer row(pixels);
    for (DWORD r = 0; r < rows; ++r) {
      // Scales the row number to 0..255: of 150 rows, row 0 gets 0, row 75 gets 128 and row 149
      // gets 255. There must be at least two rows, or the divisor is zero.
      row.Fill(pixels, static_cast<BYTE>(r * 255 / (rows - 1)));
      EXPECT_EQ(ORVFILE_WriteRow(h, r, row, pixels), 1);
    }
    // The handle is given up before the path is returned, because the preview opens the file
    // through a handle of its own.
    ORVFILE_DeleteHandle(h);
    return path;
  }

  // The colour of pixel x, y (top-down) of an 8-bit DIB.
  static RGBQUAD Colour(HGLOBAL dib, int x, int y) {
    auto* header = static_cast<const BITMAPINFOHEADER*>(winsys::GlobalLock(dib));
    // DIB rows are padded to a multiple of four bytes: 150 pixels take 152.
    const int stride = (header->biWidth + 3) & ~3;
    // Rows are stored bottom-up, so y = 0 of a 150-line picture is stored row 149.
    const BYTE index = GetDIBBits(header)[static_cast<size_t>(header->biHeight - 1 - y) * stride + x];
    RGBQUAD c;
    // The colour table follows the header with four bytes per entry. The entry is copied because
    // the pointer is not to be used after the unlock.
    std::memcpy(&c, reinterpret_cast<const BYTE*>(header) + header->biSize + 4 * index, sizeof c);
    winsys::GlobalUnlock(dib);
    return c;
  }
};

TEST_F(ImageViewTest, PreviewIsTheStoredOverviewOrOneDrawnWhenAsked) {
  const std::string path = WriteGrey("ramp.GRT", 150, 150);
  HGLOBAL stored = ORVBMP_PrevToDIBEx2(path.c_str(), 0, 0);
  HGLOBAL drawn = ORVBMP_PrevToDIBEx2(path.c_str(), 1, 0);
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(drawn, nullptr);
  for (HGLOBAL dib : {stored, drawn}) {
    EXPECT_EQ(GetDIBWidth(dib), 150);
    EXPECT_EQ(GetDIBHeight(dib), 150);
    EXPECT_EQ(GetDIBBitPerPixel(dib), 8);
  }
  // Nothing was drawn into the new file's overview; the drawn one is the ramp.
  EXPECT_EQ(Colour(stored, 0, 75).rgbRed, Colour(stored, 149, 75).rgbRed);
  // The margin of 100 demands a clear ramp, not just a rounding difference. The sum is an int, so
  // it does not wrap at 255.
  EXPECT_LT(Colour(drawn, 0, 75).rgbRed + 100, Colour(drawn, 149, 75).rgbRed);
  // Pattern rows become columns of the picture, so one column has the same grey from top to
  // bottom.
  EXPECT_EQ(Colour(drawn, 149, 0).rgbRed, Colour(drawn, 149, 149).rgbRed);
  winsys::GlobalFree(stored);
  winsys::GlobalFree(drawn);
  // Asking drew nothing into the file: it was opened read-only.
  HGLOBAL again = ORVBMP_PrevToDIBEx2(path.c_str(), 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Colour(again, 0, 75).rgbRed, Colour(again, 149, 75).rgbRed);
  winsys::GlobalFree(again);
}

TEST_F(ImageViewTest, NoPreviewWithoutAnOverview) {
  orvtest::WriteFile(home_.File("junk.SEP"), "not a separation file");
  orvtest::WriteFile(home_.File("text.TXT"), "text");
  orvtest::WriteFile(home_.File("broken.BMP"), "BM");
  // Records the code of each message and answers with its default, so a message raised by a load
  // shows up in the test.
  struct : faultbook::MessageSink {
    int Show(const faultbook::MessageRequest& r) override {
      codes.push_back(r.code);
      return r.defaultAnswer;
    }
    std::vector<DWORD> codes;
  } shown;
  faultbook::SetMessageSink(&shown);
  for (const std::string& path : {home_.File("missing.SEP"), home_.File("junk.SEP"), home_.File("text.TXT"),
                                  home_.File("broken.BMP"), std::string()})
    for (int generate : {0, 1}) EXPECT_EQ(ORVBMP_PrevToDIBEx2(path.c_str(), generate, 0), nullptr) << path;
  EXPECT_EQ(ORVBMP_PrevToDIBEx2(nullptr, 0, 0), nullptr);
  // The sink is a local object and must be unregistered before it goes out of scope.
  faultbook::SetMessageSink(nullptr);
  // A foreign image keeps no overview, so it is not even loaded.
  EXPECT_TRUE(shown.codes.empty());
  // The refused previews must not leave a palette behind either.
  EXPECT_EQ(winsys::LiveObjects().palettes, 0u);
}

TEST_F(ImageViewTest, DrawFitsTheRectangleUnlessStretched) {
  // A 150 x 150 DIB of one colour drawn into targets of several sizes.
  std::string rows(150 * 150, '\x01');
  // The DIB's pixels all hold index 1, the red entry; black is there only to put red at 1.
  PALETTEENTRY entries[2] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
  HPALETTE palette = winsys::CreatePalette(0x300, entries, 2);
  HGLOBAL dib = Create256ColDIB(reinterpret_cast<const BYTE*>(rows.data()), 150, 150, palette);
  // The DIB carries its own colour table, so the palette is not needed beyond this point.
  winsys::DeleteObject(palette);
  ASSERT_NE(dib, nullptr);
  // Centring 150 x 150 in 300 x 200 leaves (300 - 150) / 2 = 75 at the left and (200 - 150) / 2 =
  // 25 at the top. In 100 x 50 the height limits the scale: the picture becomes 50 x 50 and starts
  // at (100 - 50) / 2 = 25.
  struct Case {
    int width, height, stretch;
    int left, top, right, bottom;  // the red part, exclusive right and bottom
  } cases[] = {
      {300, 200, 0, 75, 25, 225, 175},  // own size, centred
      {300, 200, 1, 0, 0, 300, 200},    // filled
      {100, 50, 0, 25, 0, 75, 50},      // scaled down, aspect kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stretch " << c.stretch);
    HDC screen = winsys::GetDC(nullptr);
    HDC memory = winsys::CreateCompatibleDC(screen);
    HBITMAP target = winsys::CreateCompatibleBitmap(screen, c.width, c.height);
    HGDIOBJ old = winsys::SelectObject(memory, target);
    EXPECT_EQ(ORVBMP_DrawDDB(memory, 0, 0, c.width, c.height, dib, c.stretch), TRUE);
    int w = 0, h = 0;
    const uint32_t* surface = winsys::BitmapSurface(target, &w, &h);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        // The mask drops the top byte and leaves red, green, blue. Comparing with inside works
        // both ways: red outside the rectangle fails just as a gap within it does.
        ASSERT_EQ((surface[y * w + x] & 0xFFFFFF) == 0xFF0000, inside) << x << "," << y;
      }
    // The old bitmap goes back first, since GDI does not allow deleting a bitmap that is still
    // selected into a device context.
    winsys::SelectObject(memory, old);
    winsys::DeleteObject(target);
    winsys::DeleteDC(memory);
    winsys::ReleaseDC(nullptr, screen);
  }
  EXPECT_EQ(ORVBMP_DrawDDB(nullptr, 0, 0, 10, 10, dib, 0), FALSE);
  winsys::GlobalFree(dib);
}

}  // namespace
