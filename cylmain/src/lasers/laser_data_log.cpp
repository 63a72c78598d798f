/*
 * Writes laser status packets to a text log with one file per day. AppendDataLogByDay splits the
 * packets by day and passes each group to AppendDataLog, which opens the file, puts the header
 * into a new one and appends a line per packet. Times are local, in the file name as well as in
 * the lines.
 */
#include "cylmain/lasers/laser_data_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace lasers {

const char* const kDataLogHeader =
    "Date/Time;Sollwert[0];Sollwert[1];Sollwert[2];Istwert[0];Istwert[1];Istwert[2];Stellwert[0];"
    "Stellwert[1];Stellwert[2];Data;Temperatur;Absaugung;Gravur";

namespace {

std::string FormatLocal(std::time_t time, const char* format) {
  std::tm local{};
  localtime_r(&time, &local);
  char buffer[64];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal before the first byte is no failure; the same rest is written again. A short write
    // merely moves the start of the next one.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string DataLogPath(std::time_t time) {
  return winsys::MapSystemPath("\\Laserdata-" + FormatLocal(time, "%d-%m-%Y") + ".txt");
}

std::string DataLogLine(const SDataPacket& p) {
  char line[256];
  // The values must keep the order of the header's columns, where the data word stands before the
  // temperature.
  std::snprintf(line, sizeof line, "%s->;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d",
                FormatLocal(p.tTime, "%Y.%m.%d-%H:%M:%S").c_str(), p.sSetPoint[0], p.sSetPoint[1],
                p.sSetPoint[2], p.sActual[0], p.sActual[1], p.sActual[2], p.sControl[0], p.sControl[1],
                p.sControl[2], p.sData, p.sTemperature, p.sSuction, p.bEngraving);
  return line;
}

bool AppendDataLog(const std::string& path, const std::vector<SDataPacket>& packets, std::string* error) {
  bool created = true;
  // O_EXCL tells a new file from an existing one in a single step, so only the call that created
  // the file writes the header.
  int fd = winsys::OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    // A FIFO of that name must not hold the monitor, and with it the exit.
    fd = winsys::OpenRegularFile(path, O_WRONLY | O_APPEND | O_NOFOLLOW);
  }
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + winsys::OpenFailureText(errno);
    return false;
  }
  std::string text;
  if (created) text = std::string(kDataLogHeader) + "\r\n";
  for (const SDataPacket& packet : packets) text += DataLogLine(packet) + "\r\n";
  const bool ok = WriteAll(fd, text);
  // Kept before close, which may set errno itself.
  const int writeErrno = errno;
  ::close(fd);
  if (!ok && error) *error = "cannot write " + path + ": " + std::strerror(writeErrno);
  return ok;
}

bool AppendDataLogByDay(const std::vector<SDataPacket>& packets, std::string* error) {
  bool ok = true;
  for (size_t first = 0; first < packets.size();) {
    const std::string path = DataLogPath(packets[first].tTime);
    // A group ends where the path changes: times of 23:58, 23:59 and 00:01 give one group of two
    // packets and one of a single packet.
    size_t end = first + 1;
    while (end < packets.size() && DataLogPath(packets[end].tTime) == path) ++end;
    std::string failure;
    const std::vector<SDataPacket> day(packets.begin() + static_cast<std::ptrdiff_t>(first),
                                       packets.begin() + static_cast<std::ptrdiff_t>(end));
    if (!AppendDataLog(path, day, &failure)) {
      // The first failure is the one reported, but the later days are still written.
      if (ok && error) *error = failure;
      ok = false;
    }
    first = end;
  }
  return ok;
}

}  // namespace lasers
