#pragma once

// Records that cross the machine libraries (facade, driver, card library and
// engine). Records without a pointer keep their interface layout exactly; the
// block record keeps its field order with a native data pointer.

#include <cstddef>

#include "orv/wintypes.h"

// Machine groups and types of SMASCHINENTYPE.
constexpr int MASCHINENGRUPPE_PLOTTER = 1;
constexpr int MASCHINENGRUPPE_ENGRAVER2 = 2;
constexpr int MASCHINENGRUPPE_ENGRAVER3 = 3;
constexpr int MASCHINENGRUPPE_MULTIBEAM = 4;
constexpr int MASCHINENGRUPPE_FLEXO5 = 5;
constexpr int MASCHINENGRUPPE_FLEXO6 = 6;
constexpr int MASCHINENGRUPPE_NONE = 7;

constexpr int MASCHINENTYPE_NONE = 0;
constexpr int MASCHINENTYPE_FLEXOQOR = 37;
constexpr int MASCHINENTYPE_QORMIRL = 38;

// Block data formats (SBLOCKDATA::dwDataFormat and the engraving preparation).
constexpr DWORD DATAFORMAT_THREEPLANE16 = 0;
constexpr DWORD DATAFORMAT_PACKEDBITS = 1;
constexpr DWORD DATAFORMAT_SINGLEBEAM16 = 3;

// The machine-type record: 12 bytes, passed by value between the libraries.
struct SMASCHINENTYPE {
  WORD wClass;  // 2 for the one known machine, 0 none
  WORD wPad;    // not set by the builder, not read
  int32_t nGruppe;
  int32_t nType;
};
static_assert(sizeof(SMASCHINENTYPE) == 12);
static_assert(offsetof(SMASCHINENTYPE, nGruppe) == 4);
static_assert(offsetof(SMASCHINENTYPE, nType) == 8);

// A record is valid when it names a class, a type and a real group.
inline bool IsValidMaschinenType(const SMASCHINENTYPE& t) {
  return t.wClass != 0 && t.nType != 0 && t.nGruppe != MASCHINENGRUPPE_NONE;
}

// The engraving preparation record: 48 bytes, passed by value to the driver.
struct SGRAVURVORBEREITEN {
  WORD wPlotOrEngrave;
  WORD wRowsCompressed;
  WORD wModeFlagA;
  WORD wModeFlagB;
  DWORD dwPulsesPerTurn;
  WORD wRowPixels;
  WORD wPad0E;
  double dbPulseExtension;
  double dbSpeedMS;
  DWORD dwPlotHeightPI;
  WORD wStartYPulses;
  WORD wPad26;
  DWORD dwDataFormat;
  DWORD dwPad2C;
};
static_assert(sizeof(SGRAVURVORBEREITEN) == 48);
static_assert(offsetof(SGRAVURVORBEREITEN, dwPulsesPerTurn) == 0x08);
static_assert(offsetof(SGRAVURVORBEREITEN, wRowPixels) == 0x0C);
static_assert(offsetof(SGRAVURVORBEREITEN, dbPulseExtension) == 0x10);
static_assert(offsetof(SGRAVURVORBEREITEN, dbSpeedMS) == 0x18);
static_assert(offsetof(SGRAVURVORBEREITEN, dwPlotHeightPI) == 0x20);
static_assert(offsetof(SGRAVURVORBEREITEN, wStartYPulses) == 0x24);
static_assert(offsetof(SGRAVURVORBEREITEN, dwDataFormat) == 0x28);

// The block record: one drum revolution of data for the laser card. The field
// order is the interface's; pData is a native pointer, so on x86-64 the
// pointer is aligned to 8 and the record is 96 bytes instead of 84.
struct SBLOCKDATA {
  DWORD dwTriggerPending;
  BYTE* pData;
  DWORD dwBitsPerPixel;
  DWORD dwBlockPixels;
  DWORD dwByteLength;
  DWORD dwAdvanceSteps;
  DWORD dwReserved18;
  DWORD dwReserved1C;
  DWORD dwPixelOffset;
  DWORD dwRowPulses;
  DWORD dwCardType;
  WORD wBank;
  BYTE bReserved2E;
  BYTE bPad2F;
  DWORD dwDataFormat;
  DWORD dwReserved34[8];
};
static_assert(sizeof(void*) == 8, "the block record's layout below is the 64-bit one");
static_assert(sizeof(SBLOCKDATA) == 96);
static_assert(offsetof(SBLOCKDATA, dwTriggerPending) == 0);
static_assert(offsetof(SBLOCKDATA, pData) == 8);
static_assert(offsetof(SBLOCKDATA, dwBitsPerPixel) == 16);
static_assert(offsetof(SBLOCKDATA, dwBlockPixels) == 20);
static_assert(offsetof(SBLOCKDATA, dwByteLength) == 24);
static_assert(offsetof(SBLOCKDATA, dwAdvanceSteps) == 28);
static_assert(offsetof(SBLOCKDATA, dwReserved18) == 32);
static_assert(offsetof(SBLOCKDATA, dwReserved1C) == 36);
static_assert(offsetof(SBLOCKDATA, dwPixelOffset) == 40);
static_assert(offsetof(SBLOCKDATA, dwRowPulses) == 44);
static_assert(offsetof(SBLOCKDATA, dwCardType) == 48);
static_assert(offsetof(SBLOCKDATA, wBank) == 52);
static_assert(offsetof(SBLOCKDATA, bReserved2E) == 54);
static_assert(offsetof(SBLOCKDATA, bPad2F) == 55);
static_assert(offsetof(SBLOCKDATA, dwDataFormat) == 56);
static_assert(offsetof(SBLOCKDATA, dwReserved34) == 60);

// A new block record: every field 0 except the data format, 1.
inline SBLOCKDATA NewBlockData() {
  SBLOCKDATA b{};
  b.dwDataFormat = DATAFORMAT_PACKEDBITS;
  return b;
}

// The card information record: 12 bytes, returned by value.
struct SCARDINFO {
  DWORD dwFirst;        // first word of the card library's record
  DWORD dwMemoryBytes;  // card memory in bytes
  DWORD dwCardType;     // the engine branches on 2
};
static_assert(sizeof(SCARDINFO) == 12);

// The progress and state callback: code, value, context (pointer-wide).
using HDWCALLBACK = int (*)(WORD code, double value, DWORD_PTR context);
