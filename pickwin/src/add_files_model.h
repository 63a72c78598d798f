#pragma once

// The rules of the Choose pattern dialog without its widgets: the search
// folders, the found and chosen files (each with its folder's index), the
// extension check list, and what OK writes back into the caller's record.

#include <string>
#include <vector>

#include "orv/pickwin_records.h"

namespace pickwin {

constexpr DWORD ERR_OUT_OF_MEMORY = 5;
constexpr DWORD ERR_FILE_LIST_FULL = 52;
constexpr DWORD ERR_DUPLICATE_FILE = 4511;
constexpr DWORD ERR_TOO_MANY_FOREIGN_FILES = 4526;
constexpr DWORD WARN_FOREIGN_CHOSEN = 4527;

// A list box's limit: a listing stops there with error 5.
constexpr size_t kMaxFoundFiles = 32767;
constexpr int kMaxForeignFiles = 5;

struct ListedFile {
  std::string name;  // as on disk
  int folder;        // index into Folders()
};

struct ExtensionCheck {
  int id;  // EXTENSIONID
  bool checked;
};

class AddFilesModel {
 public:
  // Offered extensions, existing preselected files and the record's folders.
  void Load(const ADDFILESPARAMS& record);
  // OK: chosen files (when any), folders and check states into the record.
  // True when a chosen file is not one of the system's own formats.
  bool Store(ADDFILESPARAMS& record) const;

  const std::vector<std::string>& Folders() const { return folders_; }
  const std::vector<ListedFile>& Found() const { return found_; }
  const std::vector<ListedFile>& Chosen() const { return chosen_; }
  const std::vector<ExtensionCheck>& Extensions() const { return extensions_; }

  void SetFilter(const std::string& filter) { filter_ = filter; }
  const std::string& Filter() const { return filter_; }
  void SetChecked(size_t item, bool checked);

  // Lists the files of every checked extension in every folder again.
  void ListFound();
  // Each shows its error and returns false when the file is refused.
  bool Add(size_t foundIndex);
  bool Replace(size_t foundIndex, size_t chosenIndex);
  void Remove(size_t chosenIndex);
  void RemoveAll() { chosen_.clear(); }
  // New search folders: the chosen entries pointed into the old ones.
  void ReplaceFolders(std::vector<std::string> folders);

  // The folder and name of a listed file as one path.
  std::string PathOf(const ListedFile& file) const;

 private:
  int FolderIndex(const std::string& folder, bool add);
  // The checks of adding, against the chosen list without entry `skip`.
  bool Acceptable(const ListedFile& file, size_t skip) const;

  std::vector<std::string> folders_;
  std::vector<ListedFile> found_;
  std::vector<ListedFile> chosen_;
  std::vector<ExtensionCheck> extensions_;
  std::string filter_;
  bool listing_ = false;
};

}  // namespace pickwin
