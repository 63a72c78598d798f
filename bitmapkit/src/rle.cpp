#include "dib.h"
#include "orv/bmp_runs.h"

using namespace bitmapkit;

extern "C" HGLOBAL RLEtoDIB(HGLOBAL dib) {
  constexpr const char* kNoDib = "RLEtoDIB: Keine DIB vorhanden!";
  Source src(dib, {kNoDib, "RLEtoDIB: Keine Unterstützung für OS/2-Bitmaps!"});
  if (!src.Ok()) return nullptr;
  if (src.H().compression == BI_RGB) {
    Fail("RLEtoDIB: Es liegt keine RLE-Bitmap vor!");
    return nullptr;
  }
  // A few bytes of runs may claim a huge image that an early end of it
  // leaves empty: such a size is not believed, rather than expanded.
  const auto width = static_cast<uint32_t>(src.H().width), height = static_cast<uint32_t>(src.H().height);
  if (!orv::RunsCanFill(src.BitsBytes(), width, height)) {
    Fail(kNoDib);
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
  // A stream cut before its last row is no picture: the missing rows would
  // read as colour 0.
  if (orv::ExpandBmpRuns(src.Bits(), src.BitsBytes(), h.bitCount == 4, width, height, out.Bits(),
                         static_cast<ptrdiff_t>(out.Stride())) != orv::BmpRuns::Complete) {
    Fail(kNoDib);
    return nullptr;
  }
  return out.Release();
}
