#pragma once

#include <string>

// The 256-byte separation header: size, resolution, open area and the engraver
// and plotter settings of one colour separation. A separation file starts with
// it; a grey colour file may carry one as an extra block. The record in memory
// keeps the file's offsets; on disk it is read and written field by field.

#include <cstddef>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"

struct SSep4Data {
  float fStartDeltaX = 0.0f;
  float fStartDeltaY = 0.0f;
  float fPulsverlaeng = 0.0f;
};

struct ORV_EXPORT Ssepheader {
  static constexpr DWORD kSize = 256;
  static constexpr WORD kFlagCompressed = 0x0001;
  static constexpr WORD kFlagOverview = 0x0002;
  static constexpr WORD kFlagSep4Data = 0x0008;
  // The largest separation the check lets through.
  static constexpr DWORD kMaxRows = 384000;
  static constexpr DWORD kMaxPixels = 128000;

  LONG lData = 0;
  float fRevnr = 0.0f;
  char szCustomer[20] = {};
  char szDate[20] = {};
  DWORD dwPixelX = 0;
  DWORD dwPixelY = 0;
  DWORD dwDrop = 0;
  float fResx = 0.0f;
  float fResy = 0.0f;
  float fOparea = 0.0f;
  WORD wSepFlags = 0;
  WORD wReserved74 = 0;
  WORD wEngraveCount = 0;
  WORD wPlotCount = 0;
  WORD wEngraverValid = 0;
  WORD wPlotterValid = 0;
  DWORD dwRepeats = 0;
  float fSumfang = 0.0f;
  float fBas = 0.0f;
  float fHas = 0.0f;
  float fGhres = 0.0f;
  float fDruckbreite = 0.0f;
  float fGravurbeginn = 0.0f;
  float fCutspeed = 0.0f;
  float fEngrfokus = 0.0f;
  float fLaserpower = 0.0f;
  WORD wEngraveMode = 0;
  WORD wEngraveTime = 0;
  float fHaf = 0.0f;
  float fBaf = 0.0f;
  float fPlhres = 0.0f;
  float fPlothoehe = 0.0f;
  float fPlotbreite = 0.0f;
  float fPlotbeginn = 0.0f;
  float fPlotfokus = 0.0f;
  float fPlotpower = 0.0f;
  float fPlotspeed = 0.0f;
  WORD wPlotMode = 0;
  WORD wPlotTime = 0;
  char szRemark[28] = {};
  DWORD dwOverviewPos = 0;
  BYTE abReserved200[4] = {};
  SSep4Data sep4data;
  BYTE abReserved216[40] = {};

  // Every field from / into exactly kSize bytes, little-endian. The reserved
  // fields are carried as read and written back unchanged.
  void FromBytes(const BYTE* bytes);
  void ToBytes(BYTE* bytes) const;
};
static_assert(sizeof(Ssepheader) == 256);
static_assert(offsetof(Ssepheader, fRevnr) == 4);
static_assert(offsetof(Ssepheader, szCustomer) == 8);
static_assert(offsetof(Ssepheader, szDate) == 28);
static_assert(offsetof(Ssepheader, dwPixelX) == 48);
static_assert(offsetof(Ssepheader, fResx) == 60);
static_assert(offsetof(Ssepheader, wSepFlags) == 72);
static_assert(offsetof(Ssepheader, wEngraveCount) == 76);
static_assert(offsetof(Ssepheader, wPlotterValid) == 82);
static_assert(offsetof(Ssepheader, dwRepeats) == 84);
static_assert(offsetof(Ssepheader, fLaserpower) == 120);
static_assert(offsetof(Ssepheader, wEngraveMode) == 124);
static_assert(offsetof(Ssepheader, fHaf) == 128);
static_assert(offsetof(Ssepheader, fPlotspeed) == 160);
static_assert(offsetof(Ssepheader, wPlotMode) == 164);
static_assert(offsetof(Ssepheader, szRemark) == 168);
static_assert(offsetof(Ssepheader, dwOverviewPos) == 196);
static_assert(offsetof(Ssepheader, sep4data) == 204);
static_assert(offsetof(Ssepheader, abReserved216) == 216);

// Tests and mends one float field within min .. max. A NaN, an infinity or the
// all-ones pattern becomes 0.0; that and a clamp into the range log a line and
// give 0. name is the field name in the log lines.
ORV_EXPORT BOOL CheckTheFloat(const char* name, float& value, float min, float max);

// Tests and mends the record in place after every read; 1 when every value was
// in range. The counts and lData are only tested for separation files.
ORV_EXPORT int CheckSepHeader(Ssepheader& header, FILETYPE fileType);
// Whether the reader would take the header as it is, before a writer puts it
// into the file; a refusal is logged for the file and recorded as
// ERR_BAD_SEPARATION_HEADER.
bool SepHeaderReadable(const Ssepheader& header, FILETYPE fileType, const std::string& file, const char* source);
