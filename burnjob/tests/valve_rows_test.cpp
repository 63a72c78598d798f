#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faultbook/faultbook.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "valve_engine.h"

namespace {

using Bytes = std::vector<BYTE>;
using enginetest::ValveEngine;
using enginetest::ValveTest;

// One-bit rows of 16 pixels through the pattern library; row 2 is stored empty.
class ValveRowTest : public ValveTest {
 protected:
  ValveRowTest() : first_(128150), second_(128150) {
    const std::string name = home_.File("valves.sep");
    const std::vector<Bytes> rows = {{0xFF, 0xFF}, {0xF0, 0x0F}, {}, {0x00, 0x00}};
    HORV w = ORVFILE_CreateORVEx(name.c_str(), static_cast<DWORD>(rows.size()), 16, 1, PUB_1BIT);
    EXPECT_NE(w, 0u);
    CBuffer b(64);
    for (DWORD r = 0; r < rows.size(); ++r) {
      if (!rows[r].empty()) std::memcpy(b.GetData(), rows[r].data(), rows[r].size());
      EXPECT_EQ(ORVFILE_WriteRow(w, r, b, static_cast<DWORD>(rows[r].size())), 1);
    }
    EXPECT_EQ(ORVFILE_CloseORVEx(w), 1);
    ORVFILE_DeleteHandle(w);
    pattern_ = ORVFILE_GetHandle(name.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(pattern_, 1, PARSET_ENGRAVER), 1);
    handles_.push_back(pattern_);
  }
  ValveEngine& Engine() {
    auto& e = MakeEngine();
    e.SetRowBuffers(&first_, &second_);
    e.m_hCurrentFile = pattern_;
    e.m_wFileType = FT_SEP;
    e.m_dwPixelX = 4;
    e.m_dwPixelY = 16;
    e.m_dwRowPixels = 16;
    e.m_wRepeats = 1;
    e.m_dwPulsesPerTurn = 16;  // P = 20
    e.m_dwPlotHeightPulses = 16;
    return e;
  }
  // The valve row built from the row; what CreateFullPatternRow answered.
  Bytes Row(ValveEngine& e, DWORD row, BOOL inRange, BOOL* data, DWORD length = 20) {
    Bytes dst(length, 0xAA);
    e.m_adwRow[2] = row;
    *data = e.CreateFullPatternRow(dst.data(), length, inRange);
    return dst;
  }
  ~ValveRowTest() override {
    if (engine_) engine_->SetRowBuffers(nullptr, nullptr);
  }

  CBuffer first_, second_;
  HORV pattern_ = 0;
};

Bytes Valve(std::initializer_list<int> bytes, size_t tail = 4) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<BYTE>(v));
  b.insert(b.end(), tail, 0xAA);
  return b;
}

TEST_F(ValveRowTest, SetPatternPixelsBecomeSetValvePixels) {
  auto& e = Engine();
  BOOL data = 0;
  EXPECT_EQ(Row(e, 0, TRUE, &data), Valve({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(data, TRUE);
  EXPECT_EQ(e.m_qwSetPixels, 16u);
  EXPECT_EQ(Row(e, 1, TRUE, &data), Valve({255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255}));
  EXPECT_EQ(data, TRUE);
  EXPECT_EQ(e.m_qwSetPixels, 24u);
  EXPECT_EQ(Row(e, 3, TRUE, &data), Valve({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(data, FALSE);
  EXPECT_EQ(e.dwEmptyRowSEP, 1u);
  EXPECT_FALSE(ORVERROR_IsError());

  // With the polarity set a fully set row is the empty one, and the rows are inverted.
  e.m_dwModeFlagB = 1;
  EXPECT_EQ(Row(e, 0, TRUE, &data), Valve({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(data, FALSE);
  EXPECT_EQ(Row(e, 3, TRUE, &data), Valve({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(data, TRUE);
}

TEST_F(ValveRowTest, RowsOutsideThePatternReadNothing) {
  auto& e = Engine();
  BOOL data = 1;
  EXPECT_EQ(Row(e, 0, FALSE, &data), Bytes(20, 0));  // not in range: the whole block row
  EXPECT_EQ(data, FALSE);
  EXPECT_EQ(e.m_adwRowLen[2], 20u);
  EXPECT_EQ(Row(e, 2, TRUE, &data), Valve({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));  // stored empty
  EXPECT_EQ(data, FALSE);
  // A row at or past the file's end is out of range whatever the polarity.
  for (const DWORD polarity : {0u, 1u})
    for (DWORD beyond : {4u, 5u, 4000000000u}) {
      e.m_dwModeFlagB = polarity;
      EXPECT_EQ(Row(e, beyond, TRUE, &data), Bytes(20, 0)) << beyond << " polarity " << polarity;
      EXPECT_EQ(data, FALSE);
      EXPECT_EQ(e.m_adwRowLen[2], 20u);
    }
  EXPECT_FALSE(ORVERROR_IsError());
}

// A row stored empty has no bytes; with the polarity set it takes the bytes
// of its pixels, a part byte too.
TEST_F(ValveRowTest, AStoredEmptyRowHasTheBytesOfItsPixelsUnderThePolarity) {
  auto& e = Engine();
  e.m_dwPixelY = 13;
  EXPECT_EQ(e.GetRowLength(2), 0u);
  e.m_dwModeFlagB = 1;
  EXPECT_EQ(e.GetRowLength(2), 2u);
  EXPECT_EQ(e.GetRowLength(1), 2u);  // as stored
}

TEST_F(ValveRowTest, ARowLongerThanTheValveRowIsRefused) {
  auto& e = Engine();
  BOOL data = 1;
  const Bytes dst = Row(e, 0, TRUE, &data, 12);
  EXPECT_EQ(data, FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 4002u);
  EXPECT_EQ(dst, Bytes(12, 0xAA));
}

TEST_F(ValveRowTest, RowsAreStretchedToOneTurnAndRepeated) {
  auto& e = Engine();
  BOOL data = 0;
  e.m_dwPulsesPerTurn = 32;  // each pixel twice
  Bytes want;
  for (int v : {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255}) want.insert(want.end(), 2, static_cast<BYTE>(v));
  want.insert(want.end(), 4, 0xAA);
  EXPECT_EQ(Row(e, 1, TRUE, &data, 36), want);
  // Two repeats of 16 make one turn of 32, rotated by the repeat offset.
  e.m_wRepeats = 2;
  e.m_dwRepeatOffset = 4;
  ASSERT_EQ(e.CreateHelpBuffer(), TRUE);
  // 0xF0 0x0F rotated by 4 towards higher pixels: 12..15 come first
  const Bytes one = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
  want = one;
  want.insert(want.end(), one.begin(), one.end());
  want.insert(want.end(), 4, 0xAA);
  EXPECT_EQ(Row(e, 1, TRUE, &data, 36), want);
  EXPECT_FALSE(ORVERROR_IsError());
}

}  // namespace

namespace {

// Three valves from channel 1, two rows apart: the newest block's row on the
// last valve, each earlier valve two rows behind it and a third of the file on.
TEST_F(ValveRowTest, ABlockHoldsEachValvesRowInItsChannel) {
  auto& e = Engine();
  e.RowsBetweenTwoValves = 2;
  e.ValveDistanceMM = 0.5;
  e.SetResolutionsPending(0);
  ASSERT_EQ(e.RequestMemory(), TRUE);
  e.CreateBondingTables();
  ASSERT_EQ(e.TurnOffValves(), TRUE);
  e.m_dwPixelX = 3;  // a third is one row
  e.m_dbRowStep = 1.0;
  e.m_dwRowsToEngrave = 5;
  e.m_dwBlocksLoaded = 4;  // valves at rows 0, 2, 4
  BOOL data = 0;
  ASSERT_EQ(e.PrepareBlock(&data), TRUE);
  EXPECT_EQ(data, TRUE);
  const BYTE* block = e.m_pbBlock;
  auto channel = [&](int c) { return Bytes(block + 20 * c, block + 20 * c + 20); };
  EXPECT_EQ(channel(0), Bytes(20, 0));
  // Each position wraps into one third (one row): valve 0 reads row 0 + 2
  // thirds = row 2 (stored empty), valve 1 row 1, valve 2 row 0.
  EXPECT_EQ(channel(1), Bytes(20, 0));
  Bytes row1 = Valve({255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255}, 0);
  row1.resize(20, 0);
  EXPECT_EQ(channel(2), row1);
  Bytes row0(16, 255);
  row0.resize(20, 0);
  EXPECT_EQ(channel(3), row0);
  EXPECT_EQ(e.m_dwRowCounter, 3u);

  // All valves past the rows to engrave: nothing to engrave, nothing counted.
  e.m_dwBlocksLoaded = 10;
  e.m_dwRowCounter = 0;
  ASSERT_EQ(e.PrepareBlock(&data), TRUE);
  EXPECT_EQ(data, FALSE);
  EXPECT_EQ(e.m_dwRowCounter, 0u);
  EXPECT_FALSE(ORVERROR_IsError());
}

// The Y correction turns the valve's row around the drum by
// ((trunc(s) mod P) + P) mod P pixels, s = correction x vertical resolution.
TEST_F(ValveRowTest, TheYCorrectionTurnsTheRowForAnyCorrection) {
  auto& e = Engine();
  e.m_dwPulsesPerTurn = 8;
  e.m_dbResY = 10.0;
  ASSERT_EQ(e.CreateHelpBuffer(), TRUE);
  double corr[1] = {0.0};
  e.m_pdbValveCorrY = corr;
  e.m_dwActValve = 0;
  struct Case {
    double mm;
    int shift;
  } cases[] = {{0.0, 0}, {0.25, 2}, {-0.37, 5}, {0.8, 0}, {1.05, 2}, {-0.85, 0}, {-0.95, 7}, {1e12, 0}};
  for (const Case& c : cases) {
    corr[0] = c.mm;
    Bytes row = {0, 1, 2, 3, 4, 5, 6, 7, 99};
    e.ApplyValveCorrectionY(row.data());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(row[(i + c.shift) % 8], i) << c.mm;
    EXPECT_EQ(row[8], 99);
  }
  e.m_pdbValveCorrY = nullptr;
  EXPECT_FALSE(ORVERROR_IsError());
}

}  // namespace
