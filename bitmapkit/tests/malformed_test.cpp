/*
 * Feeds damaged or contradictory DIBs and run-length streams to the library and expects a refusal
 * without a result, a changed source or a leaked object. BadDibs supplies the broken blocks for
 * two tests: one passes them to the operations in memory, where one warning is due per call, the
 * other wraps them as files for ReadDIB, which must stay silent. The remaining tests go through
 * RLEtoDIB with hand-written streams on tiny images and also pin down which unusual streams are
 * still accepted.
 */
#include <filesystem>
#include <functional>

#include "dib_fixture.h"
#include "orv/endian.h"

namespace {

using bktest::Bytes;
using bktest::Dib;
using bktest::PackDib;

// Adds nothing to the base fixture, whose sink and leak count these tests rely on.
class MalformedTest : public bktest::BitmapTest {};

// Headers that promise more than the block holds, or what no DIB can be.
std::vector<std::pair<const char*, Bytes>> BadDibs() {
  std::vector<std::pair<const char*, Bytes>> bad;
  Bytes truncated = bktest::IndexedDib(9, 4, 8, 256);
  // A complete block has 40 + 1024 + 48 = 1112 bytes, so this one lacks only its last pixel byte.
  truncated.resize(truncated.size() - 1);
  bad.emplace_back("rows cut short", truncated);
  Bytes shortHeader = PackDib({2, 2, 24}, {}, {});
  shortHeader.resize(39);
  bad.emplace_back("header cut short", shortHeader);
  // The 2000 bytes would hold 257 entries and the single row, so the colour count is the only
  // reason to refuse.
  bad.emplace_back("colours beyond 8 bits", PackDib({1, 1, 8, 0, 257}, {}, Bytes(2000, 0)));
  bad.emplace_back("colours beyond 1 bit", PackDib({1, 1, 1, 0, 3}, {}, Bytes(64, 0)));
  // Four bytes per entry come to 0x100000004, which wraps to 4 in 32 bits and would then seem to
  // fit the block. The table size has to be computed in a wider type.
  bad.emplace_back("colour count past 4 GiB", PackDib({1, 1, 24, 0, 0x40000001}, {}, Bytes(64, 0)));
  // Sixteen bytes are exactly two rows of 8, so the block is large enough and the sign alone must
  // cause the refusal.
  bad.emplace_back("negative height (top-down)", PackDib({2, -2, 24}, {}, Bytes(16, 0)));
  bad.emplace_back("negative width", PackDib({-2, 2, 24}, {}, Bytes(16, 0)));
  // A single row already takes about 6.4 GB, so the stride overflows 32 bits before it is
  // multiplied by the height.
  bad.emplace_back("rows past 4 GiB", PackDib({0x7FFFFFFF, 0x7FFFFFFF, 24}, {}, Bytes(64, 0)));
  // No pixel bytes at all, yet a pass per row.
  bad.emplace_back("no width, 2^31-1 rows", PackDib({0, 0x7FFFFFFF, 24}, {}, {}));
  bad.emplace_back("unknown depth", PackDib({2, 2, 7}, {}, Bytes(64, 0)));
  // The three masks sit where a colour table would, and the 8 bytes of rows are complete; the
  // compression value is what gets refused.
  bad.emplace_back("bit-field masks", PackDib({2, 2, 16, BI_BITFIELDS}, {0xF800, 0x07E0, 0x001F}, Bytes(8, 0)));
  bad.emplace_back("run-length at 24 bits", PackDib({2, 2, 24, BI_RLE8}, {}, Bytes(8, 0)));
  Bytes bigHeader = PackDib({2, 2, 24}, {}, Bytes(16, 0));
  // Only the size field changes; the block still holds 40 header bytes and 16 bytes of rows.
  orv::WriteLE32(bigHeader.data(), 108);
  bad.emplace_back("header of 108 bytes", bigHeader);
  return bad;
}

TEST_F(MalformedTest, EveryOperationRefusesABadDibWithItsOwnText) {
  const std::string unwritten = home_.File("never-written.bmp");
  struct Operation {
    // The exact warning expected. It also serves as the key by which the loop below finds the
    // DIB24To1 exception.
    const char* text;
    std::function<bool(HGLOBAL)> call;  // true when it made something
  } operations[] = {
      {"GetDIBWidth: Keine DIB vorhanden!", [](HGLOBAL d) { return GetDIBWidth(d) != 0; }},
      {"CopyDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return CopyDIB(d) != nullptr; }},
      {"CropDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return CropDIB(d, 0, 0, 1, 1) != nullptr; }},
      {"RLEtoDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return RLEtoDIB(d) != nullptr; }},
      {"GrayDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return GrayDIB(d) != nullptr; }},
      {"SmallSizeDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return SmallSizeDIB(d) != nullptr; }},
      {"DIB8To24: Keine DIB vorhanden!", [](HGLOBAL d) { return DIB8To24(d) != nullptr; }},
      {"DIB16To24: Keine DIB vorhanden!", [](HGLOBAL d) { return DIB16to24(d) != nullptr; }},
      {"ReduceColors: Keine DIB vorhanden!", [](HGLOBAL d) { return ReduceColors(d, 8, 3) != nullptr; }},
      {"_DIB24To1: Keine DIB vorhanden!", [](HGLOBAL d) { return DIB24To1(d) != nullptr; }},
      {"CreateDIBPalette: Keine DIB vorhanden!", [](HGLOBAL d) { return CreateDIBPalette(d) != nullptr; }},
      {"DIBtoDDB: Keine DIB vorhanden!", [](HGLOBAL d) { return DIBtoDDB(d, nullptr) != nullptr; }},
      {"DrawDIB: Keine DIB vorhanden!", [](HGLOBAL d) { return DrawDIB(winsys::GetDC(nullptr), d, nullptr, 0, 0); }},
      {"WriteDIB: Keine DIB vorhanden!", [&](HGLOBAL d) { return WriteDIB(unwritten.c_str(), d) != 0; }},
  };
  for (const auto& [name, bytes] : BadDibs()) {
    SCOPED_TRACE(name);
    Dib dib(bytes);
    for (const Operation& op : operations) {
      // Clearing before each call lets the check demand exactly one text from that call.
      sink_.shown.clear();
      // DIB24To1 copies first: the copy's own check speaks.
      const std::string expected =
          std::string(op.text) == "_DIB24To1: Keine DIB vorhanden!" ? "CopyDIB: Keine DIB vorhanden!" : op.text;
      EXPECT_FALSE(op.call(dib.Get())) << op.text;
      EXPECT_EQ(sink_.Texts(), std::vector<std::string>{expected});
    }
    // The source must survive all the refused calls byte for byte.
    EXPECT_EQ(dib.Content(), bytes) << "nothing changed";
    EXPECT_FALSE(std::filesystem::exists(unwritten));
  }
}

TEST_F(MalformedTest, ReadDibRefusesWhatItCannotHoldSilently) {
  const Bytes good = bktest::IndexedDib(9, 4, 8, 256);
  for (const auto& [name, bytes] : BadDibs()) {
    Bytes file(14, 0);
    orv::WriteLE16(file.data(), 0x4D42);
    orv::WriteLE32(file.data() + 2, static_cast<uint32_t>(14 + bytes.size()));
    // The pixel offset is 14 + 40 for every entry, even those that have a colour table.
    orv::WriteLE32(file.data() + 10, 54);
    file.insert(file.end(), bytes.begin(), bytes.end());
    orvtest::WriteFile(home_.File("bad.bmp"), std::string(file.begin(), file.end()));
    EXPECT_EQ(ReadDIB(home_.File("bad.bmp").c_str()), nullptr) << name;
  }
  // Checked once after the loop, this covers all the files: a bad file gives null and no warning.
  EXPECT_TRUE(sink_.shown.empty());
}

TEST_F(MalformedTest, RunsThatLeaveTheImageAreRefused) {
  // All streams describe a 4 x 2 image. Its 8-bit rows are exactly 4 bytes and have no padding,
  // while its 4-bit rows need 2 bytes but are stored in 4, which leaves room for 8 nibbles. That
  // is why a nibble run of 8 is accepted and one of 9 is not.
  struct Case {
    const char* name;
    int bitCount;
    Bytes stream;
    bool accepted;
  } cases[] = {
      {"run past the row", 8, {5, 1, 0, 1}, false},
      {"absolute run past the row", 8, {0, 5, 1, 2, 3, 4, 5, 0}, false},
      {"absolute run past the data", 8, {0, 4, 1, 2}, false},
      {"delta past the image", 8, {0, 2, 0, 9, 0, 1}, false},
      {"delta cut short", 8, {0, 2, 1}, false},
      {"rows past the last", 8, {0, 0, 0, 0, 0, 0, 1, 1}, false},
      {"nibble run past the padded row", 4, {9, 0x11, 0, 1}, false},
      {"nibble run into the row padding", 4, {8, 0x11, 0, 1}, true},
      // A cut stream: the rows not reached would pass for colour 0.
      {"data ends without end of image", 8, {2, 7, 0, 0, 4, 8}, false},
      {"absolute run cut", 8, {2, 7, 0, 0, 0, 3, 8}, false},
      {"complete with its end of image", 8, {2, 7, 0, 0, 4, 8, 0, 1}, true},
      {"complete with the last row's end of line", 8, {2, 7, 0, 0, 4, 8, 0, 0}, true},
      {"last row's end of line cut", 8, {2, 7, 0, 0, 4, 8, 0}, false},
      {"delta to the very end", 8, {0, 2, 4, 2, 0, 1}, true},
  };
  // The colours do not matter here; the 16 entries fix the table at 64 bytes, so pixels start at
  // 40 + 64.
  std::vector<uint32_t> table(16, 0x808080);
  for (const Case& c : cases) {
    sink_.shown.clear();
    Dib rle(PackDib({4, 2, static_cast<uint16_t>(c.bitCount), c.bitCount == 8 ? BI_RLE8 : BI_RLE4, 16}, table,
                    c.stream));
    Dib flat(RLEtoDIB(rle.Get()));
    EXPECT_EQ(static_cast<bool>(flat), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"RLEtoDIB: Keine DIB vorhanden!"}) << c.name;
    }
  }
  // Written where the runs say, the rest index 0; an image size in the
  // header larger than the runs take does not make them a cut stream.
  Bytes oversized = PackDib({4, 2, 8, BI_RLE8, 16}, table, {2, 7, 0, 0, 4, 8, 0, 1});
  // The header now claims 64 bytes of runs where 8 follow.
  orv::WriteLE32(oversized.data() + 20, 64);
  Dib rle(oversized);
  Dib flat(RLEtoDIB(rle.Get()));
  ASSERT_TRUE(flat);
  const Bytes out = flat.Content();
  // Row 0 gets two pixels of 7 and keeps index 0 for the rest; row 1 is filled by the run of four
  // 8s.
  EXPECT_EQ(Bytes(out.begin() + 40 + 64, out.end()), (Bytes{7, 7, 0, 0, 8, 8, 8, 8}));
}

// Another writer fills the padding of odd widths with runs (encoded and
// absolute): the pixels past the width are dropped, the padding stays 0.
TEST_F(MalformedTest, RunsIntoTheRowPaddingAreClipped) {
  std::vector<uint32_t> table(16, 0x808080);
  // Rows of 5 pixels are stored in 8 bytes. In row 0 the run of three 2s falls wholly into the
  // padding. In row 1 the 7 literal bytes carry one filler byte to reach an even length, and only
  // 9, 8, 7, 6, 5 are kept.
  Dib rle8(PackDib({5, 2, 8, BI_RLE8, 16}, table, {5, 1, 3, 2, 0, 0, 0, 7, 9, 8, 7, 6, 5, 4, 3, 0, 0, 1}));
  Dib flat8(RLEtoDIB(rle8.Get()));
  ASSERT_TRUE(flat8);
  const Bytes out8 = flat8.Content();
  EXPECT_EQ(Bytes(out8.begin() + 40 + 64, out8.end()), (Bytes{1, 1, 1, 1, 1, 0, 0, 0, 9, 8, 7, 6, 5, 0, 0, 0}));
  // Five literal nibbles take 3 bytes and a filler. The width of 3 keeps 1, 2 and 3, so the 4 that
  // shares a byte with the 3 must be cleared, which gives 0x30.
  Dib rle4(PackDib({3, 1, 4, BI_RLE4, 16}, table, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 1}));
  Dib flat4(RLEtoDIB(rle4.Get()));
  ASSERT_TRUE(flat4);
  const Bytes out4 = flat4.Content();
  EXPECT_EQ(Bytes(out4.begin() + 40 + 64, out4.end()), (Bytes{0x12, 0x30, 0, 0}));
  EXPECT_TRUE(sink_.shown.empty());
}

}  // namespace
