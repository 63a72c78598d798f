#pragma once

// The per-pixel table lookup of tagged rows. The vector paths are chosen at
// run time from what the processor offers; the scalar path is the fallback and
// what they are tested against.

#include <cstddef>

#include "orv/export.h"
#include "orv/wintypes.h"

namespace tagged {
enum class TranslatePath { Fastest, Scalar };

// Each pixel of in becomes the low byte of its table entry in out: 8-bit pixels
// index 256 entries, 16-bit pixels 4096 by their 12 low bits, stored high byte
// first when highByteFirst. out may be in, or for 16-bit pixels lie before it.
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                             bool highByteFirst, TranslatePath path = TranslatePath::Fastest);
}  // namespace tagged
