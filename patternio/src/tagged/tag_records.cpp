/*
 * Reads, encodes and writes the records of a tagged file, with one Fields walk per record type
 * serving all three passes. ReadTag takes the header first, because its version decides which
 * fields exist, then loads the payload and lets Decode fill the members. Encode asks PayloadExtent
 * for the size, lays down the bytes kept from reading and writes the members over them. Counts and
 * text lengths held in a record place the fields behind them, so the order of calls in a Fields
 * method matters as much as the offsets. Row tables of images go their own way, through
 * ReadTables.
 */
#include "tagged/tag_records.h"

#include <algorithm>
#include <cmath>

#include "orv/convert.h"

using tagged::ByteOrder;
using tagged::FieldWalk;
using tagged::Pass;

namespace {
// Zero bytes allocated behind the payload in ReadTag. Decode is given the length without them, so
// the walk's bounds checks still end at the payload.
constexpr size_t kSlack = 150;

// The stored form of a level, both ways.
void FlipLevels(std::vector<WORD>& levels) {
  // Its own inverse, also after the cast to WORD: 200 is stored as 55, and 55 reads back as 200.
  for (WORD& v : levels) v = static_cast<WORD>(255 - v);
}
}  // namespace

// ---- Base ---------------------------------------------------------------------

bool CTagBaseHeader::ReadHeaderAt(CFile& file, ByteOrder order, uint64_t position) {
  BYTE h[tagged::kHeaderSize];
  if (position + tagged::kHeaderSize > file.GetLength()) return false;
  if (file.ReadAt(position, h, sizeof h) < sizeof h) return false;
  wTag = order.Word(h);
  wSubTag = order.Word(h + 2);
  wVersion = order.Word(h + 4);
  dwLength = order.Dword(h + 6);
  return true;
}

// Needs wVersion set. The kept copy is cut to the last byte the walk reached, so carried fields
// survive for Encode while trailing bytes no field covers are dropped. On failure the fields
// walked before the short one have already been assigned.
bool CTagBaseHeader::Decode(ByteOrder order, const BYTE* payload, size_t length) {
  m_kept.assign(payload, payload + length);
  FieldWalk walk(Pass::Read, order, wVersion, m_kept.data(), m_kept.size());
  Fields(walk);
  if (!walk.Ok()) return false;
  m_kept.resize(walk.Extent());
  return true;
}

bool CTagBaseHeader::ReadTag(CFile& file, ByteOrder order, DWORD position, DWORD payloadCount) {
  m_dwPosition = position;
  try {
    if (!ReadHeaderAt(file, order, position)) return false;
    // A nonzero payloadCount overrides the length in the header; zero means the header decides.
    const uint64_t count = payloadCount ? payloadCount : dwLength;
    const uint64_t start = uint64_t{position} + tagged::kHeaderSize;
    // Checked before the allocation, so a damaged length cannot ask for more than the file holds.
    // The sum is 64-bit and does not wrap.
    if (start + count > file.GetLength()) return false;
    std::vector<BYTE> payload(count + kSlack, 0);
    if (file.ReadAt(start, payload.data(), static_cast<UINT>(count)) < count) return false;
    return Decode(order, payload.data(), count);
  } catch (const CFileException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

size_t CTagBaseHeader::PayloadExtent() const {
  // The null payload is never touched, since Place returns before forming a pointer in the Size
  // pass. The result depends on the version and on the counts the members hold now.
  FieldWalk walk(Pass::Size, ByteOrder{}, wVersion, nullptr, 0);
  const_cast<CTagBaseHeader*>(this)->Fields(walk);
  return walk.Extent();
}

std::vector<BYTE> CTagBaseHeader::Encode(ByteOrder order) const {
  const size_t extent = PayloadExtent();
  std::vector<BYTE> bytes(tagged::kHeaderSize + extent, 0);
  order.PutWord(bytes.data(), wTag);
  order.PutWord(bytes.data() + 2, wSubTag);
  order.PutWord(bytes.data() + 4, wVersion);
  order.PutDword(bytes.data() + 6, dwLength);
  // Must come before the Write walk, which leaves carried fields alone: their bytes come from
  // here, or stay zero in a record that was never read.
  std::copy_n(m_kept.begin(), std::min(m_kept.size(), extent), bytes.begin() + tagged::kHeaderSize);
  FieldWalk walk(Pass::Write, order, wVersion, bytes.data() + tagged::kHeaderSize, extent);
  const_cast<CTagBaseHeader*>(this)->Fields(walk);
  return bytes;
}

bool CTagBaseHeader::WriteTag(CFile& file, ByteOrder order, bool readOnly, DWORD position) {
  if (readOnly) return true;
  try {
    std::vector<BYTE> bytes = Encode(order);
    // An explicit position wins, then the one remembered from reading or appending. Zero in both
    // means append.
    uint64_t at = position ? position : m_dwPosition;
    const bool append = at == 0;
    if (append) {
      at = file.GetLength();
      // Positions are held as DWORD, so an appended record must end within that range.
      if (at + tagged::kHeaderSize + dwLength > 0xFFFFFFFFull) return false;
      // An appended record fills the whole length its header gives.
      bytes.resize(std::max<size_t>(bytes.size(), tagged::kHeaderSize + dwLength), 0);
    }
    CFileLengthGuard guard(file);
    file.Seek(static_cast<int64_t>(at), CFile::begin);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    guard.Keep();
    // Set only after the write went through. A later call with position 0 then rewrites this
    // record in place instead of appending another.
    if (append) m_dwPosition = static_cast<DWORD>(at);
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

// ---- Design ---------------------------------------------------------------------

DWORD CTagDesignV100::CountOf(double resolution, double length) { return orv::ToInt<DWORD>(resolution * length + 0.5); }
// Rows are counted along the width with the X resolution, pixels along the height with the Y
// resolution.
DWORD CTagDesignV100::Rows() const { return CountOf(dbResX, dbWidth); }
DWORD CTagDesignV100::Pixels() const { return CountOf(dbResY, dbHeight); }

void CTagDesignV100::Fields(FieldWalk& f) {
  f.Text(0, szDesignName, sizeof szDesignName);
  f.Text(10, szDesignText, sizeof szDesignText);
  f.Double(70, dbWidth);
  f.Double(78, dbHeight);
  f.Double(86, dbDrop);
  f.Double(94, dbResY);
  f.Double(102, dbResX);
  // Version 100 ends before this field, at 110 bytes; version 101 ends at 130 and version 102 at
  // 174.
  f.Carried(110, 2, 101);
  f.Dword(112, dwMaskColorPos, 101);
  f.Word(116, wImageSubTag, 101);
  f.Dword(118, dwImagePos, 101);
  f.Carried(122, 8, 101);
  f.Carried(130, 12, 102);
  f.Dword(142, dwDesignKind, 102);
  f.Dword(146, dwNextDesignPos, 102);
  f.Carried(150, 24, 102);
}

// ---- More design ------------------------------------------------------------------

std::string CTagMoreDesignV100::Remark() const {
  // A remark that fills the field has no terminator, so the search is bounded by the field size.
  const size_t n = RemarkSize();
  return std::string(szRemark, std::find(szRemark, szRemark + n, '\0'));
}

void CTagMoreDesignV100::SetRemark(const std::string& text) {
  std::fill(std::begin(szRemark), std::end(szRemark), '\0');
  std::copy_n(text.begin(), std::min(text.size(), RemarkSize()), szRemark);
}

void CTagMoreDesignV100::Fields(FieldWalk& f) {
  const size_t n = RemarkSize();
  f.Carried(0, 60);
  f.Text(60, szRemark, n);
  // Must precede the carried text, whose size it gives; in the Read pass a length beyond the
  // payload fails the walk.
  f.Dword(60 + n, dwTextLength);
  f.Carried(64 + n, dwTextLength);
}

// ---- Colours ------------------------------------------------------------------------

void CTagDefinedColorV100::Fields(FieldWalk& f) {
  f.Carried(0, 4);
  f.Word(4, wColourCount);
  f.Dword(6, dwScreenPos);
  f.Carried(10, 4);
  f.Carried(14, 4, 101);
}

bool CTagMaskColorV100::UsesScreen(WORD screen) const {
  return std::find(awMaskScreen.begin(), awMaskScreen.end(), screen) != awMaskScreen.end();
}

void CTagMaskColorV100::Fields(FieldWalk& f) {
  f.Carried(0, 4);
  f.Dword(4, dwMaskValue);
  f.Dword(8, dwMaskScreens);
  f.Words(12, awMaskScreen, dwMaskScreens);
  // With three screens the text length lies at 18 and the text at 22.
  const size_t at = 12 + 2 * size_t{dwMaskScreens};
  f.Dword(at, dwTextLength);
  f.Carried(at + 4, dwTextLength);
}

// ---- Overview ------------------------------------------------------------------------

void CTagOverviewV100::Fields(FieldWalk& f) {
  f.Dword(0, dwSide);
  if (f.GetPass() != Pass::Read || !f.Ok()) return;
  // A side the file's overview buffer cannot hold gives no overview.
  abPixels.clear();
  // The walk stays good here: the record still reads, with abPixels empty.
  if (dwSide == 0 || dwSide > kMaxSide) return;
  const size_t row = 4 * size_t{dwSide};
  std::vector<char> bytes(row * dwSide);
  f.Text(4, bytes.data(), bytes.size());
  if (!f.Ok()) return;
  abPixels.resize(bytes.size());
  // Reverses the row order. For a side of 100 a row has 400 bytes, and row 0 comes from stored row
  // 99, at byte 39600 of the pixels.
  for (size_t r = 0; r < dwSide; ++r)
    std::copy_n(bytes.begin() + (dwSide - 1 - r) * row, row, abPixels.begin() + r * row);
}

// ---- Screens --------------------------------------------------------------------------

void CTagScreenV100::Fields(FieldWalk& f) {
  f.Word(0, wScreenCount);
  f.Carried(2, 2);
  f.Dword(4, dwFirstScreenInfoPos);
  f.Dword(8, dwFirstOverlayPos);
  f.Carried(12, 16, 101);
}

void CTagScreenInfoV100::Fields(FieldWalk& f) {
  f.Word(0, wScreenNumber);
  f.Word(2, wFirstValue);
  f.Word(4, wValueCount);
  const size_t k = wValueCount, at = 6 + 2 * k;
  // Flipping a copy keeps awLevel in its unflipped form during Size and Write; the Read pass flips
  // back and assigns only if the walk succeeded.
  std::vector<WORD> stored = awLevel;
  FlipLevels(stored);
  f.Words(6, stored, k);
  if (f.GetPass() == Pass::Read && f.Ok()) {
    FlipLevels(stored);
    awLevel = stored;
  }
  f.Word(at, wMachineKind);
  f.Carried(at + 2, 6);
  f.Carried(at + 8, 10);
  WORD flag = wFlag ? 1 : 0;
  f.Word(at + 18, flag);
  wFlag = flag ? 1 : 0;
  f.Carried(at + 20, 32);
  f.Dword(at + 52, dwNextScreenInfoPos);
  f.Dword(at + 56, dwPlotterPos);
  f.Dword(at + 60, dwEngraverPos);
  f.Dword(at + 64, dwExposerPos);
}

void CTagOverlayV100::Fields(FieldWalk& f) {
  f.Word(0, wOverlayScreens);
  f.Word(2, wOverlayValues);
  // With n = 2 and m = 3 the screens start at 4, the values at 8, the levels at 14, the graph
  // indexes at 26, and the next position at 38.
  const size_t n = wOverlayScreens, m = wOverlayValues, nm = n * m;
  f.Words(4, awOverlayScreen, n);
  f.Words(4 + 2 * n, awOverlayValue, m);
  std::vector<WORD> stored = awOverlayLevel;
  FlipLevels(stored);
  f.Words(4 + 2 * n + 2 * m, stored, nm);
  if (f.GetPass() == Pass::Read && f.Ok()) {
    FlipLevels(stored);
    awOverlayLevel = stored;
  }
  f.Words(4 + 2 * n + 2 * m + 2 * nm, awOverlayGraphIndex, nm);
  f.Dword(4 + 2 * n + 2 * m + 4 * nm, dwNextOverlayPos);
}

// ---- Parameter records ------------------------------------------------------------------

void STagRaster::Fields(FieldWalk& f, size_t at) {
  f.Double(at, dbRasterWidth);
  f.Double(at + 8, dbRasterAngle);
  f.Dword(at + 16, dwRasterType);
  f.Carried(at + 20, 4);
  // A threshold of 155 gives 100 * 2.54 + 0.5 = 254.5 before conversion, and a stored 254 leads
  // back to 155. The clamp catches large stored values: 700 would come out near -20 and becomes 0.
  WORD t = static_cast<WORD>(orv::ToInt<int>((255.0 - wThreshold) * 2.54 + 0.5));
  f.Word(at + 24, t);
  if (f.GetPass() == Pass::Read && f.Ok())
    wThreshold = static_cast<WORD>(std::clamp(orv::ToInt<int>(255.0 - t * 0.39370078740157477 + 0.5), 0, 255));
  // Ends the block at 536 bytes, which is why the engraver record goes on at 650 and the plotter
  // record at 654.
  for (size_t i = 0; i < 255; ++i) f.Word(at + 26 + 2 * i, awGraph[i]);
}

void CTagEngraverParameterV101::Fields(FieldWalk& f) {
  f.Double(0, dbRepeatWidth);
  f.Double(8, dbRepeatHeight);
  f.Double(16, dbDrop);
  f.Dword(24, dwRepeats);
  f.Double(28, dbResX);
  f.Double(36, dbResY);
  f.Double(44, dbEngraveWidth);
  f.Double(52, dbCircumference);
  f.Double(60, dbEngraveBegin);
  f.Dword(68, dwMode);
  f.Double(72, dbLaserPower);
  f.Double(80, dbSpeed);
  f.Double(88, dbFocus);
  f.Double(96, dbPulseExtension);
  f.Dword(104, dwTime);
  // Walked through a local so that any nonzero value, in the member or in the file, becomes 1.
  WORD valid = wValid ? 1 : 0;
  f.Word(108, valid);
  wValid = valid ? 1 : 0;
  f.Dword(110, dwCount);
  raster.Fields(f, 114);
  f.Double(650, dbOpenArea);
  f.Carried(658, 8);
}

void CTagPlotterParameterV101::Fields(FieldWalk& f) {
  f.Double(0, dbRepeatWidth);
  f.Double(8, dbRepeatHeight);
  f.Double(16, dbDrop);
  f.Double(24, dbResX);
  f.Double(32, dbResY);
  f.Double(40, dbPlotWidth);
  f.Double(48, dbPlotHeight);
  f.Double(56, dbPlotBegin);
  f.Dword(64, dwMode);
  f.Double(68, dbStartDeltaX);
  f.Double(76, dbStartDeltaY);
  f.Double(84, dbPower);
  f.Double(92, dbSpeed);
  f.Double(100, dbFocus);
  f.Dword(108, dwTime);
  WORD valid = wValid ? 1 : 0;
  f.Word(112, valid);
  wValid = valid ? 1 : 0;
  f.Dword(114, dwCount);
  raster.Fields(f, 118);
  f.Double(654, dbOpenArea);
  f.Carried(662, 8);
}

// ---- Images ---------------------------------------------------------------------------------

bool CTagImageCompV100::ReadTables(CFile& file, ByteOrder order, DWORD position, DWORD rows) {
  m_dwPosition = position;
  // Cleared first, so a failed header, range check or read leaves no tables from an earlier call.
  adwRowOffset.clear();
  adwRowLength.clear();
  try {
    if (!ReadHeaderAt(file, order, position)) return false;
    // The size follows from the caller's row count, two DWORDs a row; dwLength is not consulted.
    // Zero rows succeed with empty tables if the header can be read.
    const uint64_t count = 8ull * rows;
    const uint64_t start = uint64_t{position} + tagged::kHeaderSize;
    if (start + count > file.GetLength()) return false;
    std::vector<BYTE> bytes(count);
    if (count && file.ReadAt(start, bytes.data(), static_cast<UINT>(count)) < count) return false;
    adwRowOffset.resize(rows);
    adwRowLength.resize(rows);
    for (DWORD r = 0; r < rows; ++r) {
      // All offsets come first, then all lengths: with three rows the offsets lie at 0, 4 and 8,
      // the lengths at 12, 16 and 20.
      adwRowOffset[r] = order.Dword(&bytes[4 * size_t{r}]);
      adwRowLength[r] = order.Dword(&bytes[4 * (size_t{rows} + r)]);
    }
    return true;
  } catch (const CFileException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
