// The data manager and its files: numbers, reopening, refusals that leave
// the list as it was, swapping, sums, screen masks, saving with a question
// and foreign pictures through a private companion.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "api/handle_table.h"
#include "cylmain/job/data_manager.h"
#include "job_fixture.h"
#include "colour/col_tarn_file.h"
#include "raw/pub_file.h"
#include "run_program.h"

namespace {

using jobtest::JobTest;

// manager_ is separate from the document of the base fixture and lives until the test ends. Tests
// that check what the closing of a manager does make a local one in a block instead.
class DataManagerTest : public JobTest {
 protected:
  // Clear comes first so that no field holds leftover bytes. snprintf cuts a name or path that is
  // too long for its field and still ends it with a zero. The number in wFileID is filled in by
  // OpenFile.
  SFILERECORD Record(const std::string& name) {
    SFILERECORD r;
    r.Clear();
    std::snprintf(r.szName, sizeof r.szName, "%s", name.c_str());
    std::snprintf(r.szPath, sizeof r.szPath, "%s", Folder().c_str());
    return r;
  }
  CEngrDataManager manager_{PARSET_ENGRAVER};
};

// Numbers start at 0 and follow the order of opening. Opening a record a second time gives the
// same object, and the count stays at 3. An empty name and a null record give a null pointer, not
// an exception.
TEST_F(DataManagerTest, NumbersInOpeningOrderAndOneObjectPerRecord) {
  for (const char* name : {"A.SEP", "B.GRT", "C.SEP"}) MakePattern(name);
  SFILERECORD a = Record("A.SEP"), b = Record("B.GRT"), c = Record("C.SEP");
  CEngrDataTrans* first = manager_.OpenFile(&a);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(manager_.OpenFile(&b), nullptr);
  ASSERT_NE(manager_.OpenFile(&c), nullptr);
  EXPECT_EQ(a.wFileID, 0);
  EXPECT_EQ(b.wFileID, 1);
  EXPECT_EQ(c.wFileID, 2);
  EXPECT_EQ(manager_.OpenFile(&a), first) << "the same record again";
  EXPECT_EQ(manager_.GetFileCount(), 3);
  EXPECT_NE(first->GetHandle(), 0u);

  SFILERECORD empty = Record("");
  EXPECT_EQ(manager_.OpenFile(&empty), nullptr);
  EXPECT_EQ(manager_.OpenFile(nullptr), nullptr);
}

// A refusal comes in two forms: a missing or damaged file throws DataError, while a name without
// an extension shows a message and gives a null pointer. Callers have to handle both. In each case
// the count stays at the one file opened first.
TEST_F(DataManagerTest, RefusedFilesLeaveTheListAsItWas) {
  MakePattern("A.SEP");
  SFILERECORD a = Record("A.SEP");
  ASSERT_NE(manager_.OpenFile(&a), nullptr);

  SFILERECORD missing = Record("GONE.SEP");
  try {
    manager_.OpenFile(&missing);
    FAIL() << "no throw";
  } catch (const DataError& error) {
    EXPECT_EQ(error.code, ERR_FILE_NOT_FOUND);
  }
  orvtest::WriteFile(Folder() + "NOEXT", "plain text");
  SFILERECORD bare = Record("NOEXT");
  EXPECT_EQ(manager_.OpenFile(&bare), nullptr);
  EXPECT_TRUE(sink_.Shown(ERR_NO_FILE_EXTENSION));

  orvtest::WriteFile(Folder() + "BAD.SEP", std::string(64, 'x'));
  SFILERECORD damaged = Record("BAD.SEP");
  EXPECT_THROW(manager_.OpenFile(&damaged), DataError);

  // A picture that cannot be read leaves no companion behind.
  orvtest::WriteFile(Folder() + "BAD.BMP", "BM not a bitmap");
  ORVERROR_SetLastDebugError(ERR_FILE_LOCKED, 0, "earlier", 1);
  SFILERECORD picture = Record("BAD.BMP");
  try {
    manager_.OpenFile(&picture);
    FAIL() << "no throw";
  } catch (const DataError& error) {
    // An older error, ERR_FILE_LOCKED, was set before the call. The exception has to carry the
    // picture's own code and not the one left over.
    EXPECT_EQ(error.code, ERR_IMAGE_LIBRARY);
  }
  std::error_code ec;
  const auto companions = std::filesystem::path(home_.Path()) / "companions";
  // The folder may never have been made or may be left empty, and both count as nothing left
  // behind. The overload with an error code keeps is_empty from throwing.
  EXPECT_TRUE(!std::filesystem::exists(companions) || std::filesystem::is_empty(companions, ec));
  EXPECT_EQ(manager_.GetFileCount(), 1);
}

// The files change places and the numbers stay with the places: B, opened as 1, becomes number 0.
// FindFile therefore finds another object under the same number after a swap.
TEST_F(DataManagerTest, SwapKeepsEachNumberAtItsPlace) {
  MakePattern("A.SEP");
  MakePattern("B.SEP");
  SFILERECORD a = Record("A.SEP"), b = Record("B.SEP");
  CEngrDataTrans* fa = manager_.OpenFile(&a);
  CEngrDataTrans* fb = manager_.OpenFile(&b);
  manager_.SwapFiles(0, 1);
  // GetNext moves the position on, so the two calls below have to stay in this order.
  auto it = manager_.GetHeadPosition();
  EXPECT_EQ(manager_.GetNext(it), fb);
  EXPECT_EQ(manager_.GetNext(it), fa);
  EXPECT_EQ(fb->GetFileID(), 0);
  EXPECT_EQ(fa->GetFileID(), 1);
  EXPECT_EQ(manager_.FindFile(0), fb);
  manager_.SwapFiles(0, 7);  // an unknown number changes nothing
  EXPECT_EQ(manager_.FindFile(0), fb);
}

// The sum for 307 adds each file's 335 to its width, the last file's included, while the sum for
// 335 adds just the gaps. An empty list gives 0. The expected values are read back from the files,
// so an adjustment made by SetParameter would not disturb the comparison.
TEST_F(DataManagerTest, EngraveWidthSumCountsTheGapAfterEachFile) {
  EXPECT_EQ(manager_.GetParameterSum(307), 0.0);
  MakePattern("A.SEP");
  MakePattern("B.SEP");
  SFILERECORD a = Record("A.SEP"), b = Record("B.SEP");
  CEngrDataTrans* fa = manager_.OpenFile(&a);
  CEngrDataTrans* fb = manager_.OpenFile(&b);
  const double widthA = fa->GetParameterDouble(307), widthB = fb->GetParameterDouble(307);
  ASSERT_GT(widthA, 0.0);
  fa->SetParameter(335, 3.0);
  fb->SetParameter(335, 4.5);
  EXPECT_NEAR(manager_.GetParameterSum(307), widthA + widthB + fa->GetParameterDouble(335) +
                                                fb->GetParameterDouble(335), 1e-9);
  EXPECT_NEAR(manager_.GetParameterSum(335), fa->GetParameterDouble(335) + fb->GetParameterDouble(335), 1e-9);
}

// Mask 6 is binary 110: its lowest set bit is the second, which gives index 2. In 0x80000001 the
// first bit wins over the last. A mask of 0 means no screen and gives 0.
TEST_F(DataManagerTest, ScreenIndexIsTheLowestSetBitCountedFromOne) {
  MakePattern("A.SEP");
  SFILERECORD a = Record("A.SEP");
  CEngrDataTrans* file = manager_.OpenFile(&a);
  struct Case {
    DWORD mask;
    WORD index;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {6, 2}, {0x80000000u, 32}, {0x80000001u, 1}};
  for (const Case& c : cases) {
    ORVFILE_SetSchablonenindexEx(file->GetHandle(), c.mask);
    EXPECT_EQ(file->GetScreenIndex(), c.index) << std::hex << c.mask;
  }
  // The way back sets a single bit: 5 gives 1 << 4, which is 16. Zero needs its own case, as a
  // shift by -1 is undefined, and 32 needs the unsigned type to reach the top bit.
  for (WORD n : {0, 1, 5, 32}) {
    file->SetScreenIndex(n);
    EXPECT_EQ(ORVFILE_GetSchablonenindexEx(file->GetHandle()), n ? DWORD{1} << (n - 1) : 0u) << n;
    EXPECT_EQ(file->GetScreenIndex(), n);
  }
}

// A No still counts as handled: SaveAllHeaders returns TRUE and the modified flag goes. A second
// call then returns FALSE. The bytes are compared after the manager's block, so a write made while
// closing would show as well.
TEST_F(DataManagerTest, AnswerNoKeepsTheFileAndClearsTheFlag) {
  const std::string path = MakePattern("A.GRT");
  const std::string before = orvtest::ReadFile(path);
  {
    CEngrDataManager manager(PARSET_ENGRAVER);
    SFILERECORD a = Record("A.GRT");
    CEngrDataTrans* file = manager.OpenFile(&a);
    file->SetParameter(301, file->GetParameterDouble(301) - 2.0);
    manager.SetModified(TRUE);
    sink_.answers = {IDNO};
    EXPECT_TRUE(manager.SaveAllHeaders(TRUE));
    EXPECT_FALSE(manager.IsModified());
    EXPECT_EQ(sink_.codes.back(), ERR_SAVE_HEADERS_QUESTION);
    EXPECT_FALSE(manager.SaveAllHeaders(TRUE)) << "nothing more to save";
  }
  EXPECT_EQ(orvtest::ReadFile(path), before) << "neither the answer nor the close wrote";
}

// Nothing here calls a save. The question comes from the manager's destructor at the end of the
// block, and it comes once. The value is then read back from the file itself.
TEST_F(DataManagerTest, AnswerYesAtTheCloseWritesTheHeader) {
  const std::string path = MakePattern("A.GRT");
  double width = 0;
  {
    CEngrDataManager manager(PARSET_ENGRAVER);
    SFILERECORD a = Record("A.GRT");
    CEngrDataTrans* file = manager.OpenFile(&a);
    // The height is kept in the header as it is; the width follows the resolution.
    width = file->GetParameterDouble(301) - 2.0;
    // Despite the variable's name, parameter 301 is the value that is read back below as
    // KGV_ENG_REPEAT_HEIGHT.
    file->SetParameter(301, width);
    manager.SetModified(TRUE);
    sink_.answers = {IDYES};
  }
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_SAVE_HEADERS_QUESTION});
  EXPECT_NEAR(ReadBack(path, KGV_ENG_REPEAT_HEIGHT), width, 1e-3);
}

// The user's PIC.GRT has the very name the companion gets, so a companion written beside the
// picture would overwrite it. The companion therefore has a folder of its own, which goes together
// with it when the manager is destroyed. The picture and the user's pattern stay.
TEST_F(DataManagerTest, ForeignPictureOpensThroughAPrivateCompanion) {
  const std::string picture = MakeBmp("PIC.BMP", 32, 16);
  // The user's own pattern of the same name beside the picture.
  const std::string users = MakePattern("PIC.GRT");
  const std::string usersBytes = orvtest::ReadFile(users);
  std::string companion;
  {
    CEngrDataManager manager(PARSET_ENGRAVER);
    SFILERECORD r = Record("PIC.BMP");
    CEngrDataTrans* file = manager.OpenFile(&r);
    ASSERT_NE(file, nullptr);
    // The path is copied because the object it comes from goes with the manager, and the checks
    // after the block still need it.
    companion = file->GetPatternPath();
    EXPECT_NE(companion, users);
    EXPECT_EQ(std::filesystem::path(companion).filename(), "PIC.GRT");
    EXPECT_EQ(r.FullPath(), companion) << "the record names the companion";
    EXPECT_TRUE(std::filesystem::exists(companion));
    EXPECT_FALSE(manager.CheckFilesReady());
    // Only the return value is of interest. The DWORD that receives the parameter is a temporary,
    // which lives just until the end of this call's expression.
    EXPECT_EQ(ORVFILE_GetParameter(file->GetHandle(), KGV_PIXEL_Y, *std::make_unique<DWORD>().get()), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(companion));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(companion).parent_path()));
  EXPECT_EQ(orvtest::ReadFile(users), usersBytes);
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// The depth decides the kind of companion: one bit per pixel gives a .SEP, whereas the picture in
// the test before got a .GRT.
TEST_F(DataManagerTest, OneBitPictureGetsASeparationCompanion) {
  MakeBmp("LINE.BMP", 32, 8, 1);
  SFILERECORD r = Record("LINE.BMP");
  CEngrDataTrans* file = manager_.OpenFile(&r);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::filesystem::path(file->GetPatternPath()).extension(), ".SEP");
}

// Descriptors of this process open on the file.
std::vector<int> OpenDescriptors(const std::string& path) {
  // Each entry of this folder is a link named by the descriptor's number and pointing to the open
  // file. Links that cannot be read are skipped. The comparison is by text, so the path has to be
  // written as the system reports it.
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target == std::filesystem::path(path)) fds.push_back(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

// The middle file of three cannot be closed (its descriptor is lost): the
// file after it is still closed, only the middle one is named, and all
// three open again.
TEST_F(DataManagerTest, AFailedTemporaryCloseInTheMiddleStillClosesTheOthers) {
  // Each file has to have exactly one descriptor before the middle one is closed behind the
  // manager's back. With more than one, taking the first could hit the wrong one.
  std::vector<std::string> paths;
  for (const char* name : {"A.SEP", "B.SEP", "C.SEP"}) {
    paths.push_back(MakePattern(name, 40, 80, PUB_1BIT));
    SFILERECORD r = Record(name);
    ASSERT_NE(manager_.OpenFile(&r), nullptr) << name;
    ASSERT_EQ(OpenDescriptors(paths.back()).size(), 1u) << name;
  }
  ::close(OpenDescriptors(paths[1]).front());

  std::vector<std::string> failed;
  EXPECT_FALSE(manager_.TempCloseAll(&failed));
  EXPECT_EQ(failed, std::vector<std::string>{paths[1]});
  for (const std::string& path : paths) EXPECT_TRUE(OpenDescriptors(path).empty()) << path << " closed";
  // The failed close left its error set. It is cleared so that the reopening below starts without
  // it.
  ORVERROR_ClearError();
  EXPECT_TRUE(manager_.TempOpenAll());
  for (const std::string& path : paths) EXPECT_EQ(OpenDescriptors(path).size(), 1u) << path << " open again";
}

// Pictures from a photo or screen program hold a resolution below what a
// pattern takes: they are added at the lowest one, and the operator is told.
TEST_F(DataManagerTest, PicturesOfAnyResolutionAreAddedAndTheOperatorIsTold) {
  // Dots per inch divided by 25.4 gives pixels per mm. 96 gives 3.78 and 101.6 gives 4.00, both
  // raised to 5. 300 gives 11.81 and is kept. 4000 gives 157.48 and is lowered to 150. The
  // operator is told whenever the value was changed.
  struct Case {
    const char* name;
    double dpi;  // as written
    double res;  // the companion's, p/mm
    bool told;
  } cases[] = {
      {"PHOTO.JPG", 72, 5.0, true},
      {"SCREEN.BMP", 96, 5.0, true},
      {"CM.BMP", 101.6, 5.0, true},  // 40 pixels per cm
      {"LOW.PNG", 74, 5.0, true},
      {"SCAN.BMP", 300, 300 / 25.4, false},
      {"FINE.PNG", 4000, 150.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder() + c.name;
    const std::string dpi = std::to_string(c.dpi);
    // The path is passed as an argument of its own and not pasted into the script, so its
    // characters need no quoting.
    ASSERT_TRUE(orvtest::RunProgram({"/usr/bin/python3", "-c",
                                     "import sys\nfrom PIL import Image\n"
                                     "Image.new('RGB', (30, 20), (90, 140, 200)).save(sys.argv[1], dpi=(" + dpi + ", " +
                                         dpi + "))",
                                     path}))
        << "Pillow is missing: scripts/setup installs python3-pil";
    sink_.texts.clear();
    SFILERECORD r = Record(c.name);
    CEngrDataTrans* file = manager_.OpenFile(&r);
    ASSERT_NE(file, nullptr);
    double resX = 0, resY = 0;
    ORVFILE_GetParameter(file->GetHandle(), KGV_RES_X, resX);
    ORVFILE_GetParameter(file->GetHandle(), KGV_RES_Y, resY);
    EXPECT_NEAR(resX, c.res, 0.01);
    EXPECT_NEAR(resY, c.res, 0.01);
    ASSERT_EQ(sink_.texts.size(), c.told ? 1u : 0u);
    if (c.told) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.2f x %.2f pixels per mm", c.res, c.res);
      for (const std::string& part : {std::string(c.name), std::string("5 to 150 pixels per mm"), std::string(figure)})
        EXPECT_NE(sink_.texts[0].find(part), std::string::npos) << part << " in " << sink_.texts[0];
      // PNG and BMP hold whole pixels per metre.
      const size_t has = sink_.texts[0].find(" has ");
      // The number starts five characters after the match, the length of " has ", and stod stops
      // at the first character that does not belong to it. 96 dpi is 3779.5 pixels per metre,
      // stored as 3780, which reads back as 96.01. That is why 0.05 is tolerated.
      ASSERT_NE(has, std::string::npos) << sink_.texts[0];
      EXPECT_NEAR(std::stod(sink_.texts[0].substr(has + 5)), c.dpi, 0.05) << sink_.texts[0];
    }
  }
}

TEST_F(DataManagerTest, OwnFilesAreReady) {
  MakePattern("A.SEP");
  SFILERECORD a = Record("A.SEP");
  manager_.OpenFile(&a);
  EXPECT_TRUE(manager_.CheckFilesReady());
}

// A raw file whose close fails as a full disk or a removed new pattern makes
// it fail.
class CloseFailingPub : public CPubFile {
 public:
  using CPubFile::CPubFile;
  // The real close runs first, so the file is let go properly. Then the error is set and 0
  // returned, which is how a failed close looks to the caller.
  int CloseORV() override {
    CPubFile::CloseORV();
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, "test", __LINE__);
    return 0;
  }
};

// The pattern is made before the class is replaced, so its creation uses the ordinary one. The
// replacement has to cover both Add, which makes the object, and CloseAllFiles, which closes it.
// Afterwards the previous factory is put back for the tests that follow.
TEST_F(DataManagerTest, AFileWhoseCloseFailsIsNamedWhenTheJobIsSavedAndClosed) {
  const std::string path = MakePattern("closing.pub", 4, 8);
  const patternio::FileFactory previous = patternio::OverrideFileClassForTests(
      patternio::FileClass::Raw, [](const char* name) -> CFileIO* { return new CloseFailingPub(name); });
  ASSERT_EQ(Add("closing.pub"), 0);
  doc_->MarkDataModified();
  sink_.answers = {IDYES};
  doc_->CloseAllFiles();
  patternio::OverrideFileClassForTests(patternio::FileClass::Raw, previous);
  ASSERT_TRUE(sink_.Shown(ERR_FILE_WRITE));
  EXPECT_NE(sink_.texts.back().find("closing.pub"), std::string::npos);
}

// The colour file made as the n-th object (counted from 1) fails its close
// as a write the disk refused at the end.
int g_colourObjects = 0;
// Zero lets each close succeed, since the count begins at 1.
int g_failingColourObject = 0;

class CloseFailingColour : public CColTarnFile {
 public:
  CloseFailingColour(const char* name, bool fail) : CColTarnFile(name), fail_(fail) {}
  int CloseORV() override {
    // The open flag is read before the base class closes the file, because afterwards it could no
    // longer tell. Closing an object that was not open gives the base class's result, so one
    // object fails once.
    const bool wasOpen = IsOpenFlag();
    const int closed = CColTarnFile::CloseORV();
    if (!fail_ || !wasOpen) return closed;
    ORVERROR_SetLastDebugError(ERR_FILE_CLOSE, 0, "test", __LINE__);
    return 0;
  }

 private:
  bool fail_;
};

// A picture's companion whose create or close fails is not added: the close's
// code is the open's error and no companion is left behind.
TEST_F(DataManagerTest, APictureWhoseCompanionCannotBeClosedIsNotAdded) {
  MakeBmp("PIC.BMP", 32, 16);
  const patternio::FileFactory previous =
      patternio::OverrideFileClassForTests(patternio::FileClass::Colour, [](const char* name) -> CFileIO* {
        // The counter is raised before it is compared, so the first object made is number 1. It
        // has to be reset before each round for that to hold.
        return new CloseFailingColour(name, ++g_colourObjects == g_failingColourObject);
      });
  std::error_code ec;
  const auto companions = std::filesystem::path(home_.Path()) / "companions";
  // The first round fails the first colour object, the second round the one made after it. Both
  // have to end with the close's own code, an empty list and no companion.
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing == 1 ? "the close after the create" : "the close of the companion");
    g_colourObjects = 0;
    g_failingColourObject = failing;
    SFILERECORD picture = Record("PIC.BMP");
    try {
      manager_.OpenFile(&picture);
      ADD_FAILURE() << "added";
    } catch (const DataError& error) {
      EXPECT_EQ(error.code, ERR_FILE_CLOSE);
    }
    EXPECT_EQ(manager_.GetFileCount(), 0);
    EXPECT_TRUE(!std::filesystem::exists(companions) || std::filesystem::is_empty(companions, ec));
  }
  // Closes that succeed: the picture is added.
  g_colourObjects = 0;
  g_failingColourObject = 0;
  SFILERECORD picture = Record("PIC.BMP");
  EXPECT_NE(manager_.OpenFile(&picture), nullptr);
  EXPECT_EQ(manager_.GetFileCount(), 1);
  // The exceptions are caught inside the loop, so this line is reached and the replaced factory
  // does not stay on for other tests.
  patternio::OverrideFileClassForTests(patternio::FileClass::Colour, previous);
}

}  // namespace
