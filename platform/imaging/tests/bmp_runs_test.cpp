// Run-length coded BMPs through the imaging library's own codec: files
// written from the byte layout, their pixels worked out by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/imaging.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// File header, 40-byte info header, a grey palette of 1 << bits entries,
// then the runs.
Bytes RleFile(int32_t width, int32_t height, int bits, const Bytes& runs) {
  const uint32_t colours = 1u << bits, offset = 54 + 4 * colours;
  Bytes file(offset, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(offset + runs.size()));
  Put32(file, 10, offset);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = static_cast<uint8_t>(bits);
  Put32(file, 30, bits == 8 ? 1 : 2);
  Put32(file, 34, static_cast<uint32_t>(runs.size()));
  for (uint32_t i = 0; i < colours; ++i) {
    const auto grey = static_cast<uint8_t>(i * 255 / (colours - 1));
    file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = grey;
  }
  file.insert(file.end(), runs.begin(), runs.end());
  return file;
}

TEST(BmpRunsTest, RunLengthFilesDecodeTopDown) {
  struct Case {
    const char* name;
    int32_t width, height;
    int bits;
    Bytes runs;
    Bytes rows;  // top-down, packed as loaded
  } cases[] = {
      {"rle8", 7, 4, 8,
       {4, 5, 0, 3, 1, 2, 3, 0, 0, 0,  // run, absolute run of 3 (padded), end of line
        0, 2, 2, 1,                    // delta: 2 right, 1 up
        5, 7, 0, 0,                    // run, end of line
        0, 4, 9, 10, 11, 12, 3, 13,    // absolute run of 4, run
        0, 1},                         // end of image
       {9, 10, 11, 12, 13, 13, 13, 0, 0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 1, 2, 3}},
      {"rle4", 10, 3, 4,
       {5, 0x12, 0, 3, 0x34, 0x50, 2, 0x9A, 0, 0,  // alternating nibbles, absolute run of 3, run
        0, 2, 3, 0,                                 // delta: 3 right
        2, 0x67, 0, 5, 0x89, 0xAB, 0xC0, 0, 0, 0,   // run, absolute run of 5 (padded), end of line
        10, 0xDE, 0, 1},
       {0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0x00, 0x06, 0x78, 0x9A, 0xBC, 0x12, 0x12, 0x13, 0x45, 0x9A}},
      // Runs that fill the file's row padding of an odd width, as another
      // writer makes them: the pixels past the width are dropped.
      {"into the padding", 5, 2, 8, {5, 1, 3, 2, 0, 0, 0, 7, 9, 8, 7, 6, 5, 4, 3, 0, 0, 0, 0, 1},
       {9, 8, 7, 6, 5, 1, 1, 1, 1, 1}},
      {"ends early", 3, 2, 8, {3, 4, 0, 1}, {0, 0, 0, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = RleFile(c.width, c.height, c.bits, c.runs);
    imaging::Bitmap::Image info, image;
    ASSERT_EQ(imaging::DecodeBmp(file.data(), file.size(), info, true), imaging::kSuccess);
    EXPECT_EQ(info.bpp, c.bits);
    ASSERT_EQ(imaging::DecodeBmp(file.data(), file.size(), image, false), imaging::kSuccess);
    EXPECT_EQ(image.width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(image.height, static_cast<uint32_t>(c.height));
    EXPECT_EQ(image.pixels, c.rows);
    EXPECT_EQ(image.palette.size(), (size_t{3} << c.bits));
    // Cut before the last row's end, the file is damaged: no rows left as colour 0.
    for (size_t keep : {file.size() / 2, file.size() * 3 / 4, file.size() - 7, file.size() - 3}) {
      imaging::Bitmap::Image cut;
      EXPECT_EQ(imaging::DecodeBmp(file.data(), keep, cut, false), imaging::kErrDamaged) << keep << " bytes";
    }
  }
}

TEST(BmpRunsTest, RunsThatCannotBeTheImageAreDamaged) {
  struct Case {
    const char* name;
    Bytes file;
    const char* text;
  } cases[] = {
      {"run past the padded row", RleFile(5, 2, 8, {9, 1, 0, 1}), "bmp: a run leaves the image"},
      // Cut streams: the rows not reached would pass for colour 0.
      {"absolute run past the data", RleFile(5, 2, 8, {0, 4, 1, 2}), "bmp: the runs end before the end of the image"},
      {"no end of the image", RleFile(3, 2, 8, {3, 4, 0, 0, 3, 5}), "bmp: the runs end before the end of the image"},
      {"delta cut", RleFile(3, 2, 8, {3, 4, 0, 2, 1}), "bmp: the runs end before the end of the image"},
      {"delta past the last row", RleFile(5, 2, 8, {0, 2, 0, 3, 0, 1}), "bmp: a run leaves the image"},
      {"top-down", RleFile(5, -2, 8, {0, 1}), "bmp: run-length rows are bottom-up only"},
      // A few bytes that claim gigabytes are not believed.
      {"60000 x 60000 in a few bytes", RleFile(60000, 60000, 8, {0, 1}),
       "bmp: the runs are too short for the image size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    imaging::Bitmap::Image image;
    EXPECT_EQ(imaging::DecodeBmp(c.file.data(), c.file.size(), image, false), imaging::kErrDamaged);
    EXPECT_EQ(imaging::ErrorText(imaging::kErrDamaged).find(c.text) != std::string::npos, true)
        << imaging::ErrorText(imaging::kErrDamaged);
    EXPECT_TRUE(image.pixels.empty());
  }
  // Run-length coding of another depth is no format of the codec.
  Bytes rle24 = RleFile(2, 2, 8, {0, 1});
  rle24[28] = 24;
  imaging::Bitmap::Image image;
  EXPECT_EQ(imaging::DecodeBmp(rle24.data(), rle24.size(), image, false), imaging::kErrUnsupported);
}

}  // namespace
