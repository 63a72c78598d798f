// The zoom request against a nearest-neighbour scaling computed here from the
// values the test wrote, and the DIB queries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "imageview/imageview.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace {

// Different factors for row and pixel make a swapped or shifted index visible: row 2, pixel 3
// gives 14 + 39 = 53, while row 3, pixel 2 gives 21 + 26 = 47. Sums above 255 wrap.
BYTE GreyAt(DWORD row, DWORD pixel) { return static_cast<BYTE>((row * 7 + pixel * 13) & 0xFF); }

// Writes patterns whose values can be computed from row and pixel, fills in requests for them and
// checks the resulting bitmaps pixel by pixel. The expected position is worked out in floating
// point, independently of the integer sampling in the code under test.
class ZoomPreviewTest : public orvtest::HomeTest {
 protected:
  std::string WritePattern(const char* name, DWORD rows, DWORD pixels) {
    const std::string path = home_.File(name);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_GREY8);
    EXPECT_NE(h, 0u);
    CBuffer row(pixels);
    for (DWORD r = 0; r < rows; ++r) {
      for (DWORD p = 0; p < pixels; ++p) row.GetData()[p] = GreyAt(r, p);
      EXPECT_EQ(ORVFILE_WriteRow(h, r, row, pixels), 1);
    }
    // Gives the file up before a request opens it by path through another handle.
    ORVFILE_DeleteHandle(h);
    return path;
  }

  static ZOOMDIBREQUEST Request(const std::string& path, int outW, int outH, int wholeW, int wholeH, int offX = 0,
                                int offY = 0) {
    // Zeroing leaves pFittedSize null, so the whole size is taken as it stands unless a test sets
    // the pointer, and nScreenIndex 0, the file's own screen.
    ZOOMDIBREQUEST r{};
    r.nKind = ZOOM_REQUEST_SENT;
    // Copies at most 259 characters; the last byte stays zero from the initialisation, so the path
    // is terminated even when it is cut.
    std::strncpy(r.szPath, path.c_str(), sizeof r.szPath - 1);
    r.nOutWidth = outW;
    r.nOutHeight = outH;
    r.nWholeWidth = wholeW;
    r.nWholeHeight = wholeH;
    r.nOffsetX = offX;
    r.nOffsetY = offY;
    r.nMode = ZOOM_MODE_GREY;
    r.byOption2 = 1;
    return r;
  }

  // Index of pixel x, y (top-down) of an 8-bit DIB.
  static BYTE IndexAt(HGLOBAL dib, int x, int y) {
    auto* header = static_cast<const BITMAPINFOHEADER*>(winsys::GlobalLock(dib));
    // Rows are padded to four bytes, so a 3-pixel row takes 4, and they are stored bottom-up,
    // hence the flipped y below.
    const int stride = (header->biWidth + 3) & ~3;
    const BYTE index = GetDIBBits(header)[static_cast<size_t>(header->biHeight - 1 - y) * stride + x];
    winsys::GlobalUnlock(dib);
    return index;
  }

  // Pattern rows run left to right, the pixels of a row bottom to top; each
  // bitmap pixel shows the pattern pixel under its centre.
  static void ExpectNearest(HGLOBAL dib, DWORD rows, DWORD pixels, int wholeW, int wholeH, int offX, int offY,
                            const std::function<BYTE(DWORD, DWORD)>& value) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(GetDIBBitPerPixel(dib), 8);
    for (int y = 0; y < GetDIBHeight(dib); ++y)
      for (int x = 0; x < GetDIBWidth(dib); ++x) {
        // The half moves to the centre of the bitmap pixel. With 300 rows in 400 columns, column
        // 37 gives 37.5 * 300 / 400 = 28.125, so row 28.
        const auto row = static_cast<DWORD>(std::floor((offX + x + 0.5) * rows / wholeW));
        const auto up = static_cast<DWORD>(std::floor((offY + y + 0.5) * pixels / wholeH));
        ASSERT_EQ(IndexAt(dib, x, y), value(row, pixels - 1 - up)) << x << "," << y;
      }
  }
};

TEST_F(ZoomPreviewTest, FittedPreviewIsTheNearestNeighbourScaling) {
  constexpr DWORD kRows = 300, kPixels = 120;
  const std::string path = WritePattern("A.GRT", kRows, kPixels);
  double resX = 0, resY = 0;
  // The expected height depends on the resolutions the new file was given, so they are read back
  // from it instead of being assumed.
  HORV h = ORVFILE_GetHandle(path.c_str());
  ASSERT_TRUE(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER));
  ORVFILE_GetParameter(h, KGV_RES_X, resX);
  ORVFILE_GetParameter(h, KGV_RES_Y, resY);
  ORVFILE_DeleteHandle(h);
  // Fitted into 100 x 100 the wider side fills it; the other keeps the aspect in mm.
  const double aspect = (kPixels / resY) / (kRows / resX);
  const int fittedH = static_cast<int>(std::floor(100 * aspect + 0.5));
  // Makes sure the width is the limiting side; otherwise the picture would not be 100 wide and the
  // numbers below would not apply.
  ASSERT_LT(fittedH, 100);

  ZOOMDIBREQUEST r = Request(path, 100, 100, 100, 100);
  int32_t fitted[2] = {0, 0};
  r.pFittedSize = fitted;
  HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&r);
  EXPECT_EQ(fitted[0], 100);
  EXPECT_EQ(fitted[1], fittedH);
  EXPECT_EQ(ORVBMP_GetDIBSize(dib), DWORD(100 | fittedH << 16));
  ExpectNearest(dib, kRows, kPixels, 100, fittedH, 0, 0, GreyAt);
  winsys::GlobalFree(dib);

  // Enlarged four times, a part from inside the picture; at the picture's
  // edge the bitmap ends where the picture does.
  struct Case {
    // width and height are what should come back, not what is asked for. Each request wants 60 x
    // 40, but from column 375 of 400 only 25 columns are left, and 10 lines from the bottom only
    // 10 lines.
    int offX, offY, width, height;
  } cases[] = {{37, 11, 60, 40}, {400 - 25, 4 * fittedH - 10, 25, 10}};
  for (const Case& c : cases) {
    // Four times the fitted size in both directions, passed without pFittedSize so that it is not
    // fitted again.
    ZOOMDIBREQUEST zoom = Request(path, 60, 40, 400, 4 * fittedH, c.offX, c.offY);
    HGLOBAL part = ORVBMP_ORVToZoomdeDIBStruct(&zoom);
    EXPECT_EQ(GetDIBWidth(part), c.width);
    EXPECT_EQ(GetDIBHeight(part), c.height);
    ExpectNearest(part, kRows, kPixels, 400, 4 * fittedH, c.offX, c.offY, GreyAt);
    winsys::GlobalFree(part);
  }
  // Every DIB above has been freed, so a remaining block would be one the zoom code kept.
  EXPECT_EQ(winsys::LiveObjects().blocks, 0u);
}

TEST_F(ZoomPreviewTest, OnlyTheShownRowsAreRead) {
  // The file ends inside row 60 of 100: a part left of it is made, the whole
  // picture (which shows the last rows) is not.
  constexpr DWORD kRows = 100, kPixels = 50;
  const std::string path = WritePattern("A.GRT", kRows, kPixels);
  const auto size = std::filesystem::file_size(path);
  // Cuts 40 * 50 + 10 = 2010 bytes: the last 40 rows at one byte per pixel, and the last 10 bytes
  // of the row before them, index 59.
  std::filesystem::resize_file(path, size - (kRows - 60) * kPixels - 10);
  // The last column, 99, samples 99.5 * 100 / 400 = 24.875, so rows 0 to 24 are all this part
  // needs.
  ZOOMDIBREQUEST left = Request(path, 100, 50, 400, 200, 0, 0);
  HGLOBAL part = ORVBMP_ORVToZoomdeDIBStruct(&left);
  ExpectNearest(part, kRows, kPixels, 400, 200, 0, 0, GreyAt);
  winsys::GlobalFree(part);
  // At this size each column shows a row of its own, so the damaged rows are reached and the whole
  // request fails instead of giving a partly filled bitmap.
  ZOOMDIBREQUEST whole = Request(path, 100, 50, 100, 50);
  EXPECT_EQ(ORVBMP_ORVToZoomdeDIBStruct(&whole), nullptr);
}

TEST_F(ZoomPreviewTest, SeparationPixelsAreBlackWhenSet) {
  constexpr DWORD kRows = 16, kPixels = 16;
  const std::string path = home_.File("A.SEP");
  HORV h = ORVFILE_CreateORVEx(path.c_str(), kRows, kPixels, 0, PUB_16BIT);
  ASSERT_NE(h, 0u);
  // Row r has pixel p set when p < r.
  auto set = [](DWORD r, DWORD p) { return p < r; };
  // Sixteen pixels at one bit each make two bytes.
  CBuffer row(2);
  for (DWORD r = 0; r < kRows; ++r) {
    // The first pixel is the highest bit of a byte: pixel 3 sets 0x10 in byte 0, pixel 9 sets 0x40
    // in byte 1.
    BYTE bits[2] = {0, 0};
    for (DWORD p = 0; p < kPixels; ++p)
      if (set(r, p)) bits[p / 8] |= static_cast<BYTE>(0x80 >> (p % 8));
    std::memcpy(row.GetData(), bits, 2);
    ASSERT_EQ(ORVFILE_WriteRow(h, r, row, 2), 1);
  }
  // Written after the rows and before the handle goes: the zoom asks for the stored length of a
  // row and takes a length of 0 as a row with nothing set.
  ASSERT_EQ(ORVFILE_WriteHeaderEx(h), 1);  // the row lengths
  ORVFILE_DeleteHandle(h);
  // At 16 x 16 each bitmap pixel is exactly one pattern pixel, so one misplaced bit shows.
  ZOOMDIBREQUEST r = Request(path, 16, 16, 16, 16);
  HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&r);
  ExpectNearest(dib, kRows, kPixels, 16, 16, 0, 0,
                [&](DWORD rowIndex, DWORD pixel) { return set(rowIndex, pixel) ? BYTE{0} : BYTE{255}; });
  winsys::GlobalFree(dib);
}

TEST_F(ZoomPreviewTest, RefusedRequestsGiveNoBitmap) {
  const std::string path = WritePattern("A.GRT", 20, 10);
  orvtest::WriteFile(home_.File("junk.GRT"), "not a pattern");
  // Each change spoils one thing in a request that is otherwise valid, so a bitmap coming back
  // points to the check that did not hold.
  struct Case {
    const char* what;
    std::function<void(ZOOMDIBREQUEST&)> change;
  } cases[] = {
      {"reset, not sent", [](ZOOMDIBREQUEST& r) { r.nKind = ZOOM_REQUEST_RESET; }},
      {"no path", [](ZOOMDIBREQUEST& r) { r.szPath[0] = 0; }},
      {"path not terminated", [](ZOOMDIBREQUEST& r) { std::memset(r.szPath, 'A', sizeof r.szPath); }},
      {"missing file", [&](ZOOMDIBREQUEST& r) { std::strcpy(r.szPath, home_.File("none.GRT").c_str()); }},
      {"unreadable file", [&](ZOOMDIBREQUEST& r) { std::strcpy(r.szPath, home_.File("junk.GRT").c_str()); }},
      {"no output width", [](ZOOMDIBREQUEST& r) { r.nOutWidth = 0; }},
      {"negative whole height", [](ZOOMDIBREQUEST& r) { r.nWholeHeight = -5; }},
      {"negative offset", [](ZOOMDIBREQUEST& r) { r.nOffsetY = -1; }},
      {"offset beyond the picture", [](ZOOMDIBREQUEST& r) { r.nOffsetX = 40; }},
      {"screen beyond 32", [](ZOOMDIBREQUEST& r) { r.nScreenIndex = 33; }},
  };
  for (const Case& c : cases) {
    // Built anew for each case so that changes do not add up. The picture has columns 0 to 39, so
    // offset 40 leaves nothing to show. Screens select one bit of a 32-bit mask, which is why 33
    // is refused.
    ZOOMDIBREQUEST r = Request(path, 40, 40, 40, 40);
    c.change(r);
    EXPECT_EQ(ORVBMP_ORVToZoomdeDIBStruct(&r), nullptr) << c.what;
  }
  EXPECT_EQ(ORVBMP_ORVToZoomdeDIBStruct(nullptr), nullptr);
  // None of the refusals may leave a memory block behind.
  EXPECT_EQ(winsys::LiveObjects().blocks, 0u);

  const ORVBMPSIZE size = ORVBMP_GetDimension(path.c_str());
  // The width is the number of rows, because rows run left to right in the picture.
  EXPECT_EQ(size.cx, 20);
  EXPECT_EQ(size.cy, 10);
  for (const char* bad : {"", "/none/x.GRT"}) {
    const ORVBMPSIZE none = ORVBMP_GetDimension(bad);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
  }
}

TEST_F(ZoomPreviewTest, DibQueries) {
  const BYTE rows[3 * 2] = {0, 1, 2, 3, 4, 5};
  HGLOBAL dib = Create256ColDIB(rows, 3, 2, nullptr);
  ASSERT_NE(dib, nullptr);
  // Width in the low word, height in the high one: 3 + 2 * 65536 = 131075.
  EXPECT_EQ(ORVBMP_GetDIBSize(dib), DWORD(3 | 2 << 16));
  EXPECT_EQ(ORVBMP_GetDIBSize(nullptr), 0u);

  // Entries past the colour table are not written.
  std::vector<PALETTEENTRY> entries(10, PALETTEENTRY{10, 20, 30, 0});
  // Entries 250 to 259 are asked for but the table ends at 255, so 6 are set; a start of 256 is
  // already past the end.
  EXPECT_EQ(ORVBMP_SetDIBPalentry(dib, 250, 10, entries.data()), 6u);
  EXPECT_EQ(ORVBMP_SetDIBPalentry(dib, 256, 1, entries.data()), 0u);
  EXPECT_EQ(ORVBMP_SetDIBPalentry(dib, 0, 1, nullptr), 0u);
  auto* header = static_cast<BITMAPINFOHEADER*>(winsys::GlobalLock(dib));
  // Points into the locked block, so it may be used only up to the GlobalUnlock below.
  const auto* table = reinterpret_cast<const RGBQUAD*>(header + 1);
  // The entry just before the start keeps its grey, and the first and last changed ones follow.
  // Three different values also show whether red and blue were exchanged between PALETTEENTRY and
  // RGBQUAD.
  EXPECT_EQ(table[249].rgbRed, 249);
  EXPECT_EQ(table[250].rgbRed, 10);
  EXPECT_EQ(table[255].rgbGreen, 20);
  EXPECT_EQ(table[255].rgbBlue, 30);
  // The DIB is created with 2953 pixels per metre, which is 2.953 per mm.
  EXPECT_DOUBLE_EQ(ORVBMP_GetResDPMM(header, 1), 2.953);
  // Changes the header in place; zero counts as not given and yields 0 for Y.
  header->biYPelsPerMeter = 0;
  EXPECT_EQ(ORVBMP_GetResDPMM(header, 0), 0.0);
  EXPECT_EQ(ORVBMP_GetResDPMM(nullptr, 1), 0.0);
  winsys::GlobalUnlock(dib);
  winsys::GlobalFree(dib);
}

}  // namespace
