#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "screener/screener.h"

namespace {

using enginetest::EngineTest;
using Bytes = std::vector<BYTE>;

// An engine whose rows come from the test instead of a pattern file.
class RowEngine : public CEngTheFiles {
 public:
  using CEngTheFiles::dwEmptyRowAfterRaster;
  using CEngTheFiles::dwEmptyRowBeforeRaster;
  using CEngTheFiles::dwEmptyRowSEP;
  using CEngTheFiles::dwSEPRowWithWrongRowlenInfo;
  using CEngTheFiles::m_adwRow;
  using CEngTheFiles::m_adwRowLen;
  using CEngTheFiles::m_bRowStateVariant;
  using CEngTheFiles::m_dbEngBegin;
  using CEngTheFiles::m_dbEngWidth;
  using CEngTheFiles::m_dbFileResX;
  using CEngTheFiles::m_dbFileResY;
  using CEngTheFiles::m_dbHeight;
  using CEngTheFiles::m_dbRepeatHeight;
  using CEngTheFiles::m_dbRepeatWidth;
  using CEngTheFiles::m_dbResX;
  using CEngTheFiles::m_dbResY;
  using CEngTheFiles::m_dwModeFlagB;
  using CEngTheFiles::m_dwPixelX;
  using CEngTheFiles::m_dwPixelY;
  using CEngTheFiles::m_dwPulsesPerTurn;
  using CEngTheFiles::m_dwRepeatOffset;
  using CEngTheFiles::m_dwRowCounter;
  using CEngTheFiles::m_dwRowPixels;
  using CEngTheFiles::m_dwRowShift;
  using CEngTheFiles::m_dwRowsToEngrave;
  using CEngTheFiles::m_qwSetPixels;
  using CEngTheFiles::m_wEngMode;
  using CEngTheFiles::m_wFileType;
  using CEngTheFiles::m_wRepeats;
  using CEngTheFiles::m_wRowPixels;
  using CEngTheFiles::m_wRowsCompressed;

  RowEngine() : buffer1_(128150), buffer2_(128150) { SetRowBuffers(&buffer1_, &buffer2_); }

  Bytes row;  // what the next read gives
  BOOL ReadPatternRow(CBuffer* buffer, DWORD* length) override {
    *length = 0;
    if (m_adwRowLen[2] == 0) return FALSE;
    std::copy(row.begin(), row.end(), buffer->GetData());
    *length = static_cast<DWORD>(row.size());
    return TRUE;
  }
  Bytes Row1(DWORD n) const { return Bytes(buffer1_.GetData(), buffer1_.GetData() + n); }

 private:
  CBuffer buffer1_, buffer2_;
};

// The walk: 6 rows of a 4 mm repeat at 2 rows/mm engraved, file 1.5 rows/mm,
// begin 3 mm: every value is exact in binary, so the source row of engraved
// row k is floor((4.5 + k x 0.75) mod 6) without rounding doubt.
TEST_F(EngineTest, TheWindowWalksTheSourceRowsFromTheBeginAndWraps) {
  RowEngine e;
  e.m_wFileType = FT_GRT;
  e.m_dwPixelX = 6;
  e.m_dwPixelY = 33;
  e.m_dbRepeatWidth = 4.0;
  e.m_dbResX = 2.0;
  e.m_dbFileResX = 1.5;
  e.m_dbEngBegin = 3.0;
  e.m_dbEngWidth = 10.0;  // 20 rows
  auto source = [](long k) { return static_cast<DWORD>(std::fmod(4.5 + k * 0.75, 6.0)); };
  ASSERT_TRUE(e.CalcNextRowInit());
  EXPECT_EQ(e.m_dwRowsToEngrave, 20u);
  for (int i = 3; i < 7; ++i) EXPECT_EQ(e.m_adwRow[i], source(i - 3)) << i;
  bool wrapped = false;
  for (long k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(e.CalcNextRowPosition());
    for (int i = 2; i < 7; ++i) EXPECT_EQ(e.m_adwRow[i], source(k + i - 2)) << "entry " << i;
    EXPECT_EQ(e.m_adwRowLen[6], k + 4 < 20 ? 33u : 0u);
    wrapped |= k > 0 && e.m_adwRow[2] < e.m_adwRow[1];
    ++e.m_dwRowCounter;
  }
  EXPECT_EQ(source(0), 4u);
  EXPECT_TRUE(wrapped);

  // 3 rows: the rows ahead up to the third have a length, the fourth none.
  e.m_dbEngWidth = 1.5;
  ASSERT_TRUE(e.CalcNextRowInit());
  EXPECT_EQ(e.m_dwRowsToEngrave, 3u);
  EXPECT_EQ((std::vector<DWORD>(e.m_adwRowLen + 3, e.m_adwRowLen + 7)), (std::vector<DWORD>{33, 33, 33, 0}));
}

TEST_F(EngineTest, RowStateFollowsTheWindowLengths) {
  struct Case {
    WORD mode;
    BOOL variant;
    DWORD len[6];
    WORD state;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 9, 0, 0, 0}, 0}, {1, 1, {0, 9, 9, 9, 0, 0}, 0},
      {3, 0, {9, 9, 9, 9, 9, 9}, 0}, {4, 0, {0, 0, 0, 0, 0, 0}, 0},
      // plain rule: L1..L3 set; L0 set: middle unless L4 ends; L0 clear: first when L4, L5
      {2, 0, {9, 9, 9, 9, 9, 0}, 0}, {2, 0, {9, 9, 9, 9, 0, 0}, 2},
      {5, 0, {0, 9, 9, 9, 9, 9}, 1}, {5, 0, {0, 9, 9, 9, 9, 0}, 2},
      {2, 0, {9, 0, 9, 9, 9, 9}, 2}, {2, 0, {9, 9, 9, 0, 9, 9}, 2},
      // variant: L2 set; L1 set: middle unless L3 ends; L1 clear: first when L3, L4
      {2, 1, {0, 9, 9, 9, 0, 0}, 0}, {2, 1, {0, 9, 9, 0, 0, 0}, 2},
      {5, 1, {0, 0, 9, 9, 9, 0}, 1}, {5, 1, {0, 0, 9, 9, 0, 0}, 2},
      {2, 1, {9, 9, 0, 9, 9, 9}, 2},
  };
  RowEngine e;
  for (const Case& c : cases) {
    e.m_wEngMode = c.mode;
    e.m_bRowStateVariant = c.variant;
    std::copy(c.len, c.len + 6, e.m_adwRowLen);
    EXPECT_EQ(e.GetRowState(), c.state) << "mode " << c.mode << " variant " << c.variant << " L0 " << c.len[0]
                                        << c.len[1] << c.len[2] << c.len[3] << c.len[4] << c.len[5];
  }
}

TEST_F(EngineTest, RepeatOffsetWrapsToTheTurn) {
  struct Case {
    DWORD offset, shift;
    WORD rowPixels;
    DWORD pulses;
    DWORD want;
  };
  const Case cases[] = {
      {0, 30, 100, 200, 30},    // plain advance
      {90, 30, 100, 200, 20},   // past the row: modulo row pixels
      {70, 27, 100, 200, 0},    // 97 is within 5 of the row
      {70, 26, 100, 200, 0},    // 96 too
      {70, 25, 100, 200, 95},   // 95 is not
      {10, 187, 1000, 200, 0},  // 197 modulo row pixels, within 5 of the turn
      {10, 290, 1000, 200, 100},
      {10, 30, 0, 0, 40},  // no divisor: unchanged, no trap
  };
  RowEngine e;
  for (const Case& c : cases) {
    e.m_dwRepeatOffset = c.offset;
    e.m_dwRowShift = c.shift;
    e.m_wRowPixels = c.rowPixels;
    e.m_dwPulsesPerTurn = c.pulses;
    e.m_adwRow[1] = 5;
    e.m_adwRow[2] = 0;  // the pattern started over
    e.WrapRepeatRow();
    EXPECT_EQ(e.m_dwRepeatOffset, c.want) << c.offset << " + " << c.shift;
    e.m_adwRow[2] = 6;
    e.WrapRepeatRow();
    EXPECT_EQ(e.m_dwRepeatOffset, c.want) << "no wrap, no change";
    e.m_adwRow[1] = 6;  // the same row again
    e.WrapRepeatRow();
    EXPECT_EQ(e.m_dwRepeatOffset, c.want) << "the same row, no change";
  }
}

// Keep-grey raster of the same size: the rastered row is the rotated,
// repeated, curve-mapped row itself.
void OpenGreyPassThrough(DWORD pixels) {
  tagSONFLYDATA r;
  r.dwInputPixels = r.dwOutputPixels = pixels;
  r.wRasterType = 0;
  r.bKeepGrey = 1;
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
}

TEST_F(EngineTest, GreyRowIsMappedRotatedAndRepeatedInPlace) {
  RowEngine e;
  e.m_wFileType = FT_GRT;
  e.m_dbHeight = e.m_dbRepeatHeight = 50.0;
  e.m_dbResY = e.m_dbFileResY = 4.0;
  e.m_adwRowLen[2] = 10;
  CEngraveSetup* setup = burnjob::EngineSetup();
  ASSERT_NE(setup, nullptr);
  for (int i = 0; i < 256; ++i) setup->DeviceGraph[i] = static_cast<BYTE>(i < 128 ? 2 * i : 255);
  e.CheckDeviceGraph();
  Bytes src(10);
  for (int i = 0; i < 10; ++i) src[i] = static_cast<BYTE>(10 + 13 * i);
  struct Case {
    WORD repeats;
    DWORD offset;
    double repeatHeight;
    size_t turn;  // pixels of the file's row
  };
  // A repeat higher than the file turns by fewer of the file's pixels, truncated.
  for (const Case c : {Case{1, 3, 50, 3}, Case{3, 0, 50, 0}, Case{2, 27, 50, 7}, Case{1, 20, 50, 0}, Case{4, 5, 50, 5},
                       Case{1, 7, 60, 5}, Case{2, 31, 60, 5}}) {
    SCOPED_TRACE(testing::Message() << c.repeats << " x, offset " << c.offset << ", repeat " << c.repeatHeight);
    e.m_wRepeats = c.repeats;
    e.m_dwRepeatOffset = c.offset;
    e.m_dbRepeatHeight = c.repeatHeight;
    e.m_dwRowPixels = 10u * c.repeats;
    OpenGreyPassThrough(e.m_dwRowPixels);
    e.row = src;
    e.m_adwRowLen[2] = 10;
    ASSERT_TRUE(e.CreateRow());
    Bytes mapped = src;
    for (auto& b : mapped) b = setup->DeviceGraph[b];
    std::rotate(mapped.begin(), mapped.end() - static_cast<long>(c.turn), mapped.end());
    Bytes want;
    for (int k = 0; k < c.repeats; ++k) want.insert(want.end(), mapped.begin(), mapped.end());
    EXPECT_EQ(e.Row1(e.m_dwRowPixels), want);
    EXPECT_EQ(e.m_adwRowLen[2], (e.m_dwRowPixels + 7) / 8) << "bytes of the rastered bits";
  }
  ORVRST_CloseRasterEngine();
}

TEST_F(EngineTest, EmptyGreyAndBitRowsCountWhereTheyFall) {
  CEngraveSetup* setup = burnjob::EngineSetup();
  ASSERT_NE(setup, nullptr);
  std::memset(setup->DeviceGraph, 0, 256);  // maps every pixel to 0
  RowEngine e;
  e.m_wFileType = FT_GRT;
  e.m_wRepeats = 1;
  e.m_dwRowPixels = 8;
  e.m_dbHeight = e.m_dbRepeatHeight = e.m_dbResY = e.m_dbFileResY = 1.0;
  e.CheckDeviceGraph();
  OpenGreyPassThrough(8);
  e.row = Bytes(8, 200);
  e.m_adwRowLen[2] = 8;
  EXPECT_FALSE(e.CreateRow());
  EXPECT_EQ(e.dwEmptyRowBeforeRaster, 1u);
  EXPECT_EQ(e.m_adwRowLen[2], 0u);
  e.m_dwModeFlagB = 1;  // inverted: an empty row is engraved everywhere
  e.m_adwRowLen[2] = 8;
  EXPECT_TRUE(e.CreateRow());
  EXPECT_EQ(e.dwEmptyRowBeforeRaster, 1u);
  EXPECT_EQ(e.dwEmptyRowAfterRaster, 0u);
  // Inverted, a row set everywhere is the empty one.
  for (int i = 0; i < 256; ++i) setup->DeviceGraph[i] = static_cast<BYTE>(i);
  e.CheckDeviceGraph();
  e.m_adwRowLen[2] = 8;
  EXPECT_FALSE(e.CreateRow());
  EXPECT_EQ(e.dwEmptyRowAfterRaster, 1u);
  ORVRST_CloseRasterEngine();

  // One-bit rows, 16 pixels, two repeats.
  RowEngine b;
  b.m_wFileType = FT_SEP;
  b.m_wRepeats = 2;
  b.m_dwRowPixels = 16;
  struct Case {
    DWORD flagB;
    Bytes row;
    BOOL result;
    DWORD sep, wrong;
    uint64_t set;
  };
  const Case cases[] = {
      {0, {0x00, 0x00}, FALSE, 1, 1, 0},
      {0, {0x80, 0x01}, TRUE, 0, 0, 4},
      {1, {0xFF, 0xFF}, FALSE, 1, 0, 32},
      {1, {0xFF, 0x00}, FALSE, 1, 0, 16},  // 2 x 8: every pixel of the row
      {1, {0x0F, 0x00}, TRUE, 0, 0, 8},
      {1, {}, TRUE, 0, 0, 0},  // nothing read: the row is filled with "no pixel"
  };
  for (const Case& c : cases) {
    b.m_dwModeFlagB = c.flagB;
    b.dwEmptyRowSEP = b.dwSEPRowWithWrongRowlenInfo = 0;
    b.m_qwSetPixels = 0;
    b.row = c.row;
    b.m_adwRowLen[2] = 2;
    EXPECT_EQ(b.CreateRow(), c.result) << "B " << c.flagB << " size " << c.row.size();
    EXPECT_EQ(b.dwEmptyRowSEP, c.sep);
    EXPECT_EQ(b.dwSEPRowWithWrongRowlenInfo, c.wrong);
    EXPECT_EQ(b.m_qwSetPixels, c.set);
  }
  EXPECT_EQ(b.Row1(2), (Bytes{0, 0}));
  // A compressed row read as nothing is filled with the run code of "no pixel".
  b.m_wRowsCompressed = 1;
  b.row = {};
  b.m_adwRowLen[2] = 2;
  EXPECT_TRUE(b.CreateRow());
  EXPECT_EQ(b.Row1(2), (Bytes{127, 127}));
}

// The counter is set up again only when the row compression changes from the
// previous file; setting it up fills the first row buffer, with 127 for one
// compressed row and 0 otherwise.
TEST_F(EngineTest, TheHardwareCounterIsSetUpWhenTheCompressionChanges) {
  const HORV first = MakeFile(10.0, 10.0), second = MakeFile(10.0, 10.0);
  ORVFILE_SetParameter(first, KGV_ROWS_COMPRESSED, WORD{1}, WORD{1});
  *burnjob::EngineSetup() = MakeSetup({first, second});
  struct Case {
    int file;
    WORD value;
    BYTE fill;  // 0x55: left as it was
  };
  for (const Case c : {Case{0, 1, 127}, Case{0, 0, 0}, Case{0, 2, 0}, Case{1, 1, 0x55}, Case{1, 0, 0},
                       Case{1, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "file " << c.file << " value " << c.value);
    RowEngine e;
    e.SetFile(c.file);
    CBuffer* row1 = e.GetRowBuffer1();
    std::memset(row1->GetData(), 0x55, row1->GetCapacity());
    EXPECT_EQ(e.InitHardwareCounter(c.value, 1), TRUE);
    EXPECT_EQ(row1->GetData()[0], c.fill);
    EXPECT_EQ(row1->GetData()[row1->GetCapacity() - 1], c.fill);
  }
}

TEST_F(EngineTest, MachineKindFromTheGroupAndTheEndOfAFile) {
  struct Case {
    int group;
    BOOL ok;
    WORD kind;
  };
  for (const Case c : {Case{MASCHINENGRUPPE_PLOTTER, TRUE, 0}, Case{MASCHINENGRUPPE_ENGRAVER2, TRUE, 1},
                       Case{MASCHINENGRUPPE_ENGRAVER3, TRUE, 1}, Case{MASCHINENGRUPPE_FLEXO6, FALSE, 7}}) {
    SMASCHINENTYPE type{2, 0, c.group, 0};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    ORVERROR_ClearError();
    RowEngine e;
    WORD kind = 7;
    EXPECT_EQ(e.CheckMaschinenType(&kind), c.ok) << c.group;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.ok ? 0u : 2008u);
  }
  // An engraver takes the row-state rule from the setup.
  SMASCHINENTYPE engraver{2, 0, MASCHINENGRUPPE_ENGRAVER2, 0};
  ORVDEVIC_OverrideMaschinenTypeForTests(&engraver);
  for (const BOOL variant : {1, 0}) {
    HDWSETUP_SetSetupValue(burnjob::SETUP_ROW_STATE_VARIANT, variant);
    RowEngine v;
    WORD kind = 0;
    ASSERT_TRUE(v.CheckMaschinenType(&kind));
    EXPECT_EQ(v.m_bRowStateVariant, variant);
  }
  RowEngine e;
  tagSONFLYDATA r;
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  EXPECT_TRUE(e.GravurBeenden());
  BYTE src[1] = {200}, dst[1] = {};
  DWORD set = 1;
  EXPECT_FALSE(ORVRST_RasterOneRow(src, 1, dst, 1, 0, 0, &set)) << "the raster engine is closed";
}

}  // namespace
