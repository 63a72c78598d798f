#pragma once

// Three channel rows of bytes into one 16-bit word per pixel, stored low byte
// first: the word is the OR of one table entry per channel. The vector path is
// chosen at run time; the scalar path is the fallback and what it is tested
// against.

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/vector_path.h"
#include "orv/wintypes.h"

namespace burnjob {

struct PlaneWordTables {
  BYTE low[3][256] = {};  // the word's low byte, by channel and that channel's byte
  BYTE high[3][256] = {};
  void Set(int channel, int byte, uint16_t word) {
    low[channel][byte] = static_cast<BYTE>(word);
    high[channel][byte] = static_cast<BYTE>(word >> 8);
  }
};

// dst gets 2 x pixels bytes; it must not overlap the channel rows. By the
// widest usable path, or by the path given (one the processor runs).
ORV_EXPORT void PackPlaneWords(const BYTE* c0, const BYTE* c1, const BYTE* c2, BYTE* dst, size_t pixels,
                               const PlaneWordTables& tables);
ORV_EXPORT void PackPlaneWords(const BYTE* c0, const BYTE* c1, const BYTE* c2, BYTE* dst, size_t pixels,
                               const PlaneWordTables& tables, orv::VectorPath path);

}  // namespace burnjob
