#pragma once

// What the laser controller reports and what it is sent: the status packet
// (24 bytes, twelve little-endian words) and the set-point command (10 bytes,
// five words), both closed by a checksum that starts at 7849.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include "orv/export.h"
#include "orv/wintypes.h"

struct SDataPacket {
  int16_t sSetPoint[3] = {};
  int16_t sActual[3] = {};
  int16_t sControl[3] = {};
  int16_t sTemperature = 0;
  int16_t sSuction = 0;
  int16_t sData = 0;
  std::time_t tTime = 0;   // local wall time of reception, seconds
  uint64_t nReceivedMs = 0;  // winsys clock at reception, for staleness
  BYTE bEngraving = 0;
};

namespace lasers {

constexpr WORD kChecksumStart = 7849;
constexpr int kStatusBytes = 24;
constexpr int kCommandBytes = 10;
constexpr WORD kMaxSetPoint = 4095;
constexpr BYTE kCodeNormal = 1;
constexpr BYTE kCodeForced = 5;

using StatusFrame = std::array<BYTE, kStatusBytes>;
using CommandFrame = std::array<BYTE, kCommandBytes>;

// The status words 0 to 10 into a packet (context fields left as they are);
// nullopt when the checksum word does not match.
ORV_EXPORT std::optional<SDataPacket> ParseStatus(const StatusFrame& frame);
// A status frame with a valid checksum (the simulated controller uses it).
ORV_EXPORT StatusFrame BuildStatus(const std::array<int16_t, 11>& words);
ORV_EXPORT CommandFrame BuildCommand(const std::array<WORD, 3>& setPoints, BYTE code, BYTE dataByte);
// Setup value x 10, truncated, in 0..255.
ORV_EXPORT BYTE DataByteFromSetup(double setupValue);
// A configured set-point in 0..4095; a negative one would wrap in 16 bits.
ORV_EXPORT WORD ClampSetPoint(int value);
// The monitor sends when forced or when the controller reports other set-points.
ORV_EXPORT bool SendNeeded(const SDataPacket& packet, const std::array<WORD, 3>& toSend, bool force);
// Bit 7 of the data word's low byte.
inline bool DataWordFlag(const SDataPacket& packet) { return (packet.sData & 0x80) != 0; }

}  // namespace lasers
