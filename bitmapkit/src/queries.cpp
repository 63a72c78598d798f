#include "dib.h"

using namespace bitmapkit;

namespace {
// The header fields are read from any DIB the checks accept, compressed or not.
int HeaderField(HGLOBAL dib, const char* noDib, int32_t Header::*field) {
  Source src(dib, {noDib});
  return src.Ok() ? src.H().*field : 0;
}
}  // namespace

extern "C" {

int GetDIBWidth(HGLOBAL dib) { return HeaderField(dib, "GetDIBWidth: Keine DIB vorhanden!", &Header::width); }

int GetDIBHeight(HGLOBAL dib) { return HeaderField(dib, "GetDIBHeight: Keine DIB vorhanden!", &Header::height); }

int GetDIBBitPerPixel(HGLOBAL dib) {
  Source src(dib, {"GetDIBBitPerPixel: Keine DIB vorhanden!"});
  return src.Ok() ? src.H().bitCount : 0;
}

int GetColorsInPalette(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  return static_cast<int>(ColourCount(ReadHeader(reinterpret_cast<const uint8_t*>(header))));
}

BYTE* GetDIBBits(const BITMAPINFOHEADER* header) {
  if (!header) return nullptr;
  // The caller's block is writable; the pointer only moves past header and table.
  auto* p = reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(header));
  return p + 40 + 4 * static_cast<size_t>(GetColorsInPalette(header));
}

WORD DIBGetVersion() { return 0x1000; }

}  // extern "C"
