#pragma once

// The library's application object "ORVFILE.DLL": it owns the handle map and
// the counter of the next handle. It starts on the library's first use (so
// its log line reaches the data folder in force then) and ends with the
// process, destroying every file object still open.

#include <map>
#include <memory>

#include "file/file_io.h"
#include "orv/wintypes.h"

namespace patternio {

class CDLLApp {
 public:
  CDLLApp();
  ~CDLLApp();
  std::map<WORD, std::unique_ptr<CFileIO>>& Files() { return m_files; }
  WORD NextNumber() { return m_wCounter++; }
  // Idle processing of one pass; 0 when there is nothing more to do.
  int OnIdle(long count) { return count < 1 ? 1 : 0; }

 private:
  std::map<WORD, std::unique_ptr<CFileIO>> m_files;
  WORD m_wCounter = 1;
};

CDLLApp& LibraryApp();

}  // namespace patternio
