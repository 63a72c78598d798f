/*
 * Makes new DIBs from an existing one: a whole copy, a cut-out rectangle, or a half-size version
 * built from alternate pixels of alternate rows. Source checks the input first, and a refusal
 * there ends the call. The two resizing functions then fill a Header, let NewDib allocate a zeroed
 * block, copy the colour table and pass the rows to a helper that works on packed bytes, so no
 * colour is computed. The caller owns the returned handle.
 */
#include <algorithm>
#include <cstring>

#include "dib.h"

using namespace bitmapkit;

namespace {

// The byte at index i of a row, 0 past the row's end.
uint8_t ByteAt(const uint8_t* row, uint64_t rowBytes, uint64_t i) { return i < rowBytes ? row[i] : 0; }

// The leftmost pixel sits in the highest bits of a byte, so a crop that starts inside a byte joins
// two neighbouring source bytes. width must be at least 1, since width - 1 would wrap; CropDIB
// refuses 0 beforehand.
void CropRow(const uint8_t* src, uint64_t srcBytes, uint8_t* dst, int bitCount, uint32_t x, uint32_t width) {
  switch (bitCount) {
    case 1: {
      // For x = 10 and width = 5, first is 1, shift is 2 and n is 1: the output byte is src[1] <<
      // 2 joined with src[2] >> 6.
      const uint64_t first = x >> 3;
      const unsigned shift = x & 7;
      const uint64_t n = ((width - 1) >> 3) + 1;
      for (uint64_t k = 0; k < n; ++k) {
        const unsigned hi = ByteAt(src, srcBytes, first + k), lo = ByteAt(src, srcBytes, first + k + 1);
        dst[k] = static_cast<uint8_t>(shift ? (hi << shift) | (lo >> (8 - shift)) : hi);
      }
      break;
    }
    case 4: {
      const uint64_t first = x >> 1;
      const uint64_t n = ((width - 1) >> 1) + 1;
      for (uint64_t k = 0; k < n; ++k) {
        const unsigned hi = ByteAt(src, srcBytes, first + k), lo = ByteAt(src, srcBytes, first + k + 1);
        // An odd x starts on a low nibble: x = 3 pairs the low half of src[1] with the high half
        // of src[2].
        dst[k] = static_cast<uint8_t>((x & 1) ? ((hi << 4) | (lo >> 4)) : hi);
      }
      break;
    }
    case 8: std::memcpy(dst, src + x, width); break;
    case 24: std::memcpy(dst, src + 3 * uint64_t{x}, 3 * uint64_t{width}); break;
    default: break;  // other depths stay zero
  }
}

void HalveRow(const uint8_t* src, uint8_t* dst, int bitCount, int32_t newWidth) {
  switch (bitCount) {
    case 1:
      for (int32_t k = 0; k < newWidth / 8; ++k) {
        const unsigned a = src[2 * k], b = src[2 * k + 1];
        // Bits 7, 5, 3 and 1 are pixels 0, 2, 4 and 6 of a byte, so a = 0xA0 and b = 0 give 0xC0.
        dst[k] = static_cast<uint8_t>(((a >> 7) & 1) << 7 | ((a >> 5) & 1) << 6 | ((a >> 3) & 1) << 5 |
                                      ((a >> 1) & 1) << 4 | ((b >> 7) & 1) << 3 | ((b >> 5) & 1) << 2 |
                                      ((b >> 3) & 1) << 1 | ((b >> 1) & 1));
      }
      break;
    case 4:
      for (int32_t k = 0; k < newWidth / 2; ++k)
        dst[k] = static_cast<uint8_t>((src[2 * k] & 0xF0) | (src[2 * k + 1] >> 4));
      break;
    case 8:
      for (int32_t i = 0; i < newWidth; ++i) dst[i] = src[2 * i];
      break;
    case 24:
      for (int32_t i = 0; i < newWidth; ++i) std::memcpy(dst + 3 * i, src + 6 * i, 3);
      break;
    default: break;
  }
}

}  // namespace

extern "C" {

HGLOBAL CopyDIB(HGLOBAL dib) {
  Source src(dib, {"CopyDIB: Keine DIB vorhanden!"});
  if (!src.Ok()) return nullptr;
  HGLOBAL copy = winsys::GlobalAlloc(GHND, src.Size());
  Locked out(copy);
  if (!out.Data()) {
    // The handle can exist although locking it failed; out then holds no lock to undo.
    if (copy) winsys::GlobalFree(copy);
    Fail("CopyDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  std::memcpy(out.Data(), src.Data(), src.Size());
  return copy;
}

// y counts stored rows, so in a bottom-up DIB it is measured from the bottom edge.
HGLOBAL CropDIB(HGLOBAL dib, UINT x, UINT y, UINT width, UINT height) {
  constexpr const char* kNoDib = "CropDIB: Keine DIB vorhanden!";
  Source src(dib, {kNoDib, "CropDIB: Keine Unterstützung für OS/2-Bitmaps!",
                   "CropDIB: Keine Unterstützung für RLE-Bitmaps!"});
  if (!src.Ok()) return nullptr;
  // The rectangle is clamped to the image; an empty rest is refused.
  const auto srcWidth = static_cast<UINT>(src.H().width), srcHeight = static_cast<UINT>(src.H().height);
  if (x >= srcWidth || y >= srcHeight || width == 0 || height == 0) {
    Fail(kNoDib);
    return nullptr;
  }
  // x is below srcWidth here, so the subtraction cannot wrap: 100 wide, x = 90 and width = 50
  // leave 10.
  width = std::min(width, srcWidth - x);
  height = std::min(height, srcHeight - y);

  Header h;
  h.width = static_cast<int32_t>(width);
  h.height = static_cast<int32_t>(height);
  h.bitCount = src.H().bitCount;
  // Colours() is the resolved count, 256 for an 8-bit DIB whose clrUsed is 0. Header and table
  // room must agree, or readers look for the rows in the wrong place.
  h.clrUsed = src.Colours();
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, h.bitCount) * height);
  NewDib out(h, src.Colours());
  if (!out.Ok()) {
    Fail("CropDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  CopyTable(out.Table(), src.Table(), src.Colours());
  for (UINT j = 0; j < height; ++j) CropRow(src.Row(y + j), src.Stride(), out.Row(j), h.bitCount, x, width);
  return out.Release();
}

HGLOBAL SmallSizeDIB(HGLOBAL dib) {
  Source src(dib, {"SmallSizeDIB: Keine DIB vorhanden!", "SmallSizeDIB: Keine Unterstützung für OS/2-Bitmaps!",
                   "SmallSizeDIB: Es liegt eine RLE-DIB vor!"});
  if (!src.Ok()) return nullptr;
  Header h = src.H();
  // An odd last column or row is dropped: 5 x 5 becomes 2 x 2, taken from columns and rows 0 and
  // 2.
  h.width /= 2;
  h.height /= 2;
  h.clrUsed = h.clrImportant = src.Colours();
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, h.bitCount) * static_cast<uint64_t>(h.height));
  NewDib out(h, src.Colours());
  if (!out.Ok()) {
    Fail("SmallSizeDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  CopyTable(out.Table(), src.Table(), src.Colours());
  for (int32_t j = 0; j < h.height; ++j) HalveRow(src.Row(2 * j), out.Row(j), h.bitCount, h.width);
  return out.Release();
}

}  // extern "C"
