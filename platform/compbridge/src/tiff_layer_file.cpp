/*
 * Opens a TIFF, checks each page and copies its name, geometry and records into m_pages, so that
 * later calls touch the file only for pixels and record writes. Pixels go through libtiff's
 * read-only handle and a cache of one decoded strip; record writes go through a second descriptor,
 * or through a changed copy that takes the file's place and is then opened anew. Private helpers
 * give a reason in why, and the public methods turn it into a log line and a 0. Pointers into
 * m_pages last only until the file is closed or reopened.
 */
#include "tiff_layer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "faultbook/faultbook.h"
#include "ifd_entry.h"
#include "winsys/file_update.h"

namespace compbridge {

namespace {

// 3 x 2032 = 6096 bytes; a tag of another length makes the open fail.
constexpr uint64_t kRecordsBytes = uint64_t{kLayerRecordBytes} * kLayerRecordSets;
// A strip is decoded whole: one larger than this is refused at the open.
constexpr uint64_t kMaxStripBytes = 256ull << 20;
constexpr size_t kMaxNameBytes = 255;

TIFFExtendProc g_previousExtender = nullptr;

// With the variable count and the pass-count flag set, TIFFGetField and TIFFSetField take a 32-bit
// count ahead of the data pointer for this tag.
const TIFFFieldInfo kRecordField[] = {
    {kLayerRecordTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("OrvLayerRecords")},
};

// libtiff calls this for each handle it sets up; the extender found at registration is called as
// well, so tags registered by other code stay known.
void ExtendTags(TIFF* tif) {
  TIFFMergeFieldInfo(tif, kRecordField, 1);
  if (g_previousExtender) g_previousExtender(tif);
}

void RegisterRecordTag() {
  static std::once_flag once;
  // Registering twice would hand ExtendTags back as its own predecessor, and it would then call
  // itself without end.
  std::call_once(once, [] { g_previousExtender = TIFFSetTagExtender(ExtendTags); });
}

int OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
  static_cast<TiffLayerFile*>(self)->NoteLibraryMessage(module, format, args);
  return 1;  // handled: nothing is printed
}

// Warnings are dropped rather than noted, because OpenFile takes a noted message after the last
// page as the sign of a damaged directory.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff on a descriptor of a regular file opened without waiting: its own
// open would block on a FIFO. nullptr with why.
TIFF* OpenTiff(const std::string& path, const char* mode, TiffLayerFile* self, std::string& why) {
  RegisterRecordTag();
  // The object's own handle is opened with "r"; only the copy in WriteThroughCopy is opened with
  // "r+".
  const int fd = winsys::OpenRegularFile(path, std::strchr(mode, '+') ? O_RDWR : O_RDONLY);
  if (fd < 0) return why = std::string("cannot be opened: ") + std::strerror(errno), nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFF* tif = nullptr;
  if (options) {
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, self);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, self);
    // Keeps a single allocation that libtiff derives from sizes claimed in the file within the
    // same bound as a strip.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxStripBytes));
    tif = TIFFFdOpenExt(fd, path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
  }
  // The library owns the descriptor only once it opened.
  if (!tif) {
    ::close(fd);
    why = "cannot be opened as TIFF";
  }
  return tif;
}

// The most bytes stored bytes decode to, for the codings whose bound is
// known: none gives itself, PackBits 128 from a run byte and a value, LZW at
// most 4096 from a code of at least 9 bits, deflate 1032 from a byte.
std::optional<uint64_t> MostDecodedBytes(uint16_t compression, uint64_t stored) {
  // The cap at 2^40 keeps the products below within 64 bits; the largest, for LZW, stays near
  // 2^52.
  stored = std::min<uint64_t>(stored, uint64_t{1} << 40);
  switch (compression) {
    case COMPRESSION_NONE: return stored;
    case COMPRESSION_PACKBITS: return stored * 64;
    // 9 stored bytes are 72 bits, so 8 codes: 8 * 4096, plus 4096 for what the division drops,
    // gives 36864.
    case COMPRESSION_LZW: return stored * 8 / 9 * 4096 + 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return stored * 1032 + 258;
    default: return std::nullopt;
  }
}

// The bytes a cache may count on: a coding of no known bound counts as LZW,
// and a cache counting on it is smaller than it might be, never wrong.
uint64_t CountedDecodedBytes(uint16_t compression, uint64_t stored) {
  return MostDecodedBytes(compression, stored).value_or(MostDecodedBytes(COMPRESSION_LZW, stored).value());
}

std::string WriteFailure(const char* what, int error) {
  if (error == ENOSPC || error == EDQUOT) return std::string("the disk is full: ") + what;
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

// The fields not set here stay zero, among them the rows and pixels in bytes 0 to 7, which
// LayerReadHeader fills from the page.
void MakeInitialLayerRecord(BYTE* record) {
  std::memset(record, 0, kLayerRecordBytes);
  record[32] = 1;    // flag
  record[180] = 1;   // raster type
  record[182] = 127; // two-level threshold
}

TiffLayerFile::~TiffLayerFile() { CloseFile(); }

void TiffLayerFile::NoteLibraryMessage(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  // Each message replaces the one before, so a log line carries the last; text beyond 511
  // characters is cut.
  m_message = std::string(module ? module : "tiff") + ": " + text;
}

int TiffLayerFile::Fail(const char* operation, const std::string& why) {
  ORVERROR_WriteToLOGFile("compbridge %s %s: %s%s%s\n", operation, m_path.c_str(), why.c_str(),
                          m_message.empty() ? "" : " - ", m_message.c_str());
  // Cleared so that a later failure without a library message does not log this one. The 0 lets
  // callers return the result directly.
  m_message.clear();
  return 0;
}

// ---- Open and close ------------------------------------------------------------

bool TiffLayerFile::ScanPage(Page& page, std::string& why) {
  TIFF* tif = m_tif;
  // Photometric starts at a value the check below refuses, so a page that lacks the tag is not
  // taken for grey.
  uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISWHITE, format = SAMPLEFORMAT_UINT,
           compression = COMPRESSION_NONE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  page.compression = compression;
  page.rowsPerStrip = page.height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
  // Without the tag libtiff's default is a huge number, which means one strip for the whole page.
  // After this line rowsPerStrip is 0 only when height is, and such a page is refused next, so the
  // divisions by it are sound.
  if (page.rowsPerStrip == 0 || page.rowsPerStrip > page.height) page.rowsPerStrip = page.height;
  if (page.width == 0 || page.height == 0) return why = "a page has no pixels", false;
  if (spp != 1 || bps != 8 || photometric != PHOTOMETRIC_MINISBLACK || format != SAMPLEFORMAT_UINT)
    return why = "a page is no 8-bit grey image", false;
  if (TIFFIsTiled(tif)) return why = "a page is stored in tiles, not strips", false;
  if (!TIFFIsCODECConfigured(compression))
    return why = "a page's compression " + std::to_string(compression) + " cannot be decoded", false;
  const uint64_t stripBytes = uint64_t{page.rowsPerStrip} * page.width;
  if (stripBytes > kMaxStripBytes || static_cast<uint64_t>(TIFFStripSize(tif)) < stripBytes)
    return why = "a page's strips are larger than 256 MiB", false;
  // Rounded up: 100 rows at 30 a strip need (100 + 29) / 30 = 4 strips.
  const uint64_t strips = (uint64_t{page.height} + page.rowsPerStrip - 1) / page.rowsPerStrip;
  if (TIFFNumberOfStrips(tif) < strips) return why = "a page has fewer strips than rows", false;
  char* name = nullptr;
  // The string belongs to libtiff and goes away with the directory, so it is copied, up to
  // kMaxNameBytes.
  if (TIFFGetField(tif, TIFFTAG_PAGENAME, &name) && name)
    page.name.assign(name, strnlen(name, kMaxNameBytes));
  uint32_t count = 0;
  const BYTE* records = nullptr;
  if (TIFFGetField(tif, kLayerRecordTag, &count, &records) && records) {
    if (count != kRecordsBytes)
      return why = "a page's records hold " + std::to_string(count) + " bytes, not " + std::to_string(kRecordsBytes),
             false;
    std::memcpy(page.records.data(), records, kRecordsBytes);
    // Decides how LayerWriteHeader writes: in place when the tag exists, through a copy when it
    // has to be added.
    page.hasRecords = true;
  } else {
    for (DWORD set = 0; set < kLayerRecordSets; ++set) MakeInitialLayerRecord(page.records.data() + set * kLayerRecordBytes);
  }
  // WriteInPlace finds the directory again from this offset, on its own descriptor.
  page.dirOffset = TIFFCurrentDirOffset(tif);
  // Comes last because it divides by the width and needs the height and compression, and while
  // this page is still libtiff's current directory.
  page.rowsHeld = RowsHeld(page);
  return true;
}

uint32_t TiffLayerFile::RowsHeld(const Page& page) const {
  const uint64_t fileBytes = FileBytes();
  // Strips may share their bytes: together they hold no more than the file.
  uint64_t stored = 0;
  const uint32_t strips = TIFFNumberOfStrips(m_tif);
  // Stops once the sum reaches the file's size, since more strips could not change the result.
  for (uint32_t strip = 0; strip < strips && stored < fileBytes; ++strip) stored += StoredBytes(strip, fileBytes);
  stored = std::min(stored, fileBytes);
  // An uncompressed page 1000 pixels wide that claims 5000 rows but stores 20500 bytes gets
  // min(5000, 20) = 20.
  return static_cast<uint32_t>(std::min<uint64_t>(page.height, CountedDecodedBytes(page.compression, stored) / page.width));
}

uint64_t TiffLayerFile::StoredBytes(uint32_t strip, uint64_t fileBytes) const {
  const uint64_t at = TIFFGetStrileOffset(m_tif, strip), count = TIFFGetStrileByteCount(m_tif, strip);
  // In a file of 1000 bytes, a strip at 900 that claims 500 bytes counts as 100; one starting at
  // or past the end counts as 0.
  return at < fileBytes ? std::min(count, fileBytes - at) : 0;
}

uint64_t TiffLayerFile::FileBytes() const {
  struct stat st {};
  return ::fstat(TIFFFileno(m_tif), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool TiffLayerFile::OpenFile(const std::string& path, bool readOnly) {
  m_message.clear();
  std::string opened;
  m_tif = OpenTiff(path, "r", this, opened);
  if (!m_tif) return Fail("LayerOpen", opened), false;
  std::vector<Page> pages;
  for (;;) {
    // Reached again only after a further directory was read, so exactly 32 pages pass and a 33rd
    // is refused.
    if (pages.size() == static_cast<size_t>(kMaxScreens)) {
      CloseFile();
      return Fail("LayerOpen", "more than 32 screens"), false;
    }
    Page page;
    std::string why;
    if (!ScanPage(page, why)) {
      CloseFile();
      return Fail("LayerOpen", "page " + std::to_string(pages.size() + 1) + ": " + why), false;
    }
    pages.push_back(std::move(page));
    // TIFFReadDirectory answers 0 both at the end of the chain and on damage. Only a message tells
    // them apart, so an older one must be gone before the call.
    m_message.clear();
    if (!TIFFReadDirectory(m_tif)) {
      // The end of the chain says nothing; a damaged directory says why.
      if (!m_message.empty()) {
        CloseFile();
        return Fail("LayerOpen", "page " + std::to_string(pages.size() + 1) + " cannot be read"), false;
      }
      break;
    }
  }
  if (!readOnly) {
    // libtiff's handle is read-only, so record writes need a descriptor of their own.
    m_fd = winsys::OpenRegularFile(path, O_RDWR);
    if (m_fd < 0) {
      const std::string why = std::string("cannot be opened for writing: ") + std::strerror(errno);
      CloseFile();
      return Fail("LayerOpen", why), false;
    }
  }
  // Handed over only when everything succeeded: after a failed open there are no screens, and
  // PageOf refuses every number.
  m_pages = std::move(pages);
  m_readOnly = readOnly;
  m_stripScreen = 0;
  return true;
}

// Can be called in any state, also twice. It leaves m_path and m_current alone, because
// LayerWriteHeader closes and reopens the same file and keeps the selected screen.
void TiffLayerFile::CloseFile() {
  if (m_tif) TIFFClose(m_tif);
  m_tif = nullptr;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pages.clear();
  m_stripScreen = 0;
  m_stripBytes.clear();
  // clear() alone would keep the memory, up to 256 MiB, while no file is open.
  m_stripBytes.shrink_to_fit();
}

int TiffLayerFile::LayerOpen(const char* path, int readOnly) {
  // The previous file is given up before the new name is looked at, so a failed open leaves no
  // file open.
  CloseFile();
  m_current = 0;
  m_path = path ? path : "";
  if (m_path.empty()) return Fail("LayerOpen", "no file name");
  if (!OpenFile(m_path, readOnly != 0)) return 0;
  m_current = 1;
  return 1;
}

int TiffLayerFile::LayerClose() {
  CloseFile();
  m_current = 0;
  return 1;
}

// The object must come from new, as the factory makes it, and no pointer to it may be used
// afterwards.
void TiffLayerFile::LayerRelease() { delete this; }

// ---- Screens ---------------------------------------------------------------------

TiffLayerFile::Page* TiffLayerFile::PageOf(int screen) {
  if (screen < 1 || static_cast<size_t>(screen) > m_pages.size()) return nullptr;
  return &m_pages[static_cast<size_t>(screen - 1)];
}

int TiffLayerFile::LayerGetScreenCount() { return static_cast<int>(m_pages.size()); }

const char* TiffLayerFile::LayerGetScreenName(int screen) {
  const Page* page = PageOf(screen);
  // The text lives in m_pages: it is valid until the next open or close, or a header write that
  // reopens the file.
  return page ? page->name.c_str() : "";
}

void TiffLayerFile::LayerSetParameterSet(int screen, int set) {
  Page* page = PageOf(screen);
  // A refused set leaves the screen's former one in force. Each page starts at set 1 after
  // LayerOpen.
  if (!page || set < 0 || set >= static_cast<int>(kLayerRecordSets)) {
    ORVERROR_WriteToLOGFile("compbridge LayerSetParameterSet %s: no set %d for screen %d\n", m_path.c_str(), set,
                            screen);
    return;
  }
  page->set = set;
}

int TiffLayerFile::LayerGetCurrentScreen() { return m_current; }

void TiffLayerFile::LayerSelectScreen(int screen) {
  if (!PageOf(screen)) {
    ORVERROR_WriteToLOGFile("compbridge LayerSelectScreen %s: no screen %d of %zu\n", m_path.c_str(), screen,
                            m_pages.size());
    return;
  }
  // Only remembers the number; libtiff's current page does not move, and the reading and writing
  // methods take their screen as an argument.
  m_current = screen;
}

int TiffLayerFile::LayerGetRowsHeld(int screen, DWORD* rows) {
  const Page* page = PageOf(screen);
  if (!rows) return 0;
  *rows = 0;
  if (!page) return Fail("LayerGetRowsHeld", "no screen " + std::to_string(screen));
  *rows = page->rowsHeld;
  return 1;
}

// ---- Rows -------------------------------------------------------------------------

bool TiffLayerFile::ReadPageRow(int screen, uint32_t row, BYTE* out, std::string& why) {
  // Callers have checked that the screen exists and the row is below the height; neither is
  // checked here.
  const Page& page = m_pages[static_cast<size_t>(screen - 1)];
  const uint32_t strip = row / page.rowsPerStrip;
  // Rows read in ascending order decode each strip once. Jumping between strips or screens decodes
  // again at each change.
  if (m_stripScreen != screen || m_strip != strip) {
    // The buffer is marked as holding nothing before it is touched, so a failure on the way cannot
    // leave partly overwritten bytes to be served as a valid strip.
    m_stripScreen = 0;
    // StoredBytes and TIFFReadEncodedStrip work on libtiff's current directory, so it must be this
    // screen's page before either is called.
    if (TIFFCurrentDirectory(m_tif) != static_cast<tdir_t>(screen - 1) &&
        !TIFFSetDirectory(m_tif, static_cast<tdir_t>(screen - 1)))
      return why = "its page cannot be read", false;
    // The last strip may be shorter: with 100 rows at 30 a strip, strip 3 has min(30, 100 - 90) =
    // 10.
    const uint64_t rows = std::min<uint64_t>(page.rowsPerStrip, uint64_t{page.height} - uint64_t{strip} * page.rowsPerStrip);
    const uint64_t want = rows * page.width;
    // Its decoding buffer is as large as the strip claims to be: not made
    // for bytes that cannot fill it.
    const uint64_t stored = StoredBytes(strip, FileBytes());
    // A coding without a known bound skips this test and is judged by the decoded length alone.
    if (const auto most = MostDecodedBytes(page.compression, stored); most && *most < want)
      return why = "strip " + std::to_string(strip) + " holds " + std::to_string(stored) + " bytes, too few for its " +
                   std::to_string(want),
             false;
    try {
      m_stripBytes.resize(static_cast<size_t>(uint64_t{page.rowsPerStrip} * page.width));
    } catch (const std::bad_alloc&) {
      return why = "no memory for its strip", false;
    }
    const tmsize_t got =
        TIFFReadEncodedStrip(m_tif, strip, m_stripBytes.data(), static_cast<tmsize_t>(m_stripBytes.size()));
    if (got < 0 || static_cast<uint64_t>(got) < want)
      return why = "strip " + std::to_string(strip) + " cannot be decoded", false;
    m_stripScreen = screen;
    m_strip = strip;
  }
  // With 30 rows a strip, row 65 is row 5 of strip 2 and starts at 5 * width.
  const uint64_t at = uint64_t{row - strip * page.rowsPerStrip} * page.width;
  std::memcpy(out, m_stripBytes.data() + at, page.width);
  return true;
}

int TiffLayerFile::LayerGetRowLength(int screen, DWORD row, DWORD* length) {
  const Page* page = PageOf(screen);
  if (!length) return 0;
  *length = 0;
  if (!page || row >= page->height) return Fail("LayerGetRowLength", "no row " + std::to_string(row) + " of screen " + std::to_string(screen));
  *length = page->width;
  return 1;
}

int TiffLayerFile::LayerReadRow(int screen, DWORD row, BYTE** data, DWORD* length) {
  if (!data || !*data || !length) return Fail("LayerReadRow", "no room for the row");
  // The room is saved before *length is cleared, so that every refusal after this point reports a
  // length of 0.
  const DWORD room = *length;
  *length = 0;
  const Page* page = PageOf(screen);
  if (!page || row >= page->height)
    return Fail("LayerReadRow", "no row " + std::to_string(row) + " of screen " + std::to_string(screen));
  if (page->width > room)
    return Fail("LayerReadRow", "row " + std::to_string(row) + " holds " + std::to_string(page->width) +
                                    " bytes, room for " + std::to_string(room));
  std::string why;
  if (!ReadPageRow(screen, row, *data, why)) return Fail("LayerReadRow", "row " + std::to_string(row) + ": " + why);
  *length = page->width;
  return 1;
}

// ---- Records ----------------------------------------------------------------------

void TiffLayerFile::MakeOverview(int screen, BYTE* overview) {
  const Page& page = m_pages[static_cast<size_t>(screen - 1)];
  std::vector<BYTE> row;
  try {
    // ReadPageRow copies a full page row, so the buffer is as wide as the page, not as the
    // overview.
    row.resize(page.width);
  } catch (const std::bad_alloc&) {
    std::memset(overview, 0, kOverviewBytes);
    return;
  }
  for (DWORD y = 0; y < kOverviewSide; ++y) {
    BYTE* out = overview + y * kOverviewSide;
    std::string why;
    // Picks the nearest row below: for 600 rows, y = 149 gives 596; for 75 rows it gives 74, and
    // each row appears twice. The rows ascend, so no strip is decoded twice.
    if (!ReadPageRow(screen, static_cast<uint32_t>(uint64_t{y} * page.height / kOverviewSide), row.data(), why)) {
      // The rows say so themselves when they are read; the picture stays black.
      std::memset(overview, 0, kOverviewBytes);
      ORVERROR_WriteToLOGFile("compbridge overview of screen %d of %s: %s\n", screen, m_path.c_str(), why.c_str());
      // This failure does not go through Fail, so the message is dropped here instead.
      m_message.clear();
      return;
    }
    for (DWORD x = 0; x < kOverviewSide; ++x) out[x] = row[static_cast<size_t>(uint64_t{x} * page.width / kOverviewSide)];
  }
}

int TiffLayerFile::LayerReadHeader(int screen, BYTE* record, BYTE* overview) {
  const Page* page = PageOf(screen);
  if (!page || !record) return Fail("LayerReadHeader", "no screen " + std::to_string(screen));
  std::memcpy(record, page->records.data() + page->set * kLayerRecordBytes, kLayerRecordBytes);
  // Height goes to bytes 0 to 3 and width to bytes 4 to 7, lowest byte first, over whatever the
  // stored record says: 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    record[i] = static_cast<BYTE>(page->height >> (8 * i));
    record[4 + i] = static_cast<BYTE>(page->width >> (8 * i));
  }
  if (overview) MakeOverview(screen, overview);
  return 1;
}

bool TiffLayerFile::StillNamed(std::string& why) const {
  struct stat open {}, named {};
  // Device and inode of the open descriptor are compared with those the path leads to now. After a
  // rename over the path they differ, and a write would land in a file the name no longer reaches.
  if (::fstat(m_fd, &open) != 0 || open.st_nlink == 0 || ::stat(m_path.c_str(), &named) != 0 ||
      named.st_dev != open.st_dev || named.st_ino != open.st_ino)
    return why = "the file was removed or replaced while it was open", false;
  return true;
}

bool TiffLayerFile::WriteInPlace(const Page& page, int set, const BYTE* record, std::string& why) {
  if (!StillNamed(why)) return false;
  const auto entry = FindIfdEntry(m_fd, page.dirOffset, TIFFIsBigEndian(m_tif) != 0, TIFFIsBigTIFF(m_tif) != 0,
                                  kLayerRecordTag);
  const off_t end = ::lseek(m_fd, 0, SEEK_END);
  // The offset is compared with the end before it is subtracted, so the subtraction cannot wrap.
  // The block is too large to fit in the entry, so valueOffset really is a file position.
  if (!entry || (entry->type != TIFF_UNDEFINED && entry->type != TIFF_BYTE) || entry->count != kRecordsBytes ||
      end < 0 || entry->valueOffset > static_cast<uint64_t>(end) ||
      static_cast<uint64_t>(end) - entry->valueOffset < kRecordsBytes)
    return why = "the records of the page cannot be found", false;
  // Set 2 starts 4064 bytes into the block. Only that set's 2032 bytes are written; the other two
  // stay as the file has them.
  const uint64_t at = entry->valueOffset + uint64_t{static_cast<DWORD>(set)} * kLayerRecordBytes;
  size_t done = 0;
  while (done < kLayerRecordBytes) {
    const ssize_t put = ::pwrite(m_fd, record + done, kLayerRecordBytes - done, static_cast<off_t>(at + done));
    if (put < 0 && errno == EINTR) continue;
    // A short write continues from where it stopped; one that writes nothing without an error is
    // reported as a full disk.
    if (put <= 0) return why = WriteFailure("cannot be written", put == 0 ? ENOSPC : errno), false;
    done += static_cast<size_t>(put);
  }
  if (::fsync(m_fd) != 0) return why = WriteFailure("cannot be synced", errno), false;
  return true;
}

bool TiffLayerFile::WriteThroughCopy(int screen, const std::array<BYTE, kLayerRecordBytes * kLayerRecordSets>& records,
                                     std::string& why) {
  std::string gone;
  if (!StillNamed(gone)) return why = gone, false;
  winsys::ReplacementCopy copy;
  if (!copy.Make(m_path)) return why = copy.Error(), false;
  std::string opened;
  TIFF* tif = OpenTiff(copy.Path(), "r+", this, opened);
  if (!tif) return why = "the copy " + opened, false;
  // libtiff can fail without setting errno. Starting from 0 shows whether a system call gave a
  // reason; if none did, EIO stands in.
  errno = 0;
  const bool written = TIFFSetDirectory(tif, static_cast<tdir_t>(screen - 1)) &&
                       TIFFSetField(tif, kLayerRecordTag, static_cast<uint32_t>(kRecordsBytes), records.data()) &&
                       TIFFRewriteDirectory(tif) && TIFFFlush(tif);
  // Saved at once, because TIFFClose may change errno.
  const int error = errno;
  // Closed before the commit, so that the copy is complete when it takes the file's place.
  TIFFClose(tif);
  if (!written) {
    errno = error != 0 ? error : EIO;
    copy.Fail("the records cannot be added to the copy " + copy.Path());
    return why = copy.Error(), false;
  }
  if (!copy.Commit()) return why = copy.Error(), false;
  return true;
}

int TiffLayerFile::LayerWriteHeader(int screen, const BYTE* record) {
  Page* page = PageOf(screen);
  if (!page || !record) return Fail("LayerWriteHeader", "no screen " + std::to_string(screen));
  if (m_readOnly || m_fd < 0) return Fail("LayerWriteHeader", "opened read-only");
  const int set = page->set;
  std::string why;
  if (page->hasRecords) {
    if (!WriteInPlace(*page, set, record, why)) return Fail("LayerWriteHeader", why);
    // Memory follows the file only after a synced write, so a failed write leaves the former
    // record to be read.
    std::memcpy(page->records.data() + set * kLayerRecordBytes, record, kLayerRecordBytes);
    return 1;
  }
  // Works on a copy so that a failure leaves the page's records unchanged. The new tag needs all
  // three sets, so the two not being written go in as they stand in memory.
  auto records = page->records;
  std::memcpy(records.data() + set * kLayerRecordBytes, record, kLayerRecordBytes);
  if (!WriteThroughCopy(screen, records, why)) return Fail("LayerWriteHeader", why);
  // The file was replaced: reopen it, keeping the screen and each page's set.
  std::vector<int> sets;
  // CloseFile empties m_pages, so the sets are gathered first; page dangles from then on.
  for (const Page& p : m_pages) sets.push_back(p.set);
  CloseFile();
  // The record is already in the file here: a 0 now means the reopening failed, and no screens are
  // left until another LayerOpen.
  if (!OpenFile(m_path, false)) {
    m_current = 0;
    return 0;
  }
  for (size_t i = 0; i < m_pages.size() && i < sets.size(); ++i) m_pages[i].set = sets[i];
  return 1;
}

}  // namespace compbridge
