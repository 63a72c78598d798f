// Writes the seed corpus of the harnesses: small valid files made by the
// library's own writers, and hand-made rows, texts, names and answers.
//   make_seeds <folder>   makes <folder>/<harness> for every harness

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "fastbits/fastbits.h"
#include "fuzz_home.h"
#include "image_fixture.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "layer_fixture.h"
#include "tagged_fixture.h"
#include "winsys/winsys.h"

namespace fs = std::filesystem;

namespace {

bool Save(const fs::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string Plain(DWORD row, DWORD bytes) {
  std::string out(bytes, '\0');
  for (DWORD j = 0; j < bytes; ++j) out[j] = static_cast<char>(j % 3 == 0 ? 0xFF : (row * 31 + j * 7) & 0xFF);
  return out;
}

// A pattern written row by row through the handle API and closed with its
// parameters written back (with the raster defaults, the engraver set writes
// a grey file's raster block); empty when the library refused.
std::string MakePattern(const std::string& name, DWORD rows, DWORD pixels, WORD flags, DWORD bytesPerRow,
                        bool packBits, bool raster = false, PUBTYPE pubType = PUB_GREY8) {
  const std::string path = orvfuzz::Home() + "/" + name;
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, flags, pubType);
  if (!h) return {};
  CBuffer row(2 * bytesPerRow + 16);
  for (DWORD r = 0; r < rows; ++r) {
    const std::string plain = Plain(r, bytesPerRow);
    DWORD length = bytesPerRow;
    if (packBits) {
      ASM_PackBitsEncode(reinterpret_cast<const BYTE*>(plain.data()), bytesPerRow, row.GetData(), row.GetSize(),
                         &length);
    } else {
      std::copy(plain.begin(), plain.end(), row.GetData());
    }
    if (!ORVFILE_WriteRow(h, r, row, length)) {
      ORVFILE_DeleteHandle(h);
      return {};
    }
  }
  CREATEPARAMS params;
  if (raster) {
    ORVFILE_CalcDefaultEngravingParameter(h);
    ORVFILE_CalcDefaultRasterParameter(h);
    params.eParameterSet = PARSET_ENGRAVER;
  }
  if (!ORVFILE_CloseORVStruct(h, &params)) return {};
  auto bytes = winsys::ReadWholeFile(path);
  fs::remove(path);
  return bytes ? *bytes : std::string();
}

// A long INI text: many sections, long keys and values, so that a save and a
// load handle more than a few lines.
std::string LongIni(int sections, int keys, size_t keyLength, size_t valueLength) {
  std::string text = "; written by the seed maker\n";
  for (int s = 0; s < sections; ++s) {
    text += "[Section" + std::to_string(s) + "]\n";
    for (int k = 0; k < keys; ++k)
      text += std::string(keyLength, static_cast<char>('a' + k % 26)) + std::to_string(k) + "=" +
              std::string(valueLength, static_cast<char>('0' + s % 10)) + "\n";
  }
  return text;
}

void Put16(std::string& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A multi-part seed as its harness splits it: the selector byte, the lengths
// of the header and the run list, the 50-byte header, the run list of
// {rows with data, empty rows} pairs, then the rows with data.
std::string MultiPartSeed(char selector, WORD bytesPerRow, const std::vector<std::pair<WORD, WORD>>& runs) {
  std::string header(50, '\0'), runList(4 * runs.size(), '\0'), rows;
  Put16(header, 2, static_cast<unsigned>(runs.size()));
  Put16(header, 6, 8u * bytesPerRow / 2);
  Put16(header, 8, bytesPerRow);
  Put16(header, 12, 40);
  Put16(header, 14, 8u * bytesPerRow);
  Put16(header, 36, 2500);
  DWORD dataRows = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    Put16(runList, 4 * i, runs[i].first);
    Put16(runList, 4 * i + 2, runs[i].second);
    dataRows += runs[i].first;
  }
  for (DWORD r = 0; r < dataRows; ++r) rows += Plain(r, bytesPerRow);
  std::string lengths(4, '\0');
  Put16(lengths, 0, static_cast<unsigned>(header.size()));
  Put16(lengths, 2, static_cast<unsigned>(runList.size()));
  return std::string(1, selector) + lengths + header + runList + rows;
}

// One answer chunk of the card harness: its length byte, then its bytes.
std::string Answer(const std::string& bytes) { return std::string(1, static_cast<char>(bytes.size())) + bytes; }

// A bitmap file written by the bitmap library: an 8-bit image with a grey or
// palette table, and what its converters make of it.
std::vector<std::pair<std::string, std::string>> BitmapFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  const int width = 13, height = 6;
  std::vector<BYTE> rows(width * height);
  for (int i = 0; i < width * height; ++i) rows[i] = static_cast<BYTE>((i * 37) & 0xFF);
  HGLOBAL eight = Create256ColDIB(rows.data(), width, height, nullptr);
  const std::string path = orvfuzz::Home() + "/seed.bmp";
  auto keep = [&](const char* name, HGLOBAL dib) {
    if (dib && WriteDIB(path.c_str(), dib)) {
      if (auto bytes = winsys::ReadWholeFile(path)) files.emplace_back(name, *bytes);
    }
    if (dib && dib != eight) winsys::GlobalFree(dib);
  };
  keep("eight", eight);
  keep("rgb", DIB8To24(eight));
  keep("one", DIB8To1(eight));
  keep("four", DIB8To4(eight));
  keep("half", SmallSizeDIB(eight));
  winsys::GlobalFree(eight);

  // Run-length coded by hand: runs, an absolute run, a delta, line and image ends.
  auto rle = [](int bitCount, const std::string& stream) {
    const uint32_t colours = bitCount == 8 ? 4 : 16;
    std::string file(54 + 4 * colours, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, static_cast<uint32_t>(file.size()));
    put32(14, 40);
    put32(18, 8);
    put32(22, 4);
    file[26] = 1;
    file[28] = static_cast<char>(bitCount);
    put32(30, bitCount == 8 ? 1 : 2);
    put32(46, colours);
    for (uint32_t i = 0; i < colours; ++i) put32(54 + 4 * i, 0x00102030u * i);
    file += stream;
    put32(2, static_cast<uint32_t>(file.size()));
    return file;
  };
  files.emplace_back("rle8", rle(8, std::string("\x03\x01\x00\x03\x01\x02\x03\x00\x00\x00\x00\x02\x02\x01"
                                                "\x04\x02\x00\x00\x08\x03\x00\x01", 22)));
  files.emplace_back("rle4", rle(4, std::string("\x05\x12\x00\x03\x34\x50\x00\x00\x00\x02\x03\x00"
                                                "\x02\x67\x00\x00\x08\xDE\x00\x01", 20)));
  // A fuzzing find: the same runs under a height of 33,554,436 rows, which the
  // early end of the image leaves empty.
  std::string tall = files.back().second;
  tall[22 + 3] = 2;
  files.emplace_back("rle4-tall", tall);
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  int failures = 0;
  auto keep = [&](const std::string& harness, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / harness);
    if (bytes.empty() || !Save(out / harness / name, bytes)) {
      std::fprintf(stderr, "no seed %s/%s\n", harness.c_str(), name.c_str());
      ++failures;
    }
  };

  keep("sep_file", "plain.SEP", MakePattern("plain.SEP", 6, 40, 0, 5, false));
  keep("sep_file", "packed.SEP", MakePattern("packed.SEP", 6, 40, 1, 5, true));
  keep("sep_file", "one.SEP", MakePattern("one.SEP", 1, 1, 0, 1, false));
  // Enough rows that a cache of a few rows refills and wraps.
  keep("sep_file", "rows.SEP", MakePattern("rows.SEP", 40, 64, 1, 8, true));
  keep("sep_file", "raster.SEP", MakePattern("raster.SEP", 8, 40, 0, 5, false, true));

  // The first byte of a colour seed picks the type and the parameter set
  // (type + 5 x set), as the harness reads it.
  const struct {
    const char* name;
    char type;
    DWORD bytesPerPixel;
  } colours[] = {{"grey.GRT", 0, 1}, {"pal.C08", 1, 1}, {"rgb.C15", 2, 2}, {"rgb.C24", 3, 4}, {"xyz.X24", 4, 4}};
  for (const auto& c : colours) {
    const std::string file = MakePattern(c.name, 4, 6, 0, 6 * c.bytesPerPixel, false);
    keep("colour_file", c.name, file.empty() ? file : std::string(1, c.type) + file);
  }
  // A grey file with its raster block, read with the engraver and the plotter set.
  const std::string raster = MakePattern("raster.GRT", 12, 16, 0, 16, false, true);
  keep("colour_file", "raster.GRT", raster.empty() ? raster : std::string(1, 0) + raster);
  keep("colour_file", "raster-plot.GRT", raster.empty() ? raster : std::string(1, 10) + raster);

  // The selector byte of the multi-part and raw harness: bit 0 multi-part,
  // bits 1 and 2 the parameter set. Raw seeds come from the library's writer
  // with their parameter block, one per pixel format.
  const struct {
    const char* name;
    PUBTYPE type;
    DWORD bytesPerRow;
  } raws[] = {{"c15.PUB", PUB_16BIT, 12}, {"grey.PUB", PUB_GREY8, 6}, {"pal.PUB", PUB_PAL8, 6},
              {"bits.PUB", PUB_1BIT, 1},  {"c24.PUB", PUB_32BIT, 24}};
  for (const auto& r : raws) {
    const std::string file = MakePattern(r.name, 4, 6, 0, r.bytesPerRow, false, true, r.type);
    keep("multipart_raw", r.name, file.empty() ? file : std::string(1, static_cast<char>(2 * (r.type % 3))) + file);
  }
  keep("multipart_raw", "runs.MST", MultiPartSeed(1, 4, {{3, 2}, {1, 0}, {0, 4}, {2, 1}}));
  keep("multipart_raw", "plot.MST", MultiPartSeed(1 | (PARSET_PLOTTER << 1), 2, {{6, 0}}));

  // The selector byte of the tagged harness: bits 0 and 1 the extension, bits
  // 2 and 3 the parameter set. The library never makes a tagged file: the
  // seeds come from the tests' writer, in both byte orders, plain and coded.
  const struct {
    const char* name;
    char selector;
    WORD bits;
    bool compressed, big, engraver;
  } tagged[] = {{"plain.D08", 0, 8, false, true, true},      {"packed.G08", 1, 8, true, false, true},
                {"packed.D16", 2, 16, true, true, false},    {"plain.G16", 3, 16, false, false, true},
                {"plot.D08", 0 | (PARSET_PLOTTER << 2), 8, true, true, true}};
  for (const auto& t : tagged) {
    tagfix::TaggedFile f;
    f.bitsPerPixel = t.bits;
    f.compressed = t.compressed;
    f.big = t.big;
    f.withEngraver = t.engraver;
    f.rows = tagfix::RandomPicture(6, 20, 7, 11);
    keep("tagged_file", t.name, std::string(1, t.selector) + tagfix::Build(f));
  }
  {
    // Overlays and designs with their own images and mask colours.
    tagfix::TaggedFile f;
    f.screens = 3;
    f.rows = tagfix::RandomPicture(6, 20, 11, 12);
    f.overlays = {{{2, 1}, {0, 1, 9}, {10, 100, 10, 100, 10, 40}, {0, 1, 2, 3, 0, 1}}};
    tagfix::MaskDesign plain, packed;
    plain.resX = 2.0;
    plain.rows = tagfix::RandomPicture(12, 20, 3, 13);
    plain.maskScreens = {2};
    packed.compressed = true;
    packed.rows = tagfix::RandomPicture(6, 20, 3, 14);
    packed.maskScreens = {1, 3};
    f.maskDesigns = {plain, packed};
    keep("tagged_file", "masks.D08", std::string(1, '\0') + tagfix::Build(f));
    f.bitsPerPixel = 16;
    keep("tagged_file", "masks.D16", std::string(1, '\2') + tagfix::Build(f));
  }

  // The selector byte of the layer harness: bits 0 and 1 the parameter set,
  // bits 2 to 4 the screens visited less one. The files come from the tests'
  // writer: with and without records, plain and coded, one to three pages.
  {
    layerfix::Record engraver = layerfix::InitialRecord();
    engraver.F64(16, 8.0).F64(24, 8.0).F64(48, 40.0).F64(72, 8.0).U32(84, 1).F64(144, 5.5).Text(998, "seed");
    const std::vector<layerfix::Record> records = {layerfix::InitialRecord(), engraver, layerfix::InitialRecord()};
    const struct {
      const char* name;
      char selector;
      std::vector<layerfix::Page> pages;
    } layers[] = {
        {"two.LYR", 1 << 2, {{"cyan", 20, 9, records, 4, 1}, {"magenta", 14, 6, {}, 4, 5}}},
        {"plain.LYR", 0, {{"", 12, 30, {}, 30, 1}}},
        {"plot.LYR", static_cast<char>(PARSET_PLOTTER | (2 << 2)),
         {{"a", 6, 5, records, 2, 8}, {"b", 6, 5, records, 5, 1}, {"c", 3, 7, {}, 1, 32773}}},
    };
    for (const auto& l : layers) {
      const std::string path = orvfuzz::Home() + "/seed.LYR";
      layerfix::WriteLayer(path, l.pages);
      const auto bytes = winsys::ReadWholeFile(path);
      fs::remove(path);
      keep("layer_file", l.name, bytes ? std::string(1, l.selector) + *bytes : std::string());
    }
    // What the harness once fed: a small file whose record claims a vertical
    // resolution that sized each cache slot at tens of megabytes, and a page
    // that only declares a million by a million pixels.
    layerfix::Record wide = layerfix::InitialRecord();
    wide.F64(16, 8.0).F64(72, 30000.0).U32(84, 1);
    const std::string path = orvfuzz::Home() + "/seed.LYR";
    layerfix::WriteLayer(path, {{"wide", 12, 30, {wide, wide, wide}, 30, 8}});
    const auto bytes = winsys::ReadWholeFile(path);
    fs::remove(path);
    keep("layer_file", "slots.LYR", bytes ? std::string(1, 0) + *bytes : std::string());
    keep("layer_file", "declared.LYR", std::string(1, 0) + layerfix::DeclaredSizeTiff(1000000, 1000000, 256));
    // Rows declared by the hundred thousand or millions of pixels wide over
    // strips of a few bytes: once a read cache of a hundred megabytes.
    keep("layer_file", "tall.LYR", std::string(1, 0) + layerfix::DeclaredSizeTiff(1000, 100000, 1000));
    keep("layer_file", "wide.LYR", std::string(1, 0) + layerfix::DeclaredSizeTiff(25000000, 160, 1));
  }

  // Size words (pixels, destination) and a source.
  const std::string bits[] = {
      std::string("\x28\x00\x05\x00\x04\xAA\x55\x00\xFF\x0F", 10),
      std::string("\x28\x00\x05\x00\xFC\x7E", 6),
      std::string("\x40\x00\x08\x00\x80\x02\x01\x02\x03\xFF\x00", 11),
      std::string("\x00\x10\x00\x02\x81\xAB", 6),
  };
  for (size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i) keep("bit_coding", "row" + std::to_string(i), bits[i]);

  keep("ini", "setup.ini", "[Values]\n80=1\n71=640.5\n\n[Texts]\n72=1,2,3\n\n[General]\nLanguage=1\n");
  keep("ini", "profile.ini", "; comment\r\n[Settings]\r\nDefaultSpeed=0\r\n[settings]\r\nkey=a=b\r\n");
  keep("ini", "sections.ini", LongIni(400, 6, 8, 16));
  keep("ini", "long-lines.ini", LongIni(4, 8, 600, 2000));
  keep("ini", "keys.ini", LongIni(1, 9000, 1, 1));

  // The parameter byte (index, + 101 for the unit setter, + 128 for inches), then the text.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const struct {
    const char* name;
    int parameter;
    std::string text;
  } texts[] = {
      {"speed", KGV_ENG_SPEED, "6.4"},          {"tiny", KGV_ENG_SPEED, tiny},
      {"huge", KGV_ENG_DROP, "1e999"},          {"exponent", KGV_ENG_FOCUS, "  +1.5E2 um"},
      {"comma", KGV_ENG_SPEED, "6,4"},          {"mode", KGV_ENG_MODE, "12abc"},
      {"negative", KGV_ENG_COUNT, "-3"},        {"wide", KGV_PIXEL_X, "99999999999999999999999"},
      {"remark", KGV_REMARK, "first screen"},   {"unit", KGV_ENG_REPEAT_WIDTH + 101, "25.4"},
      {"inch", 128 + KGV_ENG_RES_X, "254"},     {"long", KGV_ENG_WIDTH, "1." + std::string(1500, '7')},
  };
  for (const auto& t : texts) keep("param_text", t.name, std::string(1, static_cast<char>(t.parameter)) + t.text);

  // A flag byte (bit 0: the first backup name is taken), then the name.
  const std::string names[] = {
      "c:\\QUN_Repeats.txt", "\\Laserdata-1.txt", "/data/jobs/A.SEP", "pattern.grt",  "a.b.c",
      "noext",              "dir/",             "x:",               "name.000",     "*.SEP",
      "a[b].SEP",           "dir\\sub/mixed.C24", std::string(300, 'n') + ".GRT",
  };
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
    keep("file_name", "name" + std::to_string(i), std::string(1, static_cast<char>(i & 1)) + names[i]);

  // The device byte (0 .. 4 a class, 128 the exports), a fault byte, then one
  // answer per answering command (St, Gs, Ip, Ps, Ge, Gr, Gd, Tv, Rv, Rx, Gc,
  // Gh, Gt, Gf, Dk, Rn, Rp, Wd) and the drum delay list.
  const std::string usual = Answer(std::string("\x01\x08", 2)) + Answer("300") + Answer(std::string("\x04\x30\x30", 3)) +
                            Answer("05") + Answer("0") + Answer("20") + Answer("0") + Answer("222") + Answer("255") +
                            Answer("160") + Answer("123") + Answer("123456") + Answer("020") + Answer("050") +
                            Answer("QUN7702") + Answer("100") + Answer("640") + Answer("000") + "10,11,12,13";
  const std::string garbled = Answer("?#") + Answer("-12") + Answer("") + Answer("9x") + Answer("9999999") +
                              Answer(" 12 ") + Answer(std::string(31, '7')) + Answer("abc") + "1,,x";
  for (int kind : {0, 1, 2, 3, 4, 128}) {
    keep("card_answers", "usual" + std::to_string(kind), std::string(1, static_cast<char>(kind)) + '\0' + usual);
    keep("card_answers", "garbled" + std::to_string(kind), std::string(1, static_cast<char>(kind)) + '\x01' + garbled);
  }
  // The selector byte of the foreign harness: bits 0 and 1 the extension
  // (tif, png, jpg, bmp), bits 2 and 3 the turn, bit 4 grey, bit 5 a second
  // turn. The pictures come from the tests' writers.
  {
    using imagefix::Pattern;
    using imagefix::TiffPage;
    const std::string path = orvfuzz::Home() + "/seed.img";
    auto image = [&](const std::string& name, char selector) {
      const auto bytes = winsys::ReadWholeFile(path);
      fs::remove(path);
      keep("foreign_image", name, bytes ? std::string(1, selector) + *bytes : std::string());
    };
    std::vector<uint8_t> ramp(768);
    for (int i = 0; i < 768; ++i) ramp[i] = static_cast<uint8_t>(255 - i / 3);
    imagefix::WriteTiff(path, {TiffPage{Pattern(13, 9, 1), 0}});
    image("white.tif", 0);
    TiffPage packed{Pattern(13, 9, 1), 1};
    packed.compression = 32773;
    imagefix::WriteTiff(path, {packed});
    image("packbits.tif", 1 << 2);
    TiffPage lzw{Pattern(9, 7, 8), 1, 300, 300, 3};
    lzw.compression = 5;
    imagefix::WriteTiff(path, {lzw, TiffPage{Pattern(5, 4, 24), 2}});
    image("lzw-pages.tif", 0x10 | (2 << 2));
    imagefix::WriteTiff(path, {TiffPage{Pattern(6, 5, 8), 3}});
    image("palette.tif", 0x20);
    imagefix::WriteTiff(path, {TiffPage{Pattern(5, 4, 24), 2}});
    image("rgb.tif", 3 << 2);
    imagefix::WritePng(path, Pattern(9, 6, 8), 3937);
    image("grey.png", 1);
    imagefix::WriteJpeg(path, Pattern(16, 8, 8), 1, 300);
    image("grey.jpg", 2 | 0x20);
    imagefix::WriteBmp(path, Pattern(7, 5, 8), ramp, true);
    image("top.bmp", 3 | 0x10);
  }

  // Graph files: 256 levels; a depth list that rises, one that falls back.
  {
    std::string levels;
    for (int i = 0; i < 256; ++i) levels += std::to_string(1000 + (i * 7) % 256).substr(1) + "\r\n";
    keep("graph_file", "levels.gph", levels);
    std::string depths;
    for (int step = 0; step < 4096; step += 16) depths += std::to_string(step * 7) + "\n";
    keep("graph_file", "rising.gpm", depths);
    keep("graph_file", "short.gpm", "0\n10\n30\n20\n300\n-5\n70000\n");
  }

  keep("repeat_list", "QUN_Repeats.txt", "640 standard\n914.4 large\r\n\n-1 below\n0 zero\n1e400 huge\nnone\n 320.5\n");
  keep("repeat_list", "long.txt", std::string(300, '7') + " long\n" + "12,5 comma\n0x1A hex\nnan\ninf\n");

  // Threshold tiles: plain and binary grey maps with comments.
  {
    std::string plain = "P2\n# cell\n4 4\n15\n";
    for (int i = 0; i < 16; ++i) plain += std::to_string((i * 7) % 16) + (i % 4 == 3 ? "\n" : " ");
    keep("threshold_tile", "plain.pgm", plain);
    std::string binary = "P5 8 8 254\n";
    for (int i = 0; i < 64; ++i) binary += static_cast<char>((i * 37) % 255);
    keep("threshold_tile", "binary.pgm", binary);
    keep("threshold_tile", "wide.pgm", "P5\n256 1\n255\n" + std::string(256, '\x80'));
  }

  // Status frames of the laser controller: three that its checksum closes,
  // one that it does not, and a cut one.
  {
    auto frame = [](std::initializer_list<int> words) {
      std::string out;
      unsigned sum = 7849;
      for (int w : words) {
        out += static_cast<char>(w & 0xFF);
        out += static_cast<char>((w >> 8) & 0xFF);
        sum += static_cast<unsigned>(w) & 0xFFFF;
      }
      out += static_cast<char>(sum & 0xFF);
      out += static_cast<char>((sum >> 8) & 0xFF);
      return out;
    };
    const std::string good = frame({1000, 2000, 3000, 990, 2010, 2995, 40, 50, 60, 215, 0x80}) +
                             frame({0, 0, 0, 0, 0, 0, 0, 0, 0, -40, 0}) +
                             frame({4095, 4095, 4095, -1, -32768, 32767, 0, 0, 0, 0, 0x7F});
    std::string bad = frame({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    bad[22] = static_cast<char>(bad[22] ^ 1);
    keep("laser_status", "frames", good + bad + good.substr(0, 10));
    // A stream as a line delivers it: entered in a frame's tail, a damaged
    // frame and garbage between good ones, and a flood longer than a round holds.
    keep("laser_status", "stream", std::string(1, '\x07') + good.substr(14, 10) + good + bad + "\xA9\x1E\x00" + good);
    std::string flood = "\x10";
    for (int n = 0; n < 70; ++n) flood += frame({2300, 2300, 2300, 0, 0, 0, 0, 0, 0, n, 0});
    keep("laser_status", "flood", flood);
  }

  for (const auto& [name, bytes] : BitmapFiles()) keep("bmp_file", name, bytes);
  // The imaging library reads the same files with a codec of its own.
  for (const auto& [name, bytes] : BitmapFiles()) keep("imaging_bmp", name, bytes);
  return failures ? 1 : 0;
}
