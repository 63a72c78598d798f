/*
 * Packs the palette to and from byte triples and looks indices up in it; Decode() and Encode()
 * check no size, so callers supply 768 bytes.
 */
#include "colour/col_palette.h"

void CColPalette::SetGreyRamp() {
  for (int i = 0; i < kEntries; ++i) {
    BYTE v = static_cast<BYTE>(i);
    m_entries[i] = Srgb{v, v, v};
  }
}

void CColPalette::Decode(const BYTE* b) {
  for (int i = 0; i < kEntries; ++i) m_entries[i] = Srgb{b[3 * i], b[3 * i + 1], b[3 * i + 2]};
}

void CColPalette::Encode(BYTE* b) const {
  for (int i = 0; i < kEntries; ++i) {
    b[3 * i] = m_entries[i].red;
    b[3 * i + 1] = m_entries[i].green;
    b[3 * i + 2] = m_entries[i].blue;
  }
}

bool CColPalette::ExpandIndices(const BYTE* indices, DWORD count, BYTE* dst, DWORD dstSize) const {
  // Multiplied in 64 bits, because a count of 2^30 would otherwise wrap to 0 and pass.
  if (static_cast<uint64_t>(count) * 4 > dstSize) return false;
  for (DWORD i = 0; i < count; ++i) {
    const Srgb& e = m_entries[indices[i]];
    dst[4 * i] = e.red;
    dst[4 * i + 1] = e.green;
    dst[4 * i + 2] = e.blue;
    dst[4 * i + 3] = 0;
  }
  return true;
}
