/*
 * Reads a one-bit pattern whose header, run list and row bytes lie in three files, and turns the
 * header into engraving and plotting parameters. The calls build on each other: OpenORV opens the
 * files, ReadHeader fills m_header, ReadRowlenInfo uses its pair count and bytes per row to build
 * m_tables, and ReadRow finds a row's bytes through those tables. m_bTables marks the tables as
 * usable and also switches GetRows from the header's count to the run list's. File exceptions are
 * caught while reading and closing and become a result of 0 with a recorded error and a log line.
 * Header and run list writes are refused.
 */
#include "multipart/mst_dorn_file.h"

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "sep/sep_header_mapping.h"
#include "units/speed_conversions.h"

namespace {

const char kSource[] = "CmstDorn";
constexpr WORD kValid = 1;

// The folder entry equal to name ignoring case, when there is exactly one.
std::optional<std::string> FindIgnoringCase(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path path(name);
  // A bare file name has an empty parent path, so the current folder is searched and the result is
  // again a bare name.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  std::optional<std::string> found;
  std::error_code ec;
  // A folder that cannot be listed ends the loop through ec instead of throwing, and what was
  // found up to then is returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!orv::EqualsNoCase(entry, wanted)) continue;
    if (found) return std::nullopt;  // two spellings: neither is the companion
    found = path.has_parent_path() ? (folder / entry).string() : entry;
  }
  return found;
}

}  // namespace

// The nothrow form gives null when memory for the object runs out, so the caller must test the
// pointer. The object then belongs to the caller.
CFileIO* MakeMstDornFile(const char* name) { return new (std::nothrow) CMstDornFile(name); }

CMstDornFile::CMstDornFile(const char* name) : CFileIO(name) {}

CMstDornFile::~CMstDornFile() = default;

std::string CMstDornFile::CompanionName(const std::string& name, const char* extension) {
  // "ab.MST" with ".HD2" gives "ab.HD2". The extension is not checked, and a name of fewer than
  // four characters is replaced as a whole.
  return name.substr(0, name.size() < 4 ? 0 : name.size() - 4) + extension;
}

// Returns 0 so that ReadRow can pass the result straight on. The recorded line number is the one
// in here for every refusal, so only the text in why tells the cases apart.
int CMstDornFile::RefuseRead(DWORD row, const char* why) {
  ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CMstDornFile::ReadRow() row %u of %s refused: %s\n", row, m_strName.c_str(), why);
  return 0;
}

// ---- Open and close --------------------------------------------------------

// The format is only read: what a caller set stays in memory and is said.
int CMstDornFile::RefuseWrite(const char* operation) {
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CMstDornFile::%s() %s: the format is not written, nothing stored\n", operation,
                          m_strName.c_str());
  return 0;
}

int CMstDornFile::WriteHeader() { return RefuseWrite("WriteHeader"); }
int CMstDornFile::WriteRowlenInfo() { return RefuseWrite("WriteRowlenInfo"); }

int CMstDornFile::CreateORV(const DWORD&, const DWORD&, WORD, PUBTYPE) { return 0; }

bool CMstDornFile::OpenCompanion(CFile& file, const char* extension) {
  const std::string name = CompanionName(m_strName, extension);
  // The companions are only ever read, whatever the pattern was opened for.
  CFileException error(CFileException::none, 0);
  bool opened = file.Open(name.c_str(), CFile::modeRead, &error);
  // Only a missing file starts the search for another spelling. A file that exists but cannot be
  // opened, for example for lack of rights, fails at once.
  if (!opened && error.m_cause == CFileException::fileNotFound) {
    if (std::optional<std::string> other = FindIgnoringCase(name)) opened = file.Open(other->c_str(), CFile::modeRead);
  }
  if (!opened) {
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CMstDornFile::OpenORV() cannot open %s\n", name.c_str());
  }
  return opened;
}

int CMstDornFile::OpenORV(int readOnly) {
  int result = CFileIO::OpenORV(readOnly) ? 1 : 0;
  // Both companions are tried even after an earlier failure, so each missing one gets its own log
  // line. What did open stays open, and the two flags tell CloseORV what to close.
  m_bHd2Open = OpenCompanion(m_hd2, ".HD2") ? TRUE : FALSE;
  m_bHd1Open = OpenCompanion(m_hd1, ".HD1") ? TRUE : FALSE;
  if (!m_bHd2Open || !m_bHd1Open) result = 0;
  return result;
}

int CMstDornFile::CloseORV() {
  int result = CFileIO::CloseORV();
  // The flag is cleared even when Close throws, so one failure neither keeps the other companion
  // open nor makes a later call close the same file twice.
  for (auto [file, open] : {std::pair{&m_hd1, &m_bHd1Open}, std::pair{&m_hd2, &m_bHd2Open}}) {
    if (!*open) continue;
    try {
      file->Close();
    } catch (const CFileException&) {
      ORVERROR_SetLastDebugError(ERR_FILE_CLOSE, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CMstDornFile::CloseORV() cannot close %s\n", file->GetFilePath().c_str());
      result = 0;
    }
    *open = FALSE;
  }
  return result;
}

// ---- Header and run list -------------------------------------------------------

int CMstDornFile::ReadHeader(PARAMETERSET) {
  BYTE bytes[SMstHeader::kSize] = {};
  try {
    // Thrown into the handler below, so a companion that never opened is reported in the same way
    // as a failing read.
    if (!m_bHd2Open) throw CFileException(CFileException::generic, 0);
    m_hd2.Seek(0, CFile::begin);
    if (m_hd2.Read(bytes, sizeof bytes) < sizeof bytes) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CMstDornFile::ReadHeader() the header of %s is shorter than %u bytes\n",
                              m_strName.c_str(), SMstHeader::kSize);
      return 0;
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CMstDornFile::ReadHeader() cannot read the header of %s\n", m_strName.c_str());
    return 0;
  }
  SMstHeader header;
  header.Decode(bytes);
  // Both divide: a resolution from them would be infinite.
  if (header.wBytesPerRow == 0 || header.wPixelSize == 0) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CMstDornFile::ReadHeader() %s: %u bytes per row, pixel size %u: no pattern\n",
                            m_strName.c_str(), header.wBytesPerRow, header.wPixelSize);
    return 0;
  }
  // Stored only after all checks, so a failed read leaves the previous header in place.
  m_header = header;
  if (m_pOverview) m_pOverview->Fill(kOverviewSide * kOverviewSide, 0);
  return 1;
}

int CMstDornFile::ReadRowlenInfo() {
  // ReadHeader never stores a header with zero bytes per row, so zero here means that none was
  // read.
  if (m_header.wBytesPerRow == 0) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CMstDornFile::ReadRowlenInfo() %s: the header was not read\n", m_strName.c_str());
    return 0;
  }
  const DWORD pairs = m_header.wRunPairs;
  try {
    // Each pair takes four bytes, so 1000 pairs need 4000. The vector stays inside the try block
    // because its allocation may throw bad_alloc, which is handled below.
    std::vector<BYTE> runList(4ull * pairs);
    if (!m_bHd1Open) throw CFileException(CFileException::generic, 0);
    m_hd1.Seek(0, CFile::begin);
    if (m_hd1.Read(runList.data(), static_cast<UINT>(runList.size())) < runList.size()) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CMstDornFile::ReadRowlenInfo() the run list of %s holds fewer than %u pairs\n",
                              m_strName.c_str(), pairs);
      return 0;
    }
    // Stays null only for a usable run list; the other results share one report and return before
    // the tables are marked usable.
    const char* why = nullptr;
    switch (BuildMstRowTables(runList.data(), pairs, m_header.wBytesPerRow, m_tables)) {
      case MstRunListResult::Ok: break;
      case MstRunListResult::NoRows: why = "no rows"; break;
      case MstRunListResult::TooManyRows: why = "more rows than a pattern can have"; break;
      case MstRunListResult::BeyondPositions: why = "rows beyond 4 GiB"; break;
    }
    if (why) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("CMstDornFile::ReadRowlenInfo() the run list of %s gives %s\n", m_strName.c_str(), why);
      return 0;
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CMstDornFile::ReadRowlenInfo() cannot read the run list of %s\n", m_strName.c_str());
    return 0;
  } catch (const std::bad_alloc&) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    return 0;
  }
  // Set last, because GetRows, GetRowlen, GetRowpos and ReadRow rely on the tables as soon as this
  // is true.
  m_bTables = true;
  return 1;
}

int CMstDornFile::HeaderToKGV(PARAMETERSET set) {
  // The set is kept even when there is no parameter object to fill.
  m_eHeaderSet = set;
  if (!m_pKGV) return 0;
  CKGVParameter& kgv = *m_pKGV;
  const SMstHeader& h = m_header;
  const DWORD x = GetRows(), y = h.PixelsPerRow(), d = h.wDrop;
  const double s = h.wPixelSize, u = h.wCircumference;
  // With pixel size 50, 2000 rows, 12800 pixels per row and circumference 640, rx is 1000 / 50 =
  // 20, ry is 12800 / 640 = 20, w is 100 and height is 640. ReadHeader rejects a zero pixel size
  // but not a zero circumference, so u may be 0 here.
  const double rx = SafeQuotient(1000.0, s), ry = SafeQuotient(y, u);
  const double w = SafeQuotient(x, rx), height = SafeQuotient(y, ry);
  // The header gives this width in pixels: 3000 at pixel size 50 makes 150.
  const double engraveWidth = h.wEngraveWidth * s / 1000.0;
  // SetParameter takes several value types. These helpers fix the type, so a plain literal such as
  // 1 goes in as a WORD through setW and as a double through setD.
  auto setD = [&kgv](int index, double value) { kgv.SetParameter(index, value, kValid); };
  auto setW = [&kgv](int index, WORD value) { kgv.SetParameter(index, value, kValid); };
  auto byDefault = [&kgv](int index) { return kgv.GetDefaultParameter(index); };

  // Must come before the first SetParameter, as it would otherwise clear the valid marks set here.
  kgv.ClearValidAll();
  kgv.SetParameter(KGV_FILENAME, m_strName.c_str(), kValid);
  kgv.SetParameter(KGV_PIXEL_X, x, kValid);
  kgv.SetParameter(KGV_PIXEL_Y, y, kValid);
  kgv.SetParameter(KGV_DROP, d, kValid);
  setD(KGV_RES_X, rx);
  setD(KGV_RES_Y, ry);
  setD(KGV_WIDTH, w);
  setD(KGV_HEIGHT, height);
  // A drop that is a known fraction of the row is scaled from the whole height: with 0.5 and
  // height 640 it is 320. Any other drop is converted from pixels through the resolution. The
  // engraver's drop follows the same choice but is scaled by the circumference.
  const std::optional<double> fraction = FindDropFraction(y, d);
  setD(KGV_DROP_MM, fraction ? *fraction * height : SafeQuotient(d, ry));
  setW(KGV_ROWS_COMPRESSED, 0);
  const double engraverDrop = fraction ? *fraction * u : SafeQuotient(d, y) * u;

  // Runs after the pattern's own values are set and before the first byDefault call. Keep that
  // order when adding parameters.
  kgv.CalcDefaultMaschineParameter();

  // The header counts in hundredths, so 1250 becomes 12.5.
  setD(KGV_OPEN_AREA, h.wOpenArea * 0.01);
  setD(KGV_ENG_REPEAT_WIDTH, w);
  setD(KGV_ENG_REPEAT_HEIGHT, u);
  setD(KGV_ENG_DROP, engraverDrop);
  kgv.SetParameter(KGV_ENG_REPEATS, DWORD{1}, kValid);
  setD(KGV_ENG_RES_X, rx);
  setD(KGV_ENG_RES_Y, ry);
  setD(KGV_ENG_BEGIN, 0.0);
  setD(KGV_ENG_WIDTH, engraveWidth);
  setW(KGV_ENG_MODE, h.wEngraveMode);
  setD(KGV_ENG_SPEED, byDefault(KGV_ENG_SPEED));
  setD(KGV_ENG_FOCUS, s + 25.0);
  setD(KGV_ENG_LASER_POWER, byDefault(KGV_ENG_LASER_POWER));
  setD(KGV_ENG_PULSE_EXTENSION, byDefault(KGV_ENG_PULSE_EXTENSION));
  setD(KGV_ENG_TIME, kgv.EngravingTime(m_nMachineGroup, byDefault(KGV_ENG_SPEED), u, h.wEngraveWidth,
                                       h.wEngraveMode));
  setD(KGV_CIRCUMFERENCE, u);
  setW(KGV_ENG_VALID, 1);
  setW(KGV_ENG_COUNT, 1);
  setD(KGV_PLOT_CIRCUMFERENCE, byDefault(KGV_PLOT_CIRCUMFERENCE));

  setD(KGV_PLOT_REPEAT_WIDTH, w);
  setD(KGV_PLOT_REPEAT_HEIGHT, u);
  setD(KGV_PLOT_DROP, engraverDrop);
  setD(KGV_PLOT_RES_X, rx);
  setD(KGV_PLOT_RES_Y, ry);
  setD(KGV_PLOT_WIDTH, engraveWidth);
  setD(KGV_PLOT_HEIGHT, u);
  setD(KGV_PLOT_BEGIN, 0.0);
  setW(KGV_PLOT_MODE, 1);
  setD(KGV_PLOT_START_DELTA_X, 0.0);
  setD(KGV_PLOT_START_DELTA_Y, 0.0);
  setD(KGV_PLOT_POWER, byDefault(KGV_PLOT_POWER));
  setD(KGV_PLOT_SPEED, byDefault(KGV_PLOT_SPEED));
  kgv.SetParameter(KGV_REMARK, "No Remark", kValid);
  // w * rx leads back to the number of rows, 100 * 20 = 2000 in the example above, as a double
  // that has to be converted to a whole count.
  setD(KGV_PLOT_TIME, PlotTime(byDefault(KGV_PLOT_SPEED), byDefault(KGV_PLOT_CIRCUMFERENCE),
                               orv::ToInt<DWORD>(w * rx), 1));
  setW(KGV_PLOT_VALID, 1);
  setW(KGV_PLOT_COUNT, 1);
  return 1;
}

// ---- Rows ------------------------------------------------------------------------

DWORD CMstDornFile::GetRowlen(DWORD row) {
  // 0 can mean an empty row, a row beyond the pattern or tables not yet built; ReadRow tells these
  // apart.
  return m_bTables && row < m_tables.lengths.size() ? m_tables.lengths[row] : 0;
}

DWORD CMstDornFile::GetRowpos(DWORD row) {
  return m_bTables && row < m_tables.positions.size() ? m_tables.positions[row] : 0;
}

int CMstDornFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE) {
  // Cleared first, so the caller sees 0 bytes after every refusal.
  length = 0;
  if (!m_bTables) return RefuseRead(row, "the run list was not read");
  if (row >= m_tables.lengths.size()) return RefuseRead(row, "beyond the rows of the pattern");
  const DWORD n = m_tables.lengths[row];
  // An empty row has no bytes in the file and succeeds with length 0. This comes before the buffer
  // check, so it needs no valid buffer and leaves the buffer untouched.
  if (n == 0) return 1;
  if (!buffer.IsValid() || n > buffer.GetSize()) return RefuseRead(row, "longer than the buffer");
  try {
    // One positioned read: an engraving reads row after row.
    if (CFile::ReadAt(m_tables.positions[row], buffer.GetData(), n) < n)
      return RefuseRead(row, "the file ends inside the row");
  } catch (const CFileException&) {
    return RefuseRead(row, "the file cannot be read");
  }
  length = n;
  return 1;
}

CBuffer* CMstDornFile::GetOverviewBufferEx(DWORD* width, DWORD* height) {
  // Reads the header again on every call. The sizes returned are those of the pattern, not of the
  // overview, and either pointer may be null. The buffer stays owned by this object.
  ReadHeader(PARSET_NONE);
  if (width) *width = GetRows();
  if (height) *height = m_header.PixelsPerRow();
  return m_pOverview.get();
}
