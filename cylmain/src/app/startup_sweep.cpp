/*
 * Clears left temporaries from the data folder and the protocol folder at startup.
 */
#include "cylmain/app/startup_sweep.h"

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "winsys/file_update.h"
#include "winsys/print.h"
#include "winsys/winsys.h"

void RemoveStartupLeftovers() {
  std::vector<std::string> removed;
  for (const std::string& folder : {winsys::DataFolder(), winsys::ProtocolFolder()})
    winsys::RemoveLeftTemporaries(folder, std::string(), &removed);
  // Both folders are swept before the first path is logged, from one shared list.
  for (const std::string& path : removed)
    ORVERROR_WriteToLOGFile("cylmain: removed %s, left by a save that was cut off\n", path.c_str());
}
