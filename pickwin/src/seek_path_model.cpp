/*
 * Keeps a list of search folders free of duplicates, whether they come from the constructor, typed
 * text or a folder chooser.
 */
#include "seek_path_model.h"

#include "faultbook/faultbook.h"
#include "orv/pickwin_records.h"
#include "orv/text.h"
#include "winaid/winaid.h"

namespace pickwin {

SeekPathModel::SeekPathModel(std::vector<std::string> folders) {
  for (const std::string& f : folders) Insert(f);
}

void SeekPathModel::Insert(const std::string& folder) {
  // The comparison ignores case, so "/Data/" after "/data/" adds nothing and the first spelling
  // stays.
  for (const std::string& f : folders_)
    if (orv::EqualsNoCase(f, folder)) return;
  folders_.push_back(folder);
}

std::string SeekPathModel::Add(const std::string& edit, const FolderChooser& choose) {
  // Cutting to the full slot size, not one less, lets an over-long text still fail the size check
  // below instead of passing as a shortened path.
  std::string folder = edit.substr(0, ADDFILES_PATH_SIZE);
  if (folder.empty()) {
    std::optional<std::string> chosen = choose ? choose() : std::nullopt;
    if (!chosen || chosen->empty()) return edit;
    folder = *chosen;
  }
  // back() is valid here because an empty folder has already returned.
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  // A folder the record's slot cannot hold whole would be searched cut off.
  if (folder.size() >= ADDFILES_PATH_SIZE || !HELPER_IsPathAvailable(folder.c_str())) {
    ORVERROR_ShowErrorEx(ERR_PATH_NOT_FOUND, nullptr);
    return edit;
  }
  Insert(folder);
  return {};
}

void SeekPathModel::Remove(size_t index) {
  if (index < folders_.size()) folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace pickwin
