/*
 * Holds the search folders, the files found in them and the chosen files, and applies the rules
 * for adding a file. A listed file refers to its folder by index, so the folder list may only grow
 * while entries point into it. Load fills the state from the caller's record, ListFound scans the
 * folders, Add and Replace copy found entries into the chosen list once Acceptable agrees, and
 * Store writes the result back. Changing the filter or a check lists nothing by itself; ListFound
 * must follow. Paths are plain concatenations, so folder strings must end with their separator.
 */
#include "add_files_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "faultbook/faultbook.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "winaid/winaid.h"

namespace pickwin {
namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && orv::EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         orv::EqualsNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// "filter*.ext" taken literally: the filter is a name prefix, never a pattern.
bool MatchesFilter(const std::string& name, const std::string& filter, const std::string& ext) {
  const std::string suffix = "." + ext;
  // The summed length keeps prefix and suffix from overlapping: filter "a.t" with TIF needs 7
  // characters, so "a.tif" with 5 does not match.
  return name.size() >= filter.size() + suffix.size() && StartsWithNoCase(name, filter) &&
         EndsWithNoCase(name, suffix);
}

bool IsOwnFormat(const std::string& name) { return ORVDLG_IsORVExtension(name.c_str()) != 0; }

// Cuts at the first dot, unlike WithoutLastExtension: "a.b.tif" gives "a" here and "a.b" there.
std::string Title(const std::string& name) { return name.substr(0, name.find('.')); }

std::string WithoutLastExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool HasExtension(const std::string& name, const char* ext) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && orv::EqualsNoCase(std::string_view(name).substr(dot + 1), ext);
}

}  // namespace

void AddFilesModel::Load(const ADDFILESPARAMS& record) {
  extensions_.clear();
  folders_.clear();
  chosen_.clear();
  found_.clear();
  for (int id = 0; id < ADDFILES_EXTENSIONS; ++id)
    if (record.anOffered[id]) extensions_.push_back({id, record.anChecked[id] != 0});
  // A null list counts as empty, and the clamp keeps a negative or oversized count from running
  // outside the array.
  const int preselected = record.pPreselected ? std::clamp(record.nPreselected, 0, ADDFILES_MAX_CHOSEN) : 0;
  for (int i = 0; i < preselected; ++i) {
    const ADDFILEENTRY& e = record.pPreselected[i];
    const std::string folder(e.szDirectory, orv::FieldLength(e.szDirectory, sizeof e.szDirectory));
    const std::string name(e.szName, orv::FieldLength(e.szName, sizeof e.szName));
    // Files that no longer exist are dropped before their folder is registered, so they leave no
    // folder behind.
    if (name.empty() || !HELPER_IsFileAvailable((folder + name).c_str())) continue;
    chosen_.push_back({name, FolderIndex(folder, true)});
  }
  for (const auto& slot : record.aszSearchPath) {
    const std::string folder(slot, orv::FieldLength(slot, sizeof slot));
    if (!folder.empty()) FolderIndex(folder, true);
  }
  ListFound();
}

// Compares without case and returns the existing index for a repeated folder, so each spelling
// that differs only in case shares one entry. Without add, an unknown folder gives -1.
int AddFilesModel::FolderIndex(const std::string& folder, bool add) {
  for (size_t i = 0; i < folders_.size(); ++i)
    if (orv::EqualsNoCase(folders_[i], folder)) return static_cast<int>(i);
  if (!add) return -1;
  folders_.push_back(folder);
  return static_cast<int>(folders_.size() - 1);
}

void AddFilesModel::SetChecked(size_t item, bool checked) {
  if (item < extensions_.size()) extensions_[item].checked = checked;
}

void AddFilesModel::ListFound() {
  // The flag stays set until the error below has been shown, so a nested call returns at once
  // instead of clearing the list being built.
  if (listing_) return;
  listing_ = true;
  found_.clear();
  // A filter containing a path separator can match no file name, so the scan is skipped and the
  // list ends up empty.
  const bool filterUsable = filter_.find_first_of("/\\") == std::string::npos;
  bool full = false;
  // Each folder is read once; its names are then matched per extension in list order.
  for (size_t f = 0; filterUsable && f < folders_.size() && !full; ++f) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms end the loop on a missing or unreadable folder instead of throwing;
    // names read up to then are kept.
    for (std::filesystem::directory_iterator it(folders_[f], ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    for (const ExtensionCheck& ext : extensions_) {
      if (!ext.checked) continue;
      for (const std::string& name : names) {
        if (!MatchesFilter(name, filter_, g_aszExtension[ext.id])) continue;
        // Tested before the push, so exactly 32767 matches raise no error; the next one stops the
        // scan in all folders.
        if (found_.size() >= kMaxFoundFiles) {
          full = true;
          break;
        }
        found_.push_back({name, static_cast<int>(f)});
      }
      if (full) break;
    }
  }
  // The found list is sorted by name, as the dialog shows it.
  std::stable_sort(found_.begin(), found_.end(), [](const ListedFile& a, const ListedFile& b) {
    // Names differing only in case compare equal and keep their scan order. The cast matters
    // because toupper is undefined for negative char values.
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) <
                                                                    std::toupper(static_cast<unsigned char>(y)); });
  });
  if (full) ORVERROR_ShowErrorEx(ERR_OUT_OF_MEMORY, nullptr);
  listing_ = false;
}

// An entry equal to skip is left out of each test; an index that no entry has, as Add passes,
// compares against the whole list.
bool AddFilesModel::Acceptable(const ListedFile& file, size_t skip) const {
  const std::string& n = file.name;
  const bool own = IsOwnFormat(n);
  auto others = [&](auto&& visit) {
    for (size_t i = 0; i < chosen_.size(); ++i)
      if (i != skip) visit(chosen_[i]);
  };
  if (!own) {
    int foreign = 0;
    others([&](const ListedFile& c) { foreign += IsOwnFormat(c.name) ? 0 : 1; });
    // With five other foreign files chosen, a sixth is refused. Replacing one of five foreign
    // files leaves four others and passes.
    if (foreign >= kMaxForeignFiles) {
      ORVERROR_ShowErrorEx(ERR_TOO_MANY_FOREIGN_FILES, "5");
      return false;
    }
  }
  size_t count = 0;
  others([&](const ListedFile&) { ++count; });
  if (HasExtension(n, "JOB")) return count == 0;  // a job stands alone, refused silently

  bool inSameFolder = false, sameTitle = false;
  const std::string title = Title(n);
  others([&](const ListedFile& c) {
    inSameFolder = inSameFolder || c.folder == file.folder;
    // Only a cheap pre-test by prefix: title "pat" also hits "pat10.tif", and the exact comparison
    // below then decides.
    sameTitle = sameTitle || StartsWithNoCase(c.name, title);
  });
  if (!inSameFolder || !sameTitle) return true;
  // An own format only conflicts with a foreign namesake; a foreign file with any.
  const std::string stem = WithoutLastExtension(n);
  // Ids 14 to 32 are the foreign formats. "a.mst" may therefore join "a.tif" but not "a.bmp",
  // while "a.bmp" is refused beside either. A foreign file's range includes its own extension, so
  // choosing it twice is refused too.
  for (int e = own ? 14 : 0; e <= 32; ++e) {
    const std::string namesake = stem + "." + g_aszExtension[e];
    bool present = false;
    others([&](const ListedFile& c) { present = present || orv::EqualsNoCase(c.name, namesake); });
    if (present) {
      ORVERROR_ShowErrorEx(ERR_DUPLICATE_FILE, (folders_[static_cast<size_t>(file.folder)] + namesake).c_str());
      return false;
    }
  }
  return true;
}

bool AddFilesModel::Add(size_t foundIndex) {
  if (foundIndex >= found_.size()) return false;
  if (chosen_.size() >= ADDFILES_MAX_CHOSEN) {
    ORVERROR_ShowErrorEx(ERR_FILE_LIST_FULL, nullptr);
    return false;
  }
  if (!Acceptable(found_[foundIndex], static_cast<size_t>(-1))) return false;
  chosen_.push_back(found_[foundIndex]);
  return true;
}

// The list keeps its length, so no test for a full list is needed here.
bool AddFilesModel::Replace(size_t foundIndex, size_t chosenIndex) {
  if (foundIndex >= found_.size() || chosenIndex >= chosen_.size()) return false;
  // The entry being replaced is no longer there to conflict with.
  if (!Acceptable(found_[foundIndex], chosenIndex)) return false;
  chosen_[chosenIndex] = found_[foundIndex];
  return true;
}

void AddFilesModel::Remove(size_t chosenIndex) {
  // Later entries move down by one, so indices a caller holds past this one are stale afterwards.
  if (chosenIndex < chosen_.size()) chosen_.erase(chosen_.begin() + static_cast<std::ptrdiff_t>(chosenIndex));
}

void AddFilesModel::ReplaceFolders(std::vector<std::string> folders) {
  chosen_.clear();
  folders_.clear();
  // Repeated folders are merged, so Folders() can be shorter than the list passed in and its
  // indices can differ.
  for (const std::string& f : folders) FolderIndex(f, true);
  ListFound();
}

std::string AddFilesModel::PathOf(const ListedFile& file) const {
  return folders_[static_cast<size_t>(file.folder)] + file.name;
}

bool AddFilesModel::Store(ADDFILESPARAMS& record) const {
  bool allOwn = true;
  const size_t n = std::min<size_t>(chosen_.size(), ADDFILES_MAX_CHOSEN);
  // With nothing chosen, the record's count and entries stay untouched and the result is false.
  // Otherwise pChosen must have room for n entries.
  if (n > 0 && record.pChosen) {
    record.nChosen = static_cast<int>(n);
    for (size_t i = 0; i < n; ++i) {
      HELPER_CheckForMessage();
      ADDFILEENTRY& e = record.pChosen[i];
      // Resets the whole entry first so nothing from an earlier, longer text remains.
      e = ADDFILEENTRY{};
      orv::CopyText(e.szDirectory, folders_[static_cast<size_t>(chosen_[i].folder)]);
      orv::CopyText(e.szName, chosen_[i].name);
      allOwn = allOwn && IsOwnFormat(chosen_[i].name);
    }
  }
  // Slots past the last folder are emptied, and folders beyond the number of slots are not stored.
  // Folders of preselected files were registered first, so they take the first slots.
  for (size_t j = 0; j < ADDFILES_SEARCH_PATHS; ++j)
    orv::CopyText(record.aszSearchPath[j], j < folders_.size() ? folders_[j] : std::string());
  for (int id = 0; id < ADDFILES_EXTENSIONS; ++id) {
    // An extension that was not offered ends as 0, even if the record had it checked.
    record.anChecked[id] = 0;
    for (const ExtensionCheck& ext : extensions_)
      if (ext.id == id) {
        record.anChecked[id] = ext.checked ? 1 : 0;
        break;
      }
  }
  if (!allOwn) ORVERROR_ShowWarningEx(WARN_FOREIGN_CHOSEN, nullptr);
  return !allOwn;
}

}  // namespace pickwin
