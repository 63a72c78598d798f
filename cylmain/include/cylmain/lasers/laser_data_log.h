#pragma once

// The daily laser data log "Laserdata-<dd-mm-yyyy>.txt" in the data folder:
// a header line when the file is made, then one line per packet, CRLF. Each
// packet goes to the file of the day it was received on.

#include <ctime>
#include <string>
#include <vector>

#include "cylmain/lasers/data_packet.h"
#include "orv/export.h"

namespace lasers {

ORV_EXPORT extern const char* const kDataLogHeader;
// Path of the log for the day of the given local time.
ORV_EXPORT std::string DataLogPath(std::time_t time);
// One line without its line end.
ORV_EXPORT std::string DataLogLine(const SDataPacket& packet);
// Appends the packets (header first when the file is new). False, with the
// reason in *error, when the file cannot be opened or written; a symbolic
// link is refused.
ORV_EXPORT bool AppendDataLog(const std::string& path, const std::vector<SDataPacket>& packets,
                              std::string* error);
// Appends each packet to the log of its own day (AppendDataLog per day). False,
// with the first failure in *error, when a file could not be written.
ORV_EXPORT bool AppendDataLogByDay(const std::vector<SDataPacket>& packets, std::string* error);

}  // namespace lasers
