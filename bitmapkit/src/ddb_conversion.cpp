/*
 * Converts between packed DIBs and device-dependent bitmaps through a screen DC with the given
 * palette. Towards a bitmap, run-length data is first expanded into a temporary DIB. Towards a
 * DIB, GetDIBits runs twice: once to complete the header, then, after the block has grown, to
 * deliver the pixels.
 */
#include "dib.h"
#include "palette_selection.h"

using namespace bitmapkit;

extern "C" {

HBITMAP DIBtoDDB(HGLOBAL dib, HPALETTE palette) {
  constexpr const char* kNoDib = "DIBtoDDB: Keine DIB vorhanden!";
  Source src(dib, {kNoDib, kNoDib});
  if (!src.Ok()) return nullptr;
  if (src.H().compression != BI_RGB) {
    const OwnedDib plain(RLEtoDIB(dib));
    // The recursion works on the expanded copy, which plain frees once the bitmap has been
    // created.
    return plain ? DIBtoDDB(plain.Get(), palette) : nullptr;
  }
  ScreenDc screen;
  PaletteSelection selection(screen.Get(), palette);
  HBITMAP bitmap = winsys::CreateDIBitmap(screen.Get(), src.Data(), src.Size(), CBM_INIT, DIB_RGB_COLORS);
  if (!bitmap) Fail(kNoDib);
  return bitmap;
}

HGLOBAL DDBtoDIB(HBITMAP bitmap, HPALETTE palette, WORD bitsPerPixel, DWORD compression) {
  BITMAP info{};
  if (!bitmap || !winsys::GetObject(bitmap, sizeof info, &info)) {
    Fail("DDBtoDIB: Keine DDB vorhanden!");
    return nullptr;
  }
  if (!palette) palette = static_cast<HPALETTE>(winsys::GetStockObject(DEFAULT_PALETTE));
  Header h;
  h.width = info.bmWidth;
  h.height = info.bmHeight;
  // A depth of 0 means the bitmap's own: 1 plane of 8 bits gives 8, hence 256 colours and
  // infoBytes = 1064.
  h.bitCount = bitsPerPixel ? bitsPerPixel : static_cast<uint16_t>(info.bmPlanes * info.bmBitsPixel);
  h.compression = compression;
  h.clrUsed = ColourCount(h);
  const size_t infoBytes = 40 + 4 * static_cast<size_t>(h.clrUsed);

  HGLOBAL block = winsys::GlobalAlloc(GHND, infoBytes);
  if (!block) {
    Fail("DDBtoDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  OwnedDib owned(block);
  ScreenDc screen;
  PaletteSelection selection(screen.Get(), palette);
  {
    // This lock must end before GlobalReAlloc, because a locked block cannot be moved.
    Locked head(block);
    WriteHeader(head.Data(), h);
    // With a null bits pointer, GetDIBits only fills in the header, including the image size.
    if (!winsys::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(h.height), nullptr, 0, head.Data(), infoBytes,
                           DIB_RGB_COLORS)) {
      Fail("DDBtoDIB: Fehler in GetDIBits bei Datenübertragung!");
      return nullptr;
    }
    h = ReadHeader(head.Data());
    if (h.sizeImage == 0) {
      // Plain rows can be sized from width, height and depth; run-length data cannot, so a missing
      // size is an error here.
      if (h.compression != BI_RGB) {
        Fail("DDBtoDIB: Fehler in GetDIBits bei RLE-DIBs!");
        return nullptr;
      }
      const uint64_t image = Stride(h.width, h.bitCount) * static_cast<uint64_t>(h.height);
      if (image > kMaxDibBytes) {
        Fail("DDBtoDIB: Zu wenig Speicher für DIB vorhanden!");
        return nullptr;
      }
      h.sizeImage = static_cast<uint32_t>(image);
      WriteHeader(head.Data(), h);
    }
  }
  const uint64_t total = infoBytes + uint64_t{h.sizeImage};
  if (total > kMaxDibBytes || !winsys::GlobalReAlloc(block, static_cast<size_t>(total), GHND)) {
    Fail("DDBtoDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  Locked whole(block);
  if (!winsys::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(h.height), whole.Data() + infoBytes, h.sizeImage,
                         whole.Data(), infoBytes, DIB_RGB_COLORS)) {
    Fail("DDBtoDIB: Fehler in GetDIBits bei Datenübertragung!");
    return nullptr;
  }
  // Release stops owned from freeing the block; whole unlocks it afterwards, on leaving the
  // function.
  return owned.Release();
}

}  // extern "C"
