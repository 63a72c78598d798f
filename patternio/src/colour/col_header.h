#pragma once

// The 256-byte header of the colour formats (".GRT", ".C08", ".C15", ".C24",
// ".X24") and where it puts the overview, palette and information text. Older
// files have a 100-byte header (bit 0 of wColFlags clear): their overview
// starts at 100, and they have no room for the words of the data start or the
// positions of the extra blocks.

#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

struct ORV_EXPORT SColHeader {
  static constexpr DWORD kSize = 256;
  static constexpr DWORD kLegacySize = 100;

  static constexpr WORD kFlagFullHeader = 0x0001;  // wColFlags: 256-byte layout
  static constexpr WORD kFlagSepBlock = 0x0004;    // wColFlags: a separation block is present
  static constexpr WORD kFlag2Raster = 0x0002;     // wColFlags2: a raster block is present

  DWORD dwDataBase = 0;
  DWORD dwRows = 0;
  DWORD dwPixels = 0;
  DWORD dwDropPx = 0;
  DWORD dwResX = 0;  // pixels per mm x 1000
  DWORD dwResY = 0;
  WORD wColours = 0;
  WORD wColFlags = 0;
  WORD wColFlags2 = 0;
  int16_t w0 = 0;
  int16_t w1 = 0;
  int16_t w2 = 0;
  DWORD dwRasterPos = 0;
  DWORD dwSepPos = 0;
  // The bytes as read: fields this program does not interpret are written
  // back as they came.
  BYTE abImage[kSize] = {};

  void Clear() { *this = SColHeader(); }
  // Takes every field from 256 bytes (a 100-byte header takes its fields from
  // the first 100; the rest is not header and is not looked at).
  void Decode(const BYTE* bytes);
  // Writes the image with every field put in; a 100-byte header writes the
  // first 100 bytes only.
  void Encode(BYTE* bytes) const;

  bool IsFullLayout() const { return (wColFlags & kFlagFullHeader) != 0; }
  DWORD HeaderBytes() const { return IsFullLayout() ? kSize : kLegacySize; }
  bool HasRasterBlock() const { return (wColFlags2 & kFlag2Raster) != 0; }
  bool HasSepBlock() const { return (wColFlags & kFlagSepBlock) != 0; }

  // File position of row 0. The stored base and words are summed modulo 2^32,
  // as the writers stored them (the base may wrap below 0).
  DWORD DataStart() const;
  // Sets the base so that DataStart() gives start with the words as they are.
  void SetDataStart(DWORD start);
};

// Where the parts before the data lie, by layout and overview size.
struct ORV_EXPORT SColLayout {
  DWORD overviewPos = 0;
  DWORD overviewBytes = 0;  // bytes of overview the layout has room for
  DWORD palettePos = 0;
  DWORD infoPos = 0;
  DWORD infoEnd = 0;  // first byte behind the information text

  static constexpr DWORD kPaletteBytes = 768;
  static constexpr DWORD kInfoBytes = 1024;

  static SColLayout For(bool fullLayout, DWORD overviewBytes);
};
