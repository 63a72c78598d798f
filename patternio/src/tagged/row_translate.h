#pragma once

// The per-pixel table lookup of tagged rows. The vector paths are chosen at
// run time from what the processor offers (and the process allows); the
// scalar path is the fallback and what they are tested against.

#include <cstddef>

#include "orv/export.h"
#include "orv/vector_path.h"
#include "orv/wintypes.h"

namespace tagged {

// Each pixel of in becomes the low byte of its table entry in out: 8-bit pixels
// index 256 entries, 16-bit pixels 4096 by their 12 low bits, stored high byte
// first when highByteFirst. out may be in, or for 16-bit pixels lie before it.
// By the widest usable path, or by the path given (one the processor runs).
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                             bool highByteFirst);
ORV_EXPORT void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                             bool highByteFirst, orv::VectorPath path);
}  // namespace tagged
