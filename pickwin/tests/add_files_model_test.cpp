/*
 * Checks the rules behind the two dialogs without any widgets: AddFilesModel for listing, choosing
 * and storing files, and SeekPathModel for the folder list. The usual path is to create files,
 * load the record into the model, add by index from the found list, and store back into the
 * record. Errors do not open a window but are collected in sink_, where tests compare codes and
 * texts. Load has to come after the files and record fields are prepared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "add_files_model.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "pickwin_fixture.h"
#include "seek_path_model.h"

namespace {

using pickwin::AddFilesModel;
using pickwin::SeekPathModel;

// Two folders of pattern files and a record offering every searched extension.
class AddFilesModelTest : public pwtest::PickwinTest {
 protected:
  void SetUp() override {
    PickwinTest::SetUp();
    for (const char* d : {"f0/", "f1/"}) std::filesystem::create_directories(home_.File(d));
    folder0_ = home_.File("f0/");
    folder1_ = home_.File("f1/");
    // Tests start with every searched extension both offered and checked, and switch off the ones
    // they need off.
    for (int id = 0; id < EXTENSION_SEARCHED; ++id) record_.anOffered[id] = record_.anChecked[id] = 1;
    orv::CopyText(record_.aszSearchPath[0], folder0_);
    orv::CopyText(record_.aszSearchPath[1], folder1_);
    record_.pChosen = chosen_;
    // A marker that shows whether Store wrote the count.
    record_.nChosen = -7;
  }
  void Touch(const std::string& folder, const std::string& name) { orvtest::WriteFile(folder + name, "x"); }
  // Adds the found file of that name and folder; false when refused.
  bool AddFile(const std::string& name, int folder) {
    // Listed afresh so that the index handed to Add belongs to the current found list. A file that
    // is not listed counts as a test failure, unlike one the model refuses.
    model_.ListFound();
    for (size_t i = 0; i < model_.Found().size(); ++i)
      if (model_.Found()[i].name == name && model_.Found()[i].folder == folder) return model_.Add(i);
    ADD_FAILURE() << name << " not found in folder " << folder;
    return false;
  }

  ADDFILESPARAMS record_{};
  ADDFILEENTRY chosen_[ADDFILES_MAX_CHOSEN]{};
  AddFilesModel model_;
  std::string folder0_, folder1_;
};

TEST_F(AddFilesModelTest, AddingRules) {
  struct Step {
    const char* name;
    int folder;
    bool added;
    DWORD error;        // 0: none shown
    const char* extra;  // expected in the shown text
  };
  // A step with added false and error 0 is a silent refusal, as with a job file when the list
  // already has an entry. In the first case F.TIF does not count as foreign, so g.gif is the sixth
  // foreign file and is refused with the limit of 5 in the text.
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"five foreign, an own TIF, a sixth foreign",
       {{"a.bmp", 0, true, 0, ""},
        {"b.bmp", 0, true, 0, ""},
        {"c.bmp", 0, true, 0, ""},
        {"d.bmp", 0, true, 0, ""},
        {"e.bmp", 0, true, 0, ""},
        {"F.TIF", 0, true, 0, ""},
        {"g.gif", 0, false, pickwin::ERR_TOO_MANY_FOREIGN_FILES, "5"}}},
      {"own namesake of a foreign file in its folder",
       {{"A.BMP", 0, true, 0, ""}, {"A.SEP", 0, false, pickwin::ERR_DUPLICATE_FILE, "f0/A.BMP"}}},
      {"own namesake in another folder", {{"A.BMP", 0, true, 0, ""}, {"A.SEP", 1, true, 0, ""}}},
      {"the same own file twice", {{"A.SEP", 0, true, 0, ""}, {"A.SEP", 0, true, 0, ""}}},
      {"the same foreign file twice",
       {{"A.BMP", 0, true, 0, ""}, {"A.BMP", 0, false, pickwin::ERR_DUPLICATE_FILE, "f0/A.BMP"}}},
      {"names compare ignoring case",
       {{"a.bmp", 0, true, 0, ""}, {"A.Sep", 0, false, pickwin::ERR_DUPLICATE_FILE, "f0/A.BMP"}}},
      {"a job only into an empty list", {{"J.JOB", 0, true, 0, ""}, {"K.JOB", 0, false, 0, ""}}},
      {"a job after a pattern", {{"A.SEP", 0, true, 0, ""}, {"J.JOB", 0, false, 0, ""}}},
  };
  for (const Case& c : cases) {
    // Files of the previous case would still be listed, so both folders are emptied first.
    std::filesystem::remove_all(folder0_);
    std::filesystem::remove_all(folder1_);
    std::filesystem::create_directories(folder0_);
    std::filesystem::create_directories(folder1_);
    for (const Step& s : c.steps) Touch(s.folder ? folder1_ : folder0_, s.name);
    // Loading also drops what the previous case had chosen; the job cases depend on starting with
    // an empty list.
    model_.Load(record_);
    for (const Step& s : c.steps) {
      // Cleared for each step, so an error is matched to the file that caused it.
      sink_.codes.clear();
      sink_.texts.clear();
      const size_t before = model_.Chosen().size();
      EXPECT_EQ(AddFile(s.name, s.folder), s.added) << c.what << ": " << s.name;
      EXPECT_EQ(model_.Chosen().size(), before + (s.added ? 1 : 0)) << c.what;
      if (s.error) {
        ASSERT_EQ(sink_.codes, std::vector<DWORD>{s.error}) << c.what << ": " << s.name;
        EXPECT_NE(sink_.texts[0].find(s.extra), std::string::npos) << sink_.texts[0];
      } else {
        EXPECT_TRUE(sink_.codes.empty()) << c.what << ": " << s.name;
      }
    }
  }
}

TEST_F(AddFilesModelTest, TwentyFiveChosenIsFull) {
  // Numbering from 100 keeps the names equally long: P100 to P124 fill the list, and P125 is the
  // one too many.
  for (int i = 0; i < 26; ++i) Touch(folder0_, "P" + std::to_string(100 + i) + ".SEP");
  model_.Load(record_);
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(AddFile("P" + std::to_string(100 + i) + ".SEP", 0));
  EXPECT_FALSE(AddFile("P125.SEP", 0));
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{pickwin::ERR_FILE_LIST_FULL});
  EXPECT_EQ(model_.Chosen().size(), 25u);
  model_.Store(record_);
  EXPECT_EQ(record_.nChosen, 25);
  EXPECT_STREQ(chosen_[24].szName, "P124.SEP");
  EXPECT_EQ(std::string(chosen_[24].szDirectory), folder0_);
}

TEST_F(AddFilesModelTest, ListingMatchesFilterAndExtensionLiterally) {
  for (const char* n : {"Abc.sep", "ABD.SEP", "xab.SEP", "Ab.tiff", "Ab.TIF", "a[b.SEP", "ab.sep.bak", "Ab.GRT"})
    Touch(folder0_, n);
  std::filesystem::create_directories(folder0_ + "ab.SEP");  // a folder is no pattern
  // GRT stays offered but unchecked, so Ab.GRT must not be listed.
  record_.anChecked[EXT_GRT] = 0;
  model_.Load(record_);
  struct Case {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"Ab.TIF", "Abc.sep", "ABD.SEP", "a[b.SEP", "xab.SEP"}},
      {"ab", {"Ab.TIF", "Abc.sep", "ABD.SEP"}},
      {"a[", {"a[b.SEP"}},
      {"*", {}},
      {"../f0/ab", {}},
  };
  // The filter is a plain prefix compared without case: "*" and "../f0/ab" match nothing because
  // no name starts with them. In the order expected, "a[b" follows "ABD", which fits comparing in
  // upper case, where B (66) comes before [ (91). Ab.tiff and ab.sep.bak are left out because the
  // whole last extension has to match.
  for (const Case& c : cases) {
    model_.SetFilter(c.filter);
    model_.ListFound();
    std::vector<std::string> names;
    for (const auto& f : model_.Found()) names.push_back(f.name);
    EXPECT_EQ(names, c.names) << "filter " << c.filter;
  }
}

TEST_F(AddFilesModelTest, LoadKeepsExistingPreselectedFilesAndFoldersOnce) {
  Touch(folder1_, "Keep.SEP");
  ADDFILEENTRY pre[2]{};
  orv::CopyText(pre[0].szDirectory, folder1_);
  orv::CopyText(pre[0].szName, "Keep.SEP");
  orv::CopyText(pre[1].szDirectory, folder1_);
  // This file is never created, so Load has to drop the entry.
  orv::CopyText(pre[1].szName, "Gone.SEP");
  record_.pPreselected = pre;
  record_.nPreselected = 2;
  orv::CopyText(record_.aszSearchPath[5], folder0_);  // a second slot of the same folder
  model_.Load(record_);
  // The folder of the preselected file comes first, then the record's slots; the repeats in slots
  // 1 and 5 are skipped.
  EXPECT_EQ(model_.Folders(), (std::vector<std::string>{folder1_, folder0_}));
  ASSERT_EQ(model_.Chosen().size(), 1u);
  EXPECT_EQ(model_.PathOf(model_.Chosen()[0]), folder1_ + "Keep.SEP");
}

TEST_F(AddFilesModelTest, SearchFoldersEmptyTheChosenList) {
  Touch(folder0_, "A.SEP");
  model_.Load(record_);
  ASSERT_TRUE(AddFile("A.SEP", 0));
  // Even an unchanged set of folders empties the chosen list.
  model_.ReplaceFolders(model_.Folders());
  EXPECT_TRUE(model_.Chosen().empty());
  EXPECT_EQ(model_.Found().size(), 1u);
}

TEST_F(AddFilesModelTest, OkWithNoneChosenStillWritesFoldersAndChecks) {
  // Still checked from SetUp, so Store has to clear the mark of an extension that is not offered.
  record_.anOffered[EXT_JOB] = 0;
  record_.anChecked[EXT_BMP] = 0;
  // A folder in a far slot is loaded as the third one, and Store writes it back to slot 2,
  // directly behind the others.
  orv::CopyText(record_.aszSearchPath[19], "/stale/");
  model_.Load(record_);
  model_.SetChecked(0, false);  // MST
  // False means that nothing was chosen. The count keeps its marker, but folders and check marks
  // are written all the same.
  EXPECT_FALSE(model_.Store(record_));
  EXPECT_EQ(record_.nChosen, -7);
  EXPECT_EQ(std::string(record_.aszSearchPath[1]), folder1_);
  EXPECT_EQ(std::string(record_.aszSearchPath[2]), "/stale/");
  EXPECT_EQ(record_.aszSearchPath[3][0], '\0');
  EXPECT_EQ(record_.anChecked[EXT_MST], 0);
  EXPECT_EQ(record_.anChecked[EXT_SEP], 1);
  EXPECT_EQ(record_.anChecked[EXT_JOB], 0);  // not offered
  EXPECT_EQ(record_.anChecked[EXT_BMP], 0);
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(AddFilesModelTest, OkWithAForeignFileWarnsAndCopiesBounded) {
  Touch(folder0_, "a.bmp");
  model_.Load(record_);
  ASSERT_TRUE(AddFile("a.bmp", 0));
  // Filling the array with Z makes it visible which bytes Store writes.
  std::memset(chosen_, 'Z', sizeof chosen_);
  EXPECT_TRUE(model_.Store(record_));
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{pickwin::WARN_FOREIGN_CHOSEN});
  EXPECT_EQ(record_.nChosen, 1);
  EXPECT_STREQ(chosen_[0].szName, "a.bmp");
  EXPECT_EQ(chosen_[0].szName[255], '\0');  // zero-filled behind the name
  EXPECT_EQ(chosen_[1].szName[0], 'Z');     // nothing written past the chosen count
}

TEST_F(AddFilesModelTest, PatternPathAddsTypedOrChosenFolders) {
  // One model serves all the cases in turn, so their order matters: the second adds folder1_, and
  // the third and fifth find it already there.
  SeekPathModel paths({folder0_});
  int asked = 0;
  auto cancel = [&]() -> std::optional<std::string> { ++asked; return std::nullopt; };
  auto choose = [&]() -> std::optional<std::string> { ++asked; return folder1_; };
  struct Case {
    std::string edit;
    bool useChooser;
    std::string left;  // the edit afterwards
    size_t folders;
    int errors;
  } cases[] = {
      {"", false, "", 1, 0},                                   // cancelled: nothing
      {home_.File("f1"), false, "", 2, 0},                     // typed, gets "/"
      {folder1_, false, "", 2, 0},                             // already listed
      {home_.File("none"), false, home_.File("none"), 2, 1},  // error 51, text kept
      {"", true, "", 2, 0},                                    // the chooser's folder is listed already
  };
  for (const Case& c : cases) {
    sink_.codes.clear();
    const std::string left = c.useChooser ? paths.Add(c.edit, choose) : paths.Add(c.edit, cancel);
    EXPECT_EQ(left, c.left) << c.edit;
    EXPECT_EQ(paths.Folders().size(), c.folders) << c.edit;
    EXPECT_EQ(sink_.codes.size(), static_cast<size_t>(c.errors)) << c.edit;
    if (c.errors) {
      EXPECT_EQ(sink_.codes[0], pickwin::ERR_PATH_NOT_FOUND);
    }
  }
  // The chooser is asked for the two empty edits and not for typed text.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(paths.Folders()[1], folder1_);
  // The text comes back whole, not cut to the slot size.
  EXPECT_EQ(paths.Add(std::string(300, 'a'), cancel), std::string(300, 'a'));  // too long for a slot
  paths.Remove(0);
  EXPECT_EQ(paths.Folders(), std::vector<std::string>{folder1_});
}

}  // namespace
