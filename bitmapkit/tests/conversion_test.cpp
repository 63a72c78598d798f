/*
 * Tests the operations that turn one DIB into another, along with the header queries and palette
 * creation. Inputs are packed in memory by the fixture's helpers, converted through the exported
 * functions, and checked by header field, by exact bytes or by comparing Qt's decoding of input
 * and output. The fixture's sink_ records the messages, so each refusal can be matched with its
 * text and the successful paths can be shown to be silent.
 */
#include <QImage>
#include <array>
#include <functional>

#include "dib_fixture.h"
#include "orv/endian.h"

namespace {

using bktest::Bytes;
using bktest::Dib;
using bktest::Field16;
using bktest::Field32;
using bktest::PackDib;

class ConversionTest : public bktest::BitmapTest {};

// Views the bytes in place: the pointer holds only as long as the vector lives and keeps its
// storage.
const BITMAPINFOHEADER* HeaderOf(const Bytes& dib) { return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()); }

// A used count of 0 stands for the full table at 1 and 8 bits and for no table at 16, 24 and 32
// bits; a nonzero count, such as 5 at 4 bits, is taken as given.
TEST_F(ConversionTest, ColourCountsAndWhereThePixelsBegin) {
  struct Case {
    uint16_t bitCount;
    uint32_t clrUsed;
    int colours;
  } cases[] = {{24, 0, 0}, {8, 0, 256}, {16, 0, 0}, {4, 5, 5}, {1, 0, 2}, {32, 0, 0}};
  for (const Case& c : cases) {
    // No table is packed, but the filler of 4 + 1024 bytes keeps even the pointer behind 256
    // entries inside the block.
    const Bytes dib = PackDib({1, 1, c.bitCount, 0, c.clrUsed}, {}, Bytes(4 + 4 * 256, 0));
    EXPECT_EQ(GetColorsInPalette(HeaderOf(dib)), c.colours) << c.bitCount;
    EXPECT_EQ(GetDIBBits(HeaderOf(dib)), dib.data() + 40 + 4 * c.colours) << c.bitCount;
  }
  EXPECT_EQ(GetColorsInPalette(nullptr), 0);
  EXPECT_EQ(GetDIBBits(nullptr), nullptr);
  EXPECT_EQ(DIBGetVersion(), 0x1000);

  Dib dib(PackDib({5, 3, 4, 0, 16}, std::vector<uint32_t>(16), Bytes(12, 0)));
  EXPECT_EQ(GetDIBWidth(dib.Get()), 5);
  EXPECT_EQ(GetDIBHeight(dib.Get()), 3);
  EXPECT_EQ(GetDIBBitPerPixel(dib.Get()), 4);
  EXPECT_EQ(GetDIBWidth(nullptr), 0);
  // Only the query that takes a handle reports the null; the two taking a header pointer return
  // quietly.
  EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"GetDIBWidth: Keine DIB vorhanden!"});
}

// Covers the three outcomes: the fixed cube for 24 bits, the DIB's own table, and no palette for
// 16 bits.
TEST_F(ConversionTest, PalettesFromTheColourTableOrTheFixedCube) {
  Dib rgb(PackDib({1, 1, 24}, {}, Bytes(4, 0)));
  HPALETTE cube = CreateDIBPalette(rgb.Get());
  ASSERT_NE(cube, nullptr);
  PALETTEENTRY entries[256];
  ASSERT_EQ(winsys::GetPaletteEntries(cube, 0, 256, entries), 256u);
  // Entry 9 is one step up in red and in green, 9 % 8 = 1 and 9 / 8 = 1, with 32 per step.
  EXPECT_EQ((std::array<int, 3>{entries[9].peRed, entries[9].peGreen, entries[9].peBlue}),
            (std::array<int, 3>{32, 32, 0}));
  EXPECT_EQ((std::array<int, 3>{entries[255].peRed, entries[255].peGreen, entries[255].peBlue}),
            (std::array<int, 3>{224, 224, 192}));
  winsys::DeleteObject(cube);

  Dib indexed(bktest::IndexedDib(4, 2, 8, 3));
  HPALETTE three = CreateDIBPalette(indexed.Get());
  // Asking for 256 entries returns 3, so the palette is only as long as the source's table.
  ASSERT_EQ(winsys::GetPaletteEntries(three, 0, 256, entries), 3u);
  EXPECT_EQ(entries[2].peRed, bktest::TableColour(2) >> 16);
  EXPECT_EQ(entries[2].peBlue, bktest::TableColour(2) & 0xFF);
  winsys::DeleteObject(three);

  Dib sixteen(PackDib({1, 1, 16}, {}, Bytes(4, 0)));
  EXPECT_EQ(CreateDIBPalette(sixteen.Get()), nullptr);
  EXPECT_TRUE(sink_.shown.empty()) << "no palette for 16 bits, silently";
}

// Every widening conversion keeps what Qt sees in the image.
TEST_F(ConversionTest, WideningKeepsThePixels) {
  // The conversions share one signature, so a function pointer and the two depths describe a case.
  struct Case {
    const char* name;
    HGLOBAL (*convert)(HGLOBAL);
    int from, to;
  } cases[] = {{"DIB1To4", DIB1To4, 1, 4},   {"DIB4To8", DIB4To8, 4, 8},   {"DIB8To24", DIB8To24, 8, 24},
               {"DIB1To8", DIB1To8, 1, 8},   {"DIB1To24", DIB1To24, 1, 24}, {"DIB4To24", DIB4To24, 4, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tables of 11 and 200 colours are shorter than their depth allows, so the conversions
    // also meet partly filled ones.
    const Bytes source = bktest::IndexedDib(13, 5, c.from, c.from == 1 ? 2 : (c.from == 4 ? 11 : 200));
    Dib in(source), out(c.convert(in.Get()));
    ASSERT_TRUE(out);
    const Bytes result = out.Content();
    EXPECT_EQ(Field16(result, 14), c.to);
    EXPECT_EQ(Field32(result, 24), 3780u) << "the source's resolution";
    // The image size counts padded rows: 13 pixels at 8 bits take 16 bytes, five rows 80.
    EXPECT_EQ(Field32(result, 20), bktest::StrideOf(13, c.to) * 5);
    EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(result), bktest::QtDecode(source)));
    EXPECT_EQ(in.Content(), source) << "the input stays as it was";
  }
  EXPECT_TRUE(sink_.shown.empty());
}

// Pins down byte layouts that comparing images would not show, and the limits of the converters:
// short tables, high-colour input and empty sizes.
TEST_F(ConversionTest, EdgeCasesOfTheConverters) {
  // One row 1, 0, 0, 0, 0, 0, 0, 1 (first pixel in the highest bit).
  Dib bits(PackDib({8, 1, 1, 0, 2}, {0, 0xFFFFFF}, {0x81, 0, 0, 0}));
  Dib four(DIB1To4(bits.Get()));
  Bytes nibbles = four.Content();
  // Each bit becomes a nibble, so 0x81 turns into 0x10, 0, 0, 0x01. The pixels start behind 16
  // entries of 4 bytes.
  EXPECT_EQ(Bytes(nibbles.begin() + 40 + 64, nibbles.end()), (Bytes{0x10, 0x00, 0x00, 0x01}));
  EXPECT_EQ(Field32(nibbles, 32), 16u);
  EXPECT_EQ(Field32(nibbles, 36), 2u) << "biClrImportant: the source's colours";

  // 0x7FFF is white in 5-5-5; a colour table behind a 16-bit header is dropped.
  Dib high(PackDib({1, 1, 16, 0, 1}, {0x123456}, {0xFF, 0x7F, 0, 0}));
  Dib rgb(DIB16to24(high.Get()));
  Bytes wide = rgb.Content();
  // Each 5-bit channel is scaled by 8, so 31 gives 248 and not 255.
  EXPECT_EQ(Bytes(wide.begin() + 40, wide.begin() + 43), (Bytes{248, 248, 248}));
  EXPECT_EQ(Field32(wide, 32), 0u) << "biClrUsed";
  EXPECT_EQ(Field32(wide, 16), 0u) << "biCompression";
  // 40 bytes of header plus one 3-byte pixel padded to 4; the source's table entry would have made
  // it longer.
  EXPECT_EQ(wide.size(), 44u);

  // An index beyond the colour table reads as black.
  Dib sparse(PackDib({2, 1, 8, 0, 2}, {0x0000FF, 0x00FF00}, {1, 5, 0, 0}));
  Dib sparse24(DIB8To24(sparse.Get()));
  Bytes px = sparse24.Content();
  // Index 1 is 0x00FF00, stored as blue 0, green 255, red 0.
  EXPECT_EQ(Bytes(px.begin() + 40, px.begin() + 46), (Bytes{0, 0xFF, 0, 0, 0, 0}));

  // Create256ColDIB: width 3 rows are 4 bytes apart; the first input row is stored last.
  const BYTE rows[] = {1, 2, 3, 4, 5, 6};
  Dib grey(Create256ColDIB(rows, 3, 2, nullptr));
  Bytes g = grey.Content();
  EXPECT_EQ(Field32(g, 32), 0u);
  EXPECT_EQ(Field32(g, 20), 0u);
  EXPECT_EQ(Field32(g, 24), 2953u);
  EXPECT_EQ(Bytes(g.begin() + 40 + 1024, g.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
  // Without a palette the table is a grey ramp.
  EXPECT_EQ(g[40 + 4 * 200], 200);
  const PALETTEENTRY two[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  HPALETTE palette = winsys::CreatePalette(0x300, two, 2);
  Dib coloured(Create256ColDIB(rows, 3, 2, palette));
  Bytes c = coloured.Content();
  // The palette's red 10, green 20, blue 30 is stored in the table with blue first.
  EXPECT_EQ(Bytes(c.begin() + 40, c.begin() + 48), (Bytes{30, 20, 10, 0, 60, 50, 40, 0}));
  EXPECT_EQ(c[40 + 8], 0) << "entries the palette lacks stay 0";
  winsys::DeleteObject(palette);
  EXPECT_EQ(Create256ColDIB(rows, 0, 2, nullptr), nullptr);
  EXPECT_EQ(Create256ColDIB(nullptr, 3, 2, nullptr), nullptr);
  // A width of zero and missing pixels are refused with the same text.
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"Create256ColDIB: Größe 0!", "Create256ColDIB: Größe 0!"}));
}

// Checks sizes that do not halve evenly and the packing of single bits. Five pixels halve to two,
// so the last row and column of the source are dropped.
TEST_F(ConversionTest, HalvingTakesEveryOtherPixelOfEveryOtherRow) {
  const Bytes five = bktest::IndexedDib(5, 5, 8, 256);
  Dib in(five), out(SmallSizeDIB(in.Get()));
  Bytes half = out.Content();
  EXPECT_EQ(GetDIBWidth(out.Get()), 2);
  EXPECT_EQ(GetDIBHeight(out.Get()), 2);
  EXPECT_EQ(Field32(half, 24), 3780u) << "the source's resolution, not 2953";
  const size_t table = 40 + 1024;
  // Stored row j, pixel i of the half is row 2j, pixel 2i of the source (stride 8).
  EXPECT_EQ(Bytes(half.begin() + table, half.end()),
            (Bytes{five[table + 0], five[table + 2], 0, 0, five[table + 16], five[table + 18], 0, 0}));

  Dib one(bktest::IndexedDib(1, 1, 8, 4)), none(SmallSizeDIB(one.Get()));
  // A single pixel halves to an image of size 0 by 0, which is still a valid handle and not a
  // failure.
  ASSERT_TRUE(none);
  EXPECT_EQ(GetDIBWidth(none.Get()), 0);
  EXPECT_EQ(GetDIBHeight(none.Get()), 0);

  // 1 bit: bits 7, 5, 3, 1 of each byte pair make one output byte.
  Dib bits(PackDib({16, 2, 1, 0, 2}, {0, 0xFFFFFF}, {0b10101010, 0b10000000, 0, 0, 0, 0, 0, 0}));
  Dib halfBits(SmallSizeDIB(bits.Get()));
  // The first byte gives 1111 and the second 1000. The pixels follow a table of two entries, 8
  // bytes.
  EXPECT_EQ(halfBits.Content()[40 + 8], 0b11111000);
  EXPECT_TRUE(sink_.shown.empty());
}

// The cases pair offsets that fall inside a byte with ones on a byte boundary: x = 3 and x = 8 at
// 1 bit, x = 3 and x = 2 at 4 bits. Qt's copy of the same rectangle is the reference.
TEST_F(ConversionTest, CropCopiesTheRectangleAtAnyBitOffset) {
  struct Case {
    int bitCount;
    UINT x, y, width, height;
  } cases[] = {{1, 3, 1, 11, 3}, {1, 8, 0, 9, 2}, {4, 3, 2, 7, 3}, {4, 2, 0, 5, 5}, {8, 5, 1, 4, 4}, {24, 1, 1, 9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    SCOPED_TRACE(c.x);
    // The 24-bit source is made by decoding an 8-bit one, the others are packed directly.
    Bytes source = c.bitCount == 24 ? bktest::Dib24Of(bktest::QtDecode(bktest::IndexedDib(17, 6, 8, 256)))
                                    : bktest::IndexedDib(17, 6, c.bitCount, c.bitCount == 1 ? 2 : 16);
    Dib in(source), out(CropDIB(in.Get(), c.x, c.y, c.width, c.height));
    ASSERT_TRUE(out);
    // y counts stored rows, which run bottom-up.
    const QImage expected =
        bktest::QtDecode(source).copy(static_cast<int>(c.x), static_cast<int>(6 - c.y - c.height),
                                      static_cast<int>(c.width), static_cast<int>(c.height));
    EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(out.Content()), expected));
    EXPECT_EQ(Field32(out.Content(), 24), 2953u);
  }
  // A rectangle reaching out of the image is cut to it; one wholly outside is refused.
  Dib in(bktest::IndexedDib(10, 4, 8, 256));
  Dib cut(CropDIB(in.Get(), 6, 1, 100, 100));
  // From x = 6 four of the ten columns remain, and from y = 1 three of the four rows.
  EXPECT_EQ(GetDIBWidth(cut.Get()), 4);
  EXPECT_EQ(GetDIBHeight(cut.Get()), 3);
  EXPECT_EQ(CropDIB(in.Get(), 10, 0, 1, 1), nullptr);
  // Here y + height wraps to 0 in 32 bits, so a bounds check on the plain sum would let it
  // through.
  EXPECT_EQ(CropDIB(in.Get(), 0, 0xFFFFFFFF, 1, 1), nullptr);
  EXPECT_EQ(CropDIB(in.Get(), 0, 0, 0, 1), nullptr);
  EXPECT_EQ(sink_.Texts(), std::vector<std::string>(3, "CropDIB: Keine DIB vorhanden!"));
}

// Checks both ways of turning grey: new 8-bit pixels from 24 bits, and a rewritten table for a
// palette image.
TEST_F(ConversionTest, GreyByTheWeightsOfTheEye) {
  const Bytes rgb = PackDib({2, 1, 24}, {}, {10, 200, 30, 255, 0, 128, 0, 0});
  Dib in(rgb), grey(GrayDIB(in.Get()));
  Bytes g = grey.Content();
  EXPECT_EQ(Field16(g, 14), 8);
  EXPECT_EQ(Field32(g, 32), 256u);
  EXPECT_EQ(g[40 + 4 * 77 + 2], 77) << "a grey ramp";
  // The first pixel gives 32790 >> 8 = 128.
  EXPECT_EQ(g[40 + 1024], (151 * 200 + 77 * 30 + 28 * 10) >> 8);
  // Bytes 255, 0, 128 are blue, green and red, which give 16996 >> 8 = 66.
  EXPECT_EQ(g[40 + 1025], (151 * 0 + 77 * 128 + 28 * 255) >> 8);

  // A palette image keeps its pixels; its colour table turns grey.
  const Bytes indexed = bktest::IndexedDib(3, 2, 4, 16);
  Dib pin(indexed), pgrey(GrayDIB(pin.Get()));
  Bytes pg = pgrey.Content();
  ASSERT_EQ(pg.size(), indexed.size());
  EXPECT_TRUE(std::equal(pg.begin() + 40 + 64, pg.end(), indexed.begin() + 40 + 64));
  const uint32_t c5 = bktest::TableColour(5);
  const int expected = (77 * (c5 >> 16) + 151 * ((c5 >> 8) & 0xFF) + 28 * (c5 & 0xFF)) >> 8;
  // Entry 5 starts 20 bytes into the table; its three channels must all hold the same grey.
  EXPECT_EQ((Bytes{pg[40 + 20], pg[41 + 20], pg[42 + 20]}), Bytes(3, static_cast<uint8_t>(expected)));
}

// The refusals of the entry checks, each with its operation's text.
TEST_F(ConversionTest, EachRefusalShowsItsOperationsText) {
  // Overwriting the header's size field with 12 is enough to make the block count as an OS/2
  // bitmap.
  Bytes os2 = PackDib({4, 4, 8}, {}, Bytes(16, 0));
  orv::WriteLE32(os2.data(), 12);
  const Bytes rle4 = PackDib({4, 4, 4, BI_RLE4, 16}, std::vector<uint32_t>(16), {0, 1});
  const Bytes rgb = PackDib({2, 2, 24}, {}, Bytes(16, 0));
  const Bytes eight = bktest::IndexedDib(2, 2, 8, 4);
  struct Case {
    // The operations differ in parameters and return type, so each is wrapped to take a handle and
    // return a pointer that is null on refusal. StretchDIB's result is cast for this, its 0
    // becoming null.
    std::function<void*(HGLOBAL)> call;
    const Bytes* input;  // null: a null handle
    const char* text;
  } cases[] = {
      {[](HGLOBAL d) { return CopyDIB(d); }, nullptr, "CopyDIB: Keine DIB vorhanden!"},
      {[](HGLOBAL d) { return CropDIB(d, 0, 0, 1, 1); }, &os2, "CropDIB: Keine Unterstützung für OS/2-Bitmaps!"},
      {[](HGLOBAL d) { return CropDIB(d, 0, 0, 1, 1); }, &rle4, "CropDIB: Keine Unterstützung für RLE-Bitmaps!"},
      {[](HGLOBAL d) { return RLEtoDIB(d); }, &eight, "RLEtoDIB: Es liegt keine RLE-Bitmap vor!"},
      {[](HGLOBAL d) { return GrayDIB(d); }, &rle4, "GrayDIB: Keine Unterstützung für RLE-Bitmaps!"},
      {[](HGLOBAL d) { return SmallSizeDIB(d); }, &rle4, "SmallSizeDIB: Es liegt eine RLE-DIB vor!"},
      {[](HGLOBAL d) { return DIB1To4(d); }, &eight, "DIB1To4: Es liegt keine 1-Bit-DIB vor!"},
      {[](HGLOBAL d) { return DIB4To8(d); }, &rle4, "DIB4to8: Es liegt eine RLE-DIB vor!"},
      {[](HGLOBAL d) { return DIB4To8(d); }, &os2, "DIB4To8: Keine Unterstützung für OS/2-Bitmaps!"},
      {[](HGLOBAL d) { return DIB8To24(d); }, &rgb, "DIB8To24: Es liegt keine 8-Bit-DIB vor!"},
      {[](HGLOBAL d) { return DIB16to24(d); }, &os2, "DIB16To24: OS/2 Bitmap wird nicht unterstützt!"},
      {[](HGLOBAL d) { return DIB16to24(d); }, &eight, "DIB16To24: Es liegt keine 16-Bit-DIB vor!"},
      {[](HGLOBAL d) { return DIB1To24(d); }, nullptr, "DIB1To24: Keine DIB vorhanden!"},
      {[](HGLOBAL d) { return DIB4To24(d); }, &eight, "DIB4To8: Es liegt keine 4-Bit-DIB vor!"},
      {[](HGLOBAL d) { return CreateDIBPalette(d); }, &os2, "CreateDIBPalette: Keine Unterstützung von OS/2 DIBs!"},
      {[](HGLOBAL d) { return reinterpret_cast<void*>(StretchDIB(winsys::GetDC(nullptr), d, nullptr, 0, 0, 2, 2)); },
       nullptr, "DrawDIB: Keine DIB vorhanden!"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of one below belongs to this call alone.
    sink_.shown.clear();
    Dib in(c.input ? bktest::ToHandle(*c.input) : nullptr);
    EXPECT_EQ(c.call(in.Get()), nullptr) << c.text;
    ASSERT_EQ(sink_.shown.size(), 1u) << c.text;
    // The text is compared literally, capitals included.
    EXPECT_EQ(sink_.shown[0].text, c.text);
    EXPECT_EQ(sink_.shown[0].caption, "BITMAPKIT.DLL");
    if (c.input) {
      EXPECT_EQ(in.Content(), *c.input) << "the input stays as it was";
    }
  }
}

}  // namespace
