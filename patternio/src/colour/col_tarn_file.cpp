/*
 * Reads, creates and updates colour pattern files: a header, an overview picture, a palette, a
 * text area and rows of one fixed length, with optional raster and separation blocks outside the
 * rows. ReadHeader() fills m_header and m_dwDataStart, from which the row positions are
 * calculated, so a header is read or created before rows are moved. HeaderToKGV() turns the header
 * into parameters; KGVToHeader() goes back, in memory, and WriteHeader() stores the result. Rows
 * pass through a read or write cache when there is one and go directly to the file otherwise.
 */
#include "colour/col_tarn_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "colour/colour_overview.h"
#include "colour/graph_translation.h"
#include "faultbook/faultbook.h"
#include "fastbits/fastbits.h"
#include "orv/byte_table.h"
#include "orv/convert.h"
#include "orv/endian.h"
#include "orv/text.h"
#include "rigsetup/rigsetup.h"
#include "sep/sep_header_mapping.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

const char kSource[] = "CcolTarn";
constexpr DWORD kBlockBytes = 256;
// The highest position accepted. An exclusive end may therefore be kMaxPosition + 1, which is how
// the block tests below use it.
constexpr uint64_t kMaxPosition = CFileIO::kMaxFileLength;
constexpr WORD kValid = 1;

// 0 .. 32767, as the run-time library's generator gives it. Readers depend
// only on the words stored, so any generator will do.
DWORD RandomWord() {
  thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_int_distribution<DWORD>(0, 32767)(generator);
}

// Raster blocks are read, and raster and separation blocks written or exchanged with the
// parameters, for this type alone; the other types skip those steps.
bool IsGrey(FILETYPE type) { return type == FT_GRT; }

// Gives the word stored in wColours for a new file. An unknown type yields 0 with known set to
// false, which CreateORV() logs without stopping.
WORD ColourWordFor(FILETYPE type, bool* known) {
  *known = true;
  switch (type) {
    case FT_GRT: return 256;
    case FT_C08: return 200;
    case FT_C15: return 32768;
    case FT_C24:
    case FT_X24: return 16384;
    default: *known = false; return 0;
  }
}

// Resolution in pixels per mm to the header's thousandths.
DWORD ResolutionWord(double resolution) { return orv::ToInt<DWORD>(resolution * 1000.0 + 0.5); }

// Float fields of a block read from a file: no NaN or infinity goes on.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

CColTarnFile::CColTarnFile(const char* name) : CFileIO(name) {
  ORVERROR_WriteToLOGFile("called constructor of CColTarnFile with %s\n", name ? name : "");
  // Made for every type, although GetOverviewBuffer() uses it for FT_C08 alone, so a failure here
  // marks the object invalid whatever the type.
  m_pPaletteView.reset(new (std::nothrow) CBuffer(kPaletteViewBytes, 0));
  if (!m_pPaletteView || !m_pPaletteView->IsValid()) {
    m_pPaletteView.reset();
    m_bValid = FALSE;
  }
}

CColTarnFile::~CColTarnFile() { ORVERROR_WriteToLOGFile("called destructor of CColTarnFile\n"); }

// The two types with four bytes per overview pixel need 22500 * 4 = 90000 bytes; the others keep
// one byte per pixel.
DWORD CColTarnFile::OverviewBytes() const {
  FILETYPE type = GetFiletype();
  return (type == FT_C24 || type == FT_X24) ? 90000 : 22500;
}

SColLayout CColTarnFile::Layout() const { return SColLayout::For(m_header.IsFullLayout(), OverviewBytes()); }

// 64 bits wide because the pixel count may come straight from a file, and at four bytes each 2^30
// pixels already exceed a DWORD.
uint64_t CColTarnFile::RowLength64() const { return static_cast<uint64_t>(BytesPerPixel()) * m_header.dwPixels; }

// Exclusive end of the rows: a start of 25000 with 10 rows of 400 bytes gives 29000. Without rows
// it equals the data start.
uint64_t CColTarnFile::DataEnd() const {
  return static_cast<uint64_t>(m_dwDataStart) + static_cast<uint64_t>(m_header.dwRows) * RowLength64();
}

// Tells whether a block at this position stays clear of the header parts and the rows; position 0
// stands for no block. In a grey file with the full layout the text ends at 24548: with rows from
// 25000 to 35000, a block at 24548 fits in the gap, one at 24800 would end at 25056 and is
// refused, and one at 35000 is accepted. Layout() works from m_header, so the header has to be set
// before the call.
bool CColTarnFile::IsBlockPlaceable(DWORD position, uint64_t dataStart, uint64_t dataEnd) const {
  const uint64_t begin = position, end = begin + kBlockBytes;
  if (position == 0 || end > kMaxPosition + 1) return false;
  if (begin < Layout().infoEnd) return false;
  // In the gap before the rows, or behind them.
  return end <= dataStart || begin >= dataEnd;
}

// ---- Creation ---------------------------------------------------------------

int CColTarnFile::WriteZeros(DWORD position, DWORD count) {
  // The return value is 1 whenever the call returns; a failed write leaves as a CFileException,
  // which the callers catch.
  std::vector<BYTE> zeros(count, 0);
  Seek(position, CFile::begin);
  Write(zeros.data(), count);
  return 1;
}

// Writes the header and then zeros for the other parts, in rising order and without holes. With an
// overview of 22500 bytes the parts run from 256 to 22756, to 23524 and to 24548. Nothing is
// written to the gap between there and the data start.
int CColTarnFile::CreateParts() {
  const DWORD ov = OverviewBytes();
  BYTE bytes[SColHeader::kSize];
  m_header.Encode(bytes);
  try {
    Seek(0, CFile::begin);
    Write(bytes, SColHeader::kSize);
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }
  struct Part {
    DWORD position;
    DWORD bytes;
    const char* failure;
  } parts[] = {
      {256, ov, "Fehler beim Schreiben des Uebersichtbildes\n"},
      {ov + 256, SColLayout::kPaletteBytes, "Fehler beim Schreiben der Palette\n"},
      {ov + 1024, SColLayout::kInfoBytes, "Fehler beim Schreiben des Infotextes\n"},
  };
  for (const Part& part : parts) {
    try {
      WriteZeros(part.position, part.bytes);
    } catch (const CFileException&) {
      ORVERROR_WriteToLOGFile("%s", part.failure);
      ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
      return 0;
    }
  }
  return 1;
}

// Creates the front of the file, without rows, and closes it again, so it has to be opened once
// more before rows are written. An object whose file is open is refused.
int CColTarnFile::CreateORV(const DWORD& rows, const DWORD& pixels, WORD, PUBTYPE) {
  if (m_bOpen) {
    ORVERROR_WriteToLOGFile("CColTarnFile::CreateORV() %s is open, not created\n", m_strName.c_str());
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    return 0;
  }
  // A pattern without rows or pixels has nothing to engrave, and its parameter
  // set would hold 1 where the header holds 0.
  if (rows == 0 || pixels == 0) {
    ORVERROR_WriteToLOGFile("CColTarnFile::CreateORV() %u rows of %u pixels, not created\n", rows, pixels);
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }
  const DWORD ov = OverviewBytes();
  // ov + 2048 is the end of the text area in the full layout; the rows start there plus a random
  // gap scaled by kMaxGapBytes. The true start is recovered from the header, so readers need not
  // know the gap.
  const DWORD dataStart = ov + 2048 + RandomWord() * kMaxGapBytes / 32767;
  const uint64_t dataEnd =
      dataStart + static_cast<uint64_t>(rows) * BytesPerPixel() * pixels;
  if (dataEnd > kMaxPosition) {
    ORVERROR_WriteToLOGFile("CColTarnFile::CreateORV() %u rows of %u pixels do not fit 32-bit positions\n", rows,
                            pixels);
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }

  // Cleared after the size checks, so a refused creation leaves the header, blocks and palette in
  // memory as they were.
  m_header.Clear();
  m_raster.Clear();
  m_sep = Ssepheader();
  m_palette.Clear();
  m_header.w0 = static_cast<int16_t>(RandomWord());
  m_header.w1 = static_cast<int16_t>(RandomWord());
  m_header.w2 = static_cast<int16_t>(RandomWord());
  m_header.wColFlags = SColHeader::kFlagFullHeader;
  // The three words and the layout flag have to be set before this: SetDataStart() tests the flag
  // and subtracts the words, and a word changed afterwards would move the start that DataStart()
  // gives.
  m_header.SetDataStart(dataStart);
  m_header.dwRows = rows;
  m_header.dwPixels = pixels;
  m_header.dwDropPx = 0;
  m_header.dwResX = 5000;
  m_header.dwResY = 5000;
  bool known = false;
  m_header.wColours = ColourWordFor(GetFiletype(), &known);
  if (!known) ORVERROR_WriteToLOGFile("Illegal File Type in CreateORV()\n");
  m_dwDataStart = dataStart;

  if (!OpenForCreate(kSource)) return 0;
  int result = CreateParts();
  try {
    Close();
  } catch (const CFileException&) {
    // A close that fails counts as a failed creation, so the file is removed below like one whose
    // parts could not be written.
    Abort();
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    result = 0;
  }
  // A file cut short would read as a pattern without its overview or palette.
  if (!result) std::remove(m_strName.c_str());
  return result;
}

// ---- Header -------------------------------------------------------------------

bool CColTarnFile::ReadBlocks(uint64_t fileLength, int* result) {
  const uint64_t dataStart = m_dwDataStart, dataEnd = DataEnd();

  if (IsGrey(GetFiletype()) && m_header.HasRasterBlock()) {
    const DWORD pos = m_header.dwRasterPos;
    const char* drop = nullptr;
    if (pos >= fileLength)
      drop = "Fehler CColTarnFile::ReadHeader() dwRstDatenPointer >= dwFileLength\n";
    else if (!IsBlockPlaceable(pos, dataStart, dataEnd))
      drop = "CColTarnFile::ReadHeader() raster block overlaps the header or the rows, dropped\n";
    if (!drop) {
      BYTE bytes[kBlockBytes];
      Seek(pos, CFile::begin);
      // A position inside the file does not mean the whole block is there: at 39900 in a file of
      // 40000 bytes just 100 bytes come back. That is treated as a read error, not as a block to
      // drop.
      if (Read(bytes, kBlockBytes) < kBlockBytes) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("Fehler CColTarnFile::ReadHeader() Read Rasterdaten\n");
        *result = 0;
        return false;
      }
      m_raster.Decode(bytes);
      // Rows written over a block leave no mark: such a block is not raster data.
      if (!m_raster.HasMagic()) drop = "CColTarnFile::ReadHeader() raster block without its mark, dropped\n";
    }
    if (drop) {
      ORVERROR_WriteToLOGFile("%s", drop);
      // Flag and position are cleared in memory, not in the file. KGVToHeader() then sees no
      // raster block and can give a new one a fresh position.
      m_header.wColFlags2 = static_cast<WORD>(m_header.wColFlags2 & ~SColHeader::kFlag2Raster);
      m_header.dwRasterPos = 0;
      m_raster.Clear();
    }
  } else {
    // A raster block of a colour file is none of this library's: its flag and
    // position stay as the file has them.
    if (IsGrey(GetFiletype())) m_header.dwRasterPos = 0;
    m_raster.Clear();
  }

  // Unlike the raster block, this one is read for every file type.
  if (m_header.HasSepBlock()) {
    const DWORD pos = m_header.dwSepPos;
    const char* drop = nullptr;
    if (pos >= fileLength)
      drop = "Fehler CColTarnFile::ReadHeader() dwSepDatenPointer >= dwFileLength\n";
    else if (!IsBlockPlaceable(pos, dataStart, dataEnd))
      drop = "CColTarnFile::ReadHeader() separation block overlaps the header or the rows, dropped\n";
    if (!drop) {
      BYTE bytes[kBlockBytes];
      Seek(pos, CFile::begin);
      if (Read(bytes, kBlockBytes) < kBlockBytes) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("Fehler CColTarnFile::ReadHeader() Read Ssepheader\n");
        *result = 0;
        return false;
      }
      m_sep.FromBytes(bytes);
      // An unacceptable separation header makes the result 0 without returning, so the caller
      // still loads the overview and palette.
      if (!CheckSepHeader(m_sep, GetFiletype())) {
        ORVERROR_SetLastDebugError(ERR_BAD_SEPARATION_HEADER, 0, kSource, __LINE__);
        *result = 0;
      }
    } else {
      ORVERROR_WriteToLOGFile("%s", drop);
      m_header.wColFlags = static_cast<WORD>(m_header.wColFlags & ~SColHeader::kFlagSepBlock);
      m_header.dwSepPos = 0;
      m_sep = Ssepheader();
    }
  } else {
    m_header.dwSepPos = 0;
    m_sep = Ssepheader();
  }
  return true;
}

// Reads header, blocks, overview and palette into the object. The new header is decoded into a
// local and checked there, so a file that is too short or has impossible sizes leaves m_header
// untouched. A failure after that point leaves the new header in place although 0 is returned.
int CColTarnFile::ReadHeader(PARAMETERSET) {
  try {
    Seek(0, CFile::begin);
    const uint64_t fileLength = GetLength();
    BYTE bytes[SColHeader::kSize] = {};
    const UINT got = Read(bytes, SColHeader::kSize);
    SColHeader header;
    header.Decode(bytes);
    if (got < header.HeaderBytes() || got < SColHeader::kSize) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("Fehler CColTarnFile::ReadHeader() Read Byteheader\n");
      return 0;
    }
    // Every row position must be a 32-bit position, summed without wrapping.
    const uint64_t rowLength = static_cast<uint64_t>(BytesPerPixel()) * header.dwPixels;
    // A pattern with 0 rows is checked as if it had one, which bounds the row length as well.
    const uint64_t dataEnd =
        header.DataStart() + static_cast<uint64_t>(std::max<DWORD>(header.dwRows, 1)) * rowLength;
    if (dataEnd > kMaxPosition) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CColTarnFile::ReadHeader() %u rows of %u pixels from %u lie beyond 4 GiB\n",
                              header.dwRows, header.dwPixels, header.DataStart());
      return 0;
    }
    // Taken over before ReadBlocks() and Layout(), since both work from the member and not from
    // the local.
    m_header = header;
    m_dwDataStart = m_header.DataStart();

    int result = 1;
    if (!ReadBlocks(fileLength, &result)) return 0;

    const SColLayout layout = Layout();
    if (m_pOverview) {
      Seek(layout.overviewPos, CFile::begin);
      // A short overview is logged and does not fail the read, whereas a short palette below does:
      // the indices of an FT_C08 file mean nothing without it.
      if (Read(m_pOverview->GetData(), layout.overviewBytes) < layout.overviewBytes)
        ORVERROR_WriteToLOGFile("Fehler CColTarnFile::ReadHeader() Read Overview\n");
    }
    // The palette comes from the file for FT_C08 and is a grey ramp for FT_GRT; for the other
    // types m_palette stays as it was.
    if (GetFiletype() == FT_C08) {
      BYTE palette[CColPalette::kBytes];
      Seek(layout.palettePos, CFile::begin);
      if (Read(palette, CColPalette::kBytes) < CColPalette::kBytes) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("Fehler CColTarnFile::ReadHeader() Read Palette\n");
        return 0;
      }
      m_palette.Decode(palette);
    } else if (IsGrey(GetFiletype())) {
      m_palette.SetGreyRamp();
    }
    return result;
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler bei Read Header");
    return 0;
  }
}

// Stores the header, blocks, overview, palette and an empty text area from memory. Rows are not
// touched. Returns 0 when the data start or a block is refused or a write fails.
int CColTarnFile::WriteHeader() {
  // With this setting at 0 a grey file reports success without a byte being written.
  if (IsGrey(GetFiletype()) && orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_WRITE_PATTERN_HEADER)) == 0) return 1;
  m_dwDataStart = m_header.DataStart();
  const SColLayout layout = Layout();
  // Rows starting before the end of the text area would be overwritten by the parts written below.
  if (layout.infoEnd > m_dwDataStart) {
    ORVERROR_SetLastDebugError(ERR_BAD_START_POSITION, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CColTarnFile::WriteHeader() wrong pattern startposition \n");
    return 0;
  }
  const bool withSep = IsGrey(GetFiletype()) && m_header.IsFullLayout() && m_header.HasSepBlock() && m_header.dwSepPos != 0;
  // Tested before the first write, so a separation block that could not be read back leaves the
  // file unchanged.
  if (withSep && !SepHeaderReadable(m_sep, GetFiletype(), m_strName, kSource)) return 0;
  try {
    // The blocks lie behind the rows, where the file may end: they are
    // written first, the later one first, and one that finds no room leaves
    // the file as it was.
    CFileLengthGuard guard(*this);
    if (IsGrey(GetFiletype()) && m_header.IsFullLayout()) {
      struct Block {
        DWORD position;
        BYTE bytes[kBlockBytes];
      } blocks[2];
      int count = 0;
      if (m_header.HasRasterBlock() && m_header.dwRasterPos != 0) {
        blocks[count].position = m_header.dwRasterPos;
        m_raster.Encode(blocks[count++].bytes);
      }
      if (m_header.HasSepBlock() && m_header.dwSepPos != 0) {
        blocks[count].position = m_header.dwSepPos;
        m_sep.ToBytes(blocks[count++].bytes);
      }
      // Sorted so that the higher position is written first: with blocks at 50000 and 50256, the
      // first write already takes the file to 50512, and a lack of room shows before anything else
      // has changed.
      if (count == 2 && blocks[0].position < blocks[1].position) std::swap(blocks[0], blocks[1]);
      for (int i = 0; i < count; ++i) {
        Seek(blocks[i].position, CFile::begin);
        Write(blocks[i].bytes, kBlockBytes);
      }
    }
    BYTE bytes[SColHeader::kSize];
    m_header.Encode(bytes);
    Seek(0, CFile::begin);
    // Encode() fills 256 bytes in either layout, but in the short one the overview starts at 100;
    // writing all 256 would put zeros over its first 156 bytes.
    Write(bytes, m_header.HeaderBytes());
    if (m_pOverview) {
      Seek(layout.overviewPos, CFile::begin);
      Write(m_pOverview->GetData(), layout.overviewBytes);
    }
    if (GetFiletype() == FT_C08) {
      BYTE palette[CColPalette::kBytes];
      m_palette.Encode(palette);
      Seek(layout.palettePos, CFile::begin);
      Write(palette, CColPalette::kBytes);
    }
    // Any text the file held is cleared with each header write; it is not kept in memory.
    WriteZeros(layout.infoPos, SColLayout::kInfoBytes);
    // Reached after all writes have gone through. An exception skips it, and the guard then goes
    // out of scope without having been told to keep the new length.
    guard.Keep();
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }
  return 1;
}

// ---- Header and parameters ------------------------------------------------------

void CColTarnFile::RasterBlockToKGV() {
  CKGVParameter& kgv = *m_pKGV;
  int type = 0;
  // The sign of the threshold tells two cases apart. A threshold of 90 means type 0 with that
  // threshold; a negative one means the type is stored less one, so nTypeMinusOne = 6 gives type
  // 7. KGVToRasterBlock() writes the same coding.
  if (m_raster.nThreshold >= 0) {
    kgv.SetParameter(KGV_RASTER_THRESHOLD, static_cast<int>(m_raster.nThreshold), kValid);
    kgv.SetParameter(KGV_RASTER_TYPE, 0, kValid);
  } else {
    type = m_raster.nTypeMinusOne + 1;
    kgv.SetParameter(KGV_RASTER_THRESHOLD, 127, kValid);
    kgv.SetParameter(KGV_RASTER_TYPE, type, kValid);
  }
  kgv.SetParameter(KGV_RASTER_WIDTH, FiniteOrZero(m_raster.fWidth), kValid);
  kgv.SetParameter(KGV_RASTER_ANGLE, FiniteOrZero(m_raster.fAngle), kValid);
  // Type 7 is the one that uses a file name. For the others the name is cleared in m_raster
  // itself, so a later WriteHeader() stores it empty too.
  if (type != 7) std::memset(m_raster.szName, 0, sizeof(m_raster.szName));
  kgv.SetParameter(KGV_RASTER_FILENAME, PlainFileName(m_raster.Name()).c_str(), kValid);
  // The block has one pair of resolutions, which goes to both the engraving and the plotting
  // parameters.
  const float resX = FiniteOrZero(m_raster.fResX), resY = FiniteOrZero(m_raster.fResY);
  kgv.SetParameter(KGV_ENG_RES_X, resX, kValid);
  kgv.SetParameter(KGV_PLOT_RES_X, resX, kValid);
  kgv.SetParameter(KGV_ENG_RES_Y, resY, kValid);
  kgv.SetParameter(KGV_PLOT_RES_Y, resY, kValid);
  WORD graph[CKGVParameter::kGraphSize] = {};
  // Stretches the kGraphPoints stored values to the kGraphSize entries of the parameters. If that
  // fails, the graph already in the parameters stays.
  if (HELPER_LinearInterpolation(m_raster.awGraph, SRasterBlock::kGraphPoints, graph, CKGVParameter::kGraphSize, 0,
                                 255)) {
    for (int i = 0; i < CKGVParameter::kGraphSize; ++i) kgv.SetRastergraph(static_cast<WORD>(i), graph[i], kValid);
  }
}

int CColTarnFile::HeaderToKGV(PARAMETERSET set) {
  // Remembered even without a parameter block, because KGVToHeader() later combines it with its
  // own argument to choose the set.
  m_eHeaderSet = set;
  if (!m_pKGV) return 0;
  CKGVParameter& kgv = *m_pKGV;
  const KGVFileContext context = GetKGVContext();
  const SColHeader& h = m_header;
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  // X counts rows and Y counts the pixels within a row. The header holds thousandths, so 5000 rows
  // with dwResX = 5000 are 5 pixels per mm and a width of 1000 mm.
  kgv.SetParameter(KGV_PIXEL_X, h.dwRows, kValid);
  kgv.SetParameter(KGV_PIXEL_Y, h.dwPixels, kValid);
  kgv.SetParameter(KGV_DROP, h.dwDropPx, kValid);
  const double resX = h.dwResX * 0.001, resY = h.dwResY * 0.001;
  kgv.SetParameter(KGV_RES_X, resX, kValid);
  kgv.SetParameter(KGV_RES_Y, resY, kValid);
  const double width = SafeQuotient(h.dwRows, resX), height = SafeQuotient(h.dwPixels, resY);
  kgv.SetParameter(KGV_WIDTH, width, kValid);
  kgv.SetParameter(KGV_HEIGHT, height, kValid);
  // When the drop is recognised as a fraction of the pixel count, the millimetres come from that
  // fraction of the height; otherwise from pixels over resolution, 250 pixels at 5 per mm being 50
  // mm.
  const std::optional<double> fraction = FindDropFraction(h.dwPixels, h.dwDropPx);
  kgv.SetParameter(KGV_DROP_MM, fraction ? *fraction * height : SafeQuotient(h.dwDropPx, resY), kValid);
  kgv.SetParameter(KGV_ROWS_COMPRESSED, 0, kValid);
  kgv.SetParameter(KGV_OPEN_AREA, 0.0, kValid);
  kgv.SetParameter(KGV_COLOUR_COUNT, h.wColours, kValid);

  // Calculated after the basic values and before the blocks, so what a block holds is set last and
  // is not replaced by a default.
  kgv.CalcDefaultMaschineParameter();
  kgv.CalcDefaultRasterParameter();
  kgv.CalcDefaultEngravingParameter(context);

  if (IsGrey(GetFiletype())) {
    SepBlockToKGV(m_sep, kgv, context, set, h.dwPixels, h.dwDropPx, h.HasSepBlock());
    if (h.HasRasterBlock()) RasterBlockToKGV();
  }
  kgv.DeriveZoomFromRepeatHeight();
  // Comes last because the translation table is built from the finished parameters; an earlier
  // call would miss the raster values.
  SetGraphValues();
  return 1;
}

// Fills m_raster from the parameters, the reverse of RasterBlockToKGV(). If one parameter from
// KGV_RASTER_TYPE to KGV_RASTERGRAPH is not valid, or the set is the scanner's, it returns false
// before changing m_raster, and KGVToHeader() then takes the raster block out of the header.
bool CColTarnFile::KGVToRasterBlock(PARAMETERSET set) {
  const CKGVParameter& kgv = *m_pKGV;
  for (int i = KGV_RASTER_TYPE; i <= KGV_RASTERGRAPH; ++i)
    if (!kgv.GetValid(i)) return false;
  if (set == PARSET_SCANNER) return false;
  int type = 0, threshold = 0;
  kgv.GetParameter(KGV_RASTER_TYPE, type);
  kgv.GetParameter(KGV_RASTER_THRESHOLD, threshold);
  SRasterBlock& r = m_raster;
  std::memcpy(r.szMagic, SRasterBlock::kMagic, sizeof(r.szMagic));
  // Type 3 is stored as 2 with a threshold of -2, the negative value marking it as a typed raster;
  // type 0 stores 0 and its real threshold.
  r.nTypeMinusOne = orv::Saturate<int16_t>(std::max(type - 1, 0));
  r.nThreshold = type == 0 ? orv::Saturate<int16_t>(threshold) : static_cast<int16_t>(-2);
  // Converting a double beyond the float range is undefined in C++, so values are clamped to 1e30
  // first, well inside that range; NaN and infinity become 0.
  auto toFloat = [](double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e30, 1e30)) : 0.0f; };
  r.fWidth = toFloat(kgv.Get<double>(KGV_RASTER_WIDTH));
  r.fAngle = toFloat(kgv.Get<double>(KGV_RASTER_ANGLE));
  std::string name;
  // The name is kept for type 7 if a file of that name exists in the default folder; otherwise the
  // block gets an empty name.
  if (type == 7) {
    name = PlainFileName(kgv.GetText(KGV_RASTER_FILENAME));
    char folder[1024] = {};
    HDWSETUP_GetDefaultPath(folder, sizeof(folder));
    if (name.empty() || !HELPER_IsFileAvailable((std::string(folder) + name).c_str())) name.clear();
  }
  // Cleared first, so a shorter name leaves no rest of an earlier one behind it.
  std::memset(r.szName, 0, sizeof(r.szName));
  std::memcpy(r.szName, name.data(), std::min<size_t>(name.size(), sizeof(r.szName)));
  // These values stand when the set is neither an engraver's nor the plotter's.
  double resX = 10.0, resY = 10.0;
  if (set == PARSET_ENGRAVER || set == PARSET_ENGRAVER_B) {
    resX = kgv.Get<double>(KGV_ENG_RES_X);
    resY = kgv.Get<double>(KGV_ENG_RES_Y);
  } else if (set == PARSET_PLOTTER) {
    resX = kgv.Get<double>(KGV_PLOT_RES_X);
    resY = kgv.Get<double>(KGV_PLOT_RES_Y);
  }
  r.fResX = toFloat(resX);
  r.fResY = toFloat(resY);
  WORD graph[CKGVParameter::kGraphSize] = {};
  for (int i = 0; i < CKGVParameter::kGraphSize; ++i) kgv.GetRastergraph(static_cast<WORD>(i), graph[i]);
  HELPER_LinearInterpolation(graph, CKGVParameter::kGraphSize, r.awGraph, SRasterBlock::kGraphPoints, 0, 255);
  return true;
}

// Moves the parameters into m_header, m_sep and m_raster and gives new blocks their positions. It
// writes nothing to the file; WriteHeader() does that. The file path is also taken from the
// parameters.
int CColTarnFile::KGVToHeader(PARAMETERSET argument) {
  if (!m_pKGV) return 0;
  CKGVParameter& kgv = *m_pKGV;
  const PARAMETERSET set = EffectiveHeaderSet(m_eHeaderSet, argument);
  if (!IsKGVBasicBlockValid(kgv)) {
    ORVERROR_WriteToLOGFile("KGV Parameterblock unvollständig");
    return 0;
  }
  // Checked against the current data start before m_header changes, so sizes that do not fit leave
  // the header as it was.
  const DWORD rows = kgv.Get<DWORD>(KGV_PIXEL_X), pixels = kgv.Get<DWORD>(KGV_PIXEL_Y);
  const uint64_t dataEnd =
      m_dwDataStart + static_cast<uint64_t>(std::max<DWORD>(rows, 1)) * BytesPerPixel() * pixels;
  if (dataEnd > kMaxPosition) {
    ORVERROR_WriteToLOGFile("CColTarnFile::KGVToHeader() %u rows of %u pixels do not fit 32-bit positions\n", rows,
                            pixels);
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }
  try {
    SetFilePath(kgv.GetText(KGV_FILENAME).c_str());
    SColHeader& h = m_header;
    h.dwRows = rows;
    h.dwPixels = pixels;
    h.dwDropPx = kgv.Get<DWORD>(KGV_DROP);
    h.dwResX = ResolutionWord(kgv.Get<double>(KGV_RES_X));
    h.dwResY = ResolutionWord(kgv.Get<double>(KGV_RES_Y));
    WORD colours = 0;
    kgv.GetParameter(KGV_COLOUR_COUNT, colours);
    h.wColours = colours;
    const bool grey = IsGrey(GetFiletype());
    SSepBlockGroups groups;
    // The result tells which groups of separation values are complete; below, one complete group,
    // engraver or plotter, is enough to have a separation block.
    if (grey) groups = KGVToSepBlock(m_sep, kgv, set);

    if (set == PARSET_ENGRAVER || set == PARSET_ENGRAVER_B) {
      h.dwDropPx = DropPixelsFromSet(kgv, pixels, KGV_ENG_DROP, KGV_ENG_REPEAT_HEIGHT, h.dwDropPx);
      // Written back so that the general drop parameter agrees with the header.
      kgv.SetParameter(KGV_DROP, h.dwDropPx, kValid);
    } else if (set == PARSET_PLOTTER) {
      h.dwDropPx = DropPixelsFromSet(kgv, pixels, KGV_PLOT_DROP, KGV_PLOT_REPEAT_HEIGHT, h.dwDropPx);
      kgv.SetParameter(KGV_DROP, h.dwDropPx, kValid);
    } else if (set == PARSET_SCANNER) {
      h.dwDropPx = DropPixelsFromSet(kgv, pixels, KGV_SCAN_DROP, KGV_SCAN_REPEAT_HEIGHT, h.dwDropPx);
      // For the scanner set its own resolutions replace the general ones taken above.
      h.dwResX = ResolutionWord(kgv.Get<double>(KGV_SCAN_RES_X));
      h.dwResY = ResolutionWord(kgv.Get<double>(KGV_SCAN_RES_Y));
    }

    // Blocks go behind everything the file holds or will hold: the rows may
    // not be written yet, and a block in their place would be overwritten.
    // The old 100-byte header has no room for block positions at all.
    const bool canPlace = grey && h.IsFullLayout();
    uint64_t end = 0;
    if (canPlace) {
      // DataEnd() already uses the new sizes set above, so rows still to be written are counted
      // even when the file is shorter. Blocks already present push the end further, so a new one
      // lands behind them.
      end = std::max<uint64_t>(IsOpen() ? GetLength() : 0, DataEnd());
      if (h.HasRasterBlock() && h.dwRasterPos) end = std::max<uint64_t>(end, uint64_t{h.dwRasterPos} + kBlockBytes);
      if (h.HasSepBlock() && h.dwSepPos) end = std::max<uint64_t>(end, uint64_t{h.dwSepPos} + kBlockBytes);
    }
    // Asks for room for two blocks even when one or none is new, as the raster block goes to end
    // and the separation block 256 bytes behind it.
    const bool roomBehind = end + 2 * kBlockBytes <= kMaxPosition + 1;

    if (grey) {
      if (!canPlace || !roomBehind || (!groups.engraverComplete && !groups.plotterComplete)) {
        h.dwSepPos = 0;
        h.wColFlags = static_cast<WORD>(h.wColFlags & ~SColHeader::kFlagSepBlock);
      } else if (!h.HasSepBlock()) {
        // With rows ending at 80000, a shorter file and no blocks yet, the raster block gets 80000
        // and the separation block 80256. With a raster block already at 80000, end is 80256 and
        // the separation block goes to 80512. A block that has a position keeps it.
        h.dwSepPos = static_cast<DWORD>(end + kBlockBytes);
        h.wColFlags = static_cast<WORD>(h.wColFlags | SColHeader::kFlagSepBlock);
      }
    }

    if (!grey) {
      // Kept as read (see ReadBlocks).
    } else if (canPlace && roomBehind && KGVToRasterBlock(set)) {
      if (!h.HasRasterBlock()) {
        h.dwRasterPos = static_cast<DWORD>(end);
        h.wColFlags2 = static_cast<WORD>(h.wColFlags2 | SColHeader::kFlag2Raster);
      }
    } else {
      // Without a place, or with incomplete raster parameters, position and flag go together, so
      // the header does not point to a block that is not written.
      h.dwRasterPos = 0;
      h.wColFlags2 = static_cast<WORD>(h.wColFlags2 & ~SColHeader::kFlag2Raster);
    }
  } catch (const CFileException&) {
    ORVERROR_WriteToLOGFile("Fehler in KGVToHeader()\n");
    return 0;
  }
  return 1;
}

// ---- Rows ---------------------------------------------------------------------------

DWORD CColTarnFile::GetRowlen(DWORD) {
  const uint64_t length = RowLength64();
  // A length beyond the limit is given as 0 rather than cut to its low 32 bits.
  return length > kMaxPosition ? 0 : static_cast<DWORD>(length);
}

DWORD CColTarnFile::GetRowpos(DWORD row) {
  // Row 3 of 400-byte rows starting at 25000 lies at 26200. A position beyond the limit is held at
  // the limit; wrapped, it could fall inside the header.
  const uint64_t position = m_dwDataStart + static_cast<uint64_t>(row) * RowLength64();
  return position > kMaxPosition ? static_cast<DWORD>(kMaxPosition) : static_cast<DWORD>(position);
}

int CColTarnFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  // Set even when the row is then refused, so the caller can see how large a buffer is needed.
  length = GetRowlen(row);
  if (row >= m_header.dwRows || length > buffer.GetSize() || !buffer.GetData()) {
    ORVERROR_WriteToLOGFile("CColTarnFile::ReadRow() row %u of %u rows (%u bytes) into %u bytes refused\n", row,
                            m_header.dwRows, length, buffer.GetSize());
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
  const bool translated = rowType == ROW_TRANSLATED;
  // Prepared before the paths part, because both the cached and the direct read use m_graphLookup.
  if (translated) m_graphLookup.Use(m_abGraphTable, winsys::UsableVectorPath());
  if (m_pReadCache) {
    // A translated row is translated on its way out of the window.
    const auto translate = [this](const BYTE* from, BYTE* to, DWORD bytes) { m_graphLookup.LookUp(from, to, bytes); };
    // Translating during the copy leaves the cached bytes raw, so the same row can be read raw
    // afterwards.
    return translated ? m_pReadCache->ReadRow(row, buffer.GetData(), buffer.GetSize(), translate) != 0
                      : m_pReadCache->ReadRow(row, buffer.GetData(), buffer.GetSize()) != 0;
  }
  try {
    // Straight into the caller's row with one pread.
    if (CFile::ReadAt(GetRowpos(row), buffer.GetData(), length) < length) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      return 0;
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
  // Translated in place: the caller's buffer is both source and destination.
  if (translated) m_graphLookup.LookUp(buffer.GetData(), buffer.GetData(), length);
  return 1;
}

// Accepts a row of exactly the header's row length, within the header's row count, and writes it
// through the cache or directly. Refusals happen before the write cache is made, so a refused
// first row does not fix the cache's settings.
int CColTarnFile::WriteRow(DWORD row, CBuffer& buffer, DWORD length) {
  const DWORD rowLength = GetRowlen(row);
  const char* refusal = nullptr;
  if (row >= m_header.dwRows)
    refusal = "beyond the rows of the pattern";
  else if (length != rowLength)
    // Rows have one length: an empty write would store nothing in its place.
    refusal = "not of the row length";
  else if (length > buffer.GetSize() || (length && !buffer.GetData()))
    refusal = "longer than its buffer";
  else if (m_dwDataStart < Layout().infoEnd)
    refusal = "in front of a data start inside the header";
  if (refusal) {
    ORVERROR_WriteToLOGFile("CColTarnFile::WriteRow() row %u of %u bytes refused: %s (%u rows of %u bytes)\n", row,
                            length, refusal, m_header.dwRows, rowLength);
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    return 0;
  }
  if (!m_bWriteStarted) {
    // Set before the attempt, so the cache is requested once, at the first accepted row. Row
    // count, data start and row length are handed over here and should be final by then. If no
    // cache results, rows are written directly.
    m_bWriteStarted = TRUE;
    MakeWriteCache(m_header.dwRows, m_dwDataStart, rowLength);
  }
  if (length == 0) return 1;
  const DWORD position = GetRowpos(row);
  try {
    // With a cache, success means the row was accepted, perhaps still waiting in memory; a disk
    // error may then show at a later row or flush. A false result and an exception both end in
    // NoteRowLost() below.
    if (m_pWriteCache ? m_pWriteCache->WriteRow(row, &buffer, length, position) != 0
                      : buffer.WriteAt(this, position, length) == length)
      return 1;
  } catch (const CFileException&) {
  }
  NoteRowLost(row);
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  return 0;
}

DWORD CColTarnFile::EnableReadCache(DWORD size, int) {
  SCacheDescription d;
  d.pFile = this;
  d.dwRowLength = GetRowlen(0);
  d.dwSize = size;
  d.dwStart = m_dwDataStart;
  const uint64_t total = static_cast<uint64_t>(m_header.dwRows) * RowLength64();
  // A total beyond the limit is passed as 0 instead of a wrapped, too small size.
  d.dwTotal = total > kMaxPosition ? 0 : static_cast<DWORD>(total);
  d.dwRows = m_header.dwRows;
  d.dwVarying = 0;
  d.nMemoryKind = 1;
  return MakeReadCache(d);
}

DWORD CColTarnFile::EnableWriteCache(DWORD size, int) { return EnableSharedWriteCache(size); }

DWORD CColTarnFile::GetRealPatternLength() {
  if (!m_pKGV) return 0;
  // Taken from the parameters, not from m_header: 1000 by 500 pixels at 4 bytes each are 2000000
  // bytes.
  const uint64_t length =
      static_cast<uint64_t>(BytesPerPixel()) * m_pKGV->Get<DWORD>(KGV_PIXEL_X) * m_pKGV->Get<DWORD>(KGV_PIXEL_Y);
  return length > kMaxPosition ? static_cast<DWORD>(kMaxPosition) : static_cast<DWORD>(length);
}

// ---- Overview and palette -----------------------------------------------------

CBuffer* CColTarnFile::GetOverviewBuffer() {
  // For FT_C08 the overview holds palette indices, so callers get a colour view of it; other types
  // hand out the overview itself. The view is rebuilt in the same buffer at each call, which picks
  // up palette changes but replaces what an earlier caller still looks at. Both buffers stay owned
  // by this object.
  if (GetFiletype() != FT_C08 || !m_pOverview) return m_pOverview.get();
  if (!m_pPaletteView) return nullptr;
  m_palette.ExpandIndices(m_pOverview->GetData(), 22500, m_pPaletteView->GetData(), m_pPaletteView->GetSize());
  return m_pPaletteView.get();
}

CBuffer* CColTarnFile::GetOverviewBufferEx(DWORD* width, DWORD* height) {
  // Loads the header and overview from the file again, so a successful read replaces unsaved
  // header changes. Width is the row count and height the pixels per row.
  ReadHeader(PARSET_NONE);
  if (width) *width = m_header.dwRows;
  if (height) *height = m_header.dwPixels;
  return GetOverviewBuffer();
}

// Rebuilds the overview in memory from the rows by picking single pixels, without averaging.
// WriteHeader() has to follow to store it. If a row cannot be read it returns 0, with the columns
// done so far left in the picture.
int CColTarnFile::GenerateOverview() {
  if (!m_pOverview || !m_pKGV) return 0;
  const DWORD rowLength = GetRowlen(0);
  // The row length comes from the header: a row the file cannot hold is
  // refused before its buffer is made.
  try {
    // With a data start of 25000 and rows of 400 bytes, the file must be at least 25400 bytes
    // long.
    if (m_dwDataStart + static_cast<uint64_t>(rowLength) > GetLength()) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("GenerateOverview: a row of %u bytes at %u lies beyond the end of the file\n",
                              rowLength, m_dwDataStart);
      return 0;
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
  // At least one byte is requested, so a row length of 0 does not ask for an empty block.
  std::unique_ptr<CBuffer> row(new (std::nothrow) CBuffer(std::max<DWORD>(rowLength, 1), 0));
  if (!row || !row->IsValid()) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Insufficient Memory to generate overview\n");
    return 0;
  }
  // The picture need not fill the whole square; what the loops leave out keeps this background.
  m_pOverview->Fill(m_pOverview->GetSize(), colour_overview::kBackground);

  // The parameters give the picture's aspect; the rows that exist bound it.
  const DWORD rows = std::min(m_pKGV->Get<DWORD>(KGV_PIXEL_X), m_header.dwRows);
  const DWORD pixels = std::min(m_pKGV->Get<DWORD>(KGV_PIXEL_Y), m_header.dwPixels);
  const colour_overview::Geometry g =
      colour_overview::GeometryFor(rows, pixels, m_pKGV->Get<double>(KGV_RES_X), m_pKGV->Get<double>(KGV_RES_Y));
  const FILETYPE type = GetFiletype();
  BYTE* overview = m_pOverview->GetData();
  // One overview column comes from one row of the file, so a single read serves the whole column.
  for (DWORD c = 0; c < g.columns; ++c) {
    DWORD length = 0;
    if (!ReadRow(colour_overview::SourceRow(c, rows, g.columns), *row, length, ROW_RAW)) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      return 0;
    }
    const BYTE* data = row->GetData();
    for (DWORD j = 0; j < g.height; ++j) {
      const DWORD pixel = colour_overview::SourcePixel(g.height - 1 - j, pixels, g.height);
      const DWORD at = c + colour_overview::kSide * j;
      switch (type) {
        case FT_GRT: overview[at] = colour_overview::GreyToOverview(data[pixel]); break;
        // Stored as an index, not a colour; GetOverviewBuffer() looks it up, so a palette change
        // needs no new overview.
        case FT_C08: overview[at] = data[pixel]; break;
        case FT_C15: overview[at] = colour_overview::Rgb15ToOverview(orv::ReadLE16(data + 2 * pixel)); break;
        case FT_C24:
        case FT_X24: {
          // Worked on in a copy, because the XYZ conversion changes the element in place and the
          // same source pixel may be picked again for another line.
          BYTE element[4];
          std::memcpy(element, data + 4 * pixel, 4);
          if (type == FT_X24) ASM_ConvertXYZToRGB(element, sizeof(element), 1);
          std::memcpy(overview + 4 * at, element, 4);
          break;
        }
        default: break;
      }
    }
  }
  return 1;
}

Srgb CColTarnFile::GetPalettenEintrag(WORD index) { return m_palette.Get(index); }

void CColTarnFile::SetPalettenEintrag(WORD index, const Srgb& entry) { m_palette.Set(index, entry); }

// ---- Graph tables --------------------------------------------------------------

void CColTarnFile::Recalculate2LVGraph(WORD level, BYTE* table) { FillTwoLevelGraph(level, table); }

void CColTarnFile::SetGraphValues() { GenerateGraphTranslationTable(); }

void CColTarnFile::GenerateGraphTranslationTable() {
  if (!m_pKGV) {
    // Without parameters the table is all zeros, so a row read as ROW_TRANSLATED comes out as
    // zeros instead of using a table left from before.
    std::memset(m_abGraphTable, 0, sizeof(m_abGraphTable));
    return;
  }
  BuildGraphTranslationTable(*m_pKGV, m_abGraphTable);
}
