// The row buffer and the read and write caches, through the exports where
// the exports reach them, with the tests' raw-row format.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "raw_row_test_format.h"
#include "test_home.h"

namespace {

using rawrow::CRawRowFile;

// ---- CBuffer -----------------------------------------------------------------

TEST(RowBuffer, SizeSlackTagAndFill) {
  // Size and capacity differ: 100 bytes are asked for and 100 + 1024 = 1124 are held, the extra
  // 1024 being slack. The loop below walks the slack as well, so a new buffer must be zero up to
  // its capacity and not just up to its size.
  CBuffer b(100);
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(b.GetSize(), 100u);
  EXPECT_EQ(b.GetCapacity(), 1124u);
  EXPECT_EQ(b.GetTag(), 1);
  for (DWORD i = 0; i < 1124; ++i) ASSERT_EQ(b.GetData()[i], 0) << i;
  b.Fill(7, 0xAB);
  EXPECT_EQ(b.GetByte(6), 0xAB);
  EXPECT_EQ(b.GetByte(7), 0);
  // SetWord counts in words, not bytes: word 3 is bytes 6 and 7. It overwrites the 0xAB that Fill
  // left in byte 6, and the low byte 0x34 lands first.
  b.SetWord(3, 0x1234);
  EXPECT_EQ(b.GetByte(6), 0x34);
  EXPECT_EQ(b.GetWord(3), 0x1234);
  b.SetDword(1, 0xA1B2C3D4);
  EXPECT_EQ(b.GetDword(1), 0xA1B2C3D4u);
  // Outside the block nothing is touched and 0 is read.
  b.SetDword(281, 0xFFFFFFFF);
  // Index 281 is the first dword wholly past the capacity, since 281 x 4 = 1124. Byte 1124 below
  // is the same border counted in bytes.
  EXPECT_EQ(b.GetDword(281), 0u);
  EXPECT_EQ(b.GetByte(1124), 0);
}

// One factor handed to SetZoom and what the buffer must hold afterwards: the ratio as two 16-bit
// numbers, the flag that says which way round it is, and the factor itself.
struct ZoomCase {
  double factor;
  WORD num;
  WORD den;
  // 1 when the ratio stands for the reciprocal of the factor: 0.5 is held as 16385 / 8192, about
  // 2, with the flag set, while 2.0 is held as 16383 / 8192 with the flag clear.
  DWORD inverse;
  double stored;
};

// Zero, negative, NaN and infinite factors fall back to 1.0. Factors too large or too small for a
// ratio over 8192 end at 65534 / 1 or 65535 / 1, so that both parts still fit into a WORD.
TEST(RowBuffer, ZoomRatioFormAndFactorsWithoutOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ZoomCase cases[] = {
      {2.0, 16383, 8192, 0, 2.0},       {0.5, 16385, 8192, 1, 0.5},      {1.0, 16384, 16384, 1, 1.0},
      {0.0, 16384, 16384, 1, 1.0},      {-3.0, 16384, 16384, 1, 1.0},    {nan, 16384, 16384, 1, 1.0},
      {inf, 16384, 16384, 1, 1.0},      {3.0, 24575, 8192, 0, 3.0},      {1e6, 65534, 1, 0, 1e6},
      {1e-9, 65535, 1, 1, 1e-9},        {65536.0, 65534, 1, 0, 65536.0},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.factor);
    CBuffer b(10);
    b.SetZoom(c.factor);
    EXPECT_EQ(b.GetZoomNum(), c.num);
    EXPECT_EQ(b.GetZoomDen(), c.den);
    EXPECT_EQ(b.GetZoomInverse(), c.inverse);
    // Compared exactly, because the stored factor is kept apart from the rounded or limited ratio:
    // 1e6 stays 1e6 although its ratio stops at 65534 / 1.
    EXPECT_EQ(b.GetZoom(), c.stored);
  }
}

TEST(RowBuffer, ZoomAndBitUnpackingFillTheDestination) {
  CBuffer src(16), dst(64);
  for (DWORD i = 0; i < 16; ++i) src.SetByte(i, static_cast<BYTE>(10 + i));
  src.SetZoom(0.5);  // two output pixels per source pixel
  ASSERT_EQ(src.Zoom(dst, 32), TRUE);
  // Source byte i is 10 + i and fills two output bytes, so outputs 0 and 1 are 10 and outputs 30
  // and 31 are 25, the last source byte.
  for (DWORD i = 0; i < 32; ++i) EXPECT_EQ(dst.GetByte(i), 10 + i / 2) << i;

  CBuffer bits(2), bytes(16);
  bits.SetByte(0, 0xA0);  // pixels 0 and 2 set, MSB first
  bits.SetByte(1, 0x01);  // pixel 15 set
  ASSERT_EQ(bits.BitsToBytesPX(bytes, 16, 0xFF), TRUE);
  for (DWORD i = 0; i < 16; ++i) EXPECT_EQ(bytes.GetByte(i), (i == 0 || i == 2 || i == 15) ? 0xFF : 0) << i;
  // The same row compressed: a literal run of two bytes.
  CBuffer packed(3), unpacked(16);
  // The control byte holds the run length less one: 0x01 announces two literal bytes, the same
  // 0xA0 and 0x01 as in the uncompressed row above.
  packed.SetByte(0, 0x01);
  packed.SetByte(1, 0xA0);
  packed.SetByte(2, 0x01);
  ASSERT_EQ(packed.BitsToBytesLL(unpacked, 16, 0x80, 3), TRUE);
  for (DWORD i = 0; i < 16; ++i) EXPECT_EQ(unpacked.GetByte(i), (i == 0 || i == 2 || i == 15) ? 0x80 : 0) << i;
  // The last argument is the compressed length. 5000 bytes are more than the three-byte buffer has
  // even with its slack, so the call must return FALSE.
  EXPECT_EQ(packed.BitsToBytesLL(unpacked, 16, 0x80, 5000), FALSE);
}

// ---- Read cache ----------------------------------------------------------------

class CacheTest : public orvtest::HomeTest {
 protected:
  rawrow::ScopedTestClasses classes_;

  // Varying lengths run through 1 + (i x 37) mod 200: row 0 has 1 byte, row 1 has 38, row 6 has 23
  // and row 27 the longest, 200. A test that relies on the 200-byte row needs at least 28 rows.
  // fixedLength has no effect when varying is set.
  std::vector<std::string> MakeRows(DWORD rows, bool varying, DWORD fixedLength = 100) {
    std::vector<std::string> data;
    for (DWORD i = 0; i < rows; ++i) {
      DWORD length = varying ? 1 + (i * 37) % 200 : fixedLength;
      data.push_back(rawrow::PatternRow(i, length));
    }
    return data;
  }
  // Writes the rows as a file and opens it through the exports. The caller owns the returned
  // handle and deletes it at the end of the test. The check is EXPECT and not ASSERT because an
  // ASSERT can't be used in a function that returns a value.
  HORV OpenFixture(const std::string& name, const std::vector<std::string>& rows, bool varying) {
    std::string path = home_.File(name);
    rawrow::WriteFixture(path, rows, varying);
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 1);
    return h;
  }
  // Reaches the file object behind a handle, for the cache details the exports don't show. The
  // cast gives null if the handle belongs to another file class.
  static CRawRowFile* Raw(HORV h) { return dynamic_cast<CRawRowFile*>(patternio::LookupFile(h)); }
  // Takes the length from the caller and doesn't stop at zero bytes, so binary rows compare in
  // full.
  static std::string Row(const CBuffer& b, DWORD length) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), length);
  }
  std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

// Whatever the window holds, a read must deliver the row as written. The sizes are chosen around
// the row borders, and the order of reads forces refills forwards, backwards and across the end of
// the pattern.
TEST_F(CacheTest, CachedReadsEqualTheRowsInEveryOrderAndSize) {
  struct Case {
    bool varying;
    DWORD size;
  };
  // With 37 fixed rows of 100 bytes, 350 is three and a half rows, 3700 exactly the whole pattern
  // and 1000000 far more than it. The smallest varying size, 400, still holds the longest row of
  // 200 bytes.
  const Case cases[] = {{false, 350}, {false, 1000}, {false, 2550}, {false, 3700}, {false, 1000000},
                        {true, 400},  {true, 1500},  {true, 3001},  {true, 1000000}};
  const DWORD kRows = 37;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.varying ? "varying " : "fixed ") << c.size);
    std::vector<std::string> rows = MakeRows(kRows, c.varying);
    HORV h = OpenFixture("c.sep", rows, c.varying);
    // The export answers with the size asked for, even when the window uses less of it, as with
    // 350 bytes and rows of 100.
    ASSERT_EQ(ORVFILE_EnableReadCache(h, c.size, 1), c.size);
    CBuffer buffer(256);
    DWORD length = 0;
    // Three passes in order: the window refills and wraps past the last row.
    for (int pass = 0; pass < 3; ++pass) {
      for (DWORD r = 0; r < kRows; ++r) {
        ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1) << "row " << r;
        ASSERT_EQ(length, rows[r].size());
        ASSERT_EQ(Row(buffer, length), rows[r]) << "row " << r << " pass " << pass;
      }
    }
    // The fixed seed gives the same row sequence on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int i = 0; i < 400; ++i) {
      DWORD r = random() % kRows;
      ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1) << "row " << r;
      ASSERT_EQ(Row(buffer, length), rows[r]) << "random row " << r;
    }
    // A refresh from any row keeps what is delivered right.
    for (DWORD r : {36u, 0u, 17u}) {
      // The read after the refresh asks for the following row. For r = 36 that is (36 + 1) mod 37
      // = 0, which lies behind the wrap.
      ASSERT_EQ(ORVFILE_RefreshCache(h, r), 1);
      ASSERT_EQ(ORVFILE_ReadRow(h, (r + 1) % kRows, buffer, length), 1);
      ASSERT_EQ(Row(buffer, length), rows[(r + 1) % kRows]);
      // The refresh without a row number must leave the cache just as usable; row r + 2 is then
      // read, again modulo the row count.
      ASSERT_EQ(ORVFILE_RefreshCache(h), 1);
      ASSERT_EQ(ORVFILE_ReadRow(h, (r + 2) % kRows, buffer, length), 1);
      ASSERT_EQ(Row(buffer, length), rows[(r + 2) % kRows]);
    }
    EXPECT_FALSE(ORVERROR_IsError());
    ORVFILE_DeleteHandle(h);
  }
}

// The window is a ring over the rows: after the last row it goes on with row 0. Its last row
// number can therefore be smaller than its first.
TEST_F(CacheTest, TheWindowWrapsFromTheLastRowToRowZero) {
  HORV h = OpenFixture("w.sep", MakeRows(10, false, 300), false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 1000, 1), 1000u);
  CReadCache* cache = Raw(h)->GetReadCache();
  ASSERT_NE(cache, nullptr);
  // The window takes whole rows: three rows of 300 bytes fit into 1000, so 900 bytes are used and
  // 100 are left out.
  EXPECT_EQ(cache->GetMemorySize(), 900u);
  // Filling from row 8 takes rows 8, 9 and 0, which is why the last row number below is 0.
  ASSERT_EQ(ORVFILE_RefreshCache(h, 8), 1);
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 8u);
  EXPECT_EQ(ORVFILE_GetLastRowNrInCache(h), 0u);
  CBuffer buffer(300);
  DWORD length = 0;
  for (DWORD r : {8u, 9u, 0u}) {
    ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1);
    EXPECT_EQ(Row(buffer, length), rawrow::PatternRow(r, 300));
    // An unchanged first row shows that no refill took place, as a refill would start the window
    // at the row being read.
    EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 8u) << "row " << r << " came from the window";
  }
  // Row 1 is just outside the window 8, 9, 0. The read refills from the wanted row itself, so the
  // window becomes 1, 2, 3.
  ASSERT_EQ(ORVFILE_ReadRow(h, 1, buffer, length), 1);
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 1u);
  EXPECT_EQ(ORVFILE_GetLastRowNrInCache(h), 3u);
  EXPECT_EQ(Row(buffer, length), rawrow::PatternRow(1, 300));
  ORVFILE_DeleteHandle(h);
}

// When the size covers the pattern, the window holds the full ring of rows. It starts at whichever
// row was read first and then has no reason to move.
TEST_F(CacheTest, AWholePatternCacheNeverRefills) {
  HORV h = OpenFixture("whole.sep", MakeRows(10, false, 30), false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 5000, 1), 5000u);
  // The memory is cut down to the pattern: 10 rows of 30 bytes are 300, although 5000 were
  // allowed.
  EXPECT_EQ(Raw(h)->GetReadCache()->GetMemorySize(), 300u);
  CBuffer buffer(30);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRow(h, 4, buffer, length), 1);
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 4u);
  // The ring runs 4, 5 .. 9, 0 .. 3, so the last row is the one before the first.
  EXPECT_EQ(ORVFILE_GetLastRowNrInCache(h), 3u);
  for (DWORD r = 0; r < 10; ++r) {
    // 7 and 10 share no factor, so r x 7 mod 10 visits each row once in a jumping order: 0, 7, 4,
    // 1, 8, 5, 2, 9, 6, 3.
    ASSERT_EQ(ORVFILE_ReadRow(h, (r * 7) % 10, buffer, length), 1);
    EXPECT_EQ(Row(buffer, length), rawrow::PatternRow((r * 7) % 10, 30));
  }
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 4u);
  ORVFILE_DeleteHandle(h);
}

TEST_F(CacheTest, FillPositionsOutsideThePatternAreRefused) {
  HORV h = OpenFixture("p.sep", MakeRows(10, false, 300), false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 1000, 1), 1000u);
  CRawRowFile* f = Raw(h);
  // Accepted fill positions run from a up to and including a + t; the checks below take the values
  // on both sides of these borders.
  const DWORD a = f->DataStart(), t = f->DataTotal();
  EXPECT_EQ(f->FillAt(0, a + t), 1);  // the end wraps to the start of the data
  EXPECT_FALSE(ORVERROR_IsError());
  EXPECT_EQ(f->FillAt(0, a + t + 1), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_SEEK);
  EXPECT_EQ(ORVERROR_GetLastErrorSource(), "Cache");
  EXPECT_NE(Log().find("ReadCache::FillCache() wanted position out of the pattern"), std::string::npos);
  // Cleared because the next call must raise the same code: a leftover error would let that check
  // pass by itself.
  ORVERROR_ClearError();
  EXPECT_EQ(f->FillAt(0, a - 1), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_SEEK);
  ORVFILE_DeleteHandle(h);
}

TEST_F(CacheTest, RowsBeyondTheCountAndShortDestinationsAreRefusedUnread) {
  HORV h = OpenFixture("r.sep", MakeRows(10, false, 300), false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 1000, 1), 1000u);
  CReadCache* cache = Raw(h)->GetReadCache();
  // The 0x5A filling shows whether a refused read touched the destination; it is compared after
  // both refusals.
  std::vector<char> out(400, '\x5A');
  // Rows count from 0, so 10 is the first number past the end of a ten-row pattern.
  EXPECT_EQ(cache->ReadRow(10, out.data(), 400), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  ORVERROR_ClearError();
  // 299 is one byte less than the row. The third argument is the room in the destination, and the
  // row isn't cut to fit.
  EXPECT_EQ(cache->ReadRow(2, out.data(), 299), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  EXPECT_EQ(out, std::vector<char>(400, '\x5A'));
  EXPECT_EQ(ORVFILE_RefreshCache(h, 10), 0);
  ORVERROR_ClearError();
  // Through the export: a row buffer smaller than the row is not written into.
  CBuffer small(299);
  small.Fill(299, 0x5A);
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRow(h, 2, small, length), 0);
  EXPECT_EQ(small.GetByte(0), 0x5A);
  EXPECT_EQ(small.GetByte(298), 0x5A);
  ORVERROR_ClearError();
  // The same row with exactly 300 bytes of room succeeds. The refusal above was due to the size,
  // and the refused calls left the cache usable.
  EXPECT_EQ(cache->ReadRow(2, out.data(), 300), 1);
  EXPECT_EQ(std::string(out.data(), 300), rawrow::PatternRow(2, 300));
  ORVFILE_DeleteHandle(h);
}

// A window must hold at least the longest row. For varying rows the border is 200 bytes, the
// length of row 27, so 199 is refused and 200 accepted.
TEST_F(CacheTest, ACacheSmallerThanTheLongestRowIsNotMade) {
  struct Case {
    bool varying;
    DWORD size;
    DWORD expected;
  };
  // Varying rows here are 1 .. 200 bytes long; fixed rows 300.
  const Case cases[] = {{true, 150, 0}, {true, 199, 0}, {true, 200, 200}, {false, 299, 0}, {false, 300, 300},
                        {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.varying << " " << c.size);
    std::vector<std::string> rows = MakeRows(30, c.varying, 300);
    HORV h = OpenFixture("s.sep", rows, c.varying);
    // 0 is the answer when no cache was made. The pointer check below must agree with it.
    EXPECT_EQ(ORVFILE_EnableReadCache(h, c.size, 1), c.expected);
    EXPECT_EQ(Raw(h)->GetReadCache() != nullptr, c.expected != 0);
    // Without a cache the rows come straight from the file.
    CBuffer buffer(300);
    DWORD length = 0;
    for (DWORD r = 0; r < 30; ++r) {
      ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1);
      ASSERT_EQ(Row(buffer, length), rows[r]);
    }
    ORVFILE_DeleteHandle(h);
  }
}

// A window that could be read just in part must not pass as filled, or later reads would copy
// bytes that never came from the file.
TEST_F(CacheTest, AFailedFillDoesNotCountAsFilled) {
  std::vector<std::string> rows = MakeRows(20, false, 100);
  HORV h = OpenFixture("f.sep", rows, false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 500, 1), 500u);
  std::string path = home_.File("f.sep");
  std::string whole = orvtest::ReadFile(path);
  // The file now ends after two and a half rows while a fill wants five. Row 0 is still complete
  // on disk, yet reading it fails, because the window is read as a whole.
  ASSERT_EQ(::truncate(path.c_str(), rawrow::kHeader + 250), 0);
  CBuffer buffer(100);
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRow(h, 0, buffer, length), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  EXPECT_NE(Log().find("ReadCache::FillCache() readerror part 1"), std::string::npos);
  // Once the data is back, the next read fills again instead of copying the
  // half-read window.
  orvtest::WriteFile(path, whole);
  ORVERROR_ClearError();
  // Rows 0 and 1 lay before the cut and row 4 behind it, so both the part that had been read and
  // the missing part are checked.
  for (DWORD r : {0u, 1u, 4u}) {
    ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1);
    EXPECT_EQ(Row(buffer, length), rows[r]);
  }
  ORVFILE_DeleteHandle(h);
}

// For the read cache a different size builds a new cache at once, and its window starts out empty.
TEST_F(CacheTest, EnablingAgainReplacesTheCacheAndZeroSwitchesItOff) {
  HORV h = OpenFixture("e.sep", MakeRows(10, false, 100), false);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 300, 1), 300u);
  CBuffer buffer(100);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRow(h, 5, buffer, length), 1);
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 5u);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 400, 1), 400u);
  // The old window began at row 5. A first row of 0 shows that nothing was carried over from it.
  EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 0u);
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 0, 1), 0u);
  EXPECT_EQ(Raw(h)->GetReadCache(), nullptr);
  // With no cache there is nothing to refresh, and the export reports this as 0.
  EXPECT_EQ(ORVFILE_RefreshCache(h), 0);
  ORVFILE_DeleteHandle(h);
}

// The current position is the window offset of the row after the next one:
// the sum of the rows from the window's first up to it in ring order, also
// for a row outside the window, and 0 before the first fill and past the
// last row. Fixed rows place rows by arithmetic, varying ones by a table.
TEST_F(CacheTest, TheCurrentPositionIsTheWindowOffsetOfTheRowAfterTheNext) {
  for (bool varying : {false, true}) {
    SCOPED_TRACE(varying ? "varying rows" : "fixed rows");
    const DWORD kRows = 10;
    // Fixed rows give a window of three, which refills on the way. The ten varying rows come to
    // 875 bytes, so they fit into 1000 together and the window stays where the first read put it,
    // at row 8.
    const std::vector<std::string> rows = MakeRows(kRows, varying, 300);
    HORV h = OpenFixture("pos.sep", rows, varying);
    ASSERT_EQ(ORVFILE_EnableReadCache(h, 1000, 1), 1000u);
    EXPECT_EQ(ORVFILE_GetActReadCachePos(h), 0u) << "before the first fill";
    CBuffer buffer(300);
    DWORD length = 0;
    // Rows read in turn: each one inside the window or refilling it from itself.
    for (DWORD r : {8u, 0u, 9u, 4u, 5u, 6u, 2u, 7u}) {
      ASSERT_EQ(ORVFILE_ReadRow(h, r, buffer, length), 1);
      ASSERT_EQ(Row(buffer, length), rows[r]);
      // The position belongs to row r + 2. After row 8 that is 10, past the last row, so the loop
      // is skipped and 0 is expected.
      const DWORD first = ORVFILE_GetFirstRowNrInCache(h), at = r + 2;
      DWORD expected = 0;
      // With fixed rows, after row 0 the window starts at 8 and the wanted row is 2: rows 8, 9, 0
      // and 1 add up to 1200, more than the 900 bytes of the window. With varying rows the same
      // step gives 97 + 134 + 1 + 38 = 270.
      for (DWORD k = first; at < kRows && k != at; k = (k + 1) % kRows) expected += static_cast<DWORD>(rows[k].size());
      EXPECT_EQ(ORVFILE_GetActReadCachePos(h), expected) << "after row " << r << ", window from " << first;
    }
    ORVFILE_DeleteHandle(h);
  }
}

// ---- Write cache -----------------------------------------------------------------

class WriteCacheTest : public CacheTest {
 protected:
  // Creates a pattern and switches its write cache on. The handle goes to the caller, who closes
  // or deletes it; rows still waiting reach the disk at that point.
  HORV Create(const std::string& name, DWORD rows, DWORD length, DWORD cacheSize) {
    std::string path = home_.File(name);
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_CreateORV(h, rows, length, 0, PUB_GREY8), 1);
    EXPECT_EQ(ORVFILE_EnableWriteCache(h, cacheSize, 0), cacheSize);
    return h;
  }
  // Rows not named are zeros, because a created file already has its full data area. Comparing the
  // whole string also shows rows written too early or to a wrong place.
  std::string Expected(const std::vector<DWORD>& rowsInFile, DWORD rows, DWORD length) {
    std::string data(static_cast<size_t>(rows) * length, '\0');
    for (DWORD r : rowsInFile) data.replace(static_cast<size_t>(r) * length, length, rawrow::PatternRow(r, length));
    return data;
  }
  std::string Data(const std::string& name) { return orvtest::ReadFile(home_.File(name)).substr(rawrow::kHeader); }
  // The copy doesn't check the room, so the buffer must hold at least length bytes.
  static void Put(CBuffer& b, DWORD row, DWORD length) {
    std::string r = rawrow::PatternRow(row, length);
    std::copy(r.begin(), r.end(), b.GetData());
  }
};

// A size of at least one row gets 150 bytes on top: 300 gives a limit of 450. A size below the row
// length, such as 50 for rows of 100, gives 64150 instead. Without a valid cache the limit is 0,
// as for rows of 40000 bytes at size 1 or for row length 0.
TEST_F(WriteCacheTest, CapacityFromSizeAndRowLength) {
  CRawRowFile file(home_.File("cap.sep").c_str());
  struct Case {
    DWORD rowLength, size;
    bool valid;
    DWORD limit;
  };
  const Case cases[] = {{1000, 1, true, 64150}, {40000, 1, false, 0}, {100, 300, true, 450},
                        {100, 50, true, 64150}, {100, 0, true, 64150}, {0, 300, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowLength << " " << c.size);
    // The cache is built directly on the file object, which is declared outside the loop and so
    // outlives each cache made here.
    CWriteCache cache(&file, 10, 16, c.rowLength, c.size, 1);
    EXPECT_EQ(cache.IsValid() != 0, c.valid);
    EXPECT_EQ(cache.GetLimit(), c.limit);
  }
  EXPECT_NE(Log().find("Could not create Write Cache"), std::string::npos);
}

TEST_F(WriteCacheTest, RowsInOrderReachTheFileInBlocks) {
  HORV h = Create("order.sep", 10, 100, 300);
  const std::string path = home_.File("order.sep");
  CBuffer buffer(100);
  // Bytes of row data on disk after each row: rows 0 .. 3 fit into the 450
  // bytes, row 4 flushes them, row 8 the next four, the last row the rest.
  const DWORD onDisk[] = {0, 0, 0, 0, 400, 400, 400, 400, 800, 1000};
  std::vector<DWORD> written;
  for (DWORD r = 0; r < 10; ++r) {
    Put(buffer, r, 100);
    ASSERT_EQ(ORVFILE_WriteRow(h, r, buffer, 100), 1);
    written.push_back(r);
    // Because rows are written in order, the bytes on disk divided by 100 tell how many of the
    // first rows are out. After row 4 these are rows 0 .. 3, while row 4 itself waits.
    std::vector<DWORD> flushed(written.begin(), written.begin() + onDisk[r] / 100);
    EXPECT_EQ(Data("order.sep"), Expected(flushed, 10, 100)) << "after row " << r;
  }
  ORVFILE_DeleteHandle(h);
  EXPECT_EQ(Log().find("WriteCache is not empty"), std::string::npos);
}

TEST_F(WriteCacheTest, RowsOutOfOrderGoToTheirOwnPositions) {
  HORV h = Create("ooo.sep", 10, 100, 300);
  CBuffer buffer(100);
  // Row 5 after row 2 breaks the run, then 3 and 4 go back. Row 9 is the last row yet comes before
  // 6, 7 and 8, so writing it must not end the caching.
  const DWORD order[] = {0, 1, 2, 5, 3, 4, 9, 6, 7, 8};
  for (DWORD r : order) {
    Put(buffer, r, 100);
    ASSERT_EQ(ORVFILE_WriteRow(h, r, buffer, 100), 1) << r;
  }
  ORVFILE_CloseORV(h);
  EXPECT_EQ(Data("ooo.sep"), Expected({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, 100));
  ORVFILE_DeleteHandle(h);
}

TEST_F(WriteCacheTest, RowZeroWhileRowsWaitFlushesFirst) {
  HORV h = Create("zero.sep", 10, 100, 300);
  CBuffer buffer(100);
  for (DWORD r : {0u, 1u}) {
    Put(buffer, r, 100);
    ASSERT_EQ(ORVFILE_WriteRow(h, r, buffer, 100), 1);
  }
  buffer.Fill(100, 0x77);
  // Row 0 is written a second time while its first version still waits. The waiting rows go out
  // first, so the disk shows the first version here and the new one after closing.
  ASSERT_EQ(ORVFILE_WriteRow(h, 0, buffer, 100), 1);
  EXPECT_EQ(Data("zero.sep"), Expected({0, 1}, 10, 100));
  ORVFILE_CloseORV(h);
  std::string expected = Expected({1}, 10, 100);
  expected.replace(0, 100, std::string(100, '\x77'));
  EXPECT_EQ(Data("zero.sep"), expected);
  ORVFILE_DeleteHandle(h);
}

TEST_F(WriteCacheTest, WaitingRowsAreWrittenOnCloseAndOnDestruction) {
  for (bool byDelete : {false, true}) {
    SCOPED_TRACE(byDelete ? "delete" : "close");
    std::string name = byDelete ? "del.sep" : "close.sep";
    HORV h = Create(name, 10, 100, 1000);
    CBuffer buffer(100);
    for (DWORD r : {0u, 1u, 2u}) {
      Put(buffer, r, 100);
      ASSERT_EQ(ORVFILE_WriteRow(h, r, buffer, 100), 1);
    }
    // Three rows of 100 bytes stay below the cache's limit, so the data on disk is still zeros.
    EXPECT_EQ(Data(name), Expected({}, 10, 100));
    if (byDelete) {
      ORVFILE_DeleteHandle(h);
    } else {
      EXPECT_EQ(ORVFILE_CloseORV(h), 1);
    }
    EXPECT_EQ(Data(name), Expected({0, 1, 2}, 10, 100));
    ORVFILE_DeleteHandle(h);
  }
  // Temporary close writes them too.
  HORV h = Create("temp.sep", 10, 100, 1000);
  CBuffer buffer(100);
  Put(buffer, 0, 100);
  ASSERT_EQ(ORVFILE_WriteRow(h, 0, buffer, 100), 1);
  EXPECT_EQ(ORVFILE_TempClose(h), 1);
  EXPECT_EQ(Data("temp.sep"), Expected({0}, 10, 100));
  ORVFILE_DeleteHandle(h);
  EXPECT_EQ(Log().find("WriteCache is not empty"), std::string::npos);
}

// A row that can't fit into the buffer goes straight to the file. What waits is written before it,
// and caching goes on afterwards.
TEST_F(WriteCacheTest, ARowLargerThanTheBufferIsWrittenPastItInPlace) {
  std::string path = home_.File("large.bin");
  orvtest::WriteFile(path, std::string(2000, '\0'));
  CRawRowFile file(path.c_str());
  ASSERT_EQ(file.OpenORV(0), 1);
  CWriteCache cache(&file, 10, 0, 100, 200, 1);
  // 200 + 150 = 350, so the 400-byte row below can't fit even into an empty buffer.
  ASSERT_EQ(cache.GetLimit(), 350u);
  CBuffer small(100), large(1000);
  small.Fill(100, 0x11);
  large.Fill(1000, 0x22);
  ASSERT_EQ(cache.WriteRow(0, &small, 100, 0), 1);
  ASSERT_EQ(cache.WriteRow(1, &large, 400, 100), 1);
  ASSERT_EQ(cache.WriteRow(2, &small, 100, 500), 1);
  // Just the last small row waits; the first one was written before the large row passed by.
  EXPECT_EQ(cache.GetWaiting(), 100u);
  // Flushed by hand because the file is closed before the cache object goes out of scope.
  ASSERT_EQ(cache.Flush(), 1);
  file.CloseORV();
  std::string data = orvtest::ReadFile(path);
  EXPECT_EQ(data.substr(0, 100), std::string(100, '\x11'));
  EXPECT_EQ(data.substr(100, 400), std::string(400, '\x22'));
  EXPECT_EQ(data.substr(500, 100), std::string(100, '\x11'));
  EXPECT_EQ(data.substr(600), std::string(1400, '\0'));
}

TEST_F(WriteCacheTest, AFailedFlushKeepsTheRowsAndRefusesTheNext) {
  std::string path = home_.File("ro.bin");
  orvtest::WriteFile(path, std::string(1000, '\0'));
  CRawRowFile file(path.c_str());
  ASSERT_EQ(file.OpenORV(1), 1);  // read-only descriptor: writes fail
  CWriteCache cache(&file, 10, 0, 100, 300, 1);
  CBuffer b(100);
  ASSERT_EQ(cache.WriteRow(0, &b, 100, 0), 1);
  // Row 5 doesn't follow row 0, so the cache has to empty itself before taking it. That write
  // fails, row 5 is refused, and the 100 waiting bytes of row 0 are kept for another try.
  EXPECT_EQ(cache.WriteRow(5, &b, 100, 500), 0);
  EXPECT_EQ(cache.GetWaiting(), 100u);
  EXPECT_EQ(cache.Flush(), 0);
  EXPECT_EQ(cache.GetWaiting(), 100u);
}

// The write cache reacts differently from the read cache: a new size leaves the present cache in
// place, and repeating the stored size removes it.
TEST_F(WriteCacheTest, WriteCacheSizeRulesOfTheSharedEnable) {
  HORV h = Create("en.sep", 10, 100, 300);
  CBuffer buffer(100);
  Put(buffer, 0, 100);
  ASSERT_EQ(ORVFILE_WriteRow(h, 0, buffer, 100), 1);
  ASSERT_NE(Raw(h)->GetWriteCache(), nullptr);
  // A new size is stored; the cache in use stays.
  EXPECT_EQ(ORVFILE_EnableWriteCache(h, 500, 0), 500u);
  EXPECT_NE(Raw(h)->GetWriteCache(), nullptr);
  // The same size again removes it, after writing what waits.
  EXPECT_EQ(ORVFILE_EnableWriteCache(h, 500, 0), 500u);
  EXPECT_EQ(Raw(h)->GetWriteCache(), nullptr);
  EXPECT_EQ(Data("en.sep"), Expected({0}, 10, 100));
  ORVFILE_DeleteHandle(h);
}

}  // namespace
