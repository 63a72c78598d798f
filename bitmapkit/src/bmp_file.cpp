/*
 * Moves packed DIBs between .BMP files and movable global memory, and tests whether a file looks
 * like a .BMP. Loading joins the info header and colour table to the pixel rows in one new block,
 * then has the result inspected before the caller gets it. Saving puts a file header before the
 * DIB's bytes and writes both in one call.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "dib.h"
#include "orv/endian.h"
#include "winsys/file_update.h"
#include "winsys/winsys.h"

using namespace bitmapkit;

namespace {
constexpr size_t kFileHeaderBytes = 14;
}

extern "C" {

int IsBMPFile(const char* path) {
  if (!path) return 0;
  const int fd = winsys::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return 0;
  uint8_t head[kFileHeaderBytes + 40];
  size_t got = 0;
  // A read may deliver fewer bytes than asked, so it is repeated; a file under 54 bytes ends the
  // loop early and fails the size test below.
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got != sizeof head || orv::ReadLE16(head) != 0x4D42) return 0;
  const uint32_t infoSize = orv::ReadLE32(head + kFileHeaderBytes);
  // Size 12 passes here although ReadDIB takes only 40, so a 1 does not promise that the file
  // loads.
  return infoSize == 40 || infoSize == 12 ? 1 : 0;
}

HGLOBAL ReadDIB(const char* path) {
  if (!path) return nullptr;
  std::error_code ec;
  const uintmax_t fileBytes = std::filesystem::file_size(path, ec);
  if (ec || fileBytes < kFileHeaderBytes + 40 || fileBytes > kMaxDibBytes) return nullptr;
  const std::optional<std::string> file = winsys::ReadWholeFile(path);
  // The size is tested again because the file may have changed since it was queried.
  if (!file || file->size() < kFileHeaderBytes + 40) return nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file->data());
  const Header h = ReadHeader(bytes + kFileHeaderBytes);
  if (h.size != 40 || h.clrUsed > 256) return nullptr;
  // The rows begin where the file header says, which may leave a gap behind
  // the colour table; the DIB keeps them right behind it.
  const uint64_t tableEnd = kFileHeaderBytes + 40 + 4 * uint64_t{ColourCount(h)};
  const uint64_t rowsAt = orv::ReadLE32(bytes + 10);
  // Both bounds together also prove that the colour table lies inside the file. With 2 colours
  // tableEnd is 14 + 40 + 8 = 62; rows at 64 leave a gap of 2 bytes, which is not copied.
  if (rowsAt < tableEnd || rowsAt > file->size()) return nullptr;
  const uint64_t dibBytes = (tableEnd - kFileHeaderBytes) + (file->size() - rowsAt);

  HGLOBAL dib = winsys::GlobalAlloc(GHND, static_cast<size_t>(dibBytes));
  if (!dib) return nullptr;
  {
    Locked block(dib);
    if (!block.Data()) {
      winsys::GlobalFree(dib);
      return nullptr;
    }
    std::memcpy(block.Data(), bytes + kFileHeaderBytes, tableEnd - kFileHeaderBytes);
    std::memcpy(block.Data() + (tableEnd - kFileHeaderBytes), bytes + rowsAt, file->size() - rowsAt);
    Header checked;
    uint32_t colours = 0;
    const Fault fault = Inspect(block.Data(), block.Size(), &checked, &colours);
    // A compressed DIB is returned as it is; any other fault frees the block.
    if (fault == Fault::None || fault == Fault::Compressed) return dib;
  }
  winsys::GlobalFree(dib);
  return nullptr;
}

int WriteDIB(const char* path, HGLOBAL dib) {
  Source src(dib, {"WriteDIB: Keine DIB vorhanden!"});
  if (!src.Ok()) return 0;
  if (!path) {
    Fail("WriteDIB: Keine Dateiname vorhanden!");
    return 0;
  }
  std::string content(kFileHeaderBytes + src.Size(), '\0');
  auto* out = reinterpret_cast<uint8_t*>(content.data());
  orv::WriteLE16(out, 0x4D42);
  orv::WriteLE32(out + 2, static_cast<uint32_t>(src.Size() + kFileHeaderBytes));
  orv::WriteLE32(out + 10, src.Colours() * 4 + 54);
  std::memcpy(out + kFileHeaderBytes, src.Data(), src.Size());
  std::string error;
  bool written;
  {
    winsys::BusyCursor busy;
    written = winsys::WriteFileAtomic(path, content, &error);
  }
  if (!written) {
    // The choice of message depends on how the error text begins.
    Fail(error.rfind("cannot create", 0) == 0 ? "WriteDIB: Fehler beim Erzeugen der Datei!"
                                              : "WriteDIB: Fehler beim Schreiben in die Datei!");
    return 0;
  }
  return 1;
}

}  // extern "C"
