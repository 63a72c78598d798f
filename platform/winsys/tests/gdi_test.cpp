/*
 * Exercises the memory-block and drawing functions against their handle rules and exact pixel
 * results. The drawing tests select a bitmap into a memory context, draw or write pixels through
 * BitmapSurface, and read back the surface, a recording target or a DIB. Selection matters for
 * cleanup: a bitmap can be deleted only after the stock object is selected again. The block,
 * screen palette and cursor callbacks are shared state, so the tests compare against a starting
 * count or put back what they changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "orv/endian.h"
#include "winsys/gdi.h"

namespace {

using namespace winsys;

TEST(GlobalMemoryTest, BlocksAreZeroedSizedAsAskedAndRefusedOnceFreed) {
  HGLOBAL block = GlobalAlloc(GHND, 13);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 13u);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 13), std::vector<uint8_t>(13, 0));
  std::memset(p, 0xAB, 13);
  EXPECT_EQ(GlobalReAlloc(block, 20, GHND), nullptr) << "a locked block does not move";
  // FALSE here means that the last lock is gone. The second call returns FALSE too, so the result
  // alone does not tell the two cases apart.
  EXPECT_EQ(GlobalUnlock(block), FALSE);
  EXPECT_EQ(GlobalUnlock(block), FALSE) << "not locked any more";

  ASSERT_EQ(GlobalReAlloc(block, 20, GHND), block);
  EXPECT_EQ(GlobalSize(block), 20u);
  p = static_cast<uint8_t*>(GlobalLock(block));
  // Byte 12 is the last of the original 13 and must survive the growth; byte 13 is the first new
  // one.
  EXPECT_EQ(p[12], 0xAB);
  EXPECT_EQ(p[13], 0) << "grown bytes are zero";
  GlobalUnlock(block);

  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalFree(block), block) << "a freed handle is refused";
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(uintptr_t{0xDEAD})), nullptr);
  HGLOBAL other = GlobalAlloc(GHND, 4);
  EXPECT_EQ(DeleteObject(other), FALSE) << "a memory handle is no drawing object";
  EXPECT_EQ(GlobalFree(other), nullptr);
}

TEST(GlobalMemoryTest, ThreadsAllocateAndFreeSafely) {
  // Compared with the count at the start, so blocks left by other tests do not matter.
  const size_t before = LiveObjects().blocks;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        HGLOBAL h = GlobalAlloc(GHND, 64);
        // Writes the last of the 64 bytes, so a block that is too short has a chance to show up.
        static_cast<uint8_t*>(GlobalLock(h))[63] = 1;
        GlobalUnlock(h);
        GlobalFree(h);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(LiveObjects().blocks, before);
}

TEST(GdiTest, MemoryContextsSelectBitmapsAndPalettes) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 3);
  HGDIOBJ stock = SelectObject(dc, bitmap);
  ASSERT_NE(stock, nullptr);
  HDC other = CreateCompatibleDC(dc);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr) << "one bitmap, one context";
  EXPECT_EQ(DeleteObject(bitmap), FALSE) << "still selected";

  BITMAP info{};
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmPlanes * info.bmBitsPixel, 32);

  HPALETTE stockPalette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  WORD count = 0;
  // For a palette, GetObject delivers only the number of entries, as a WORD, hence the result of 2
  // bytes.
  ASSERT_EQ(GetObject(stockPalette, sizeof count, &count), 2);
  EXPECT_EQ(count, 20);
  const PALETTEENTRY two[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  HPALETTE palette = CreatePalette(0x300, two, 2);
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), stockPalette);
  // The result is the entry count of the selected palette: 2 for this one, and 20 once its
  // deletion brings the stock palette back.
  EXPECT_EQ(RealizePalette(dc), 2u);
  EXPECT_EQ(DeleteObject(palette), TRUE);
  EXPECT_EQ(CurrentPalette(dc), stockPalette) << "a deleted palette leaves the stock one";
  EXPECT_EQ(DeleteObject(stockPalette), TRUE) << "stock objects stay";
  EXPECT_EQ(RealizePalette(dc), 20u);

  // SelectObject returns the object it replaces. With the stock bitmap back in dc, the deletion
  // refused above now succeeds.
  EXPECT_EQ(SelectObject(dc, stock), bitmap);
  EXPECT_EQ(DeleteObject(bitmap), TRUE);
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_EQ(DeleteDC(other), TRUE);
  EXPECT_EQ(DeleteDC(dc), TRUE);
  EXPECT_EQ(DeleteDC(dc), FALSE);
  EXPECT_EQ(DeleteDC(GetDC(nullptr)), FALSE) << "the screen stays";
}

TEST(GdiTest, StretchingIsNearestNeighbourAndClipped) {
  // A 2 x 2 DIB: stored bottom-up, so the first stored row is the lower one.
  std::vector<uint8_t> dib(40 + 2 * 8, 0);
  // The 40-byte header says 2 wide, 2 high, 1 plane, 24 bits. A row is 2 * 3 = 6 bytes, padded to
  // 8, so the whole DIB takes 40 + 2 * 8 = 56 bytes.
  orv::WriteLE32(dib.data(), 40);
  orv::WriteLE32(dib.data() + 4, 2);
  orv::WriteLE32(dib.data() + 8, 2);
  orv::WriteLE16(dib.data() + 12, 1);
  orv::WriteLE16(dib.data() + 14, 24);
  const uint8_t rows[16] = {3, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0};  // blue values 1 2 / 3 4
  std::memcpy(dib.data() + 40, rows, 16);

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(dc, 5, 5);
  HGDIOBJ stock = SelectObject(dc, canvas);
  // Each source pixel becomes a 2 x 2 block starting at (1, 1), so row 0 and column 0 of the
  // canvas stay 0.
  ASSERT_TRUE(StretchDIBits(dc, 1, 1, 4, 4, dib.data(), dib.size(), DIB_RGB_COLORS, SRCCOPY));
  int w = 0, h = 0;
  const uint32_t* px = BitmapSurface(canvas, &w, &h);
  std::vector<uint32_t> blue;
  for (int i = 0; i < 25; ++i) blue.push_back(px[i] & 0xFF);
  EXPECT_EQ(blue, (std::vector<uint32_t>{0, 0, 0, 0, 0,  //
                                         0, 1, 1, 2, 2,  //
                                         0, 1, 1, 2, 2,  //
                                         0, 3, 3, 4, 4,  //
                                         0, 3, 3, 4, 4}));
  // Pixel 0 was not drawn on, yet its top byte is already 0xFF.
  EXPECT_EQ(px[0] >> 24, 0xFFu);

  // Copy the lower right quarter over the top left, half size, and off the edge.
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 1, 1, dc, 3, 3, 2, 2, SRCCOPY));
  // The source square from (3, 3) to (4, 4) holds only 4s, so the result is 4 whichever pixel is
  // picked.
  EXPECT_EQ(px[0] & 0xFF, 4u);
  EXPECT_TRUE(BitBlt(dc, 4, 4, 3, 3, dc, 0, 0, SRCCOPY));
  // Only (4, 4) of the 3 x 3 target lies on the canvas. It is index 4 * 5 + 4 = 24 and receives
  // the 4 just put at (0, 0).
  EXPECT_EQ(px[24] & 0xFF, 4u);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 3, 3, dc, 4, 4, SRCCOPY)) << "the source rectangle leaves the bitmap";
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, 0x00EE0086)) << "only plain copies";

  dib[14] = 7;  // an unknown depth
  EXPECT_FALSE(StretchDIBits(dc, 0, 0, 2, 2, dib.data(), dib.size(), DIB_RGB_COLORS, SRCCOPY));
  dib[14] = 24;
  // One byte short of the 56 that the header calls for, so the call must refuse rather than read
  // past the end.
  EXPECT_FALSE(StretchDIBits(dc, 0, 0, 2, 2, dib.data(), dib.size() - 1, DIB_RGB_COLORS, SRCCOPY));
  SelectObject(dc, stock);
  DeleteObject(canvas);
  DeleteDC(dc);
}

TEST(GdiTest, PaintTargetsReceiveClippedBlocks) {
  // Stands in for a 3 x 2 window and records the rectangle of each Put and the first pixel passed.
  struct Recorder : PaintTarget {
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    void Put(int x, int y, int width, int height, const uint32_t* pixels, size_t) override {
      calls.push_back({x, y, width, height});
      first = pixels[0];
    }
    std::vector<std::array<int, 4>> calls;
    uint32_t first = 0;
  } target;
  HDC dc = CreateTargetDC(&target);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 4, 4);
  HGDIOBJ stock = SelectObject(memory, bitmap);
  // Index 5 in a bitmap 4 wide is (1, 1). Drawn at (-1, -1), that pixel lands on (0, 0) of the
  // target, so it must be the first one passed.
  BitmapSurface(bitmap, nullptr, nullptr)[5] = 0xFF123456;
  EXPECT_TRUE(BitBlt(dc, -1, -1, 4, 4, memory, 0, 0, SRCCOPY));
  ASSERT_EQ(target.calls.size(), 1u);
  // The 4 x 4 block covers -1 to 2 in both directions; cut to the 3 x 2 target, it leaves 3
  // columns and 2 rows from (0, 0).
  EXPECT_EQ(target.calls[0], (std::array<int, 4>{0, 0, 3, 2}));
  EXPECT_EQ(target.first, 0xFF123456u);
  EXPECT_TRUE(BitBlt(dc, 5, 5, 2, 2, memory, 0, 0, SRCCOPY)) << "nothing visible, nothing to do";
  EXPECT_EQ(target.calls.size(), 1u);
  SelectObject(memory, stock);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteDC(dc);
}

TEST(GdiTest, DibitsComeBackWithTheNearestPaletteColour) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 1);
  uint32_t* px = BitmapSurface(bitmap, nullptr, nullptr);
  px[0] = 0xFF101010;
  px[1] = 0xFFF0E0F0;
  px[2] = 0xFF808080;
  const PALETTEENTRY entries[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {128, 128, 128, 0}};
  HPALETTE palette = CreatePalette(0x300, entries, 3);
  // The palette goes into the screen context because that is the one handed to GetDIBits. The
  // former one is kept, to be selected again at the end.
  HPALETTE before = SelectPalette(screen, palette, FALSE);
  // Room for the 40-byte header and a full table of 256 four-byte colours, as 8 bits per pixel
  // allow.
  std::vector<uint8_t> info(40 + 4 * 256, 0);
  orv::WriteLE32(info.data(), 40);
  orv::WriteLE32(info.data() + 4, 3);
  orv::WriteLE32(info.data() + 8, 1);
  orv::WriteLE16(info.data() + 12, 1);
  orv::WriteLE16(info.data() + 14, 8);
  // With a null buffer no pixels are delivered, but the call still reports the one line.
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, nullptr, 0, info.data(), info.size(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(orv::ReadLE32(info.data() + 20), 0u) << "the image size is left to the caller";
  std::vector<uint8_t> bits(4, 0xEE);
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, bits.data(), bits.size(), info.data(), info.size(), DIB_RGB_COLORS), 1);
  // 0x10 is 16 away from black and 112 from grey, so it gives index 0; the light pixel gives 1 and
  // the exact grey 2. The fourth byte pads the row to 4 and is written as 0 over the 0xEE.
  EXPECT_EQ(bits, (std::vector<uint8_t>{0, 1, 2, 0}));
  // Colour 1 starts at byte 40 + 4, and its third byte is red in a DIB colour table.
  EXPECT_EQ(info[40 + 4 + 2], 255) << "the palette became the colour table";
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, bits.data(), 3, info.data(), info.size(), DIB_RGB_COLORS), 0)
      << "too small a buffer";
  SelectPalette(screen, before, FALSE);
  DeleteObject(palette);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST(GdiTest, TheBusyCursorSeamNests) {
  int depth = 0, most = 0;
  // most keeps the deepest nesting seen, so it still shows 2 after both cursors are gone.
  SetBusyCursorSeam([&] { most = std::max(most, ++depth); }, [&] { --depth; });
  {
    BusyCursor outer;
    BusyCursor inner;
    EXPECT_EQ(depth, 2);
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(most, 2);
  // The callbacks refer to the local depth and most, so they must be removed before the test
  // returns.
  SetBusyCursorSeam(nullptr, nullptr);
  PushBusyCursor();  // headless: nothing happens
  PopBusyCursor();
}

}  // namespace
