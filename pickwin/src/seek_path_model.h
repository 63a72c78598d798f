#pragma once

// The rules of the Pattern path dialog without its widgets.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orv/wintypes.h"

namespace pickwin {

constexpr DWORD ERR_PATH_NOT_FOUND = 51;

class SeekPathModel {
 public:
  // Asks the operator for a folder; nullopt when cancelled.
  using FolderChooser = std::function<std::optional<std::string>()>;

  explicit SeekPathModel(std::vector<std::string> folders = {});

  const std::vector<std::string>& Folders() const { return folders_; }

  // "Add...": an empty edit asks the chooser. A typed folder gets a trailing
  // "/". Returns the edit's new text (cleared once the folder is taken, kept
  // with error 51 when it does not exist or cannot be stored).
  std::string Add(const std::string& edit, const FolderChooser& choose);
  void Remove(size_t index);

 private:
  void Insert(const std::string& folder);
  std::vector<std::string> folders_;
};

}  // namespace pickwin
