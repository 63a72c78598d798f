#include <algorithm>

#include "dib.h"

using namespace bitmapkit;

namespace {

// Expands the runs into the zeroed rows of out. A run may reach into the
// row's padding (a writer may fill it): what lies past the width is dropped.
// False when a run, a delta or an absolute run reaches past the padded row,
// past the last row or past the end of the data; the data simply ending is
// the end of the image.
bool Expand(const uint8_t* s, size_t length, bool fourBits, NewDib& out, int32_t width, int32_t height) {
  const int64_t padded = static_cast<int64_t>(out.Stride()) * (fourBits ? 2 : 1);
  int64_t x = 0, y = 0;
  auto put = [&](int64_t px, unsigned value) {
    if (px >= width) return;
    uint8_t* row = out.Row(y);
    if (fourBits)
      row[px >> 1] |= static_cast<uint8_t>((value & 15) << ((px & 1) ? 0 : 4));
    else
      row[px] = static_cast<uint8_t>(value);
  };
  size_t pos = 0;
  while (pos + 2 <= length) {
    const unsigned count = s[pos], value = s[pos + 1];
    pos += 2;
    if (count > 0) {
      if (y >= height || x + count > padded) return false;
      for (unsigned i = 0; i < count; ++i)
        put(x + i, fourBits ? ((i & 1) ? value & 15 : value >> 4) : value);
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of image
        return true;
      case 2:  // delta
        if (pos + 2 > length) return false;
        x += s[pos];
        y += s[pos + 1];
        pos += 2;
        if (x > padded || y > height) return false;
        break;
      default: {  // absolute run, padded to 16 bits
        const size_t bytes = fourBits ? (value + 1) / 2 : value;
        const size_t even = (bytes + 1) & ~size_t{1};
        if (pos + bytes > length || y >= height || x + value > padded) return false;
        for (unsigned i = 0; i < value; ++i) {
          const unsigned b = s[pos + (fourBits ? i / 2 : i)];
          put(x + i, fourBits ? ((i & 1) ? b & 15 : b >> 4) : b);
        }
        x += value;
        pos += std::min(even, length - pos);
        break;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" HGLOBAL RLEtoDIB(HGLOBAL dib) {
  constexpr const char* kNoDib = "RLEtoDIB: Keine DIB vorhanden!";
  Source src(dib, {kNoDib, "RLEtoDIB: Keine Unterstützung für OS/2-Bitmaps!"});
  if (!src.Ok()) return nullptr;
  if (src.H().compression == BI_RGB) {
    Fail("RLEtoDIB: Es liegt keine RLE-Bitmap vor!");
    return nullptr;
  }
  Header h;
  h.width = src.H().width;
  h.height = src.H().height;
  h.bitCount = src.H().bitCount;
  h.clrUsed = src.Colours();
  const uint64_t image = Stride(h.width, h.bitCount) * static_cast<uint64_t>(h.height);
  h.sizeImage = static_cast<uint32_t>(std::min<uint64_t>(image, kMaxDibBytes));
  NewDib out(h, src.Colours());
  if (!out.Ok()) {
    Fail("RLEtoDIB: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  CopyTable(out.Table(), src.Table(), src.Colours());
  if (!Expand(src.Bits(), src.BitsBytes(), h.bitCount == 4, out, h.width, h.height)) {
    Fail(kNoDib);
    return nullptr;
  }
  return out.Release();
}
