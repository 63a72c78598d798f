/*
 * Asks for a folder through the framework's chooser and copies the path into the caller's buffer,
 * which is left untouched when the result is FALSE.
 */
#include "framework/path_dialog.h"

#include <cstring>

#include "faultbook/faultbook.h"
#include "framework/file_dialogs.h"

BOOL HELPER_GetPathDialog(HWND /*owner*/, char* buffer, int size, const char* defaultFolder,
                          const char* /*helpFile*/) {
  if (!buffer || size <= 0) return FALSE;
  framework::FolderDialogRequest request;
  request.folder = defaultFolder ? defaultFolder : "";
  const std::optional<std::string> chosen = framework::ChooseFolder(request);
  if (!chosen) return FALSE;
  // The terminating zero needs room as well: with a size of 10, nine bytes fit and ten are
  // refused.
  if (chosen->size() >= static_cast<size_t>(size)) {
    ORVERROR_WriteToLOGFile("HELPER_GetPathDialog: the folder %s does not fit %d bytes\n", chosen->c_str(), size);
    return FALSE;
  }
  std::memcpy(buffer, chosen->c_str(), chosen->size() + 1);
  return TRUE;
}
