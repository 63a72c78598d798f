// The separation file: created, written row by row, read back, its overview,
// and the refusals of bad headers and bad writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "api/handle_table.h"
#include "cut_file_reads.h"
#include "file_size_limit.h"
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "sep/sep_tarn_file.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

using Bytes = std::vector<BYTE>;

// ---- Test-side writers, from the byte layout ------------------------------------

void Put32(std::string& s, size_t off, uint32_t v) {
  // Low byte first: 0x01020304 is stored as 04 03 02 01. The string must already reach off + 4, as
  // nothing is grown here.
  for (int i = 0; i < 4; ++i) s[off + i] = static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, size_t off, uint16_t v) {
  s[off] = static_cast<char>(v);
  s[off + 1] = static_cast<char>(v >> 8);
}
void PutF(std::string& s, size_t off, float f) {
  // The float's bits are copied through memcpy, because reading a float through an integer pointer
  // is undefined in C++.
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(s, off, bits);
}
uint32_t Get32(const std::string& s, size_t off) {
  uint32_t v = 0;
  // Goes from the highest byte down, shifting the earlier ones up. The cast to BYTE matters where
  // char is signed: 0xF0 would otherwise widen to 0xFFFFFFF0 and overwrite the bytes gathered so
  // far.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<BYTE>(s[off + i]);
  return v;
}
float GetF(const std::string& s, size_t off) {
  uint32_t bits = Get32(s, off);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// PackBits as in TIFF: a repeat of n (2 .. 128) is 257 - n and the byte, a
// literal of n (1 .. 128) is n - 1 and the bytes.
Bytes Pack(const Bytes& in) {
  Bytes out;
  size_t i = 0;
  while (i < in.size()) {
    // Counts equal bytes from i on and stops at 128, the longest repeat one control byte can
    // express (257 - 128 = 129).
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<BYTE>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // A literal runs until two equal bytes follow each other, so that the pair can open the next
    // repeat. For 1 2 3 3 3 it takes 1 2, written as 01 01 02, and the next round writes 254 03.
    // At least one byte is taken, because a run of 1 means the next byte differs, so j - i - 1
    // cannot fall below 0.
    size_t j = i;
    while (j < in.size() && j - i < 128 && !(j + 1 < in.size() && in[j] == in[j + 1])) ++j;
    out.push_back(static_cast<BYTE>(j - i - 1));
    out.insert(out.end(), in.begin() + i, in.begin() + j);
    i = j;
  }
  return out;
}

// A plain 1-bit row, MSB first.
Bytes PlainRow(DWORD pixels, const std::function<bool(DWORD)>& set) {
  // Rounded up to whole bytes with the spare bits left 0: 333 pixels take 42 bytes. Pixel 10
  // becomes bit 0x20 of byte 1.
  Bytes row((pixels + 7) / 8, 0);
  for (DWORD p = 0; p < pixels; ++p)
    if (set(p)) row[p / 8] |= static_cast<BYTE>(0x80 >> (p % 8));
  return row;
}

// Builds the bytes of a separation file from the layout alone, so that the reader is checked
// against something its own writer did not produce. The defaults describe a sound file; a test
// changes single fields to make the header, the table and the data contradict each other.
struct SepFixture {
  DWORD pixels = 16;
  // Bit 0x0002 says that an overview is present; the tests set bit 0x0001 for compressed rows.
  WORD flags = 0x0002;
  LONG lData = -1;          // -1: right behind the overview
  DWORD overviewPos = 0;    // 0: right behind the table
  float resx = 10.0f, resy = 10.0f;
  DWORD drop = 0;
  DWORD rowsInHeader = 0;   // 0: the number of rows given
  std::vector<Bytes> rows;
  // Entries here win over the sizes of the rows, so the table can claim lengths the data does not
  // have.
  std::vector<WORD> lengths;  // empty: the rows' sizes

  // Lays out header, table of row lengths, overview and rows in that order. With six rows the
  // table ends at 268, the overview starts there and the rows start at 22768.
  std::string Build() const {
    const DWORD n = rowsInHeader ? rowsInHeader : static_cast<DWORD>(rows.size());
    const DWORD table = 256 + 2 * n;
    const DWORD ov = overviewPos ? overviewPos : table;
    // By default the room for an overview is kept even when the flags announce none; a test that
    // wants the rows right behind the table sets lData itself.
    const DWORD data = lData >= 0 ? static_cast<DWORD>(lData) : table + 22500;
    std::string s(256, '\0');
    Put32(s, 0, data);
    PutF(s, 4, 4.0f);
    Put32(s, 48, n);
    Put32(s, 52, pixels);
    Put32(s, 56, drop);
    PutF(s, 60, resx);
    PutF(s, 64, resy);
    Put16(s, 72, flags);
    Put32(s, 196, (flags & 2) ? ov : 0);
    s.resize(table);
    for (DWORD r = 0; r < n; ++r) {
      // An explicit length comes first, then the size of the row given, and 0 for rows that only
      // rowsInHeader claims.
      WORD len = r < lengths.size() ? lengths[r] : (r < rows.size() ? static_cast<WORD>(rows[r].size()) : 0);
      Put16(s, 256 + 2 * r, len);
    }
    if (flags & 2) {
      s.resize(ov, '\0');
      s.append(22500, '\x07');
    }
    s.resize(std::max<size_t>(s.size(), data), '\0');
    // Makes the rows start exactly at data, also when that lies inside the table or the overview:
    // lData = 260 with six rows keeps two table entries, cuts off the rest and puts the rows
    // there.
    s.resize(data);
    for (const Bytes& row : rows) s.append(row.begin(), row.end());
    return s;
  }
};

std::string LogText() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

// Drives CSepTarnFile directly, without the handle API, so each test takes the steps itself: open,
// ReadHeader, ReadRowlenInfo, and only then rows. OpenORV takes 1 for read-only and 0 for
// read-write.
class SepFileTest : public orvtest::HomeTest {
 protected:
  // With this setting at 0 WriteHeader reports success and leaves the file alone, so the tests
  // that look at the header on disk need it on.
  void SetUp() override { HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0); }

  std::string Name(const char* n = "pattern.SEP") const { return home_.File(n); }

  // Creates and writes the rows through the library, as the API does.
  void WriteThrough(const std::string& name, DWORD pixels, WORD flags, const std::vector<Bytes>& rows,
                    DWORD cache = 0) {
    // CreateORV lays the file out, and the open and the two reads load what WriteRow depends on. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    CSepTarnFile f(name.c_str());
    ASSERT_EQ(f.CreateORV(static_cast<DWORD>(rows.size()), pixels, flags, PUB_1BIT), 1);
    ASSERT_EQ(f.OpenORV(0), 1);
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.ReadRowlenInfo(), 1);
    if (cache) f.EnableWriteCache(cache, 0);
    // Rows must go in from 0 upwards without a gap, as WriteRow refuses a different order.
    for (DWORD r = 0; r < rows.size(); ++r) {
      // The copy below does not check its target, so a row handed in must not exceed 40000 bytes.
      CBuffer b(40000);
      std::copy(rows[r].begin(), rows[r].end(), b.GetData());
      ASSERT_EQ(f.WriteRow(r, b, static_cast<DWORD>(rows[r].size())), 1) << r;
    }
    ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
    // CreateORV left a table of zeros; the lengths collected by WriteRow have to reach the disk
    // before the close, or a later read could not find the rows.
    ASSERT_EQ(f.WriteRowlenInfo(), 1);
    ASSERT_EQ(f.WriteHeader(), 1);
    ASSERT_EQ(f.CloseORV(), 1);
  }

  // Reads a file with a new object, so that nothing remembered by the writer can hide a mistake on
  // disk. It uses EXPECT because ASSERT cannot leave a function that returns a value.
  std::vector<Bytes> ReadBack(const std::string& name, DWORD cache = 0) {
    std::vector<Bytes> out;
    CSepTarnFile f(name.c_str());
    EXPECT_EQ(f.OpenORV(1), 1);
    EXPECT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    EXPECT_EQ(f.ReadRowlenInfo(), 1);
    if (cache) {
      EXPECT_EQ(f.EnableReadCache(cache, 0), cache);
    }
    // dwPixelX is the number of rows here, not the pixels within a row.
    for (DWORD r = 0; r < f.GetHeader().dwPixelX; ++r) {
      CBuffer b(40000);
      DWORD len = 0;
      EXPECT_EQ(f.ReadRow(r, b, len, ROW_RAW), 1) << r;
      out.emplace_back(b.GetData(), b.GetData() + len);
    }
    return out;
  }
};

// Stripes of three set pixels in seven, moved by one pixel per row, and a diagonal on top.
// Neighbouring rows therefore differ, and a row read from its neighbour's position is noticed.
std::vector<Bytes> Picture(DWORD rows, DWORD pixels, bool compressed) {
  std::vector<Bytes> out;
  for (DWORD r = 0; r < rows; ++r) {
    Bytes row = PlainRow(pixels, [r](DWORD p) { return (p + r) % 7 < 3 || p == r; });
    out.push_back(compressed ? Pack(row) : row);
  }
  return out;
}

// ---- Create ------------------------------------------------------------------------

TEST_F(SepFileTest, CreatedFileHasItsLayout) {
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.CreateORV(1000, 200, 0x0001, PUB_1BIT), 1);
  const std::string s = orvtest::ReadFile(Name());
  ASSERT_EQ(s.size(), 24756u);  // header, 2000-byte table, overview; no rows yet
  EXPECT_EQ(Get32(s, 0), 24756u);
  EXPECT_EQ(GetF(s, 4), 4.0f);
  // Twelve bytes take in the terminating zero, so the string's end in the header is checked too.
  EXPECT_EQ(s.substr(8, 12), std::string("No Customer") + '\0');
  EXPECT_EQ(s.substr(28, 8), std::string("No Date") + '\0');
  EXPECT_EQ(Get32(s, 48), 1000u);
  EXPECT_EQ(Get32(s, 52), 200u);
  EXPECT_EQ(GetF(s, 60), 10.0f);
  EXPECT_EQ(GetF(s, 64), 10.0f);
  // CreateORV was given 0x01 and adds 0x02 itself, since it reserves the overview.
  EXPECT_EQ(static_cast<BYTE>(s[72]), 0x03);
  EXPECT_EQ(s.substr(168, 10), std::string("No Remark") + '\0');
  // The overview starts right behind the table: 256 + 2 * 1000.
  EXPECT_EQ(Get32(s, 196), 2256u);
  EXPECT_EQ(s.find_first_not_of('\0', 256), std::string::npos) << "table and overview are zero";
}

TEST_F(SepFileTest, CreateRefusesSizesTheReaderWouldRefuse) {
  // A zero in either size, and one size too large in each direction. The missing file afterwards
  // shows that a refusal leaves nothing on disk.
  for (auto [rows, pixels] : {std::pair<DWORD, DWORD>{0, 10}, {10, 0}, {384001, 10}, {10, 128001}}) {
    CSepTarnFile f(Name().c_str());
    EXPECT_EQ(f.CreateORV(rows, pixels, 0, PUB_1BIT), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_FALSE(std::filesystem::exists(Name())) << rows << " x " << pixels;
  }
}

// ---- Round trips ----------------------------------------------------------------------

TEST_F(SepFileTest, RowsReadBackPlainAndCompressed) {
  struct Case {
    WORD flags;
    DWORD writeCache;
    DWORD readCache;
  };
  // A row of 333 pixels takes 42 bytes, so the plain pattern has 5040: the read cache of 5000
  // cannot hold all of it and has to move, while 100000 is more than enough. The write cache of 1
  // byte is smaller than a single row.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 5000}, Case{1, 300, 100000}}) {
    const std::vector<Bytes> rows = Picture(120, 333, c.flags & 1);
    WriteThrough(Name(), 333, c.flags, rows, c.writeCache);
    EXPECT_EQ(ReadBack(Name(), c.readCache), rows) << c.flags << " " << c.writeCache << " " << c.readCache;

    // the table on disk holds the stored lengths, the rows follow the overview
    const std::string s = orvtest::ReadFile(Name());
    EXPECT_EQ(static_cast<BYTE>(s[256]) | (static_cast<BYTE>(s[257]) << 8), rows[0].size());
    // Header, 120 table entries of two bytes and the overview: 22996.
    const size_t data = 256 + 240 + 22500;
    EXPECT_EQ(Get32(s, 0), data);
    EXPECT_EQ(s.substr(data, rows[0].size()), std::string(rows[0].begin(), rows[0].end()));
  }
}

TEST_F(SepFileTest, RowPositionsFollowTheLengths) {
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.CreateORV(3, 80, 0, PUB_1BIT), 1);
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  CBuffer b(100);
  // 256 for the header, 22500 for the overview and two bytes for each of the three table entries.
  const DWORD data = 22756 + 6;
  ASSERT_EQ(f.WriteRow(0, b, 10), 1);
  // A row of length 0 is a valid row. It takes no room, so rows 1 and 2 share the position data +
  // 10.
  ASSERT_EQ(f.WriteRow(1, b, 0), 1);
  ASSERT_EQ(f.WriteRow(2, b, 7), 1);
  EXPECT_EQ(f.GetRowpos(0), data);
  EXPECT_EQ(f.GetRowpos(1), data + 10);
  EXPECT_EQ(f.GetRowpos(2), data + 10);
  EXPECT_EQ(f.GetRowlen(0), 10u);
  EXPECT_EQ(f.GetRowlen(1), 0u);
  EXPECT_EQ(f.GetRowlen(2), 7u);
  EXPECT_EQ(f.GetRealPatternLength(), 17u);
  // Row 3 is past the last one; its length is 0 and not something read from behind the table.
  EXPECT_EQ(f.GetRowlen(3), 0u);
}

TEST_F(SepFileTest, TwoFilesWrittenTogetherKeepTheirOwnPositions) {
  const std::vector<Bytes> a = Picture(20, 64, false);
  const std::vector<Bytes> b = Picture(30, 100, true);
  CSepTarnFile fa(Name("a.SEP").c_str()), fb(Name("b.SEP").c_str());
  for (auto [f, rows, pixels, flags] :
       {std::tuple{&fa, &a, 64u, WORD{0}}, std::tuple{&fb, &b, 100u, WORD{1}}}) {
    ASSERT_EQ(f->CreateORV(static_cast<DWORD>(rows->size()), pixels, flags, PUB_1BIT), 1);
    ASSERT_EQ(f->OpenORV(0), 1);
    ASSERT_EQ(f->ReadHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f->ReadRowlenInfo(), 1);
  }
  CBuffer buf(1000);
  // The files take turns row by row, so a write position shared between the two objects would put
  // rows into the wrong place. File a ends after 20 rows and is skipped from then on.
  for (DWORD r = 0; r < 30; ++r) {
    for (auto [f, rows] : {std::pair{&fa, &a}, std::pair{&fb, &b}}) {
      if (r >= rows->size()) continue;
      std::memcpy(buf.GetData(), (*rows)[r].data(), (*rows)[r].size());
      ASSERT_EQ(f->WriteRow(r, buf, static_cast<DWORD>((*rows)[r].size())), 1);
    }
  }
  for (CSepTarnFile* f : {&fa, &fb}) {
    // The header from CreateORV already holds the counts; only the row lengths still have to
    // replace the zeros in the table.
    ASSERT_EQ(f->WriteRowlenInfo(), 1);
    ASSERT_EQ(f->CloseORV(), 1);
  }
  EXPECT_EQ(ReadBack(Name("a.SEP")), a);
  EXPECT_EQ(ReadBack(Name("b.SEP")), b);
}

TEST_F(SepFileTest, HeaderWrittenBackKeepsTheParameters) {
  WriteThrough(Name(), 500, 0, Picture(1500, 500, false));
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  double width = 0;
  f.GetKGV()->GetParameter(KGV_ENG_REPEAT_WIDTH, width);
  // 500 pixels at the 10 per mm CreateORV fills in.
  EXPECT_DOUBLE_EQ(width, 50.0);
  f.GetKGV()->SetParameter(KGV_OPEN_AREA, 42.0, 1);
  // A changed parameter goes from the set to the header in memory and from there to the disk, so
  // KGVToHeader has to come before WriteHeader.
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.WriteHeader(), 1);
  ASSERT_EQ(f.CloseORV(), 1);
  const std::string s = orvtest::ReadFile(Name());
  EXPECT_EQ(GetF(s, 68), 42.0f);
  EXPECT_FLOAT_EQ(GetF(s, 92), 150.0f);  // three repeats of 50 mm
  EXPECT_EQ(ReadBack(Name()), Picture(1500, 500, false));
}

// The engrave width the operator set is held by the file and read back; a
// file without an engraving set starts with one repeat.
TEST_F(SepFileTest, AnEngraveWidthTheFileHoldsSurvivesTheRead) {
  WriteThrough(Name(), 500, 0, Picture(1500, 500, false));
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  double width = 0;
  f.GetKGV()->GetParameter(KGV_ENG_WIDTH, width);
  EXPECT_NEAR(width, 50.0, 1e-4) << "one repeat";
  // 3.25 is no multiple of the 50 mm repeat, so a width worked out anew from the repeats would be
  // noticed, and a float holds it exactly. Both states of endless are tried.
  for (WORD endless : {WORD{0}, WORD{1}}) {
    f.GetKGV()->SetParameter(KGV_ENDLESS, endless, 1);
    f.GetKGV()->SetParameter(KGV_ENG_WIDTH, 3.25, 1);
    ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.WriteHeader(), 1);
    // Reads the header again on the same object, which fills the set from the file and replaces
    // the value just put there.
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    f.GetKGV()->GetParameter(KGV_ENG_WIDTH, width);
    EXPECT_NEAR(width, 3.25, 1e-6) << "endless " << endless;
    EXPECT_FLOAT_EQ(f.GetHeader().fDruckbreite, 3.25f);
  }
  f.CloseORV();

  std::string s = orvtest::ReadFile(Name());
  // The 3.25 from the last round is still stored, but with this word at 0 the read ignores it and
  // falls back to one repeat.
  Put16(s, 80, 0);  // no engraving set in the file
  orvtest::WriteFile(Name(), s);
  CSepTarnFile fresh(Name().c_str());
  ASSERT_EQ(fresh.OpenORV(1), 1);
  ASSERT_EQ(fresh.ReadHeader(PARSET_ENGRAVER), 1);
  fresh.GetKGV()->GetParameter(KGV_ENG_WIDTH, width);
  EXPECT_NEAR(width, 50.0, 1e-4);
}

TEST_F(SepFileTest, WriteHeaderOffChangesNothing) {
  WriteThrough(Name(), 64, 0, Picture(5, 64, false));
  const std::string before = orvtest::ReadFile(Name());
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 0.0);
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  f.GetKGV()->SetParameter(KGV_OPEN_AREA, 42.0, 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  // Success is reported although nothing is written, so a caller cannot tell from the result
  // whether the header reached the disk.
  EXPECT_EQ(f.WriteHeader(), 1);
  f.CloseORV();
  EXPECT_EQ(orvtest::ReadFile(Name()), before);
}

TEST_F(SepFileTest, DefaultSpeedOffKeepsTheHeaderSpeed) {
  WriteThrough(Name(), 64, 0, Picture(5, 64, false));
  // Set before the header is read, so that both the first read and the one after the write take
  // place with the setting off.
  winsys::WriteProfileInt("Settings", "DefaultSpeed", 0);
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  f.GetKGV()->SetParameter(KGV_ENG_SPEED, 8.0, 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.WriteHeader(), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  double speed = 0;
  f.GetKGV()->GetParameter(KGV_ENG_SPEED, speed);
  EXPECT_DOUBLE_EQ(speed, 8.0);
  // The fallback is 1, so a 0 proves that the entry itself is still there after the reads and the
  // write.
  EXPECT_EQ(winsys::GetProfileInt("Settings", "DefaultSpeed", 1), 0);
}

TEST_F(SepFileTest, FileWithoutOverviewGetsOneBehindItsRows) {
  SepFixture fx;
  fx.flags = 0;
  fx.rows = Picture(4, 16, false);
  // Four table entries end at 264, and four rows of two bytes make the file 272 bytes long.
  fx.lData = 256 + 8;  // rows right behind the table, no room for an overview
  orvtest::WriteFile(Name(), fx.Build());
  const size_t length = fx.Build().size();

  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  EXPECT_NE(LogText().find("no Overview inside, filled now with black"), std::string::npos);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  // Position and flag are settled in memory before anything is written: the overview will start at
  // 272, the present end of the file, so the rows can stay where they are.
  EXPECT_EQ(f.GetHeader().dwOverviewPos, length);
  EXPECT_TRUE(f.GetHeader().wSepFlags & Ssepheader::kFlagOverview);
  ASSERT_EQ(f.WriteRowlenInfo(), 1);
  ASSERT_EQ(f.WriteHeader(), 1);
  f.CloseORV();
  EXPECT_EQ(orvtest::ReadFile(Name()).size(), length + 22500);
  EXPECT_EQ(ReadBack(Name()), fx.rows);
}

// Beside it: an overview that finds room for a part of itself only leaves
// the file as it was, header included, and goes behind the rows once there
// is room.
TEST_F(SepFileTest, AnOverviewThatCannotBeAppendedLeavesTheFileAsItWas) {
  SepFixture fx;
  fx.flags = 0;
  fx.rows = Picture(4, 16, false);
  fx.lData = 256 + 8;
  const std::string before = fx.Build();
  orvtest::WriteFile(Name(), before);
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  {
    // Only 100 of the overview's 22500 bytes fit under this limit, so the append breaks off
    // midway. The bytes already added have to be taken back and the header must not point to them.
    // The limit ends with this block.
    orvtest::FileSizeLimit limit(before.size() + 100);
    ORVERROR_ClearError();
    EXPECT_EQ(f.WriteHeader(), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  }
  EXPECT_TRUE(orvtest::ReadFile(Name()) == before);
  // The same object succeeds on a second try, so the failure must not have marked the overview as
  // written.
  ASSERT_EQ(f.WriteHeader(), 1);
  f.CloseORV();
  EXPECT_EQ(orvtest::ReadFile(Name()).size(), before.size() + 22500);
  EXPECT_EQ(ReadBack(Name()), fx.rows);
}

// ---- Overview -----------------------------------------------------------------------

TEST_F(SepFileTest, OverviewOfASmallPicture) {
  // 1500 rows at 10 per mm and 500 pixels at 10 per mm: ratio 3, 150 x 50
  auto set = [](DWORD row, DWORD pixel) { return ((row / 100) + (pixel / 50)) % 2 == 0 || pixel == 250; };
  for (WORD flags : {WORD{0}, WORD{1}}) {
    std::vector<Bytes> rows;
    for (DWORD r = 0; r < 1500; ++r) {
      Bytes row = PlainRow(500, [&](DWORD p) { return set(r, p); });
      rows.push_back(flags ? Pack(row) : row);
    }
    // Column 70 of the overview shows row 700, so that column has to stay background throughout.
    rows[700].clear();  // a row of length 0
    WriteThrough(Name(), 500, flags, rows);

    CSepTarnFile f(Name().c_str());
    ASSERT_EQ(f.OpenORV(1), 1);
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.ReadRowlenInfo(), 1);
    ASSERT_EQ(f.GenerateOverview(), 1);
    const BYTE* ov = f.GetOverviewBuffer()->GetData();
    for (DWORD c = 0; c < 150; ++c) {
      for (DWORD j = 0; j < 150; ++j) {
        // column c shows row 10 c; overview row j shows pixel 10 (49 - j): bottom to top
        BYTE expected = 239;
        // The order of the tests matters: 49 - j is unsigned and would wrap from j = 50 on, where
        // the picture has ended and background follows. For j = 24 the pixel is 250, which is set
        // in each pattern row, so that line is dark except at column 70.
        if (j < 50 && c != 70 && set(10 * c, 10 * (49 - j))) expected = 0;
        ASSERT_EQ(ov[j * 150 + c], expected) << "flags " << flags << " column " << c << " row " << j;
      }
    }
    DWORD w = 0, h = 0;
    EXPECT_EQ(f.GetOverviewBufferEx(&w, &h), f.GetOverviewBuffer());
    // The size handed back is that of the pattern, rows by pixels, and not the 150 x 50 the
    // picture takes up in the buffer.
    EXPECT_EQ(w, 1500u);
    EXPECT_EQ(h, 500u);
  }
}

TEST_F(SepFileTest, OverviewRefusesARowThatDoesNotDecode) {
  std::vector<Bytes> rows = Picture(10, 64, true);
  rows[0] = {0x05, 0xAA};  // a literal of six bytes with one present
  // WriteRow stores the row without decoding it, so the bad row shows up only when the overview is
  // made.
  WriteThrough(Name(), 64, 1, rows);
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(1), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  EXPECT_EQ(f.GenerateOverview(), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
}

// ---- Refusals -------------------------------------------------------------------------

TEST_F(SepFileTest, BadWritesAreRefusedAndWriteNothing) {
  // One write that has to be refused: the rows in before are stored first, then length bytes of
  // row are offered from a buffer of bufferSize bytes.
  struct Case {
    const char* what;
    WORD flags;
    bool readTables;
    std::vector<std::pair<DWORD, DWORD>> before;  // rows written first (row, length)
    DWORD row;
    DWORD length;
    DWORD bufferSize;
  };
  // 4 rows of 80 pixels: plain rows hold 10 bytes
  const Case cases[] = {
      {"before the row tables", 0, false, {}, 0, 10, 100},
      {"beyond the row count", 0, true, {{0, 10}, {1, 10}, {2, 10}, {3, 10}}, 4, 10, 100},
      {"out of order, skipping", 0, true, {{0, 10}}, 2, 10, 100},
      {"out of order, again", 0, true, {{0, 10}, {1, 10}}, 1, 10, 100},
      {"out of order, first row not 0", 0, true, {}, 1, 10, 100},
      {"longer than a plain row", 0, true, {}, 0, 11, 100},
      {"longer than a compressed row", 1, true, {}, 0, 32000, 40000},
      {"longer than its buffer", 1, true, {}, 0, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Name();
    CSepTarnFile f(name.c_str());
    ASSERT_EQ(f.CreateORV(4, 80, c.flags, PUB_1BIT), 1);
    ASSERT_EQ(f.OpenORV(0), 1);
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    // Without this step there are no row tables, and the very first write has to be refused.
    if (c.readTables) {
      ASSERT_EQ(f.ReadRowlenInfo(), 1);
    }
    CBuffer ok(100);
    std::memset(ok.GetData(), 0x5A, 100);
    for (auto [row, len] : c.before) ASSERT_EQ(f.WriteRow(row, ok, len), 1);
    // The state before the bad write: the file's bytes and the row's position and length, which
    // without tables have to read as 0. All of it must be the same afterwards.
    const std::string disk = orvtest::ReadFile(name);
    const DWORD pos = c.readTables ? f.GetRowpos(c.row) : 0;
    const DWORD len = c.readTables ? f.GetRowlen(c.row) : 0;

    ORVERROR_ClearError();
    CBuffer bad(c.bufferSize);
    // A different byte from the 0x5A of the good rows, so a stray write of this buffer would
    // change the file's content.
    std::memset(bad.GetData(), 0xC3, c.bufferSize);
    EXPECT_EQ(f.WriteRow(c.row, bad, c.length), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_EQ(orvtest::ReadFile(name), disk);
    EXPECT_EQ(f.GetRowpos(c.row), pos);
    EXPECT_EQ(f.GetRowlen(c.row), len);
    EXPECT_NE(LogText().find("refused"), std::string::npos);
    // the file goes on with the next row in order
    if (c.readTables && c.before.size() < 4) {
      // A refusal must not move the row expected next, which is the number of rows stored so far.
      // The length works out as 10 for a plain row and 1 for a compressed one.
      EXPECT_EQ(f.WriteRow(static_cast<DWORD>(c.before.size()), ok, 10 * (1 - c.flags) + c.flags), 1);
    }
    f.CloseORV();
  }
}

TEST_F(SepFileTest, BadReadsAreRefused) {
  WriteThrough(Name(), 80, 0, Picture(4, 80, false));
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(1), 1);
  CBuffer b(100), tiny(5);
  // Starts at 99 so that the 0 below can only come from the refused read, which has to reset the
  // length.
  DWORD len = 99;
  EXPECT_EQ(f.ReadRow(0, b, len, ROW_RAW), 0);  // before the tables
  EXPECT_EQ(len, 0u);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  EXPECT_EQ(f.ReadRow(4, b, len, ROW_RAW), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  // The row has 10 bytes and the buffer 5, so it is refused instead of being cut to fit.
  EXPECT_EQ(f.ReadRow(0, tiny, len, ROW_RAW), 0);
  // The refusals before it do not disturb the object: a row that exists can still be read.
  EXPECT_EQ(f.ReadRow(3, b, len, ROW_RAW), 1);
  EXPECT_EQ(len, 10u);
}

// A plain row is read straight into the caller's row: a file that ends inside
// a row must not hand out that row's missing bytes.
TEST_F(SepFileTest, AFileCutInsideAPlainRowGivesTheRowsBeforeTheCutAndRefusesTheRest) {
  SepFixture fx;
  // Gives rows of 20 bytes, so that a cut can fall inside one.
  fx.pixels = 160;
  fx.rows = Picture(6, fx.pixels, false);
  std::vector<std::string> rows;
  for (const Bytes& row : fx.rows) rows.emplace_back(row.begin(), row.end());
  cutfile::ExpectRowsUpToTheCut(Name(), fx.Build(), rows, 3);
}

TEST_F(SepFileTest, BadHeadersAreRefusedOnRead) {
  // Holds the expected result of three steps separately, because they are judged separately: a
  // refused header does not stop the row tables from loading or, with resolution 3, the overview
  // from being drawn.
  struct Case {
    const char* what;
    std::function<void(SepFixture&)> spoil;
    int header;     // ReadHeader's result
    int tables;     // ReadRowlenInfo's result
    DWORD error;    // the last error recorded
    int overview;   // GenerateOverview's result
  };
  auto base = [] {
    SepFixture fx;
    fx.pixels = 16;
    fx.rows = Picture(6, 16, false);
    return fx;
  };
  const Case cases[] = {
      {"sound", [](SepFixture&) {}, 1, 1, 0, 1},
      {"no pixels per row", [](SepFixture& f) { f.pixels = 0; }, 0, 1, ERR_BAD_SEPARATION_HEADER, 0},
      {"no rows", [](SepFixture& f) { f.rowsInHeader = 0; f.rows.clear(); }, 0, 0, ERR_BAD_SEPARATION_HEADER, 0},
      {"resolution 0", [](SepFixture& f) { f.resx = 0.0f; }, 0, 1, ERR_BAD_SEPARATION_HEADER, 0},
      {"resolution 3", [](SepFixture& f) { f.resy = 3.0f; }, 0, 1, ERR_BAD_SEPARATION_HEADER, 1},
      // the copy back through the set folds the drop into the row before the check
      {"drop beyond the row", [](SepFixture& f) { f.drop = 17; }, 1, 1, 0, 1},
      {"too many rows", [](SepFixture& f) { f.rowsInHeader = 384001; }, 0, 0, ERR_BAD_SEPARATION_HEADER, 0},
      {"data inside the table", [](SepFixture& f) { f.lData = 256 + 4; }, 1, 0, ERR_BAD_SEPARATION_HEADER, 0},
      {"table cut short", [](SepFixture& f) { f.rowsInHeader = 40000; f.flags = 0; f.lData = 256 + 80000; f.rows.clear(); },
       1, 0, ERR_FILE_READ, 0},
      {"rows beyond 4 GiB", [](SepFixture& f) {
         // 70000 rows of 65535 bytes come to 4587450000, more than a 32-bit position can hold.
         // Only the table claims them; the file has no row data.
         f.rowsInHeader = 70000;
         f.rows.clear();
         f.lengths.assign(70000, 65535);
       }, 1, 0, ERR_FILE_READ, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SepFixture fx = base();
    c.spoil(fx);
    std::string bytes = fx.Build();
    // Build writes the complete table, so the cut is made afterwards: 1000 of the 80000 table
    // bytes remain.
    if (std::string(c.what) == "table cut short") bytes.resize(256 + 1000);
    orvtest::WriteFile(Name(), bytes);
    ORVERROR_ClearError();

    CSepTarnFile f(Name().c_str());
    ASSERT_EQ(f.OpenORV(1), 1);
    EXPECT_EQ(f.ReadHeader(PARSET_ENGRAVER), c.header);
    if (c.header == 0) {
      EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    }
    // Cleared between the two steps, so that the code checked next belongs to ReadRowlenInfo.
    ORVERROR_ClearError();
    EXPECT_EQ(f.ReadRowlenInfo(), c.tables);
    if (c.tables == 0) {
      EXPECT_EQ(ORVERROR_GetLastError(), c.error);
      // A failed load must leave no half-filled tables behind, since rows would then be read or
      // written at made-up positions. Both directions are refused instead.
      EXPECT_FALSE(f.HasRowTables());
      CBuffer b(100);
      DWORD len = 0;
      EXPECT_EQ(f.ReadRow(0, b, len, ROW_RAW), 0);
      EXPECT_EQ(f.WriteRow(0, b, 1), 0);
    }
    EXPECT_EQ(f.GenerateOverview(), c.overview);
    f.CloseORV();
    EXPECT_EQ(orvtest::ReadFile(Name()), bytes) << "a read changes nothing";
  }
}

TEST_F(SepFileTest, ResolutionBelowRangeIsMendedInTheHeaderOnly) {
  SepFixture fx;
  fx.rows = Picture(6, 16, false);
  fx.resx = 3.0f;
  orvtest::WriteFile(Name(), fx.Build());
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(1), 1);
  // The read reports failure and yet changes the header in memory: 3 is raised to 5 there, while
  // the parameter set keeps the 3 from the file.
  EXPECT_EQ(f.ReadHeader(PARSET_ENGRAVER), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_BAD_SEPARATION_HEADER);
  EXPECT_EQ(f.GetHeader().fResx, 5.0f);
  double rx = 0;
  f.GetKGV()->GetParameter(KGV_RES_X, rx);
  EXPECT_DOUBLE_EQ(rx, 3.0);
}

// ---- Through the API -----------------------------------------------------------------

TEST_F(SepFileTest, ThroughTheHandleApi) {
  // The override outlives a single handle, so the previous factory is kept and put back at the end
  // of the test.
  patternio::FileFactory previous =
      patternio::OverrideFileClassForTests(patternio::FileClass::Separation, MakeSepTarnFile);
  const std::vector<Bytes> rows = Picture(50, 200, true);
  // The handle comes back ready for rows: no separate open, header read or table read is needed
  // before ORVFILE_WriteRow.
  HORV h = ORVFILE_CreateORVEx(Name().c_str(), 50, 200, 1, PUB_1BIT);
  ASSERT_NE(h, 0u);
  CBuffer b(1000);
  for (DWORD r = 0; r < rows.size(); ++r) {
    std::memcpy(b.GetData(), rows[r].data(), rows[r].size());
    ASSERT_EQ(ORVFILE_WriteRow(h, r, b, static_cast<DWORD>(rows[r].size())), 1);
  }
  // Writes the row lengths back as part of the close, which the direct tests do by hand. The
  // second handle depends on them.
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);

  HORV h2 = ORVFILE_GetHandle(Name().c_str());
  ASSERT_NE(h2, 0u);
  ASSERT_EQ(ORVFILE_OpenORVEx(h2, 1, PARSET_ENGRAVER), 1) << ORVERROR_GetLastError() << LogText();
  for (DWORD r = 0; r < rows.size(); ++r) {
    DWORD len = 0;
    ASSERT_EQ(ORVFILE_ReadRow(h2, r, b, len), 1);
    EXPECT_EQ(Bytes(b.GetData(), b.GetData() + len), rows[r]) << r;
  }
  ORVFILE_DeleteHandle(h2);
  patternio::OverrideFileClassForTests(patternio::FileClass::Separation, previous);
}

// ---- Stored data kept safe ------------------------------------------------------------

// Plain rows of 80 pixels hold 10 bytes, but WriteRow also stores shorter ones.
std::vector<Bytes> ShortPlainRows() {
  // Lengths 10, 0, 10 and 7, so the rows start 0, 10, 10 and 20 bytes into the data. A reader that
  // counted 10 bytes per row would look for the last one at 30, behind the 27 bytes there are.
  return {Bytes(10, 0x11), Bytes(), Bytes(10, 0x33), Bytes{0xF0, 1, 2, 3, 4, 5, 0x80}};
}

TEST_F(SepFileTest, CachedReadsOfShortPlainRowsGiveEachRowItsOwnBytes) {
  SepFixture fx;
  fx.pixels = 80;
  fx.rows = ShortPlainRows();
  orvtest::WriteFile(Name(), fx.Build());
  // Windows of one row, of two, and of the whole pattern. Reading starts at
  // the last row and goes round twice, so the window wraps to row 0 behind it.
  for (DWORD cache : {10u, 20u, 1000u}) {
    CSepTarnFile f(Name().c_str());
    ASSERT_EQ(f.OpenORV(1), 1);
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.ReadRowlenInfo(), 1);
    ASSERT_NE(f.EnableReadCache(cache, 0), 0u) << cache;
    for (DWORD i = 0; i < 8; ++i) {
      // Gives the order 3, 0, 1, 2, 3, 0, 1, 2.
      const DWORD r = (3 + i) % 4;
      CBuffer b(100);
      DWORD len = 99;
      ASSERT_EQ(f.ReadRow(r, b, len, ROW_RAW), 1) << cache << " row " << r;
      EXPECT_EQ(Bytes(b.GetData(), b.GetData() + len), fx.rows[r]) << cache << " row " << r;
    }
  }
}

TEST_F(SepFileTest, AShortPlainRowIsDrawnWithItsMissingPixelsUnset) {
  // The same picture once with a short row and once with that row padded.
  std::vector<Bytes> shortRows = ShortPlainRows();
  std::vector<Bytes> padded = shortRows;
  // Row 3 grows from 7 to 10 bytes with zeros, so its last 24 pixels are stored as unset instead
  // of being absent. Row 1 stays empty in both pictures.
  padded[3].resize(10, 0);
  std::vector<std::string> overviews;
  for (const auto& rows : {shortRows, padded}) {
    WriteThrough(Name(), 80, 0, rows);
    CSepTarnFile f(Name().c_str());
    ASSERT_EQ(f.OpenORV(1), 1);
    ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.ReadRowlenInfo(), 1);
    ASSERT_EQ(f.GenerateOverview(), 1) << LogText();
    const BYTE* ov = f.GetOverviewBuffer()->GetData();
    // Copied, because the buffer belongs to f, which ends with this round.
    overviews.emplace_back(ov, ov + CSepTarnFile::kOverviewBytes);
  }
  EXPECT_EQ(overviews[0], overviews[1]);
  // Two overviews without a single drawn pixel would be equal as well, so at least one has to be
  // there.
  EXPECT_NE(overviews[0].find('\0'), std::string::npos) << "the set pixels are drawn";
}

// Puts a complete plotter group into a separation file as a writer of the
// layout would, with values the parameter set keeps as they are.
void PutPlotterBlock(std::string& s) {
  Put16(s, 78, 3);    // plots done
  Put16(s, 82, 1);    // the plotter fields hold a complete set
  PutF(s, 128, 300.0f);
  PutF(s, 132, 200.0f);
  PutF(s, 136, 40.0f);
  PutF(s, 140, 100.0f);
  PutF(s, 144, 120.0f);
  PutF(s, 148, 5.0f);
  PutF(s, 152, 44.0f);
  PutF(s, 156, 90.0f);
  PutF(s, 160, 18.0f);
  Put16(s, 164, 2);
  PutF(s, 204, 2.5f);
  PutF(s, 208, 1.5f);
  // The new flag is or-ed to the low flag byte already stored, which keeps the overview bit from
  // CreateORV.
  Put16(s, 72, static_cast<uint16_t>(static_cast<BYTE>(s[72]) | Ssepheader::kFlagSep4Data));
}

TEST_F(SepFileTest, OpenAndCloseKeepTheStoredPlotterBlock) {
  patternio::FileFactory previous =
      patternio::OverrideFileClassForTests(patternio::FileClass::Separation, MakeSepTarnFile);
  WriteThrough(Name(), 64, 0, Picture(30, 64, false));
  // One open and close through the API first: from then on the engraver
  // fields and the derived values are what the library writes itself.
  HORV h0 = ORVFILE_GetHandle(Name().c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h0, 0, PARSET_ENGRAVER), 1);
  ASSERT_EQ(ORVFILE_CloseORVEx(h0), 1);
  std::string stored = orvtest::ReadFile(Name());
  // From here on stored is both what each round starts from and what it has to end with.
  PutPlotterBlock(stored);

  // Opened for engraving, with or without the parameter copy: not one byte changes.
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy);
    // Each round starts from the same bytes, so a change made by one way of opening cannot hide in
    // the next.
    orvtest::WriteFile(Name(), stored);
    HORV h = ORVFILE_GetHandle(Name().c_str());
    if (copy) {
      ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    } else {
      // Opens and reads the header in two separate calls instead of the combined
      // ORVFILE_OpenORVEx.
      ASSERT_EQ(ORVFILE_OpenORV(h, 0), 1);
      ASSERT_EQ(ORVFILE_ReadHeaderEx(h, PARSET_ENGRAVER), 1);
    }
    ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_EQ(orvtest::ReadFile(Name()), stored);
  }

  // Opened for plotting, the set sees the stored block and writes it back.
  orvtest::WriteFile(Name(), stored);
  HORV h = ORVFILE_GetHandle(Name().c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_PLOTTER), 1);
  double speed = 0, focus = 0, deltaX = 0;
  WORD count = 0;
  ORVFILE_GetParameter(h, KGV_PLOT_SPEED, speed);
  ORVFILE_GetParameter(h, KGV_PLOT_FOCUS, focus);
  ORVFILE_GetParameter(h, KGV_PLOT_START_DELTA_X, deltaX);
  ORVFILE_GetParameter(h, KGV_PLOT_COUNT, count);
  EXPECT_EQ(speed, 18.0);
  EXPECT_EQ(focus, 44.0);
  EXPECT_EQ(deltaX, 2.5);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_PLOT_VALID), 1);
  CREATEPARAMS params;
  // The close has to name the plotter set, as the open did, for the plotter fields to be the ones
  // taken back into the header.
  params.eParameterSet = PARSET_PLOTTER;
  ASSERT_EQ(ORVFILE_CloseORVStruct(h, &params), 1);
  const std::string back = orvtest::ReadFile(Name());
  // all plotter fields but the estimated time, which the set computes
  EXPECT_EQ(back.substr(78, 2), stored.substr(78, 2));
  EXPECT_EQ(back.substr(82, 2), stored.substr(82, 2));
  // Nine floats from 128 to 163 and the word at 164 make 38 bytes.
  EXPECT_EQ(back.substr(128, 38), stored.substr(128, 38));
  EXPECT_EQ(back.substr(204, 8), stored.substr(204, 8));
  patternio::OverrideFileClassForTests(patternio::FileClass::Separation, previous);
}

TEST_F(SepFileTest, TheFileKeepsItsNameWhateverThePathParameterSays) {
  WriteThrough(Name(), 64, 0, Picture(5, 64, false));
  const std::string before = orvtest::ReadFile(Name());
  CSepTarnFile f(Name().c_str());
  ASSERT_EQ(f.OpenORV(0), 1);
  ASSERT_EQ(f.ReadHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.ReadRowlenInfo(), 1);
  const std::string other = Name("other.GRT");
  f.GetKGV()->SetParameter(KGV_FILENAME, other.c_str(), 1);
  // The step that carries parameters into the header, and so the one where the foreign path could
  // reach the file object. Name and type both have to stay as they were.
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  EXPECT_EQ(f.GetName(), Name());
  EXPECT_EQ(f.GetFiletype(), FT_SEP);
  // The file is closed and opened again by name. Had the object taken over the parameter, the
  // reopen would look for other.GRT, and row 2 could not be read from there.
  ASSERT_EQ(f.TempClose(), 1);
  ASSERT_EQ(f.TempOpen(), 1);
  CBuffer b(100);
  DWORD len = 0;
  ASSERT_EQ(f.ReadRow(2, b, len, ROW_RAW), 1);
  EXPECT_EQ(Bytes(b.GetData(), b.GetData() + len), Picture(5, 64, false)[2]);
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(SepFileTest, CreateDoesNotReplaceAReadOnlyFile) {
  // Tests run as root, which the mode bits alone do not stop.
  WriteThrough(Name(), 64, 0, Picture(5, 64, false));
  const std::string before = orvtest::ReadFile(Name());
  ::chmod(Name().c_str(), 0444);
  // The handle is 0 and the old file keeps its content, so the refusal has to come before the
  // existing file is emptied.
  EXPECT_EQ(ORVFILE_CreateORVEx(Name().c_str(), 10, 64, 0, PUB_1BIT), 0u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_LOCKED);
  EXPECT_EQ(orvtest::ReadFile(Name()), before);
  ::chmod(Name().c_str(), 0644);
}

TEST_F(SepFileTest, RowsThatCannotReachAFullDiskFailTheClose) {
  const std::vector<Bytes> rows = Picture(40, 64, false);
  // Stores rows 0 to 38 and leaves out the last. At 8 bytes each they come to 312, far below the
  // cache of 100000, so they are still in memory when the close begins.
  auto writeAllButLast = [&](HORV h) {
    ORVFILE_EnableWriteCache(h, 100000, 0);
    CBuffer b(100);
    for (DWORD r = 0; r + 1 < rows.size(); ++r) {
      std::memcpy(b.GetData(), rows[r].data(), rows[r].size());
      ASSERT_EQ(ORVFILE_WriteRow(h, r, b, static_cast<DWORD>(rows[r].size())), 1);
    }
  };
  // Closing with write-back: fails before the table claims the rows, and the
  // handle stays for a second try once there is room.
  {
    HORV h = ORVFILE_CreateORVEx(Name().c_str(), 40, 64, 0, PUB_1BIT);
    ASSERT_NE(h, 0u);
    writeAllButLast(h);
    const std::string before = orvtest::ReadFile(Name());
    {
      // The limit is the file's present size, so not one more byte can be appended. It ends with
      // this block, which gives the second close its room.
      orvtest::FileSizeLimit full(before.size());
      EXPECT_EQ(ORVFILE_CloseORVEx(h), 0);
    }
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    // Byte for byte the same, the table included: it still holds zeros and does not claim rows
    // that are not there.
    EXPECT_EQ(orvtest::ReadFile(Name()), before);
    ORVERROR_ClearError();
    // The cached rows outlived the failed close, or this second one could not store them.
    ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
    std::vector<Bytes> expected = rows;
    // The row that was left out reads back with length 0.
    expected.back().clear();
    EXPECT_EQ(ReadBack(Name()), expected);
  }
  // Closing and deleting the handle report it too.
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    // Removed so that each round creates a new file.
    std::filesystem::remove(Name());
    ORVERROR_ClearError();
    HORV h = ORVFILE_CreateORVEx(Name().c_str(), 40, 64, 0, PUB_1BIT);
    ASSERT_NE(h, 0u);
    writeAllButLast(h);
    // Set after the rows went into the cache and kept to the end of the round, so the first write
    // to meet it is the one the close or the delete makes.
    orvtest::FileSizeLimit full(orvtest::ReadFile(Name()).size());
    EXPECT_EQ(how == 0 ? ORVFILE_CloseORV(h) : ORVFILE_DeleteHandle(h), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    ORVFILE_DeleteHandle(h);
  }
}

}  // namespace
