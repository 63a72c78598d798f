/*
 * Reduces a DIB to a fixed palette of 2 or 16 colours while spreading the rounding error over
 * neighbouring pixels. The exported functions give Chain a first stage that yields a 24-bit DIB
 * and a reducer as the second. A reducer checks its input, allocates the result, fills the colour
 * table and lets WalkPixels call back per pixel; the callback stores an index and returns the
 * colour chosen, from which the error follows.
 */
#include <new>
#include <vector>

#include "diffusion.h"
#include "dib.h"

using namespace bitmapkit;

namespace {

// The fixed 16 colours of the 4-bit reducer.
constexpr Rgb kSixteen[16] = {
    {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0},   {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

// Both reducers diffuse into the DIB they are given: every caller hands them a
// DIB of its own.
HGLOBAL ToOneBit(HGLOBAL dib) {
  Source src(dib, {"_DIB24To1: Keine DIB vorhanden!", "_DIB24To1: Keine Unterstützung für OS/2-Bitmaps!", nullptr, 24,
                   "_DIB24To1: Es liegt keine 24-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  Header h = src.H();
  h.bitCount = 1;
  h.clrUsed = h.clrImportant = 2;
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, 1) * static_cast<uint64_t>(h.height));
  NewDib out(h, 2);
  if (!out.Ok()) {
    Fail("_DIB24To1: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  // Entry 1 becomes white. Entry 0 is not written here and has to be black already, because the
  // callback reports {0, 0, 0} for it.
  out.Table()[4] = out.Table()[5] = out.Table()[6] = 255;
  WalkPixels(
      h.width, h.height, true, [&](int32_t i) { return src.WritableRow(i); },
      [&](int32_t i, int32_t j, const Rgb& c) {
        // The weights add up to 256, so bit 15 is set from a grey of 128 upwards: 128 gives 32768
        // and white, 127 gives 32512 and black.
        if (((151 * c.g + 28 * c.b + 77 * c.r) & 0x8000) == 0) return Rgb{0, 0, 0};
        // The first pixel is the highest bit, so pixel 10 sets 0x20 in byte 1. The OR relies on
        // rows that start out as zero.
        out.Row(i)[j >> 3] |= static_cast<uint8_t>(0x80 >> (j & 7));
        return Rgb{255, 255, 255};
      },
      [](int32_t) {});
  return out.Release();
}

HGLOBAL ToFourBits(HGLOBAL dib) {
  Source src(dib, {"_DIB24To4: Keine DIB vorhanden!", "_DIB24To4: Keine Unterstützung für OS/2-Bitmaps!", nullptr, 24,
                   "_DIB24To4: Es liegt keine 24-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  Header h = src.H();
  h.bitCount = 4;
  h.clrUsed = h.clrImportant = 16;
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, 4) * static_cast<uint64_t>(h.height));
  NewDib out(h, 16);
  if (!out.Ok()) {
    Fail("_DIB24to4: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  std::vector<uint8_t> cube;
  try {
    cube.resize(32768);
  } catch (const std::bad_alloc&) {
    Fail("_DIB24To4: Zu wenig Speicher für Farbwürfel vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  for (int k = 0; k < 16; ++k) {
    uint8_t* q = out.Table() + 4 * k;
    q[0] = static_cast<uint8_t>(kSixteen[k].b);
    q[1] = static_cast<uint8_t>(kSixteen[k].g);
    q[2] = static_cast<uint8_t>(kSixteen[k].r);
  }
  // The nearest colour is worked out once per 15-bit cell, which spares each pixel a search
  // through the 16 entries.
  for (int c = 0; c < 32768; ++c) cube[c] = static_cast<uint8_t>(Nearest(CellColour(c), kSixteen, 16));
  WalkPixels(
      h.width, h.height, true, [&](int32_t i) { return src.WritableRow(i); },
      [&](int32_t i, int32_t j, const Rgb& c) {
        const uint8_t index = cube[CellOf(c.r, c.g, c.b)];
        // Even pixels take the high nibble: pixel 5 lands in the low half of byte 2.
        out.Row(i)[j >> 1] |= static_cast<uint8_t>((j & 1) ? index : index << 4);
        return kSixteen[index];
      },
      [](int32_t) {});
  return out.Release();
}

}  // namespace

extern "C" {

// 24-bit input needs no widening, but the copy keeps the diffusion out of the caller's pixels.
HGLOBAL DIB24To1(HGLOBAL dib) { return Chain(dib, "DIB24To1: Keine DIB vorhanden!", CopyDIB, ToOneBit); }
HGLOBAL DIB8To1(HGLOBAL dib) { return Chain(dib, "DIB8To1: Keine DIB vorhanden!", DIB8To24, ToOneBit); }
HGLOBAL DIB4To1(HGLOBAL dib) { return Chain(dib, "DIB4To1: Keine DIB vorhanden!", DIB4To24, ToOneBit); }
HGLOBAL DIB24To4(HGLOBAL dib) { return Chain(dib, "DIB24To4: Keine DIB vorhanden!", CopyDIB, ToFourBits); }
HGLOBAL DIB8To4(HGLOBAL dib) { return Chain(dib, "DIB8To4: Keine DIB vorhanden!", DIB8To24, ToFourBits); }

}  // extern "C"
