/*
 * Builds and splits integers byte by byte with shifts, so the result depends neither on the host's
 * byte order nor on the alignment of p. The signed and floating-point forms go through the
 * unsigned ones and keep their bit pattern. The caller must supply as many bytes at p as the field
 * is wide: 2, 4 or 8.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Byte-exact field access for files and wire formats: never cast a struct onto bytes.
namespace orv {

inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
  // 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadLE64(const uint8_t* p) {
  return static_cast<uint64_t>(ReadLE32(p)) | (static_cast<uint64_t>(ReadLE32(p + 4)) << 32);
}
inline int16_t ReadLE16s(const uint8_t* p) { return static_cast<int16_t>(ReadLE16(p)); }
// Same bits read as two's complement: FF FF FF FF gives -1.
inline int32_t ReadLE32s(const uint8_t* p) { return static_cast<int32_t>(ReadLE32(p)); }
inline float ReadLEFloat(const uint8_t* p) {
  uint32_t bits = ReadLE32(p);
  float f;
  // Copies the bits instead of converting the value; a pointer cast would break the aliasing
  // rules.
  std::memcpy(&f, &bits, 4);
  return f;
}
inline double ReadLEDouble(const uint8_t* p) {
  uint64_t bits = ReadLE64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

inline void WriteLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
  // The cast keeps the low 8 bits of each shift: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteLEFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  WriteLE32(p, bits);
}
inline void WriteLEDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  WriteLE64(p, bits);
}

inline uint16_t ReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t ReadBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint64_t ReadBE64(const uint8_t* p) {
  // The high half comes first, at p, the reverse of ReadLE64.
  return (static_cast<uint64_t>(ReadBE32(p)) << 32) | static_cast<uint64_t>(ReadBE32(p + 4));
}
inline double ReadBEDouble(const uint8_t* p) {
  uint64_t bits = ReadBE64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
inline void WriteBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void WriteBE32(uint8_t* p, uint32_t v) {
  // Shifts run 24, 16, 8, 0, so 0x12345678 is stored as 12 34 56 78.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void WriteBE64(uint8_t* p, uint64_t v) {
  WriteBE32(p, static_cast<uint32_t>(v >> 32));
  WriteBE32(p + 4, static_cast<uint32_t>(v));
}
inline void WriteBEDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  WriteBE64(p, bits);
}

}  // namespace orv
