// The writes that replace a picture through a copy (the parameter tag of a
// foreign TIFF, the records of a layer page that had none): a link keeps
// pointing at the changed file, no other file is touched, the mode stays,
// and a failure leaves nothing behind and says what it was.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engraver_home.h"
#include "faultbook/faultbook.h"
#include "image_fixture.h"
#include "layer_fixture.h"
#include "orv/machine_records.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { Foreign, Layer };

std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

class SafeWritesTest : public orvtest::EngraverHomeTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    EngraverHomeTest::SetUp();
    HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1);
  }

  // A picture whose write goes through a copy.
  static void WritePicture(const std::string& path, uint32_t side = 40) {
    if (GetParam() == Kind::Foreign) {
      imagefix::WriteTiff(path, {imagefix::TiffPage{imagefix::Pattern(side, side, 8), 1}});
    } else {
      layerfix::WriteLayer(path, {layerfix::Page{"cyan", side, side, {}, 4, 1}});
    }
  }
  static std::string Name(const std::string& stem) { return stem + (GetParam() == Kind::Foreign ? ".tif" : ".lyr"); }
  // What the write stores, as the file holds it afterwards.
  static bool Written(const std::string& path) {
    if (GetParam() == Kind::Foreign) return imagefix::ReadTiffTag(path).size() == 704;
    return layerfix::ReadRecords(path, 0).size() == 3;
  }
  // Opens read-write, changes a value and writes; the write's result.
  static int OpenChangeAndWrite(const std::string& path) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1) << path;
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.5, 1);
    EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
    const int written = ORVFILE_WriteHeaderEx(h);
    ORVFILE_DeleteHandle(h);
    return written;
  }
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_P(SafeWritesTest, ALinkKeepsPointingAtTheChangedFileWithItsModeAndNoOtherFileIsTouched) {
  const std::string folder = home_.File("pictures");
  fs::create_directory(folder);
  const std::string target = folder + "/" + Name("target"), link = home_.File(Name("link"));
  WritePicture(target);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, link);
  // Files of the names a copy once had.
  for (const char* suffix : {".tagtmp", ".lyrtmp"}) orvtest::WriteFile(target + suffix, "someone's file");

  ASSERT_EQ(OpenChangeAndWrite(link), 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(Written(target));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const char* suffix : {".tagtmp", ".lyrtmp"}) EXPECT_EQ(orvtest::ReadFile(target + suffix), "someone's file");
  EXPECT_EQ(Names(folder).size(), 3u) << "a copy was left behind";
}

// A small file system of its own, in a mount namespace of this process only.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const char* size) : folder_(folder) {
    fs::create_directory(folder);
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("none", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(folder_.c_str());
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_P(SafeWritesTest, AFullDiskIsNamedAndLeavesTheFileAndNoCopy) {
  const std::string folder = home_.File("small");
  SmallDisk disk(folder, "64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const std::string path = folder + "/" + Name("full");
  WritePicture(path, 200);  // 40 KB: a second copy does not fit
  const std::string before = orvtest::ReadFile(path);
  ORVERROR_ClearError();
  EXPECT_EQ(OpenChangeAndWrite(path), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), GetParam() == Kind::Foreign ? ERR_IMAGE_LIBRARY : ERR_FILE_WRITE);
  const std::string log = Log();
  EXPECT_NE(log.find("the disk is full"), std::string::npos);
  EXPECT_EQ(log.find("damaged"), std::string::npos);
  EXPECT_TRUE(orvtest::ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(Names(folder), std::set<std::string>{Name("full")});
}

class NewPatternTest : public orvtest::HomeTest {};

// Rows that did not reach the disk leave no file that later opens as a
// pattern with those rows missing.
TEST_F(NewPatternTest, ANewPatternWhoseRowsCouldNotBeWrittenIsNotLeftBehind) {
  const std::string folder = home_.File("small");
  SmallDisk disk(folder, "64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  struct Case {
    const char* name;
    DWORD pixels;
    DWORD rowBytes;
    PUBTYPE type;
  } cases[] = {{"new.pub", 1000, 1000, PUB_GREY8}, {"new.sep", 8000, 1000, PUB_1BIT}, {"new.grt", 1000, 1000, PUB_GREY8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 200, c.pixels, 0, c.type);
    ASSERT_NE(h, 0u);
    CBuffer row(c.rowBytes);
    std::memset(row.GetData(), 0x5A, c.rowBytes);
    int failed = 0;
    for (DWORD r = 0; r < 200; ++r) failed += ORVFILE_WriteRow(h, r, row, c.rowBytes) == 0;
    EXPECT_GT(failed, 0) << "the disk did not fill";
    // A close that fails a step keeps the handle, and its delete removes.
    ORVERROR_ClearError();
    const int closed = ORVFILE_CloseORVEx(h);
    ORVFILE_DeleteHandle(h);
    EXPECT_EQ(closed, 0) << "a removed pattern was reported closed";
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(Log().find(std::string("The new pattern ") + path + " lacks rows"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafeWritesTest, ::testing::Values(Kind::Foreign, Kind::Layer),
                         [](const auto& info) { return info.param == Kind::Foreign ? "Foreign" : "Layer"; });

class LayerRemovedTest : public orvtest::HomeTest {};

// The records of a page that has them are written in place: into the
// removed file they would be lost.
TEST_F(LayerRemovedTest, AHeaderWriteToAFileRemovedWhileOpenFails) {
  const std::string path = home_.File("gone.lyr");
  layerfix::WriteLayer(path, {layerfix::Page{"cyan", 20, 6, {layerfix::InitialRecord(), layerfix::InitialRecord(),
                                                               layerfix::InitialRecord()}, 4, 1}});
  HORV h = ORVFILE_GetHandle(path.c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.5, 1);
  ASSERT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_WriteHeaderEx(h), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("removed or replaced while it was open"),
            std::string::npos);
  ORVFILE_DeleteHandle(h);
}

}  // namespace
