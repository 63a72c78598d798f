/*
 * Reads the header of a tagged record file into record objects, exchanges their values with the
 * parameter object m_pKGV, and writes the records back. ReadHeader finds the design, colour,
 * overview and image records by tag number and reaches screens and overlays through file positions
 * stored in other records, where 0 means none. SetSchablonenindex chooses the current screen info;
 * HeaderToKGV copies from it and the first design, KGVToHeader copies back, and WriteHeader puts
 * the result on disk, so it needs a completed read. The lists own the records; the first and
 * current pointers only refer into them.
 */
#include "tagged/vesk_file.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <set>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "sep/sep_header_mapping.h"

namespace {
const char kSource[] = "FileVesk";
// Passed to SetParameter as the validity flag; CopyEngraverToKGV passes 0 instead for a value that
// Usable rejects.
constexpr WORD kValid = 1;

// A repeat size or resolution copied from a record that gives no length.
bool Usable(double v) { return std::isfinite(v) && v != 0.0; }

// Codes 1 to 8 come back unchanged through RasterTypeToFile: 5 is read as 0, and 0 is written as
// 5. Code 0 and codes above 8 are read as 1, which is written as 2, so those do not survive a
// round trip.
WORD RasterTypeFromFile(DWORD code) {
  static const WORD kRead[] = {1, 2, 1, 4, 3, 0, 5, 6, 7};
  return code < 9 ? kRead[code] : 1;
}
DWORD RasterTypeToFile(WORD type) {
  static const DWORD kWrite[] = {5, 2, 1, 4, 3, 6, 7, 8};
  return type < 8 ? kWrite[type] : 2;
}
// File mode 2 and unlisted modes become 0 and are written back as 0; only 1, 3 and 4 keep their
// value through PlotModeToFile.
WORD PlotModeFromFile(DWORD mode) {
  switch (mode) {
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}
DWORD PlotModeToFile(WORD mode) {
  switch (mode) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
  }
}
// The machine-kind word each machine group stores; -1 leaves the word as read.
int MachineKindOf(int32_t group) {
  // Groups 3 and 4, the two that IsExposerGroup accepts, share kind 2.
  static const int kKind[] = {3, 0, 1, 2, 2, 4};
  return group >= 0 && group < 6 ? kKind[group] : -1;
}
// Decides which link of a screen info is used, dwExposerPos or dwEngraverPos, and the sub tag
// expected there, 30 or 20. Reading and appending must agree on it, or a record would be linked
// where the next read does not look.
bool IsExposerGroup(int32_t group) { return group == 3 || group == 4; }

// The raster keys are the same for engraver and plotter, so whichever record is copied last
// supplies them.
void RasterToKGV(const STagRaster& r, CKGVParameter& kgv) {
  kgv.SetParameter(KGV_RASTER_WIDTH, r.dbRasterWidth, kValid);
  kgv.SetParameter(KGV_RASTER_ANGLE, r.dbRasterAngle, kValid);
  kgv.SetParameter(KGV_RASTER_TYPE, RasterTypeFromFile(r.dwRasterType), kValid);
  kgv.SetParameter(KGV_RASTER_THRESHOLD, r.wThreshold, kValid);
  for (WORD i = 0; i < 255; ++i) kgv.SetRastergraph(i, r.awGraph[i], kValid);
  // The record supplies 255 graph values and the parameters take 256, so the last one is repeated.
  // KGVToRaster takes back 0 to 254 only; a change made to entry 255 alone is not stored.
  kgv.SetRastergraph(255, r.awGraph[254], kValid);
}
void KGVToRaster(const CKGVParameter& kgv, STagRaster& r) {
  r.dbRasterWidth = kgv.Get<double>(KGV_RASTER_WIDTH);
  r.dbRasterAngle = kgv.Get<double>(KGV_RASTER_ANGLE);
  r.dwRasterType = RasterTypeToFile(kgv.Get<WORD>(KGV_RASTER_TYPE));
  // Read as a DWORD and limited before narrowing: 300 is stored as 255, and 65537 does not wrap
  // round to 1.
  r.wThreshold = static_cast<WORD>(std::min<DWORD>(kgv.Get<DWORD>(KGV_RASTER_THRESHOLD), 255));
  for (WORD i = 0; i < 255; ++i) kgv.GetRastergraph(i, r.awGraph[i]);
}
}  // namespace

// The caller owns the object returned. Null means that either the object or the buffers of
// SetUpTags could not be allocated.
CFileIO* MakeFileVesk(const char* name) {
  std::unique_ptr<CFileVesk> file(new (std::nothrow) CFileVesk(name));
  if (!file || !file->SetUpTags()) return nullptr;
  return file.release();
}

CFileVesk::CFileVesk(const char* name) : CFileIO(name) {
  m_awLevel8.assign(kLevels8, 255);
  m_awGraph8.assign(kLevels8, 255);
  m_awLevel16.assign(kLevels16, 255);
  m_awGraph16.assign(kLevels16, 255);
  m_pCurrentTable = &LevelTable();
  m_abDecode.assign(kDecodeBytes + 150, 0);
}

CFileVesk::~CFileVesk() = default;

// Kept apart from the constructor so that a lack of memory can be reported as 0. On failure all
// three members are emptied again, so none is left half set up.
int CFileVesk::SetUpTags() {
  try {
    m_abPreamble.assign(kPreambleSize, 0);
    m_pScratchHeader = std::make_unique<CTagBaseHeader>();
    m_abPalette.resize(768);
  } catch (const std::bad_alloc&) {
    m_abPreamble.clear();
    m_pScratchHeader.reset();
    m_abPalette.clear();
    return 0;
  }
  // A grey ramp until something else fills the palette: entry 10 occupies bytes 30 to 32, each
  // holding 10.
  for (int i = 0; i < 256; ++i) m_abPalette[3 * i] = m_abPalette[3 * i + 1] = m_abPalette[3 * i + 2] = BYTE(i);
  return 1;
}

// Returns 0 so that ReadRecords can log and leave in one statement. The line number recorded is
// the one in here for every failure; the text in why tells them apart.
int CFileVesk::FailRead(const char* why) {
  ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CFileVesk::ReadHeader() %s: %s\n", m_strName.c_str(), why);
  return 0;
}

// ---- Search --------------------------------------------------------------------

DWORD CFileVesk::FindTag(WORD tag, WORD subTag, bool anySubTag) {
  if (!m_bOpen) return kNotFound;
  try {
    // Positions are summed in 64 bits, so a record length near the 32-bit limit moves past the end
    // of the file instead of wrapping back into it.
    const uint64_t length = GetLength();
    uint64_t position = tagged::kSearchStart;
    // Each step moves on by at least the header, so the walk ends.
    while (position + tagged::kHeaderSize <= length && position <= CFileIO::kMaxFileLength) {
      if (!m_pScratchHeader->ReadHeaderAt(*this, Order(), position)) return kNotFound;
      // On a match m_pScratchHeader still holds the header found. ReadRecords relies on this for
      // the sub tag and length of the image record, so it must use them before the next FindTag or
      // CheckTagAt overwrites them.
      if (m_pScratchHeader->wTag == tag && (anySubTag || m_pScratchHeader->wSubTag == subTag))
        return static_cast<DWORD>(position);
      position += tagged::kHeaderSize + uint64_t{m_pScratchHeader->dwLength};
    }
  } catch (const CFileException&) {
  }
  return kNotFound;
}

// Tests a stored link before the record behind it is read. Position 0 is the mark for no record
// and fails, as does a position that cannot be read. Overwrites m_pScratchHeader, like FindTag.
BOOL CFileVesk::CheckTagAt(DWORD position, WORD tag, WORD subTag) {
  if (!m_bOpen || position == 0) return FALSE;
  try {
    if (!m_pScratchHeader->ReadHeaderAt(*this, Order(), position)) return FALSE;
  } catch (const CFileException&) {
    return FALSE;
  }
  return m_pScratchHeader->wTag == tag && m_pScratchHeader->wSubTag == subTag;
}

// ---- Header read -------------------------------------------------------------------

DWORD CFileVesk::Rows() const { return m_pFirstDesign ? m_pFirstDesign->Rows() : 0; }
// Both counts come from the first design and are 0 until one has been read, so the image tables
// and CheckGeometry depend on ReadDesigns having run.
DWORD CFileVesk::Pixels() const { return m_pFirstDesign ? m_pFirstDesign->Pixels() : 0; }

// Follows the chain of design records from the first 600/0 in the file. A position met twice fails
// the read, since a chain that loops would never reach the closing 0. Expects ClearRecords to have
// run, because the first design is recognised by m_pFirstDesign being null.
bool CFileVesk::ReadDesigns() {
  const DWORD first = FindTag(600, 0, false);
  if (first == kNotFound) return false;
  std::set<DWORD> seen;
  for (DWORD position = first; position != 0;) {
    if (!seen.insert(position).second) return false;
    SDesign entry;
    entry.design = std::make_unique<CTagDesignV102>();
    CTagDesignV102& d = *entry.design;
    if (!d.ReadTag(*this, Order(), position) || d.wTag != 600 || d.wSubTag != 0) return false;
    if (!m_pFirstDesign) {
      // The sizes of the file: checked before anything is converted or allocated.
      const double rows = d.dbResX * d.dbWidth + 0.5, pixels = d.dbResY * d.dbHeight + 0.5;
      // Written as a negated range so that a NaN, for which every comparison is false, is refused
      // too. With the 0.5 added, 10 x 64 gives 640.5 and passes as 640 rows, while a product of
      // 0.4 gives 0.9 and is refused.
      if (!(rows >= 1.0 && rows < tagged::kMaxRows + 1.0) || !(pixels >= 1.0 && pixels < tagged::kMaxPixels + 1.0))
        return false;
    }
    // Only designs of this kind with an image position have their own image and mask colour read.
    // An unreadable image merely leaves its pointer null, but a mask colour record that is present
    // and cannot be read fails the whole file.
    if (d.dwDesignKind == 10 && d.dwImagePos != 0) {
      const double rows = d.dbResX * d.dbWidth + 0.5;
      if (tagged::IsCompressedSubTag(d.wImageSubTag)) {
        // One flag serves all designs, so after the loop it describes the last design that had an
        // image.
        m_bDesignCompressed = TRUE;
        entry.compImage = std::make_unique<CTagImageCompV100>();
        if (!(rows >= 0.0 && rows < tagged::kMaxRows + 1.0) ||
            !entry.compImage->ReadTables(*this, Order(), d.dwImagePos, orv::ToInt<DWORD>(rows)))
          entry.compImage.reset();
      } else {
        m_bDesignCompressed = FALSE;
        entry.plainImage = std::make_unique<CTagImageUnCompV100>();
        if (!entry.plainImage->ReadHeaderAt(*this, Order(), d.dwImagePos)) entry.plainImage.reset();
        else entry.plainImage->m_dwPosition = d.dwImagePos;
      }
      if (CheckTagAt(d.dwMaskColorPos, 200, 60)) {
        entry.maskColour = std::make_unique<CTagMaskColorV100>();
        if (!entry.maskColour->ReadTag(*this, Order(), d.dwMaskColorPos)) return false;
      }
    }
    m_DesignList.push_back(std::move(entry));
    // The list holds owning pointers, so moving the entry or growing the list does not move the
    // design itself: this pointer and the reference d stay good.
    m_pCurrentDesign = m_DesignList.back().design.get();
    if (!m_pFirstDesign) m_pFirstDesign = m_pCurrentDesign;
    position = d.dwNextDesignPos;
  }
  return true;
}

// Needs the defined-colour record, which holds the screen position, and the first design, whose
// drop ratio is used below. A break in the screen-info chain fails the read, but a missing or
// unreadable plotter or engraver record only leaves its pointer null, and HeaderToKGV makes one
// when it is wanted.
bool CFileVesk::ReadScreens() {
  const uint64_t length = GetLength();
  const DWORD screenPos = m_pDefinedColor->dwScreenPos;
  if (screenPos == 0 || screenPos > length || !CheckTagAt(screenPos, 700, 0)) return false;
  m_pScreen = std::make_unique<CTagScreenV101>();
  if (!m_pScreen->ReadTag(*this, Order(), screenPos)) return false;
  m_wScreenCount = m_pScreen->wScreenCount;
  DWORD position = m_pScreen->dwFirstScreenInfoPos;
  // The screen's parameters are taken from a screen info: a file without one has none.
  if (position == 0 || position > length) return false;
  const bool exposer = IsExposerGroup(m_nMachineGroup);
  std::set<DWORD> seen;
  while (position != 0) {
    if (!seen.insert(position).second || !CheckTagAt(position, 700, 10)) return false;
    auto info = std::make_unique<CTagScreenInfoV100>();
    if (!info->ReadTag(*this, Order(), position)) return false;
    const double dropRatio = m_pFirstDesign->dbHeight != 0.0 ? m_pFirstDesign->dbDrop / m_pFirstDesign->dbHeight : 0.0;
    const bool dropKnown = m_pFirstDesign->dbHeight != 0.0;
    if (info->dwPlotterPos != 0 && info->dwPlotterPos <= length && CheckTagAt(info->dwPlotterPos, 900, 10)) {
      auto p = std::make_unique<CTagPlotterParameterV101>();
      if (p->ReadTag(*this, Order(), info->dwPlotterPos)) {
        // For version 100 records the drop is worked out from the design, in proportion to the
        // repeat height: a design 640 high with drop 160 has ratio 0.25, so a repeat height of 320
        // gives 80. With a design height of 0 there is no ratio, and the drop stays as read.
        if (p->wVersion == 100 && dropKnown) p->dbDrop = p->dbRepeatHeight * dropRatio;
        info->pPlotter = std::move(p);
      }
    }
    const DWORD engPos = exposer ? info->dwExposerPos : info->dwEngraverPos;
    const WORD engSub = exposer ? 30 : 20;
    if (engPos != 0 && engPos <= length && CheckTagAt(engPos, 900, engSub)) {
      auto e = std::make_unique<CTagEngraverParameterV101>();
      if (e->ReadTag(*this, Order(), engPos)) {
        if (e->wVersion == 100 && dropKnown) e->dbDrop = e->dbRepeatHeight * dropRatio;
        info->pEngraver = std::move(e);
      }
    }
    position = info->dwNextScreenInfoPos;
    m_ScreenInfoList.push_back(std::move(info));
    m_pCurrentScreenInfo = m_ScreenInfoList.back().get();
  }
  return true;
}

// Needs m_pScreen. Overlays are optional, so a broken chain does not fail the read: it clears
// m_bOverlays, while the overlays read up to there stay in the list and are still written by
// WriteHeader.
void CFileVesk::ReadOverlays() {
  m_bOverlays = FALSE;
  DWORD position = m_pScreen->dwFirstOverlayPos;
  if (position == 0 || position > GetLength()) return;
  std::set<DWORD> seen;
  while (position != 0) {
    // A chain back to an overlay already read ends it.
    if (!seen.insert(position).second || !CheckTagAt(position, 800, 0)) {
      m_bOverlays = FALSE;
      return;
    }
    auto overlay = std::make_unique<CTagOverlayV100>();
    if (!overlay->ReadTag(*this, Order(), position)) {
      m_bOverlays = FALSE;
      return;
    }
    position = overlay->dwNextOverlayPos;
    m_OverlayList.push_back(std::move(overlay));
    m_pCurrentOverlay = m_OverlayList.back().get();
    m_bOverlays = TRUE;
  }
}

bool CFileVesk::CheckGeometry() {
  const uint64_t length = GetLength();
  // Widened before multiplying, since rows times bytes per row can exceed 32 bits.
  const uint64_t rows = Rows(), rowBytes = uint64_t{Pixels()} * BytesPerPixel();
  // Rows beyond the record would read the records behind it as pixels.
  if (!m_bCompressed) return rows * rowBytes <= m_dwImageBytes && m_dwDataStart + rows * rowBytes <= length;
  for (DWORD r = 0; r < rows; ++r) {
    // Row offsets count bytes from m_dwDataStart, row lengths count encoded units. With data at
    // 1000, offset 500 and 40 units of 2 bytes, the row ends at 1580, which must not lie beyond
    // the file length.
    const uint64_t end = uint64_t{m_dwDataStart} + m_pMainImage->adwRowOffset[r] +
                         uint64_t{m_pMainImage->adwRowLength[r]} * BytesPerPixel();
    if (end > length) return false;
  }
  return true;
}

// Does the work once: after a successful read further calls return 1 straight away. A failed read
// drops all partial records and leaves m_bHeaderPending set, so a later call starts again from
// nothing.
int CFileVesk::ReadHeader(PARAMETERSET set) {
  if (!m_bOpen) return 0;
  if (!m_bHeaderPending) return 1;
  if (ReadRecords(set)) return 1;
  ClearRecords();
  return 0;
}

// The raw pointers refer to objects owned by the lists, so they must be reset together with them;
// otherwise they would point at freed records.
void CFileVesk::ClearRecords() {
  m_DesignList.clear();
  m_ScreenInfoList.clear();
  m_OverlayList.clear();
  m_pFirstDesign = m_pCurrentDesign = nullptr;
  m_pCurrentScreenInfo = nullptr;
  m_pCurrentOverlay = nullptr;
  m_pDefinedColor.reset();
  m_pScreen.reset();
  m_pOverview.reset();
  m_pMainImage.reset();
  m_pMoreDesign.reset();
}

// The order matters: the design gives the row count for the image tables, the defined colour leads
// to the screen, and the screen leads to the overlays. File and memory exceptions end here as a
// logged failure.
int CFileVesk::ReadRecords(PARAMETERSET) {
  ClearRecords();
  try {
    if (ReadAt(0, m_abPreamble.data(), kPreambleSize) < kPreambleSize) return FailRead("shorter than its preamble");
    // Settled before the first record is read, because every record below is read in the file's
    // byte order.
    m_bSwapBytes = m_abPreamble[0] == 'M' && m_abPreamble[1] == 'M';
    if (!ReadDesigns()) return FailRead("no readable design record 600/0");
    const DWORD colourPos = FindTag(200, 10, false);
    m_pDefinedColor = std::make_unique<CTagDefinedColorV101>();
    if (colourPos == kNotFound || !m_pDefinedColor->ReadTag(*this, Order(), colourPos))
      return FailRead("no readable defined-colour record 200/10");
    const DWORD overviewPos = FindTag(1400, 0, false);
    if (overviewPos != kNotFound) {
      m_pOverview = std::make_unique<CTagOverviewV100>();
      // The overview is optional even when its record exists: if it cannot be read the file opens
      // without it. The more-design record further down is stricter, since one that is present but
      // short fails the read.
      if (!m_pOverview->ReadTag(*this, Order(), overviewPos)) m_pOverview.reset();
    }
    const DWORD imagePos = FindTag(500, 0, true);
    if (imagePos == kNotFound) return FailRead("no image record 500");
    // The sub tag and length come from the header that the search for tag 500 has just left in
    // m_pScratchHeader.
    m_bCompressed = tagged::IsCompressedSubTag(m_pScratchHeader->wSubTag);
    m_dwImageBytes = m_pScratchHeader->dwLength;
    if (m_bCompressed) {
      m_pMainImage = std::make_unique<CTagImageCompV100>();
      if (!m_pMainImage->ReadTables(*this, Order(), imagePos, Rows()))
        return FailRead("the row tables of the image lie beyond the file");
    }
    m_dwDataStart = imagePos + tagged::kHeaderSize;
    if (!CheckGeometry()) return FailRead("the rows of the image lie beyond its record or the file");
    if (!ReadScreens()) return FailRead("no readable screen record and screen-info chain");
    ReadOverlays();
    const DWORD morePos = FindTag(600, 20, false);
    if (morePos != kNotFound) {
      m_pMoreDesign = std::make_unique<CTagMoreDesignV100>();
      if (!m_pMoreDesign->ReadTag(*this, Order(), morePos)) return FailRead("a short more-design record");
    }
  } catch (const CFileException&) {
    return FailRead("the file cannot be read");
  } catch (const std::bad_alloc&) {
    return FailRead("no memory for its records");
  }
  // Must run while m_bHeaderPending is still set. Once it is cleared, SetSchablonenindex begins by
  // copying the parameters into the records, which would overwrite what was just read with older
  // values.
  SetSchablonenindex(1);
  m_bHeaderPending = FALSE;
  return 1;
}

// ---- Header write ---------------------------------------------------------------------

bool CFileVesk::WriteRecord(CTagBaseHeader& record) {
  if (record.WriteTag(*this, Order(), m_bReadOnly != 0)) return true;
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CFileVesk::WriteHeader() cannot write record %u/%u of %s\n", record.wTag, record.wSubTag,
                          m_strName.c_str());
  return false;
}

// Gives a place in the file to plotter and engraver records made by HeaderToKGV, recognised by
// m_dwPosition being 0, and enters that place in their screen info. Must run before the screen
// infos are written, or the file would not link to the new records.
bool CFileVesk::AppendRecordsMadeOnDemand() {
  const bool exposer = IsExposerGroup(m_nMachineGroup);
  struct Appended {
    CTagBaseHeader* record;
    DWORD* position;
    // The old link need not be 0: an info may name a record that could not be read, for which a
    // new one was made. A failed write puts this value back.
    DWORD before;
  };
  std::vector<Appended> appended;
  for (auto& info : m_ScreenInfoList) {
    if (info->pPlotter && info->pPlotter->m_dwPosition == 0)
      appended.push_back({info->pPlotter.get(), &info->dwPlotterPos, info->dwPlotterPos});
    if (info->pEngraver && info->pEngraver->m_dwPosition == 0) {
      DWORD* position = exposer ? &info->dwExposerPos : &info->dwEngraverPos;
      appended.push_back({info->pEngraver.get(), position, *position});
    }
  }
  if (appended.empty()) return true;
  try {
    // Unless Keep is reached, the guard takes back the growth of the file, so a failure part way
    // leaves no unlinked records at its end.
    CFileLengthGuard guard(*this);
    for (const Appended& a : appended) {
      if (!WriteRecord(*a.record)) {
        // Records appended before it go too; their infos point where they did.
        for (const Appended& undo : appended) undo.record->m_dwPosition = 0, *undo.position = undo.before;
        return false;
      }
      *a.position = a.record->m_dwPosition;
    }
    guard.Keep();
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CFileVesk::WriteHeader() cannot write %s\n", m_strName.c_str());
    return false;
  }
  return true;
}

// Returns 1 only if every record was written. A read-only file counts as success with nothing
// written. The appending comes first and stops the write if it fails, before any existing part of
// the file has been touched.
int CFileVesk::WriteHeader() {
  if (!m_bOpen) return 0;
  // Records that were never read would be written as made up.
  if (m_bHeaderPending) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CFileVesk::WriteHeader() the header of %s was not read: nothing written\n",
                            m_strName.c_str());
    return 0;
  }
  if (m_bReadOnly) return 1;
  if (!AppendRecordsMadeOnDemand()) return 0;
  try {
    Seek(0, CFile::begin);
    Write(m_abPreamble.data(), kPreambleSize);
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CFileVesk::WriteHeader() cannot write %s\n", m_strName.c_str());
    return 0;
  }
  const int kind = MachineKindOf(m_nMachineGroup);
  bool ok = true;
  for (auto& info : m_ScreenInfoList) {
    // An unknown group gives -1 and leaves the word as it was read.
    if (kind >= 0) info->wMachineKind = static_cast<WORD>(kind);
    // WriteRecord stands before the && so that it is called even after an earlier failure: the
    // remaining records are still written, and ok remembers the failure.
    if (info->pPlotter) ok = WriteRecord(*info->pPlotter) && ok;
    if (info->pEngraver) ok = WriteRecord(*info->pEngraver) && ok;
    ok = WriteRecord(*info) && ok;
  }
  for (auto& overlay : m_OverlayList) ok = WriteRecord(*overlay) && ok;
  ok = WriteRecord(*m_pScreen) && ok;
  ok = WriteRecord(*m_pDefinedColor) && ok;
  for (auto& entry : m_DesignList) ok = WriteRecord(*entry.design) && ok;
  // Step through the screens moved the current screen info.
  DWORD index = 0;
  // Turns the mask back into a list index: 4 is shifted twice, giving 2, and one more makes 3,
  // since bit j belongs to info j + 1 and info 0 to mask 0. The test for 0 is needed because the
  // shift loop would never find a bit.
  if (m_dwScreenIndex != 0) {
    DWORD mask = m_dwScreenIndex;
    while (!(mask & 1)) mask >>= 1, ++index;
    ++index;
  }
  // Falls back to info 0 if the index is beyond the list; a successful ReadScreens leaves at least
  // one info in it.
  m_pCurrentScreenInfo = (index < m_ScreenInfoList.size() ? m_ScreenInfoList[index] : m_ScreenInfoList[0]).get();
  if (m_pMoreDesign) ok = WriteRecord(*m_pMoreDesign) && ok;
  return ok ? 1 : 0;
}

// ---- Parameters ------------------------------------------------------------------------

void CFileVesk::CopyEngraverToKGV(const CTagEngraverParameterV101& e) {
  CKGVParameter& kgv = *m_pKGV;
  kgv.SetParameter(KGV_ENG_REPEAT_WIDTH, e.dbRepeatWidth, WORD(Usable(e.dbRepeatWidth)));
  kgv.SetParameter(KGV_ENG_REPEAT_HEIGHT, e.dbRepeatHeight, WORD(Usable(e.dbRepeatHeight)));
  kgv.SetParameter(KGV_ENG_DROP, e.dbDrop, kValid);
  kgv.SetParameter(KGV_ENG_REPEATS, e.dwRepeats, kValid);
  kgv.SetParameter(KGV_ENG_RES_X, e.dbResX, WORD(Usable(e.dbResX)));
  kgv.SetParameter(KGV_ENG_RES_Y, e.dbResY, WORD(Usable(e.dbResY)));
  kgv.SetParameter(KGV_ENG_WIDTH, e.dbEngraveWidth, kValid);
  kgv.SetParameter(KGV_CIRCUMFERENCE, e.dbCircumference, kValid);
  kgv.SetParameter(KGV_ENG_BEGIN, e.dbEngraveBegin, kValid);
  kgv.SetParameter(KGV_ENG_MODE, static_cast<WORD>(e.dwMode), kValid);
  kgv.SetParameter(KGV_ENG_LASER_POWER, e.dbLaserPower, kValid);
  kgv.SetParameter(KGV_ENG_SPEED, e.dbSpeed, kValid);
  kgv.SetParameter(KGV_ENG_FOCUS, e.dbFocus, kValid);
  kgv.SetParameter(KGV_ENG_PULSE_EXTENSION, e.dbPulseExtension, kValid);
  kgv.SetParameter(KGV_ENG_TIME, static_cast<double>(e.dwTime), kValid);
  kgv.SetParameter(KGV_ENG_VALID, WORD{1}, kValid);
  kgv.SetParameter(KGV_ENG_COUNT, e.dwCount, kValid);
  kgv.SetParameter(KGV_OPEN_AREA, e.dbOpenArea, kValid);
  RasterToKGV(e.raster, kgv);
}

// The reverse of CopyEngraverToKGV. It changes only the record in memory; WriteHeader brings it to
// the file. The validity flags are not consulted, so the values are taken as they stand.
void CFileVesk::CopyKGVToEngraver(CTagEngraverParameterV101& e) const {
  const CKGVParameter& kgv = *m_pKGV;
  e.dbRepeatWidth = kgv.Get<double>(KGV_ENG_REPEAT_WIDTH);
  e.dbRepeatHeight = kgv.Get<double>(KGV_ENG_REPEAT_HEIGHT);
  e.dbDrop = kgv.Get<double>(KGV_ENG_DROP);
  e.dwRepeats = kgv.Get<DWORD>(KGV_ENG_REPEATS);
  e.dbResX = kgv.Get<double>(KGV_ENG_RES_X);
  e.dbResY = kgv.Get<double>(KGV_ENG_RES_Y);
  e.dbEngraveWidth = kgv.Get<double>(KGV_ENG_WIDTH);
  e.dbCircumference = kgv.Get<double>(KGV_CIRCUMFERENCE);
  e.dbEngraveBegin = kgv.Get<double>(KGV_ENG_BEGIN);
  e.dwMode = kgv.Get<WORD>(KGV_ENG_MODE);
  e.dbLaserPower = kgv.Get<double>(KGV_ENG_LASER_POWER);
  e.dbSpeed = kgv.Get<double>(KGV_ENG_SPEED);
  e.dbFocus = kgv.Get<double>(KGV_ENG_FOCUS);
  e.dbPulseExtension = kgv.Get<double>(KGV_ENG_PULSE_EXTENSION);
  e.dwTime = orv::ToInt<DWORD>(kgv.Get<double>(KGV_ENG_TIME));
  e.wValid = 1;
  e.dwCount = kgv.Get<DWORD>(KGV_ENG_COUNT);
  e.dbOpenArea = kgv.Get<double>(KGV_OPEN_AREA);
  KGVToRaster(kgv, e.raster);
}

// Unlike the engraver copy, this marks every value valid, and HeaderToKGV calculates no
// replacements for zero sizes. The mode is translated, since file and parameters number it
// differently.
void CFileVesk::CopyPlotterToKGV(const CTagPlotterParameterV101& p) {
  CKGVParameter& kgv = *m_pKGV;
  kgv.SetParameter(KGV_PLOT_REPEAT_WIDTH, p.dbRepeatWidth, kValid);
  kgv.SetParameter(KGV_PLOT_REPEAT_HEIGHT, p.dbRepeatHeight, kValid);
  kgv.SetParameter(KGV_PLOT_DROP, p.dbDrop, kValid);
  kgv.SetParameter(KGV_PLOT_RES_X, p.dbResX, kValid);
  kgv.SetParameter(KGV_PLOT_RES_Y, p.dbResY, kValid);
  kgv.SetParameter(KGV_PLOT_WIDTH, p.dbPlotWidth, kValid);
  kgv.SetParameter(KGV_PLOT_HEIGHT, p.dbPlotHeight, kValid);
  kgv.SetParameter(KGV_PLOT_BEGIN, p.dbPlotBegin, kValid);
  kgv.SetParameter(KGV_PLOT_MODE, PlotModeFromFile(p.dwMode), kValid);
  kgv.SetParameter(KGV_PLOT_START_DELTA_X, p.dbStartDeltaX, kValid);
  kgv.SetParameter(KGV_PLOT_START_DELTA_Y, p.dbStartDeltaY, kValid);
  kgv.SetParameter(KGV_PLOT_POWER, p.dbPower, kValid);
  kgv.SetParameter(KGV_PLOT_SPEED, p.dbSpeed, kValid);
  kgv.SetParameter(KGV_PLOT_FOCUS, p.dbFocus, kValid);
  kgv.SetParameter(KGV_PLOT_TIME, static_cast<double>(p.dwTime), kValid);
  kgv.SetParameter(KGV_PLOT_VALID, WORD{1}, kValid);
  kgv.SetParameter(KGV_PLOT_COUNT, p.dwCount, kValid);
  kgv.SetParameter(KGV_OPEN_AREA, p.dbOpenArea, kValid);
  // A fixed value rather than one from the record; CopyKGVToPlotter does not store it either.
  kgv.SetParameter(KGV_PLOT_CIRCUMFERENCE, 1207.5, kValid);
  RasterToKGV(p.raster, kgv);
}

void CFileVesk::CopyKGVToPlotter(CTagPlotterParameterV101& p) const {
  const CKGVParameter& kgv = *m_pKGV;
  p.dbRepeatWidth = kgv.Get<double>(KGV_PLOT_REPEAT_WIDTH);
  p.dbRepeatHeight = kgv.Get<double>(KGV_PLOT_REPEAT_HEIGHT);
  p.dbDrop = kgv.Get<double>(KGV_PLOT_DROP);
  p.dbResX = kgv.Get<double>(KGV_PLOT_RES_X);
  p.dbResY = kgv.Get<double>(KGV_PLOT_RES_Y);
  p.dbPlotWidth = kgv.Get<double>(KGV_PLOT_WIDTH);
  p.dbPlotHeight = kgv.Get<double>(KGV_PLOT_HEIGHT);
  p.dbPlotBegin = kgv.Get<double>(KGV_PLOT_BEGIN);
  p.dwMode = PlotModeToFile(kgv.Get<WORD>(KGV_PLOT_MODE));
  p.dbStartDeltaX = kgv.Get<double>(KGV_PLOT_START_DELTA_X);
  p.dbStartDeltaY = kgv.Get<double>(KGV_PLOT_START_DELTA_Y);
  p.dbPower = kgv.Get<double>(KGV_PLOT_POWER);
  p.dbSpeed = kgv.Get<double>(KGV_PLOT_SPEED);
  p.dbFocus = kgv.Get<double>(KGV_PLOT_FOCUS);
  p.dwTime = orv::ToInt<DWORD>(kgv.Get<double>(KGV_PLOT_TIME));
  p.wValid = 1;
  p.dwCount = kgv.Get<DWORD>(KGV_PLOT_COUNT);
  p.dbOpenArea = kgv.Get<double>(KGV_OPEN_AREA);
  KGVToRaster(kgv, p.raster);
}

// Fills the parameters from the first design and the current screen info, and makes the engraver
// or plotter record the set calls for if the info has none. Returns 0 with the parameters
// untouched while any needed record is missing.
int CFileVesk::HeaderToKGV(PARAMETERSET set) {
  // Remembered even if the copy below is refused, because SetSchablonenindex uses this set for its
  // own copies.
  m_eHeaderSet = set;
  // Only ReadHeader itself copies before its read is complete.
  if (!m_pKGV || !m_pFirstDesign || !m_pCurrentScreenInfo || !m_pDefinedColor || !m_pScreen) return 0;
  CKGVParameter& kgv = *m_pKGV;
  // Defaults go in first, so that a parameter this set does not supply does not keep the value of
  // the screen shown before.
  for (int i = KGV_CIRCUMFERENCE; i <= KGV_DRUM_RPM_MAX; ++i) kgv.SetParameter(i, kgv.GetDefaultParameter(i), kValid);
  const CTagDesignV102& d = *m_pFirstDesign;
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  kgv.SetParameter(KGV_PIXEL_X, d.Rows(), kValid);
  kgv.SetParameter(KGV_PIXEL_Y, d.Pixels(), kValid);
  // The drop in pixels, rounded by the added 0.5: 12 per unit times 5.3 is 63.6, which becomes
  // 64.1 and then 64. KGV_DROP_MM below keeps the unrounded drop.
  kgv.SetParameter(KGV_DROP, orv::ToInt<DWORD>(d.dbResY * d.dbDrop + 0.5), kValid);
  kgv.SetParameter(KGV_RES_X, d.dbResX, kValid);
  kgv.SetParameter(KGV_RES_Y, d.dbResY, kValid);
  kgv.SetParameter(KGV_WIDTH, d.dbWidth, kValid);
  kgv.SetParameter(KGV_HEIGHT, d.dbHeight, kValid);
  kgv.SetParameter(KGV_DROP_MM, d.dbDrop, kValid);
  kgv.SetParameter(KGV_ROWS_COMPRESSED, WORD{0}, kValid);
  kgv.SetParameter(KGV_COLOUR_COUNT, m_pDefinedColor->wColourCount, kValid);

  const KGVFileContext context = GetKGVContext();
  CTagScreenInfoV100& s = *m_pCurrentScreenInfo;
  if (set == PARSET_ENGRAVER || set == PARSET_ENGRAVER_B) {
    if (s.pEngraver) {
      CopyEngraverToKGV(*s.pEngraver);
      // One unusable value among the four is enough to have the engraving defaults calculated.
      if (!kgv.GetValid(KGV_ENG_REPEAT_WIDTH) || !kgv.GetValid(KGV_ENG_REPEAT_HEIGHT) ||
          !kgv.GetValid(KGV_ENG_RES_X) || !kgv.GetValid(KGV_ENG_RES_Y))
        kgv.CalcDefaultEngravingParameter(context);
    } else {
      if (IsExposerGroup(m_nMachineGroup)) s.pEngraver = std::make_unique<CTagExposerParameterV101>();
      else s.pEngraver = std::make_unique<CTagEngraverParameterV101>();
      kgv.CalcDefaultEngravingParameter(context);
      kgv.CalcDefaultRasterParameter();
      // The new record is filled from the calculated defaults at once, so it holds usable values
      // even if nobody edits the parameters before WriteHeader appends it.
      CopyKGVToEngraver(*s.pEngraver);
      s.pEngraver->m_bMadeOnDemand = true;
    }
  } else if (set == PARSET_PLOTTER) {
    if (s.pPlotter) {
      CopyPlotterToKGV(*s.pPlotter);
    } else {
      s.pPlotter = std::make_unique<CTagPlotterParameterV101>();
      kgv.CalcDefaultRasterParameter();
      s.pPlotter->m_bMadeOnDemand = true;
    }
  }
  BuildLevelTable();
  SetGraphValues();
  if (m_pMoreDesign) {
    std::string remark = m_pMoreDesign->Remark();
    if (remark.size() > 28) remark.resize(27);
    if (!remark.empty()) kgv.SetParameter(KGV_REMARK, remark.c_str(), kValid);
  }
  // Comes last so that defaults, values from the file and calculated values are all brought into
  // range.
  for (int i = 15; i <= 68; ++i) kgv.MakeParameterInrange(i);
  return 1;
}

// Checks everything before the first assignment, so a refusal leaves all records unchanged. Only
// the records in memory are altered, and a plotter or engraver record that does not exist is
// skipped, not created.
int CFileVesk::KGVToHeader(PARAMETERSET set) {
  if (!m_pKGV || m_bHeaderPending || !m_pFirstDesign || !m_pCurrentScreenInfo || !m_pDefinedColor) return 0;
  const CKGVParameter& kgv = *m_pKGV;
  // The image holds the rows and pixels it was made with: sizes that give
  // other counts would leave a file no read accepts.
  const DWORD rows = CTagDesignV100::CountOf(kgv.Get<double>(KGV_RES_X), kgv.Get<double>(KGV_WIDTH));
  const DWORD pixels = CTagDesignV100::CountOf(kgv.Get<double>(KGV_RES_Y), kgv.Get<double>(KGV_HEIGHT));
  // Resolution and size may change together if the counts stay: 640 rows from 10 x 64 may become
  // 20 x 32, but 10 x 65 would give 650 and is refused.
  if (rows != Rows() || pixels != Pixels()) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CFileVesk::KGVToHeader() %s: resolutions and sizes give %u rows of %u pixels, the image "
                            "holds %u of %u: nothing changed\n",
                            m_strName.c_str(), rows, pixels, Rows(), Pixels());
    return 0;
  }
  const PARAMETERSET effective = EffectiveHeaderSet(m_eHeaderSet, set);
  m_pFirstDesign->dbResX = kgv.Get<double>(KGV_RES_X);
  m_pFirstDesign->dbResY = kgv.Get<double>(KGV_RES_Y);
  m_pFirstDesign->dbWidth = kgv.Get<double>(KGV_WIDTH);
  m_pFirstDesign->dbHeight = kgv.Get<double>(KGV_HEIGHT);
  m_pFirstDesign->dbDrop = kgv.Get<double>(KGV_DROP_MM);
  m_pDefinedColor->wColourCount = kgv.Get<WORD>(KGV_COLOUR_COUNT);
  CTagScreenInfoV100& s = *m_pCurrentScreenInfo;
  if ((effective == PARSET_ENGRAVER || effective == PARSET_ENGRAVER_B) && s.pEngraver) CopyKGVToEngraver(*s.pEngraver);
  if (effective == PARSET_PLOTTER && s.pPlotter) CopyKGVToPlotter(*s.pPlotter);
  if (m_pMoreDesign) m_pMoreDesign->SetRemark(kgv.GetText(KGV_REMARK));
  return 1;
}

// ---- Screens ------------------------------------------------------------------------------

void CFileVesk::SetSchablonenindex(DWORD mask) {
  // Saves edits into the screen being left, before the current pointer moves and HeaderToKGV
  // replaces the parameters.
  if (!m_bHeaderPending) KGVToHeader(m_eHeaderSet);
  if (mask == 0) {
    m_dwScreenIndex = 0;
    if (!m_ScreenInfoList.empty()) m_pCurrentScreenInfo = m_ScreenInfoList[0].get();
    return;
  }
  std::fill(LevelTable().begin(), LevelTable().end(), 255);
  std::fill(GraphTable().begin(), GraphTable().end(), 255);
  TablesChanged();
  // Info 0 is not counted, and an empty list must not reach the subtraction, which would wrap. The
  // limit of 32 keeps the shift below the width of the mask.
  const size_t n = std::min<size_t>(m_ScreenInfoList.empty() ? 0 : m_ScreenInfoList.size() - 1, 32);
  for (size_t j = 0; j < n; ++j) {
    if (!(mask & (DWORD{1} << j))) continue;
    m_dwScreenIndex = mask;
    m_pCurrentScreenInfo = m_ScreenInfoList[j + 1].get();
    HeaderToKGV(m_eHeaderSet);
    // A circumference that differs from the default has the engraving values that depend on it
    // worked out again. The test of m_pKGV is needed because HeaderToKGV also returns when there
    // is none.
    if ((m_eHeaderSet == PARSET_ENGRAVER || m_eHeaderSet == PARSET_ENGRAVER_B) && m_pKGV &&
        m_pKGV->Get<double>(KGV_CIRCUMFERENCE) != m_pKGV->GetDefaultParameter(KGV_CIRCUMFERENCE))
      m_pKGV->CalcEngravingParameterReaktion(GetKGVContext(), KGV_CIRCUMFERENCE);
  }
}

// The text lives in one static buffer shared by all objects, so it holds only until the next call;
// copy it to keep it. Sixteen bytes are enough for any 32-bit int, at most 11 characters and the
// terminator.
const char* CFileVesk::GetScreenName(int screen) {
  static char name[16];
  std::snprintf(name, sizeof name, "%d", screen);
  return name;
}

// The remark has a place only in the more-design record 600/20. KGVToHeader does not create that
// record, so in a file without one a changed remark would be lost.
bool CFileVesk::StoresParameter(int index) {
  if (index == KGV_REMARK) return m_pMoreDesign != nullptr;
  return CFileIO::StoresParameter(index);
}
