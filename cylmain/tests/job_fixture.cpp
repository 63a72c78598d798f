/*
 * Writes BMP and TIFF pictures into the fixture's temporary folder and returns each one's full
 * path.
 */
#include "job_fixture.h"

#include "picture_files.h"

namespace jobtest {

std::string JobTest::MakeBmp(const std::string& name, int width, int height, int bits) {
  const std::string path = Folder() + name;
  // ASSERT_TRUE would not compile in a function that returns a string; here a failed write marks
  // the test as failed and the path still comes back.
  EXPECT_TRUE(WriteBmp(path, width, height, bits)) << path;
  return path;
}

std::string JobTest::MakeTiff(const std::string& name, int width, int height) {
  const std::string path = Folder() + name;
  EXPECT_TRUE(WriteGreyTiff(path, width, height)) << path;
  return path;
}

std::string JobTest::MakeLayer(const std::string& name, int width, int height,
                               const std::vector<std::string>& screens) {
  const std::string path = Folder() + name;
  EXPECT_TRUE(WriteGreyTiffPages(path, width, height, screens)) << path;
  return path;
}

}  // namespace jobtest
