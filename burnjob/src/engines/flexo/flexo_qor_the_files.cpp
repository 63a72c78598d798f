/*
 * Turns the rows of a flexo job into the head's 16-bit words and sets where the screen starts. For
 * three-plane files ReorganizeMemoryC joins three byte planes through lookup tables, chosen by
 * single-beam mode or by the bit mode, and times the latter; other files go to the multibeam base.
 * CheckBitMode has to pass before the first block, since the tables are built on first use. The
 * timings gathered over the object's life are logged by the destructor.
 */
#include "engines/flexo/flexo_qor_the_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"

using namespace burnjob;

namespace {

// The single valve writes channel 2, its byte doubled into the word.
const burnjob::PlaneWordTables& SingleBeamWords() {
  // Built on the first call and shared by all engine objects from then on.
  static const burnjob::PlaneWordTables words = [] {
    burnjob::PlaneWordTables t;
    // Times 257 puts the byte in both halves of the word: 0x12 becomes 0x1212 and 255 becomes
    // 65535, so the full range is used.
    for (int v = 0; v < 256; ++v) t.Set(2, v, static_cast<uint16_t>(v * 257));
    return t;
  }();
  return words;
}

}  // namespace

CFlexoQORTheFiles::CFlexoQORTheFiles() {
  ORVERROR_WriteToLOGFile("Konstruktor CFlexoQORTheFiles  \n");
  m_dwChannels = 4;
}

// Before any block of a three-plane file: a mode without tables would expose
// words of 0. Packed bits do not use the bit mode.
BOOL CFlexoQORTheFiles::CheckBitMode() {
  if (!IsThreePlaneFile()) return TRUE;
  // Single-beam mode also accepts 0, because it packs with its own table and does not use the bit
  // mode's fields.
  const bool known = m_b8BitSingleBeamMode ? m_dwBitMode <= kBitModeLast
                                           : m_dwBitMode >= kBitModeFirst && m_dwBitMode <= kBitModeLast;
  if (known) return TRUE;
  ORVERROR_WriteToLOGFile("CFlexoQORTheFiles: bit mode %u (\"664Bits\") is not 1 to 7 \n",
                          static_cast<unsigned>(m_dwBitMode));
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  return FALSE;
}

CFlexoQORTheFiles::~CFlexoQORTheFiles() {
  // Without a timed block there is no average to divide for, and minimum and maximum hold no
  // measurement.
  if (m_dwReorgCount == 0) {
    ORVERROR_WriteToLOGFile("Times For ReOrg n/a ( Min n/a, Max n/a )\n");
  } else {
    ORVERROR_WriteToLOGFile("Times For ReOrg %5.5f us ( Min %5.5f us, Max %5.5f us )\n",
                            m_dbReorgTotal * 1000000.0 / m_dwReorgCount, m_dbReorgMin * 1000000.0,
                            m_dbReorgMax * 1000000.0);
  }
  ORVERROR_WriteToLOGFile("Destruktor CFlexoQORTheFiles  \n");
}

BOOL CFlexoQORTheFiles::ApplyVerticalZoom() {
  CEngraveSetup* setup = EngineSetup();
  // A zoom of 0 stands for not set and becomes 100 percent in the shared record.
  if (setup && setup->dbVertZoom == 0.0) setup->dbVertZoom = 100.0;
  return TRUE;
}

void CFlexoQORTheFiles::ShowProgress(int mode, double, int threshold) {
  const CEngraveSetup* setup = EngineSetup();
  // The caller's middle argument is ignored; test output uses 0.2 in its place, normal output 1.0.
  CEngTheFiles::ShowProgress(mode, setup && setup->bTestOutput ? 0.2 : 1.0, threshold);
}

BOOL CFlexoQORTheFiles::SwitchScreenPressureOn() {
  m_dwScreenAir = orv::ToInt<DWORD>(HDWSETUP_GetSetupValue(SETUP_SCREEN_AIR));
  // A setup value of 0 means there is no air to switch, which counts as success.
  if (m_dwScreenAir == 0 || ORVDEVIC_SetFixrolScreenPressureOn(1)) return TRUE;
  GravurBeenden();
  return FALSE;
}

BOOL CFlexoQORTheFiles::FinishEngraving() { return CMultibeamTheFiles::FinishEngraving(); }

BOOL CFlexoQORTheFiles::SetPauseMode(BOOL) { return TRUE; }

BOOL CFlexoQORTheFiles::IsThreePlaneFile() { return m_wFileType == FT_GRT || m_wFileType == FT_LYR ? TRUE : FALSE; }

// The rows of two valve gaps ahead of the leading valve stay in the cache.
DWORD CFlexoQORTheFiles::GetReadCacheRows() {
  // With 40 rows between two valves this gives 180. The 64-bit product and the saturation keep a
  // large gap from wrapping to a small cache.
  return orv::Saturate<DWORD>(2ull * RowsBetweenTwoValves + 100);
}

BOOL CFlexoQORTheFiles::ReorganizeMemoryC(const BYTE* src, BYTE* dst, DWORD channels, DWORD pixels) {
  if (!IsThreePlaneFile()) return CMultibeamTheFiles::ReorganizeMemoryC(src, dst, channels, pixels);
  if (channels != 4) {
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC Size X must be modulo 4 \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  if (pixels % 4 != 0) {
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC Size Y must be modulo 4 \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  // The three planes lie one after the other, each pixels bytes long, so the source must hold at
  // least three times that.
  const BYTE* c0 = src;
  const BYTE* c1 = src + pixels;
  const BYTE* c2 = src + 2 * static_cast<size_t>(pixels);
  if (m_b8BitSingleBeamMode) {
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC for singlebeam Mode\n");
    burnjob::PackPlaneWords(c0, c1, c2, dst, pixels, SingleBeamWords());
    return TRUE;
  }
  // The tables are built once per object; while the flag is set, a changed m_dwBitMode has no
  // effect.
  if (!m_bTablesBuilt) {
    const char* name = BitModeName(m_dwBitMode);
    burnjob::BitModeTables fields;
    if (!name || !BuildBitModeTables(m_dwBitMode, fields)) {
      ORVERROR_WriteToLOGFile("ReorganizeMemoryC unknown Mode\n");
      RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
      return FALSE;
    }
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC for %s Mode\n", name);
    for (int v = 0; v < 256; ++v) {
      // The cast loses nothing: the largest field, 127 shifted by 9, is 65024 and still fits 16
      // bits.
      m_words.Set(0, v, static_cast<uint16_t>(fields.low[v]));
      m_words.Set(1, v, static_cast<uint16_t>(fields.mid[v]));
      m_words.Set(2, v, static_cast<uint16_t>(fields.high[v]));
    }
    m_bTablesBuilt = 1;
  }
  // The timing starts after the table build, so the first block does not distort the maximum.
  m_swReorg.Start();
  burnjob::PackPlaneWords(c0, c1, c2, dst, pixels, m_words);
  const double t = m_swReorg.Stop();
  m_dbReorgTotal += t;
  ++m_dwReorgCount;
  m_dbReorgMin = std::min(m_dbReorgMin, t);
  m_dbReorgMax = std::max(m_dbReorgMax, t);
  return TRUE;
}

double CFlexoQORTheFiles::GetScreenStartPos() {
  const CEngraveSetup* setup = EngineSetup();
  const double home = HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM);
  double start = 0.0;
  // Centring puts the middle of the job in the middle of the longest screen. With home 100, a
  // length of 2000, start positions summing to 50 and a total width of 950, the start is 100 +
  // 1000 - 500 = 600 mm. An empty file slot adds 0.
  if (setup && setup->bCenter == 1) {
    double sumStartX = 0.0;
    const int files = std::min<int>(setup->wFileCount, ENGRAVESETUP_MAX_FILES);
    for (int f = 0; f < files; ++f) {
      double x = 0.0;
      if (setup->ahFiles[f] != 0) ORVFILE_GetParameter(setup->ahFiles[f], KGV_START_X, x);
      sumStartX += x;
    }
    start = home + HDWSETUP_GetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM) * 0.5 - (sumStartX + m_dbTotalWidthMM) * 0.5;
  } else {
    const double screen = setup ? setup->dbStartPosX : 0.0;
    // The setup decides whether the entered position counts from home or is already absolute: home
    // 100 and position 50 give 150 or 50.
    start = HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST) != 0.0 ? home + screen : screen;
  }
  ORVERROR_WriteToLOGFile("CFlexoWEMTheFiles::GetScreenStartPos()  dbDistance %3.2lf \n", start);
  return start;
}
