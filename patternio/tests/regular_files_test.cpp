// Every class of pattern file, its own formats and the foreign images alike,
// refuses a name that is no regular file at once, and nothing waits on it.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "fifo_watch.h"
#include "imaging/imaging.h"
#include "layer_fixture.h"
#include "rigsetup/rigsetup.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace {

using orvtest::FifoWatch;

// Points the pattern library's open, type probe and overview, and then the imaging library's own
// calls, at a FIFO, and in the first test also at a folder and a link to a device. Each test
// plants the FIFO, sets a FifoWatch on it before the first call under test, and at the end
// requires that the watch was not released, the sign of an open that waited. The watch has to be
// in place first, or a call that blocks would go unnoticed.
class RegularFilesTest : public orvtest::HomeTest {};

TEST_F(RegularFilesTest, EveryClassRefusesWhatIsNoRegularFileAtOnce) {
  // The last entry is empty, so a name without an extension takes the same path as the known ones.
  const char* const extensions[] = {".sep", ".mst", ".lyr", ".pub", ".d08", ".c24",
                                    ".tif", ".png", ".jpg", ".bmp", ""};
  for (const char* extension : extensions) {
    const std::string fifo = home_.File(std::string("fifo") + extension),
                      folder = home_.File(std::string("folder") + extension),
                      device = home_.File(std::string("device") + extension);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink("/dev/zero", device);
    for (const std::string& name : {fifo, folder, device}) {
      SCOPED_TRACE(name);
      FifoWatch watch(fifo);
      // Read-write and read-only opens are both tried, each on a fresh handle.
      for (int readOnly : {0, 1}) {
        HORV h = ORVFILE_GetHandle(name.c_str());
        ASSERT_NE(h, 0u);
        // Cleared so that the code checked below comes from this open and not from an earlier
        // round.
        ORVERROR_ClearError();
        EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, PARSET_ENGRAVER), 0);
        EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_OPEN);
        ORVFILE_DeleteHandle(h);
      }
      // The type probe reports by throwing its code; if it throws nothing, thrown stays 0 and the
      // comparison fails.
      uint32_t thrown = 0;
      try {
        ORVFILE_GetFiletypeEx(name.c_str(), PARSET_ENGRAVER);
      } catch (uint32_t code) {
        thrown = code;
      }
      EXPECT_EQ(thrown, ERR_FILE_OPEN);
      // The overview's result is left open here: the call only has to come back without waiting.
      HORV h = ORVFILE_GetHandle(name.c_str());
      DWORD width = 1, height = 1;
      ORVFILE_GetOverviewBufferEx(h, &width, &height);
      ORVFILE_DeleteHandle(h);
      EXPECT_FALSE(watch.Released()) << "an open waited on the FIFO";
    }
    // Shows that no call put a regular file in the FIFO's place; stat does not open it, so this
    // check cannot block.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// A layer file's open reads the default graph file beside the setup.
TEST_F(RegularFilesTest, AFifoForTheLayerFilesDefaultGraphDoesNotHoldUpTheOpen) {
  char folder[1024] = {};
  HDWSETUP_GetDefaultPath(folder, sizeof folder);
  // The default path is joined without a separator, so it has to end in one.
  const std::string graph = std::string(folder) + "QUNDEFAULT.GPH";
  ASSERT_EQ(::mkfifo(graph.c_str(), 0644), 0);
  const std::string path = home_.File("plain.lyr");
  layerfix::WriteLayer(path, {layerfix::Page{"cyan", 20, 6, {}, 4, 1}});
  FifoWatch watch(graph);
  HORV h = ORVFILE_GetHandle(path.c_str());
  // The open still succeeds: a graph file that cannot be read does not cost the layer file its
  // open.
  EXPECT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
  ORVFILE_DeleteHandle(h);
  EXPECT_FALSE(watch.Released()) << "the layer open waited on the FIFO";
}

// The imaging library guards its own opens: a FIFO swapped in after the
// pattern library looked is still refused before anything reads it.
TEST_F(RegularFilesTest, TheImagingLibraryRefusesWhatIsNoRegularFile) {
  const std::string fifo = home_.File("swapped.tif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  FifoWatch watch(fifo);
  imaging::FileInfo info;
  EXPECT_EQ(imaging::GetInfo(fifo, info), imaging::kErrNotRegular);
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Load(fifo), imaging::kErrNotRegular);
  std::vector<uint8_t> tag;
  EXPECT_EQ(imaging::ReadTag(fifo, imaging::kParamsTag, tag), imaging::kErrNotRegular);
  // The content is irrelevant, since the write has to be refused before it is used.
  const uint8_t block[4] = {};
  EXPECT_EQ(imaging::WriteTag(fifo, imaging::kParamsTag, block, sizeof block), imaging::kErrNotRegular);
  EXPECT_NE(imaging::ErrorText(imaging::kErrNotRegular).find("not a regular file"), std::string::npos);
  EXPECT_FALSE(watch.Released()) << "the imaging library waited on the FIFO";
}

}  // namespace
