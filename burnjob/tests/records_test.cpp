// The records that cross the engine's boundary: their defaults byte for byte,
// padding included, against images built here.

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "burnjob/engrave_records.h"
#include "toolpad/toolpad.h"

namespace {

template <typename T>
std::vector<unsigned char> Bytes(const T& record) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &record, sizeof(T));
  return b;
}

void PutWord(std::vector<unsigned char>& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void PutDword(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void PutDouble(std::vector<unsigned char>& b, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = (bits >> (8 * i)) & 0xFF;
}

TEST(Records, DefaultsAreZeroExceptTheirDefaultValues) {
  std::vector<unsigned char> setup(736, 0);
  PutWord(setup, 0x000, 736);
  PutDouble(setup, 0x1B8, 100.0);  // vertical zoom
  PutDword(setup, 0x1D0, 1);       // centred
  std::vector<unsigned char> init(48, 0);
  PutWord(init, 0x00, 48);
  PutDword(init, 0x20, 1);  // emulation; the callback at 0x28 null

  // Dirty memory first, so that only the constructors can make it right.
  alignas(CEngraveSetup) unsigned char raw[sizeof(CEngraveSetup)];
  std::memset(raw, 0xA5, sizeof raw);
  auto* placed = new (raw) CEngraveSetup;
  EXPECT_EQ(Bytes(*placed), setup);
  placed->~CEngraveSetup();

  alignas(SENGRAVEINIT) unsigned char rawInit[sizeof(SENGRAVEINIT)];
  std::memset(rawInit, 0xA5, sizeof rawInit);
  auto* placedInit = new (rawInit) SENGRAVEINIT;
  EXPECT_EQ(Bytes(*placedInit), init);

  alignas(SUTILSINIT) unsigned char rawUtils[sizeof(SUTILSINIT)];
  std::memset(rawUtils, 0xA5, sizeof rawUtils);
  auto* placedUtils = new (rawUtils) SUTILSINIT;
  // Its three fields; the padding behind the native pointer is no interface.
  EXPECT_EQ(placedUtils->bEmulation, 1);
  EXPECT_EQ(placedUtils->pfnHdwCallback, nullptr);
  EXPECT_EQ(placedUtils->dwReserved, 0u);
}

}  // namespace
