/*
 * Translates between the laser controller's byte frames and numbers. Frames consist of 16-bit
 * words, low byte first, and end in a checksum that starts at kChecksumStart and wraps at 16 bits.
 * BuildStatus is the counterpart of ParseStatus, which yields nothing when the sum does not match.
 */
#include "cylmain/lasers/data_packet.h"

#include <cmath>

namespace lasers {
namespace {

WORD WordAt(const BYTE* bytes, int index) {
  // The bytes 0x34, 0x12 give 0x1234.
  return static_cast<WORD>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

void PutWord(BYTE* bytes, int index, WORD value) {
  bytes[2 * index] = static_cast<BYTE>(value & 0xFF);
  bytes[2 * index + 1] = static_cast<BYTE>(value >> 8);
}

}  // namespace

std::optional<SDataPacket> ParseStatus(const StatusFrame& frame) {
  WORD sum = kChecksumStart;
  for (int i = 0; i < 11; ++i) sum = static_cast<WORD>(sum + WordAt(frame.data(), i));
  if (sum != WordAt(frame.data(), 11)) return std::nullopt;
  // Status values are signed: the word 0xFFFF is read as -1.
  auto word = [&](int i) { return static_cast<int16_t>(WordAt(frame.data(), i)); };
  SDataPacket packet;
  for (int i = 0; i < 3; ++i) {
    packet.sSetPoint[i] = word(i);
    packet.sActual[i] = word(3 + i);
    packet.sControl[i] = word(6 + i);
  }
  packet.sTemperature = word(9);
  packet.sData = word(10);
  return packet;
}

StatusFrame BuildStatus(const std::array<int16_t, 11>& words) {
  StatusFrame frame{};
  WORD sum = kChecksumStart;
  for (int i = 0; i < 11; ++i) {
    const WORD w = static_cast<WORD>(words[i]);
    PutWord(frame.data(), i, w);
    sum = static_cast<WORD>(sum + w);
  }
  PutWord(frame.data(), 11, sum);
  return frame;
}

CommandFrame BuildCommand(const std::array<WORD, 3>& setPoints, BYTE code, BYTE dataByte) {
  CommandFrame frame{};
  WORD sum = kChecksumStart;
  for (int i = 0; i < 3; ++i) {
    PutWord(frame.data(), i, setPoints[i]);
    sum = static_cast<WORD>(sum + setPoints[i]);
  }
  PutWord(frame.data(), 3, static_cast<WORD>(code | (dataByte << 8)));
  // The sum takes code and data byte singly, not the word they share: code 1 with data 2 travels
  // as 0x0201 but adds 3.
  sum = static_cast<WORD>(sum + code + dataByte);
  PutWord(frame.data(), 4, sum);
  return frame;
}

BYTE DataByteFromSetup(double setupValue) {
  // Tenths, cut off and not rounded: 12.39 gives 123, and 25.5 or more gives 255.
  const double scaled = std::trunc(setupValue * 10.0);
  if (!(scaled > 0.0)) return 0;  // NaN too
  return scaled >= 255.0 ? BYTE{255} : static_cast<BYTE>(scaled);
}

WORD ClampSetPoint(int value) {
  if (value < 0) return 0;
  return value > kMaxSetPoint ? kMaxSetPoint : static_cast<WORD>(value);
}

bool SendNeeded(const SDataPacket& packet, const std::array<WORD, 3>& toSend, bool force) {
  if (force) return true;
  for (int i = 0; i < 3; ++i)
    if (packet.sSetPoint[i] != static_cast<int>(toSend[i])) return true;
  return false;
}

}  // namespace lasers
