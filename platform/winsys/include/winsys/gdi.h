#pragma once

// The project's stand-in for the Windows memory and drawing calls that the
// bitmap code uses: movable global memory, palettes, bitmaps as 32-bit
// surfaces, memory and screen device contexts and the busy cursor.
//
// Every object lives in one table behind a lock; a handle is a number in that
// table, never a pointer. A freed or unknown handle is refused, and numbers are
// not reused, so a stale handle cannot reach a newer object. All calls are
// thread-safe; two threads must still not work on one object's memory at once.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "orv/export.h"
#include "orv/wintypes.h"

using HGLOBAL = struct HGLOBAL__*;
using HPALETTE = struct HPALETTE__*;
using HBITMAP = struct HBITMAP__*;
using HDC = struct HDC__*;
using HGDIOBJ = void*;  // any of the drawing objects above
using HWND = struct HWND__*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using COLORREF = DWORD;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// What GetObject reports of a bitmap; bmBits is always null here.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD CBM_INIT = 0x04;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int DEFAULT_PALETTE = 15;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

namespace winsys {

// ---- Global memory ----------------------------------------------------------
// Blocks are movable in name only: a lock gives the block's address, which stays
// put until the block is freed or reallocated. GlobalSize is the size asked for.
ORV_EXPORT HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Refused (null) while the block is locked, so that no locked pointer dangles.
// The content is kept up to the smaller size; new bytes are zero with
// GMEM_ZEROINIT.
ORV_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
ORV_EXPORT void* GlobalLock(HGLOBAL block);
// TRUE while the block stays locked, FALSE once the last lock is gone.
ORV_EXPORT BOOL GlobalUnlock(HGLOBAL block);
ORV_EXPORT size_t GlobalSize(HGLOBAL block);  // 0 for an unknown handle
// Null when freed, the handle itself when it was unknown.
ORV_EXPORT HGLOBAL GlobalFree(HGLOBAL block);

// ---- Palettes -----------------------------------------------------------------
ORV_EXPORT HPALETTE CreatePalette(WORD version, const PALETTEENTRY* entries, UINT count);
// Copies up to count entries from start; the number copied (0 when unknown).
ORV_EXPORT UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);
// DEFAULT_PALETTE: the 20 entries every device context starts with. Stock
// objects survive DeleteObject.
ORV_EXPORT HGDIOBJ GetStockObject(int which);

// ---- Bitmaps ------------------------------------------------------------------
// A device-dependent bitmap is a 32-bit surface: top-down rows of width words,
// each 0xFFRRGGBB (the layout of QImage::Format_RGB32).
ORV_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// From a packed DIB (header, colour table, rows) of the given size: uncompressed
// 1, 4, 8, 16 (5-5-5), 24 or 32 bits, bottom-up. With CBM_INIT the pixels are
// taken over, an index beyond the colour table reading as black; without it the
// surface stays black. Null when the DIB does not fit its size.
ORV_EXPORT HBITMAP CreateDIBitmap(HDC dc, const void* packedDib, size_t dibBytes, DWORD init, UINT usage);
// Reads rows of a bitmap as a DIB. info holds a 40-byte header with width,
// height, planes, depth and compression set. Without bits only the header is
// checked (biSizeImage is left as it is) and 1 is returned; with bits the colour
// table (the selected palette's first entries for 1, 4 and 8 bits) goes behind
// the header and the rows (nearest palette colour for 1, 4 and 8 bits) into
// bits. Returns the lines copied, 0 on failure.
ORV_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, size_t bitsBytes,
                         void* info, size_t infoBytes, UINT usage);
// The surface of a bitmap for the framework's image view (null when unknown).
ORV_EXPORT uint32_t* BitmapSurface(HBITMAP bitmap, int* width, int* height);

// ---- Device contexts ----------------------------------------------------------
// What a device context draws into when it is not a memory context: the
// framework's painter, or nothing (the headless screen). Put receives a block
// of finished 0xFFRRGGBB pixels, top-down, stride in pixels, already clipped
// to the target's width and height.
class ORV_EXPORT PaintTarget {
 public:
  virtual ~PaintTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Put(int x, int y, int width, int height, const uint32_t* pixels, size_t stride) = 0;
};

// The screen context (headless: draws nowhere). One shared context; ReleaseDC
// gives it back.
ORV_EXPORT HDC GetDC(HWND window);
ORV_EXPORT int ReleaseDC(HWND window, HDC dc);
// A memory context with a 1 x 1 stock bitmap selected.
ORV_EXPORT HDC CreateCompatibleDC(HDC dc);
// A context that draws into target (the caller keeps it alive until DeleteDC).
ORV_EXPORT HDC CreateTargetDC(PaintTarget* target);
ORV_EXPORT BOOL DeleteDC(HDC dc);

// Selects a bitmap into a memory context; the previous one, null when refused
// (not a memory context, or a bitmap already selected elsewhere).
ORV_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
ORV_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The number of entries of the selected palette, GDI_ERROR when unknown.
ORV_EXPORT UINT RealizePalette(HDC dc);
ORV_EXPORT HPALETTE CurrentPalette(HDC dc);
ORV_EXPORT HBITMAP CurrentBitmap(HDC dc);
// The previous mode, 0 when refused.
ORV_EXPORT int SetStretchBltMode(HDC dc, int mode);
// bmp: BITMAP (sizeof), palette: WORD entry count. Bytes written, 0 when unknown.
ORV_EXPORT int GetObject(HGDIOBJ object, int bytes, void* out);
ORV_EXPORT BOOL DeleteObject(HGDIOBJ object);

// Copies with SRCCOPY only; a nearest-neighbour stretch. Parts outside the
// destination are clipped. A source rectangle reaching outside the source
// bitmap is refused.
ORV_EXPORT BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
ORV_EXPORT BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                           int srcWidth, int srcHeight, DWORD rop);
// Draws a whole packed DIB (as CreateDIBitmap reads it) at x, y, stretched to
// width x height.
ORV_EXPORT BOOL StretchDIBits(HDC dst, int x, int y, int width, int height, const void* packedDib,
                              size_t dibBytes, UINT usage, DWORD rop);

// Counts of live objects (tests find leaks with them).
struct ObjectCounts {
  size_t blocks, palettes, bitmaps, contexts;
};
ORV_EXPORT ObjectCounts LiveObjects();

// ---- Busy cursor ----------------------------------------------------------------
// The application installs the cursor change (Qt: an override cursor); headless
// nothing happens. Pushes and pops nest.
ORV_EXPORT void SetBusyCursorSeam(std::function<void()> push, std::function<void()> pop);
ORV_EXPORT void PushBusyCursor();
ORV_EXPORT void PopBusyCursor();

// Shows the busy cursor for the lifetime of the object.
class BusyCursor {
 public:
  BusyCursor() { PushBusyCursor(); }
  ~BusyCursor() { PopBusyCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace winsys
