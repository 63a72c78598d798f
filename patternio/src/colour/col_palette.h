#pragma once

// The 256-entry palette of the colour formats, stored as 768 bytes of
// {red, green, blue}.

#include <array>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"

class ORV_EXPORT CColPalette {
 public:
  static constexpr int kEntries = 256;
  static constexpr DWORD kBytes = 3 * kEntries;

  void Clear() { m_entries.fill(Srgb{}); }
  // Entry i = (i, i, i): the palette of a grey file.
  void SetGreyRamp();
  void Decode(const BYTE* bytes);
  void Encode(BYTE* bytes) const;

  // Indices beyond 255 read as black and are not stored.
  Srgb Get(WORD index) const { return index < kEntries ? m_entries[index] : Srgb{}; }
  void Set(WORD index, const Srgb& entry) {
    if (index < kEntries) m_entries[index] = entry;
  }

  // The palette view of an 8-bit overview: each index byte becomes
  // {red, green, blue, 0}. Writes 4 x count bytes; false when dst is too short.
  bool ExpandIndices(const BYTE* indices, DWORD count, BYTE* dst, DWORD dstSize) const;

 private:
  std::array<Srgb, kEntries> m_entries{};
};
