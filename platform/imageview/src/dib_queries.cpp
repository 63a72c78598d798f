/*
 * Reads and changes the header and colour table of a packed DIB, and hands drawing, palette and
 * bitmap creation to the bitmap library. The size query and the colour-table setter reach the
 * header through a scope guard, which checks the block's size, locks it and unlocks it on every
 * return. The resolution query takes a header pointer instead, so there the caller keeps the block
 * locked.
 */
#include <algorithm>
#include <cstdlib>

#include "bitmapkit/bitmapkit.h"
#include "imageview/imageview.h"

namespace {

// The DIB's header for as long as the object lives; null when the handle is
// unknown or too small for a header.
class LockedHeader {
 public:
  explicit LockedHeader(HGLOBAL dib) : dib_(dib) {
    if (dib_ && winsys::GlobalSize(dib_) >= sizeof(BITMAPINFOHEADER))
      header_ = static_cast<BITMAPINFOHEADER*>(winsys::GlobalLock(dib_));
  }
  ~LockedHeader() {
    if (header_) winsys::GlobalUnlock(dib_);
  }
  // A copy would unlock the same block a second time.
  LockedHeader(const LockedHeader&) = delete;
  LockedHeader& operator=(const LockedHeader&) = delete;
  BITMAPINFOHEADER* Get() const { return header_; }

 private:
  HGLOBAL dib_;
  BITMAPINFOHEADER* header_ = nullptr;
};

}  // namespace

DWORD ORVBMP_GetDIBSize(HGLOBAL dib) {
  LockedHeader header(dib);
  if (!header.Get() || header.Get()->biWidth <= 0 || header.Get()->biHeight == 0) return 0;
  // Each side is capped at 16 bits so that a large width cannot spill into the height: 70000 is
  // reported as 65535.
  const DWORD width = static_cast<DWORD>(std::min<LONG>(header.Get()->biWidth, 0xFFFF));
  // A negative height marks a top-down DIB; only its magnitude is reported.
  const DWORD height = static_cast<DWORD>(std::min<LONG>(std::abs(header.Get()->biHeight), 0xFFFF));
  return width | (height << 16);
}

UINT ORVBMP_SetDIBPalentry(HGLOBAL dib, UINT start, UINT count, const PALETTEENTRY* entries) {
  LockedHeader header(dib);
  // With exactly this header size the colour table starts at header + 1, where it is written
  // below.
  if (!header.Get() || !entries || header.Get()->biSize != sizeof(BITMAPINFOHEADER)) return 0;
  const size_t colours = static_cast<size_t>(GetColorsInPalette(header.Get()));
  // The colour table must lie inside the block as well as inside the header's count.
  const size_t room = (winsys::GlobalSize(dib) - sizeof(BITMAPINFOHEADER)) / sizeof(RGBQUAD);
  // Added as size_t, so a large start and count do not wrap at 32 bits. With 256 colours, start
  // 250 and count 10 end at 256 and set 6 entries.
  const size_t end = std::min({colours, room, static_cast<size_t>(start) + count});
  if (start >= end) return 0;
  auto* table = reinterpret_cast<RGBQUAD*>(header.Get() + 1);
  for (size_t i = start; i < end; ++i) {
    const PALETTEENTRY& e = entries[i - start];
    table[i] = {e.peBlue, e.peGreen, e.peRed, 0};
  }
  return static_cast<UINT>(end - start);
}

BOOL ORVBMP_DrawDIBEx(HDC dc, int x, int y, HGLOBAL dib, HPALETTE palette) {
  if (!dc || !dib) return FALSE;
  return DrawDIB(dc, dib, palette, x, y) ? TRUE : FALSE;
}

double ORVBMP_GetResDPMM(const BITMAPINFOHEADER* header, int x) {
  if (!header) return 0.0;
  const LONG perMetre = x ? header->biXPelsPerMeter : header->biYPelsPerMeter;
  return perMetre > 0 ? perMetre / 1000.0 : 0.0;
}

HPALETTE ORVBMP_CreateDIBPalette(HGLOBAL dib) { return CreateDIBPalette(dib); }

HBITMAP ORVBMP_DIBToDDB(HGLOBAL dib, HPALETTE palette) { return DIBtoDDB(dib, palette); }
