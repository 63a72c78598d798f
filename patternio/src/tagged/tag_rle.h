#pragma once

// The run-length forms of compressed rows: bytes for 8-bit files, 16-bit
// words for 16-bit files. A first unit 0 is one value for the whole row, a
// first unit of the top bit alone (128, 32768) a row stored unpacked; else
// packets: c below the top bit repeats the next unit c times, c at or above
// it carries c minus the top bit units as they stand. Decoding stops at the
// end of the encoded units as well as at the pixel count.

#include <cstddef>

#include "orv/export.h"
#include "orv/vector_path.h"
#include "orv/wintypes.h"

namespace tagged {
constexpr int kDecodeMissing = -1001;

// Decodes count pixels from start into target + offset; in holds inUnits units.
ORV_EXPORT int DecodeBytes(const BYTE* in, size_t inUnits, DWORD start, BYTE* target, DWORD offset, DWORD count);
ORV_EXPORT int DecodeWords(const WORD* in, size_t inUnits, DWORD start, WORD* target, DWORD offset, DWORD count);
// The same for words stored high byte first, as the files hold them; in holds 2 x inUnits bytes.
ORV_EXPORT int DecodeStoredWords(const BYTE* in, size_t inUnits, DWORD start, WORD* target, DWORD offset,
                                 DWORD count);
// A whole row (start 0, offset 0): the same pixels, and the pixels the stream
// does not cover cleared; faster, since short packets may be written whole
// units at a time into pixels a later packet or the clearing writes again.
// By the widest usable path, or by the path given (one the processor runs).
ORV_EXPORT int DecodeRowBytes(const BYTE* in, size_t inUnits, BYTE* target, DWORD count);
ORV_EXPORT int DecodeRowBytes(const BYTE* in, size_t inUnits, BYTE* target, DWORD count, orv::VectorPath path);
ORV_EXPORT int DecodeRowStoredWords(const BYTE* in, size_t inUnits, WORD* target, DWORD count);
ORV_EXPORT int DecodeRowStoredWords(const BYTE* in, size_t inUnits, WORD* target, DWORD count,
                                    orv::VectorPath path);
}  // namespace tagged
