#pragma once

// Bit and byte coding for pattern rows: PackBits, bits to bytes and back,
// rotation, repeat, zoom, pixel counting, inversion, graph translation.
//
// Conventions for every routine:
// - A 1-bit row is MSB first: pixel 0 is bit 7 of byte 0. Padding bits of the
//   last byte are written as 0 and ignored when counting a plain row.
// - A compressed 1-bit row is the plain row coded with PackBits as in TIFF.
// - In a byte-per-pixel row a pixel is set when its byte is not 0.
// - Every buffer comes with its length; a routine never reads or writes past
//   it. A routine that refuses its arguments returns FALSE and writes nothing
//   (a null pointer is accepted only with a length of 0).
// - Two-buffer routines refuse overlapping source and destination.
// - All routines but the emulation switch are stateless and thread-safe.

#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

// ---- PackBits -------------------------------------------------------------

// Results of the PackBits routines. Anything but ASM_PACKBITS_OK writes nothing.
enum AsmPackBitsResult : int {
  ASM_PACKBITS_OK = 0,
  ASM_PACKBITS_BAD_ARGUMENT = 1,  // null pointer with a nonzero length
  ASM_PACKBITS_TRUNCATED = 2,     // source ends inside a run, or before the row is complete
  ASM_PACKBITS_MALFORMED = 3,     // the runs decode to more bytes than the row holds
  ASM_PACKBITS_NO_ROOM = 4,       // destination too short for the result
};

// Largest encoding of srcLen bytes: srcLen + ceil(srcLen / 128), saturated.
ORV_EXPORT DWORD ASM_PackBitsMaxEncodedSize(DWORD srcLen);

// Codes src; *written = encoded length. Runs of 2 or more start a repeat, a
// literal breaks only for a run of 3 or more; the no-op header 128 is never
// written. Needs dstSize of at least the encoded length.
ORV_EXPORT int ASM_PackBitsEncode(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                  DWORD* written);

// Decodes all of src; *written = decoded length. Header 128 is skipped. A
// refused stream leaves *written as it was; dst may then hold the runs before
// the fault, and nothing past dstSize is written.
ORV_EXPORT int ASM_PackBitsDecode(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                  DWORD* written);

// Tells whether src decodes to exactly rowBytes bytes (OK, TRUNCATED or MALFORMED).
ORV_EXPORT int ASM_PackBitsCheckRow(const BYTE* src, DWORD srcLen, DWORD rowBytes);

// ---- bits to bytes and back -------------------------------------------------

// Plain 1-bit row to one byte per pixel: dst[i] = value for a set bit, else 0,
// for i < pixels. Needs srcLen >= ceil(pixels / 8) and dstSize >= pixels.
ORV_EXPORT BOOL ASM_BitByteCodierungPX(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                       DWORD pixels, BYTE value);

// The same for a compressed row of srcLen bytes, which must decode to exactly
// ceil(pixels / 8) bytes (ASM_PackBitsCheckRow says why not).
ORV_EXPORT BOOL ASM_BitByteCodierungLL(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                       DWORD pixels, BYTE value);

// One byte per pixel to a plain 1-bit row: bit i = (src[i] != 0) for i < count.
// Writes ceil(count / 8) bytes. Needs srcLen >= count and dstSize >= ceil(count / 8).
ORV_EXPORT BOOL ASM_ByteBitCodierungPX(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                       DWORD count);

// Bit `bit` of value, bit 0 the least significant; 0 for bit 32 and above.
ORV_EXPORT BOOL ASM_Bit(DWORD value, DWORD bit);

// ---- counting and the emptiness test -----------------------------------------

// *set = set bits among the first pixels bits of a plain row (padding ignored).
// Needs srcLen >= ceil(pixels / 8).
ORV_EXPORT BOOL ASM_GetSettedPixelPX(const BYTE* src, DWORD srcLen, DWORD pixels, DWORD* set);

// *set = set bits of everything a compressed row of srcLen bytes decodes to.
// FALSE for a truncated row or a count beyond 32 bits.
ORV_EXPORT BOOL ASM_GetSettedPixelLL(const BYTE* src, DWORD srcLen, DWORD* set);

// Number of nonzero bytes of a byte-per-pixel row; 0 for a null row.
ORV_EXPORT DWORD ASM_GetSettedPixelGRT(const BYTE* row, DWORD len);

// *empty = 1 when no byte of the row is nonzero (a row of length 0 is empty).
ORV_EXPORT BOOL ASM_SearchEmptyGRT(const BYTE* row, DWORD len, BOOL* empty);

// ---- row transforms --------------------------------------------------------

// Rotates srcLen bytes towards higher positions: dst[(i + shift) mod srcLen] = src[i].
// Needs dstSize >= srcLen.
ORV_EXPORT BOOL ASM_ByteVerdrehen(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                  DWORD shift);

// Writes the srcLen source bytes repeats times back to back (0 times writes
// nothing). Needs dstSize >= srcLen * repeats.
ORV_EXPORT BOOL ASM_ByteAufrapportieren(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                        DWORD repeats);

// In place: every byte b becomes 255 - b (for packed bits: every bit flips).
ORV_EXPORT BOOL ASM_InvertGRTBuffer(BYTE* row, DWORD len);

// In place: every byte b becomes table[b]. Needs tableLen >= 256.
ORV_EXPORT BOOL ASM_GrtReiheTransformieren(BYTE* row, DWORD len, const BYTE* table, DWORD tableLen);

// ---- zoom ------------------------------------------------------------------

// Resamples to count bytes: dst[i] = src[min(floor(i * factor), srcLen - 1)],
// so factor is source pixels per output pixel. Mode 1 (nearest pixel) is the
// only mode; others are refused, as are a factor below 0, NaN or infinite,
// srcLen 0 with count > 0, and dstSize < count.
ORV_EXPORT BOOL ASM_Zoom(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD count,
                         double factor, WORD mode);

// The zoom keeps no reference buffer, so there is nothing to release.
ORV_EXPORT void ASM_ClearReferenzZoomBuffer();

// ---- colour, interpolation, emulation ------------------------------------------

// In place on count 4-byte elements {X, Y, Z, pad} -> {R, G, B, pad}: X, Y, Z
// read as fractions of 255, sRGB (D65) matrix, clamped, sRGB transfer curve,
// rounded. Needs dataSize >= 4 * count.
ORV_EXPORT BOOL ASM_ConvertXYZToRGB(BYTE* data, DWORD dataSize, DWORD count);

// Focus voltage: the three words are millivolts at 0, 500 and 1000 um; the value
// at focus (clamped to 0..1000 um, NaN read as 0) is linear between them, in volts.
ORV_EXPORT double ASM_GetLinearInterpoliertenWert(DWORD mvAt0, DWORD mvAt500, DWORD mvAt1000,
                                                  double focusUm);

// The machine's emulation flag, process-wide; the routines work the same either way.
ORV_EXPORT void ASM_SetEmulation(BOOL emulation);
ORV_EXPORT BOOL ASM_GetEmulation();
