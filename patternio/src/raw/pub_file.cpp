/*
 * Creates, reads and writes raw pattern files: a header, the rows, a palette for some pixel
 * formats and a parameter block behind them. ReadHeader checks the file and fills m_header,
 * m_palette and m_params; HeaderToKGV passes header and parameters on to the parameter set,
 * KGVToHeader brings changes back, and WriteHeader puts them on disk. The row methods take count,
 * length and positions from m_header, so the header must have been created or read before.
 * Failures are logged and returned as 0.
 */
#include "raw/pub_file.h"

#include <cstdio>
#include <new>

#include "colour/graph_translation.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "sep/sep_header_mapping.h"

namespace {

const char kSource[] = "PubFile";
constexpr WORD kValid = 1;
// Row positions travel as DWORD, so each layout is tested against this limit before its positions
// are narrowed.
constexpr uint64_t kMaxPosition = CFileIO::kMaxFileLength;

// Thousandths of a pixel per mm. The small lift keeps a value that was read
// from the header (4.007 is 4006.99999... x 1000) at what was stored.
DWORD ResolutionWord(double resolution) { return orv::ToInt<DWORD>(resolution * 1000.0 + 1e-6); }

}  // namespace

// Lack of memory for the object comes back as nullptr instead of an exception.
CFileIO* MakePubFile(const char* name) { return new (std::nothrow) CPubFile(name); }

CPubFile::CPubFile(const char* name) : CFileIO(name) {}

CPubFile::~CPubFile() = default;

// Returns 0 so that the row methods can record the code, log the reason and leave in a single
// statement.
int CPubFile::Refuse(DWORD code, DWORD row, const char* operation, const char* why) {
  ORVERROR_SetLastDebugError(code, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CPubFile::%s() row %u of %s refused: %s\n", operation, row, m_strName.c_str(), why);
  return 0;
}

// Keeps the members that depend on the pixel format in step. It clears the palette, so one read
// from the file must be assigned after this call.
void CPubFile::TakeType(WORD type) {
  m_eFileType = PubFileType(type);
  m_wBitsPerPixel = PubBitsPerPixel(type);
  m_bKnownType = TRUE;
  m_palette.Clear();
  if (type == PUB_GREY8) m_palette.SetGreyRamp();
}

DWORD CPubFile::RowLength() const {
  // The header was tested to keep every row within 32-bit positions.
  return static_cast<DWORD>(PubRowLength(m_header.Type(), m_header.dwPubPixels));
}

// ---- Create and header ---------------------------------------------------------

int CPubFile::CreateORV(const DWORD& rows, const DWORD& pixels, WORD, PUBTYPE pubType) {
  const char* why = nullptr;
  DWORD code = ERR_FILE_WRITE;
  // The order matters: a negative value is caught before the unsigned cast, and an unknown format
  // before a layout is calculated for it. All tests run before the disk is touched.
  if (pubType < 0 || !IsPubType(static_cast<uint64_t>(pubType))) {
    why = "the pixel format is unknown";
  } else if (PubLayoutFor(static_cast<WORD>(pubType), rows, pixels).end > kMaxPosition) {
    why = "the file would end beyond 4 GiB";
  } else if (m_bOpen) {
    why = "the file is open";
    code = ERR_FILE_OPEN;
  }
  if (why) {
    ORVERROR_SetLastDebugError(code, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::CreateORV() %s (%u rows of %u pixels, type %d) not created: %s\n",
                            m_strName.c_str(), rows, pixels, static_cast<int>(pubType), why);
    return 0;
  }
  if (!OpenForCreate(kSource)) return 0;
  SPubHeader h;
  h.dwPubRows = rows;
  h.dwPubPixels = pixels;
  // Thousandths of a pixel per mm, so 5 pixels per mm. It must not be 0, because ReadHeader
  // refuses such a header.
  h.dwPubResX = 5000;
  h.dwPubResY = 5000;
  h.dwPubType = static_cast<DWORD>(pubType);
  try {
    BYTE bytes[SPubHeader::kSize];
    h.Encode(bytes);
    Seek(0, CFile::begin);
    Write(bytes, sizeof bytes);
    // The file holds its rows from now on (blank until written, taking no
    // room), so a header claiming rows the file lacks can be told apart.
    SetLength(PubLayoutFor(h.Type(), rows, pixels).palettePos);
    Close();
  } catch (const CFileException&) {
    // A file without its header is no raw pattern: leave none behind.
    Abort();
    std::remove(m_strName.c_str());
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::CreateORV() cannot write %s\n", m_strName.c_str());
    return 0;
  }
  // The members change only after the file has been written and closed, so a failed create leaves
  // the previous header and parameters in place. The file stays closed on success.
  m_dwDataStart = kDataStart;
  m_header = h;
  m_bHeaderKnown = true;
  m_params = SPubParams();
  TakeType(h.Type());
  return 1;
}

// Everything is decoded into locals and taken over at the end, so a file refused halfway leaves
// m_header, m_params and m_palette untouched. On a file that is not open it does nothing and
// reports success.
int CPubFile::ReadHeader(PARAMETERSET) {
  if (!m_bOpen) return 1;
  m_dwDataStart = kDataStart;
  // Stays false on every early return, which makes WriteHeader refuse to overwrite a header that
  // was not understood.
  m_bHeaderKnown = false;
  try {
    BYTE bytes[SPubHeader::kSize];
    Seek(0, CFile::begin);
    if (Read(bytes, sizeof bytes) < sizeof bytes) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() the header of %s is shorter than %u bytes\n",
                              m_strName.c_str(), SPubHeader::kSize);
      return 0;
    }
    SPubHeader h;
    h.Decode(bytes);
    if (!IsPubType(h.Type())) {
      // No row length, no palette, no file type: nothing of the file is usable.
      m_bKnownType = FALSE;
      m_eFileType = FT_UNKNOWN;
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s has the unknown pixel format %u\n", m_strName.c_str(),
                              h.Type());
      return 0;
    }
    if (h.dwPubResX == 0 || h.dwPubResY == 0) {
      // Every width and height would be endless.
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s has the resolution %u x %u (thousandths of a pixel per mm)\n",
                              m_strName.c_str(), h.dwPubResX, h.dwPubResY);
      return 0;
    }
    const SPubLayout layout = PubLayoutFor(h.Type(), h.dwPubRows, h.dwPubPixels);
    // From here on the layout's positions fit 32 bits; the casts below and RowLength rely on it.
    if (layout.end > kMaxPosition) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %u rows of %u pixels of %s end beyond 4 GiB\n", h.dwPubRows,
                              h.dwPubPixels, m_strName.c_str());
      return 0;
    }
    if (const uint64_t length = GetLength(); layout.palettePos > length) {
      // What a create leaves before its rows come, or a copy cut short: the
      // rows the file lacks are refused when read and stored when written.
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s: %u rows of %u pixels end at %llu, the file at %llu: "
                              "the rows behind its end are missing\n",
                              m_strName.c_str(), h.dwPubRows, h.dwPubPixels,
                              static_cast<unsigned long long>(layout.palettePos), static_cast<unsigned long long>(length));
    }
    CColPalette palette;
    if (PubHasPalette(h.Type())) {
      // A file made but not yet written has no palette: what is missing reads as black.
      BYTE bytes768[CColPalette::kBytes] = {};
      Seek(layout.palettePos, CFile::begin);
      if (Read(bytes768, sizeof bytes768) < sizeof bytes768)
        ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s ends inside its palette at %u\n", m_strName.c_str(),
                                static_cast<DWORD>(layout.palettePos));
      palette.Decode(bytes768);
    }
    SPubParams params;
    // A block counts only right behind the rows and palette. Position 0 stands for no block:
    // HeaderToKGV then keeps the defaults and WriteHeader writes none. Only the copy in memory
    // changes here.
    if (h.dwParamPos != 0 && h.dwParamPos != layout.paramPos) {
      ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s: parameter block at %u, not behind the rows at %u: dropped\n",
                              m_strName.c_str(), h.dwParamPos, static_cast<DWORD>(layout.paramPos));
      h.dwParamPos = 0;
    }
    if (h.dwParamPos != 0) {
      BYTE block[SPubParams::kSize];
      Seek(h.dwParamPos, CFile::begin);
      const UINT got = Read(block, sizeof block);
      if (got == 0) {
        ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s ends where its parameter block begins: dropped\n",
                                m_strName.c_str());
        h.dwParamPos = 0;
      } else {
        // What survived is shown and kept; the fields behind the cut take their defaults.
        if (got < sizeof block)
          ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() %s ends inside its parameter block after %u of %u bytes: "
                                  "the fields behind take their defaults\n",
                                  m_strName.c_str(), got, SPubParams::kSize);
        params.Decode(block, got);
      }
    }
    m_header = h;
    m_bHeaderKnown = true;
    m_params = params;
    // TakeType clears the palette, so the one just read has to follow it.
    TakeType(h.Type());
    if (PubHasPalette(h.Type())) m_palette = palette;
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::ReadHeader() cannot read %s\n", m_strName.c_str());
    return 0;
  }
  return 1;
}

int CPubFile::WriteHeader() {
  // With nothing open, or a file open for reading only, there is nothing to store, and that counts
  // as success.
  if (!m_bOpen || m_bReadOnly) return 1;
  // A header that could not be read must not be replaced by one made up.
  if (!m_bHeaderKnown) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::WriteHeader() the header of %s was not read: nothing written\n",
                            m_strName.c_str());
    return 0;
  }
  try {
    // Behind rows the file lacks, palette and block would make the missing
    // rows read as blank ones, and a large claim a file of that size.
    if (const uint64_t length = GetLength(), rowsEnd = Layout().palettePos; length < rowsEnd) {
      ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CPubFile::WriteHeader() %s ends at %llu, before its rows end at %llu: nothing written "
                              "until they are\n",
                              m_strName.c_str(), static_cast<unsigned long long>(length),
                              static_cast<unsigned long long>(rowsEnd));
      return 0;
    }
    // From the end to the start: what goes behind the file's end is written
    // first, and one that finds no room leaves the file as it was.
    CFileLengthGuard guard(*this);
    if (m_header.dwParamPos != 0) {
      BYTE block[SPubParams::kSize];
      m_params.Encode(block);
      Seek(m_header.dwParamPos, CFile::begin);
      Write(block, sizeof block);
    }
    if (PubHasPalette(m_header.Type())) {
      BYTE palette[CColPalette::kBytes];
      m_palette.Encode(palette);
      Seek(Layout().palettePos, CFile::begin);
      Write(palette, sizeof palette);
    }
    // The header comes last: written first, it could announce a block or palette that then finds
    // no room.
    BYTE bytes[SPubHeader::kSize];
    m_header.Encode(bytes);
    Seek(0, CFile::begin);
    Write(bytes, sizeof bytes);
    // An exception from any write above skips this call, so the new length is kept only when all
    // parts were written.
    guard.Keep();
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::WriteHeader() cannot write %s\n", m_strName.c_str());
    return 0;
  }
  return 1;
}

// ---- Parameters ------------------------------------------------------------------

int CPubFile::HeaderToKGV(PARAMETERSET set) {
  // Remembered even when there is no parameter set to fill and the method returns 0.
  m_eHeaderSet = set;
  if (!m_pKGV) return 0;
  CKGVParameter& kgv = *m_pKGV;
  const SPubHeader& h = m_header;
  const double resX = h.dwPubResX * 0.001, resY = h.dwPubResY * 0.001;
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  // Rows run along X and the pixels within a row along Y: 2000 rows at 10 per mm make a width of
  // 200 mm.
  kgv.SetParameter(KGV_PIXEL_X, h.dwPubRows, kValid);
  kgv.SetParameter(KGV_PIXEL_Y, h.dwPubPixels, kValid);
  kgv.SetParameter(KGV_DROP, h.dwPubDrop, kValid);
  kgv.SetParameter(KGV_RES_X, resX, kValid);
  kgv.SetParameter(KGV_RES_Y, resY, kValid);
  kgv.SetParameter(KGV_WIDTH, SafeQuotient(h.dwPubRows, resX), kValid);
  kgv.SetParameter(KGV_HEIGHT, SafeQuotient(h.dwPubPixels, resY), kValid);
  kgv.SetParameter(KGV_DROP_MM, SafeQuotient(h.dwPubDrop, resY), kValid);

  const KGVFileContext context = GetKGVContext();
  // Must precede the stored block below; afterwards, defaults would overwrite what the operator
  // had saved.
  kgv.CalcDefaultEngravingParameter(context);
  kgv.CalcDefaultRasterParameter();
  kgv.CalcDefaultMaschineParameter();

  if (h.dwParamPos != 0) {
    PubParamsToKGV(m_params, kgv, PubColumn::Engraver);
    // The time is calculated anew from the values just loaded, so that it agrees with them: 500 mm
    // at 10 pixels per mm count as 5000 pixels.
    const DWORD pixels = orv::ToInt<DWORD>(kgv.Get<double>(KGV_ENG_WIDTH) * kgv.Get<double>(KGV_ENG_RES_X));
    kgv.SetParameter(KGV_ENG_TIME,
                     kgv.EngravingTime(context.machineGroup, kgv.Get<double>(KGV_ENG_SPEED),
                                       kgv.Get<double>(KGV_CIRCUMFERENCE), pixels, kgv.Get<WORD>(KGV_ENG_MODE)),
                     kValid);
  }
  // Waits until the block is loaded, because the block may have brought another repeat height.
  kgv.DeriveZoomFromRepeatHeight();
  SetGraphValues();
  return 1;
}

// Changes only m_header and m_params; the file follows with WriteHeader. The size is tested before
// the first field is set, so a refusal leaves the header whole.
int CPubFile::KGVToHeader(PARAMETERSET) {
  if (!m_pKGV) return 0;
  const CKGVParameter& kgv = *m_pKGV;
  const DWORD rows = kgv.Get<DWORD>(KGV_PIXEL_X), pixels = kgv.Get<DWORD>(KGV_PIXEL_Y);
  const SPubLayout layout = PubLayoutFor(m_header.Type(), rows, pixels);
  if (layout.end > kMaxPosition) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CPubFile::KGVToHeader() %u rows of %u pixels of %s would end beyond 4 GiB\n", rows,
                            pixels, m_strName.c_str());
    return 0;
  }
  m_header.dwPubRows = rows;
  m_header.dwPubPixels = pixels;
  m_header.dwPubDrop = kgv.Get<DWORD>(KGV_DROP);
  // Back to thousandths: 12.5 pixels per mm are stored as 12500.
  m_header.dwPubResX = ResolutionWord(kgv.Get<double>(KGV_RES_X));
  m_header.dwPubResY = ResolutionWord(kgv.Get<double>(KGV_RES_Y));
  // Only right behind the rows is a block read back, and sizes may have
  // changed since it was read.
  m_header.dwParamPos = static_cast<DWORD>(layout.paramPos);
  KGVToPubParams(kgv, m_params, PubColumn::Engraver);
  return 1;
}

// ---- Rows --------------------------------------------------------------------------

DWORD CPubFile::GetRowlen(DWORD) { return RowLength(); }

DWORD CPubFile::GetRowpos(DWORD row) {
  // Widened before multiplying, since a 32-bit product would wrap: 3,000,000 rows of 2,000 bytes
  // make 6,000,000,000. A position beyond the limit is held at the limit instead of pointing into
  // earlier rows.
  const uint64_t position = m_dwDataStart + uint64_t{row} * RowLength();
  return position > kMaxPosition ? static_cast<DWORD>(kMaxPosition) : static_cast<DWORD>(position);
}

int CPubFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  // Stays 0 on every refusal and gets the row length only after the whole row has arrived, so a
  // caller can't take a partial row for a full one.
  length = 0;
  const DWORD n = RowLength();
  if (row >= m_header.dwPubRows) return Refuse(ERR_FILE_READ, row, "ReadRow", "beyond the rows of the pattern");
  if (!buffer.IsValid() || n > buffer.GetSize()) return Refuse(ERR_FILE_READ, row, "ReadRow", "longer than the buffer");
  try {
    // One positioned read: an engraving reads row after row.
    if (CFile::ReadAt(GetRowpos(row), buffer.GetData(), n) < n)
      return Refuse(ERR_FILE_READ, row, "ReadRow", "the file ends inside the row");
  } catch (const CFileException&) {
    return Refuse(ERR_FILE_READ, row, "ReadRow", "the file cannot be read");
  }
  length = n;
  // Mapping the bytes of packed bits would scramble the pixels.
  if (rowType == ROW_TRANSLATED && m_header.Type() != PUB_1BIT)
    ASM_GrtReiheTransformieren(buffer.GetData(), n, m_abGraphTable, sizeof m_abGraphTable);
  return 1;
}

int CPubFile::WriteRow(DWORD row, CBuffer& buffer, DWORD length) {
  const DWORD n = RowLength();
  if (row >= m_header.dwPubRows) return Refuse(ERR_FILE_WRITE, row, "WriteRow", "beyond the rows of the pattern");
  // Only whole rows are accepted: a shorter one would leave old bytes behind it, a longer one
  // would run into the next row.
  if (length != n) return Refuse(ERR_FILE_WRITE, row, "WriteRow", "not of the row length");
  if (!buffer.IsValid() || length > buffer.GetSize())
    return Refuse(ERR_FILE_WRITE, row, "WriteRow", "longer than its buffer");
  // Rows without pixels succeed before a cache is set up for them.
  if (n == 0) return 1;
  // The cache is set up once, at the first row written, with the header's sizes of that moment.
  // Without a cache the row goes straight to the file below.
  if (!m_bWriteStarted) {
    m_bWriteStarted = TRUE;
    MakeWriteCache(m_header.dwPubRows, m_dwDataStart, n);
  }
  const DWORD position = GetRowpos(row);
  try {
    if (m_pWriteCache ? m_pWriteCache->WriteRow(row, &buffer, length, position)
                      : buffer.WriteAt(this, position, length) == length)
      return 1;
  } catch (const CFileException&) {
  }
  // Reached both when a write reports failure and when it throws, so either way the row is noted
  // as lost.
  NoteRowLost(row);
  return Refuse(ERR_FILE_WRITE, row, "WriteRow", "the file cannot be written");
}

// ---- Palette and graph --------------------------------------------------------------

Srgb CPubFile::GetPalettenEintrag(WORD index) {
  const WORD type = m_header.Type();
  // The other formats answer with a default colour instead of an entry.
  return type == PUB_GREY8 || type == PUB_PAL8 ? m_palette.Get(index) : Srgb{};
}

void CPubFile::SetPalettenEintrag(WORD index, const Srgb& entry) {
  // The grey ramp is fixed by the format, so entries for it are ignored, like those for formats
  // without a palette.
  if (m_header.Type() == PUB_PAL8) m_palette.Set(index, entry);
}

WORD CPubFile::GetPubFileType() { return m_header.Type(); }

bool CPubFile::StoresParameter(int index) { return index == KGV_ENG_BEGIN; }

void CPubFile::SetGraphValues() { GenerateGraphTranslationTable(); }

// ReadRow maps translated rows through this table, so it must be built again after the parameters
// it depends on change. Without a parameter set the table keeps its contents.
void CPubFile::GenerateGraphTranslationTable() {
  if (m_pKGV) BuildGraphTranslationTable(*m_pKGV, m_abGraphTable);
}
