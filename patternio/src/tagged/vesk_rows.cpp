/*
 * Turns stored rows of a tagged pattern into one byte a pixel, lays design masks over them, and
 * serves the caches, the overview image and the palette. A row goes from the read cache or the
 * file through the decoder, if compressed, and then through Translate, which uses the level or
 * graph table m_pCurrentTable points at. Row access needs a finished header read, as HasRows
 * tells; GetOverviewBufferEx needs just an open file, since it looks up its records itself.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "tagged/row_translate.h"
#include "tagged/tag_rle.h"
#include "tagged/vesk_file.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {
const char kSource[] = "FileVesk";

int RefuseRow(const std::string& name, DWORD row, const char* why) {
  ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CFileVesk::ReadRow() row %u of %s refused: %s\n", row, name.c_str(), why);
  return 0;
}
}  // namespace

// ---- Geometry ---------------------------------------------------------------------

// What a failed header read left behind describes no rows.
bool CFileVesk::HasRows() const { return !m_bHeaderPending && m_pFirstDesign && (!m_bCompressed || m_pMainImage); }

// Counts bytes as stored, not decoded. Compressed lengths are kept in pixel-sized units, so an
// entry of 300 means 600 bytes at 16 bits.
DWORD CFileVesk::GetRowlen(DWORD row) {
  if (!HasRows() || row >= Rows()) return 0;
  if (m_bCompressed) return m_pMainImage->adwRowLength[row] * BytesPerPixel();
  return Pixels() * BytesPerPixel();
}

DWORD CFileVesk::GetRowpos(DWORD row) {
  if (!HasRows() || row >= Rows()) return m_dwDataStart;
  // The header read checked that every row lies inside the file.
  if (m_bCompressed) return m_dwDataStart + m_pMainImage->adwRowOffset[row];
  return static_cast<DWORD>(m_dwDataStart + uint64_t{row} * Pixels() * BytesPerPixel());
}

DWORD CFileVesk::GetRealPatternLength() {
  if (!HasRows()) return 0;
  if (!m_bCompressed) return static_cast<DWORD>(uint64_t{Rows()} * Pixels() * BytesPerPixel());
  uint64_t total = 0;
  for (DWORD r = 0; r < Rows(); ++r) total += GetRowlen(r);
  return static_cast<DWORD>(std::min<uint64_t>(total, 0xFFFFFFFF));
}

// ---- Tables ---------------------------------------------------------------------------

void CFileVesk::ScreenRange(DWORD& first, DWORD& count) const {
  // first is clamped before it is subtracted, so size - first cannot wrap. With 256 entries, a
  // first value of 250 and a count of 20 leave 6.
  first = count = 0;
  if (!m_pCurrentScreenInfo) return;
  const DWORD size = m_wBitsPerPixel == 16 ? kLevels16 : kLevels8;
  first = std::min<DWORD>(m_pCurrentScreenInfo->wFirstValue, size);
  count = std::min<DWORD>(m_pCurrentScreenInfo->wValueCount, size - first);
}

// Entries outside the screen's range and its overlays keep what they held. In an overlay, an entry
// of 0 counts as unset and takes the overlay level as it is; otherwise the two are averaged, 100
// and 50 giving 75. A later overlay averages with that result, so the order of the list counts.
void CFileVesk::BuildLevelTable() {
  TablesChanged();
  TableSet& table = LevelTable();
  m_pCurrentTable = &table;
  if (!m_pCurrentScreenInfo) return;
  const CTagScreenInfoV100& s = *m_pCurrentScreenInfo;
  DWORD first, count;
  ScreenRange(first, count);
  for (DWORD i = 0; i < count; ++i) table[first + i] = s.awLevel[i];
  if (!m_bOverlays) return;
  for (const auto& o : m_OverlayList) {
    const size_t n = o->wOverlayScreens;
    for (size_t j = 0; j < n; ++j) {
      if (o->awOverlayScreen[j] != s.wScreenNumber) continue;
      for (size_t i = 0; i < o->wOverlayValues; ++i) {
        const WORD x = o->awOverlayValue[i], v = o->awOverlayLevel[j + i * n];
        if (x >= table.size()) continue;
        table[x] = table[x] != 0 ? static_cast<WORD>((table[x] + v) / 2) : v;
      }
    }
  }
}

// Resamples the 256-step raster graph of the parameter set to the value count of the current
// screen and stores it inverted.
void CFileVesk::SetGraphValues() {
  TablesChanged();
  TableSet& table = GraphTable();
  m_pCurrentTable = &table;
  if (!m_pCurrentScreenInfo || !m_pKGV) return;
  const CTagScreenInfoV100& s = *m_pCurrentScreenInfo;
  DWORD first, count;
  ScreenRange(first, count);
  if (count == 0) return;
  WORD graph[256];
  for (WORD i = 0; i < 256; ++i) m_pKGV->GetRastergraph(i, graph[i]);
  std::vector<WORD> h(count);
  HELPER_LinearInterpolation(graph, 256, h.data(), static_cast<int>(count), 0, 255);
  // Inverts a graph value: 0 gives 255 and 100 gives 155, while 254, 255 and anything larger give
  // 0, so 1 never comes out.
  auto out = [](WORD v) { return static_cast<WORD>(255 - (v == 254 ? 255 : std::min<WORD>(v, 255))); };
  for (DWORD i = 0; i < count; ++i) table[first + i] = out(h[i]);
  if (!m_bOverlays) return;
  for (const auto& o : m_OverlayList) {
    const size_t n = o->wOverlayScreens;
    for (size_t j = 0; j < n; ++j) {
      if (o->awOverlayScreen[j] != s.wScreenNumber) continue;
      for (size_t i = 0; i < o->wOverlayValues; ++i) {
        // g indexes the resampled graph, not the 256 original steps, hence the test against count.
        // The overlay value replaces the entry here, where BuildLevelTable averages.
        const WORD g = o->awOverlayGraphIndex[j + i * n], x = o->awOverlayValue[i];
        if (g >= count || x >= table.size()) continue;
        table[x] = out(h[g]);
      }
    }
  }
}

void CFileVesk::Recalculate2LVGraph(WORD level, BYTE* out) {
  if (!out) return;
  DWORD first, count;
  ScreenRange(first, count);
  WORD resampled[256] = {};
  if (count > 0)
    HELPER_LinearInterpolation(LevelTable().data() + first, static_cast<int>(count), resampled, 256, 0, 255);
  for (int i = 0; i < 256; ++i) out[i] = resampled[i] > level ? 0 : 255;
}

// ---- Rows -------------------------------------------------------------------------------

// in holds length bytes; out gets a byte per pixel, length their count.
void CFileVesk::Translate(const BYTE* in, BYTE* out, DWORD& length, bool swap) {
  // length comes in as bytes and goes back to the caller as pixels: 600 bytes of 16-bit data
  // become 300.
  if (m_wBitsPerPixel == 16) length /= 2;
  // The tables change only where TablesChanged is called: a row by the table
  // prepared last is not compared entry by entry (8 KiB of 16-bit entries).
  const orv::VectorPath path = winsys::UsableVectorPath();
  // Tables are told apart by address, not contents, so a write without TablesChanged would leave
  // rows translated with the old entries.
  if (m_pPreparedFrom != m_pCurrentTable || m_preparedBits != m_wBitsPerPixel || m_preparedPath != path) {
    m_preparedTable.Use(m_pCurrentTable->data(), m_wBitsPerPixel, path);
    m_pPreparedFrom = m_pCurrentTable;
    m_preparedBits = m_wBitsPerPixel;
    m_preparedPath = path;
  }
  tagged::TranslateRow(in, out, length, m_preparedTable, swap);
}

// The file type picks the decoder. The word decoder fills target with two bytes for each pixel, so
// target must be that large.
void CFileVesk::DecodeRow(const BYTE* stored, DWORD storedBytes, BYTE* target, DWORD pixels) {
  // The row decoders clear the pixels the stream does not cover.
  if (m_eFileType == FT_D08 || m_eFileType == FT_G08) {
    tagged::DecodeRowBytes(stored, storedBytes, target, pixels);
    return;
  }
  // A compressed 16-bit stream is stored high byte first, like the plain rows.
  tagged::DecodeRowStoredWords(stored, storedBytes / 2, reinterpret_cast<WORD*>(target), pixels);
}

int CFileVesk::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  length = 0;
  // The table is chosen before the checks, so even a refused row leaves m_pCurrentTable switched.
  if (rowType == ROW_TRANSLATED) m_pCurrentTable = &GraphTable();
  else if (rowType == ROW_RAW) m_pCurrentTable = &LevelTable();
  else ORVERROR_WriteToLOGFile("Wrong RowType!\n");
  if (!HasRows()) return RefuseRow(m_strName, row, "the header was not read");
  if (row >= Rows()) return RefuseRow(m_strName, row, "beyond the rows of the pattern");
  const DWORD n = GetRowlen(row);
  const DWORD pixels = Pixels();
  // The buffer takes the stored row first and the translated one after it: a plain 16-bit row of
  // 1000 pixels needs 2000 bytes although 1000 come out.
  if (!buffer.IsValid() || n > buffer.GetSize() || (m_bCompressed && pixels > buffer.GetSize()))
    return RefuseRow(m_strName, row, "longer than the buffer");
  BYTE* data = static_cast<BYTE*>(buffer.GetData());
  int result = 0;
  try {
    if (m_pReadCache) result = m_pReadCache->ReadRow(row, data, buffer.GetSize()) ? 1 : 0;
    else result = CFile::ReadAt(GetRowpos(row), data, n) == n ? 1 : 0;
  } catch (const CFileException&) {
    result = 0;
  }
  m_bFirstRowRead = TRUE;
  // Logs only: the row is still translated and length set, so the return value of 0 alone tells
  // the caller of the short read.
  if (!result) RefuseRow(m_strName, row, "the file ends inside the row");
  length = n;
  if (!m_bCompressed) {
    Translate(data, data, length, true);
    return result;
  }
  BYTE* decoded = m_abDecode.data();
  DecodeRow(data, n, decoded, pixels);
  // The decoder leaves host-order words: translate them without a swap.
  length = pixels * BytesPerPixel();
  Translate(decoded, data, length, std::endian::native == std::endian::big);
  return result;
}

// ---- Masks -------------------------------------------------------------------------------

int CFileVesk::MaskRow(char* row, DWORD rowNumber, DWORD rowBytes) {
  // A result of 1 means masked or nothing to mask, 0 that the design row could not be had.
  if (!row || !HasRows() || m_DesignList.empty() || m_eFileType == FT_G16) return 1;
  // The lowest set bit names the screen, counted from 1: an index of 4 gives screen 3, and 0 gives
  // screen 0.
  WORD screen = 0;
  for (DWORD mask = m_dwScreenIndex, bit = 1; mask; mask >>= 1, ++bit)
    if (mask & 1) { screen = static_cast<WORD>(bit); break; }
  // The last design is the fallback; the first one of kind 10 whose mask colour uses the screen
  // takes its place.
  const SDesign* chosen = &m_DesignList.back();
  for (const SDesign& entry : m_DesignList) {
    if (entry.design->dwDesignKind == 10 && entry.maskColour && entry.maskColour->UsesScreen(screen)) {
      chosen = &entry;
      break;
    }
  }
  m_pCurrentDesign = chosen->design.get();
  const CTagDesignV102& d = *chosen->design;
  // A design without its image or mask colour masks nothing.
  if (!chosen->maskColour || (!chosen->compImage && !chosen->plainImage)) return 1;
  const bool compressed = tagged::IsCompressedSubTag(d.wImageSubTag) && chosen->compImage;
  // The ratio becomes a whole number before it multiplies: a design of twice the resolution takes
  // pattern row 5 to design row 10.
  const double ratio = m_pFirstDesign->dbResX != 0.0 ? d.dbResX / m_pFirstDesign->dbResX : 0.0;
  const uint64_t designRow = uint64_t{orv::ToInt<DWORD>(ratio)} * rowNumber;
  const double wd = d.dbResY * d.dbHeight + 0.5;
  // Written as a negated range so that NaN fails too, before the conversion to an integer.
  if (!(wd >= 0.0 && wd < tagged::kMaxPixels + 1.0)) return 0;
  const DWORD pixels = orv::ToInt<DWORD>(wd);
  // A design without pixels has no row to read and masks nothing.
  if (pixels == 0) return 1;
  const DWORD b = BytesPerPixel();
  // Kept in 64 bits so that a huge offset from the record shows up in the limit test below instead
  // of wrapping into the file.
  uint64_t position, bytes;
  if (compressed) {
    if (designRow >= chosen->compImage->adwRowOffset.size()) return 0;
    position = uint64_t{chosen->compImage->m_dwPosition} + 10 + chosen->compImage->adwRowOffset[designRow];
    bytes = uint64_t{chosen->compImage->adwRowLength[designRow]} * b;
  } else {
    if (designRow >= d.Rows()) return 0;
    position = uint64_t{chosen->plainImage->m_dwPosition} + 10 + designRow * b * pixels;
    bytes = uint64_t{b} * pixels;
    // Within the design image's record, not in the records behind it.
    if ((designRow + 1) * bytes > chosen->plainImage->dwLength) return 0;
  }
  if (bytes > kDecodeBytes || position + bytes > CFileIO::kMaxFileLength) return 0;
  std::vector<BYTE> stored(bytes);
  try {
    if (CFile::ReadAt(position, stored.data(), static_cast<UINT>(bytes)) < bytes) return 0;
  } catch (const CFileException&) {
    return 0;
  }
  std::vector<BYTE> temp(size_t{pixels} * b, 0);
  if (compressed) DecodeRow(stored.data(), static_cast<DWORD>(bytes), temp.data(), pixels);
  else std::memcpy(temp.data(), stored.data(), temp.size());
  const DWORD m = chosen->maskColour->dwMaskValue & (b == 2 ? 0xFFFF : 0xFF);
  const DWORD limit = std::min(pixels, rowBytes);
  for (DWORD i = 0; i < limit; ++i) {
    // Decoded words are in host order; plain 16-bit mask rows are taken as stored.
    const DWORD v = b == 2 ? DWORD(temp[2 * i] | temp[2 * i + 1] << 8) : temp[i];
    // With a mask value of 3, a pixel of 4 gives 0 and sets the row to 255, 5 gives 1 and leaves
    // it, and 6 gives 2 and clears it.
    const DWORD t = v & m;
    if (t == 0) row[i] = static_cast<char>(255);
    else if (t != 1) row[i] = 0;
  }
  return 1;
}

// ---- Caches ------------------------------------------------------------------------------

DWORD CFileVesk::EnableReadCache(DWORD size, int) {
  // The old cache goes even when no new one can be made; ReadRow then reads each row from the
  // file.
  DropReadCache();
  if (size == 0 || !HasRows()) return 0;
  if (m_bCompressed) {
    // The cache reads one stretch: rows stored apart are read one by one.
    for (DWORD r = 1; r < Rows(); ++r)
      if (GetRowpos(r) != GetRowpos(r - 1) + GetRowlen(r - 1)) return 0;
  }
  // Start and total describe one unbroken stretch: the check above ensured it for compressed rows,
  // and plain rows lie back to back.
  SCacheDescription d;
  d.pFile = this;
  d.dwRowLength = m_bCompressed ? 0 : GetRowlen(0);
  d.dwSize = size;
  d.dwStart = GetRowpos(0);
  d.dwTotal = GetRealPatternLength();
  d.dwRows = Rows();
  d.dwVarying = m_bCompressed ? 1 : 0;
  d.nMemoryKind = 1;
  return MakeReadCache(d);
}

DWORD CFileVesk::EnableWriteCache(DWORD size, int) { return EnableSharedWriteCache(size); }

// ---- Overview and palette -------------------------------------------------------------------

CBuffer* CFileVesk::GetOverviewBuffer() {
  if (!m_pOverview || m_pOverview->abPixels.empty() || !CFileIO::m_pOverview) return nullptr;
  CBuffer& out = *CFileIO::m_pOverview;
  if (out.GetSize() < m_pOverview->abPixels.size()) return nullptr;
  std::memcpy(out.GetData(), m_pOverview->abPixels.data(), m_pOverview->abPixels.size());
  return &out;
}

CBuffer* CFileVesk::GetOverviewBufferEx(DWORD* width, DWORD* height) {
  if (!m_bOpen) return nullptr;
  try {
    if (ReadAt(0, m_abPreamble.data(), 2) < 2) return nullptr;
  } catch (const CFileException&) {
    return nullptr;
  }
  m_bSwapBytes = m_abPreamble[0] == 'M' && m_abPreamble[1] == 'M';
  const DWORD overviewPos = FindTag(1400, 0, false);
  if (overviewPos == kNotFound) return nullptr;
  auto overview = std::make_unique<CTagOverviewV100>();
  if (!overview->ReadTag(*this, Order(), overviewPos)) return nullptr;
  const DWORD designPos = FindTag(600, 0, false);
  if (designPos == kNotFound) return nullptr;
  CTagDesignV102 design;
  if (!design.ReadTag(*this, Order(), designPos)) return nullptr;
  // width gets the row count and height the pixels of a row, even if the copy below then yields
  // nullptr.
  if (width) *width = design.Rows();
  if (height) *height = design.Pixels();
  // Replaced only once both records are read, so a failure above keeps the earlier overview.
  m_pOverview = std::move(overview);
  return GetOverviewBuffer();
}

Srgb CFileVesk::GetPalettenEintrag(WORD index) {
  Srgb c{};
  // Colours lie as red, green, blue triples, so index 2 is bytes 6 to 8; a palette of another size
  // is not used.
  if (index < 256 && m_abPalette.size() == 768) {
    c.red = m_abPalette[3 * index];
    c.green = m_abPalette[3 * index + 1];
    c.blue = m_abPalette[3 * index + 2];
  }
  return c;
}
