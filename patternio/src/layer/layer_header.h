#pragma once

// The layer record of one screen as the component fills and stores it:
// 2032 bytes, little-endian, handed to the component by address. Fields are
// read and written one by one at their offsets; bytes nobody names (the
// component's own and the reserved ones) travel unchanged.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "compbridge/compbridge.h"
#include "orv/wintypes.h"

class SLayerHeader {
 public:
  static constexpr DWORD kSize = compbridge::kLayerRecordBytes;
  enum Offset : size_t {
    kRows = 0,
    kPixels = 4,
    kDropMm = 8,
    kResX = 16,
    kResY = 24,
    kFlag = 32,  // read as a byte, written as a 16-bit value
    kRepeatWidth = 40,
    kRepeatHeight = 48,
    kDrop = 56,
    kHorizontalRes = 64,
    kVerticalRes = 72,
    kRepeats = 80,
    kCount = 84,
    kCircumference = 88,
    kPlotCircumference = 96,
    kWidth = 104,
    kPlotHeight = 112,
    kBegin = 120,
    kStartX = 128,
    kStartY = 136,
    kSpeed = 144,
    kFocus = 152,
    kPower = 160,
    kPulseExtension = 168,
    kEngraveMode = 176,
    kPlotMode = 178,
    kRasterType = 180,
    kThreshold = 182,
    kLayerState = 184,
    kRasterWidth = 192,
    kRasterAngle = 200,
    kRasterName = 208,
    kGraph = 230,
    kLongRemark = 998,
  };
  static constexpr size_t kRasterNameBytes = 22;
  static constexpr size_t kLongRemarkBytes = 1024;
  static constexpr int kGraphEntries = 256;
  // Layer state: every parameter is in error.
  static constexpr WORD kAllInError = 2;

  // The initial values.
  SLayerHeader();

  BYTE* Data() { return m_bytes.data(); }
  const BYTE* Data() const { return m_bytes.data(); }

  DWORD U32(size_t at) const;
  WORD U16(size_t at) const;
  BYTE U8(size_t at) const { return m_bytes[at]; }
  // A value that is no finite number reads as 0.
  double F64(size_t at) const;
  void SetU32(size_t at, DWORD value);
  void SetU16(size_t at, WORD value);
  void SetF64(size_t at, double value);
  // The text of a fixed field, up to its first zero.
  std::string Text(size_t at, size_t size) const;
  // Bounded and zero-padded; the last byte of the field stays zero.
  void SetText(size_t at, size_t size, std::string_view text);
  WORD Graph(int i) const { return U16(kGraph + 2 * static_cast<size_t>(i)); }
  void SetGraph(int i, WORD value) { SetU16(kGraph + 2 * static_cast<size_t>(i), value); }

 private:
  std::array<BYTE, kSize> m_bytes{};
};
