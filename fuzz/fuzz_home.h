#pragma once

// What every harness shares: a data folder of its own for the process, the
// input written to a file in it, and the pattern file read the way callers
// read one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "patternio/patternio.h"

namespace orvfuzz {

// Makes the data folder on the first call (virtual clock, a clean setup) and
// gives its path. It lies in a memory-backed folder where there is one, so
// that saving a file costs no disk sync.
const std::string& Home();

// Writes the bytes to <home>/<name>, replacing what was there; gives the path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

// Empties the log so that a long run does not fill the disk.
void TrimLog();

// Opens the file read-only through the handle API, reads its header into the
// parameters of the set and its row tables, reads a bounded number of rows
// without the read cache and through a large and a small one (refilled, and
// wrapped past the last row), asks for the overview and closes. Every step
// runs whatever the one before it reported. Traps when a row read or the
// overview fails without a recorded error, or when the file changed.
void ReadPatternFile(const std::string& path, PARAMETERSET set);

// Opens the file for writing, copies its header through the parameters of
// the set and back, writes the header back, rewrites its first row with what
// it read and closes; then opens it again read-only. Traps when a step fails
// without a recorded error.
void WritePatternFile(const std::string& path, PARAMETERSET set);

}  // namespace orvfuzz
