#include <gtest/gtest.h>

#include <cstring>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "valve_engine.h"
#include "winsys/winsys.h"

namespace {

using enginetest::ValveEngine;
using enginetest::ValveTest;

// Two banks in a cycle (the sim's card has two), blocks of 1004 pixels on 4 channels.
class SprayTest : public ValveTest {
 protected:
  ValveEngine& Engine() {
    auto& e = MakeEngine();
    e.m_dwPulsesPerTurn = 1000;
    e.RowsBetweenTwoValves = 2;
    e.SetResolutionsPending(0);
    EXPECT_EQ(e.RequestMemory(), TRUE);
    return e;
  }
  // A block into the bank: channel 0 holds its mark when it has data.
  void Load(ValveEngine& e, DWORD bank, bool data, DWORD steps, BYTE mark = 0xFF) {
    std::memset(e.m_pbBlock, 0, 1004 * 4);
    if (data) std::memset(e.m_pbBlock, mark, 4);
    e.m_dwRowSteps = steps;
    e.RotateBlock(bank, data ? TRUE : FALSE);
  }
  static int HeadMoves() {
    int n = 0;
    for (const auto& m : iocards::sim::Moves()) n += m.axis == "head";
    return n;
  }
  void AfterOneRevolution() { winsys::Sleep(1100); }  // the standing drum engraves at 60 rpm
};

TEST_F(SprayTest, BlocksAreWrittenTriggeredAndTheirRecordIsComplete) {
  auto& e = Engine();
  const double ascent = ORVDEVIC_GetSpindleAscent();
  e.m_dbStartY = 2.0;
  e.m_dbResY = 10.0;
  e.m_dwPlotHeightPulses = 900;
  Load(e, 0, true, 5, 0xF0);
  EXPECT_EQ(e.m_dwBlocksLoaded, 1u);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_dwBlocksDone, 0u);  // done at its trigger
  EXPECT_EQ(e.m_sLastBlock.dwTriggerPending, 1u);
  EXPECT_DOUBLE_EQ(e.m_dbHeadPosMM, 5 * ascent);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_dwBlocksDone, 1u);
  EXPECT_EQ(e.m_pdwBankFilled[0], 0u);

  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].bitsPerPixel, 4u);
  EXPECT_EQ(blocks[0].blockPixels, 1004u);
  EXPECT_EQ(blocks[0].data.size(), 502u);
  EXPECT_EQ(blocks[0].advanceSteps, 5u);
  EXPECT_EQ(blocks[0].rowPulses, 920u);
  EXPECT_EQ(blocks[0].dataFormat, DATAFORMAT_PACKEDBITS);
  EXPECT_NE(blocks[0].triggeredMs, 0u);
  // Pixels 0..3 of channel 0 set, then the same pixels of channels 1..3: bits MSB first.
  EXPECT_EQ(blocks[0].data[0], 0xF0);
  EXPECT_EQ(blocks[0].data[1], 0x00);
}

TEST_F(SprayTest, ByteLengthFollowsChannelsAndFormat) {
  auto& e = Engine();
  struct Case {
    DWORD channels;
    DWORD bytes;
  } cases[] = {{4, 502}, {160, 20080}};
  for (const Case& c : cases) {
    e.FreeBuffers();
    e.m_dwChannels = c.channels;
    ASSERT_EQ(e.RequestMemory(), TRUE);
    e.m_dwRowSteps = 0;
    e.RotateBlock(0, TRUE);  // the reorganisation refuses 160 channels, the block goes on
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    EXPECT_EQ(e.SprayBlock(), TRUE);
    auto blocks = iocards::sim::Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].data.size(), c.bytes);
    e.m_sLastBlock = NewBlockData();
    iocards::sim::Reset();
    iocards::sim::SetRecording(64);
  }
  // Both 16-bit formats: two bytes a pixel.
  struct Planes : ValveEngine {
    BOOL IsThreePlaneFile() override { return 1; }
  } planes;
  planes.m_dwPulsesPerTurn = 1000;
  planes.RowsBetweenTwoValves = 2;
  planes.SetResolutionsPending(0);
  for (BYTE single : {0, 1}) {
    ORVERROR_ClearError();
    planes.FreeBuffers();
    planes.m_b8BitSingleBeamMode = single;
    ASSERT_EQ(planes.RequestMemory(), TRUE);
    planes.RotateBlock(0, TRUE);
    iocards::sim::Reset();
    iocards::sim::SetRecording(64);
    EXPECT_EQ(planes.SprayBlock(), TRUE);
    auto blocks = iocards::sim::Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].data.size(), 2008u);
    EXPECT_EQ(blocks[0].dataFormat, single ? DATAFORMAT_SINGLEBEAM16 : DATAFORMAT_THREEPLANE16);
    planes.m_sLastBlock = NewBlockData();
  }
}

TEST_F(SprayTest, EmptyBlocksAreMovedOnceBeforeTheNextDataBlock) {
  auto& e = Engine();
  Load(e, 0, true, 5);
  Load(e, 1, false, 7);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // writes bank 0
  EXPECT_EQ(e.SprayBlock(), TRUE);  // triggers it; the empty bank is done at once
  EXPECT_EQ(e.m_dwBlocksDone, 2u);
  EXPECT_EQ(e.m_dwPendingSteps, 7u);
  EXPECT_EQ(Calls("MBUTarn_WriteBlock"), 1);
  Load(e, 0, true, 3);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // the steps come first
  EXPECT_EQ(e.m_bAdvancePending, TRUE);
  EXPECT_EQ(HeadMoves(), 0);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // the card still engraves: no move yet
  EXPECT_EQ(HeadMoves(), 0);
  AfterOneRevolution();
  const int movesBefore = HeadMoves();
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(HeadMoves(), movesBefore + 1);
  EXPECT_EQ(e.m_dwPendingSteps, 0u);
  EXPECT_EQ(e.m_bMoved, 1);
  EXPECT_EQ(Calls("MBUTarn_WriteBlock"), 2);
  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].advanceSteps, 3u);

  // The trigger waits for a head that moves after the advance, not for any moving head.
  iocards::Faults f;
  f.headNeverStands = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_dwBlocksDone, 2u);
  EXPECT_EQ(Calls("MBUTarn_TriggerBlock"), 1);
  e.m_bMoved = 0;
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_dwBlocksDone, 3u);
  EXPECT_EQ(Calls("MBUTarn_TriggerBlock"), 2);
}

TEST_F(SprayTest, RefusedCardCallsLeaveTheRightState) {
  auto& e = Engine();
  Load(e, 0, true, 1);
  // A refused write is returned, but the block counts as written.
  iocards::Faults f;
  f.memoryFull = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(e.SprayBlock(), FALSE);
  EXPECT_EQ(e.m_sLastBlock.dwTriggerPending, 1u);
  EXPECT_EQ(e.m_pdwBankFilled[0], 1u);
  // A refused trigger changes nothing.
  f = {};
  f.triggerRefused = true;
  iocards::sim::SetFaults(f);
  e.m_bMoved = 1;
  EXPECT_EQ(e.SprayBlock(), FALSE);
  EXPECT_EQ(e.m_dwBlocksDone, 0u);
  EXPECT_EQ(e.m_bMoved, 1);
  EXPECT_EQ(e.m_sLastBlock.dwTriggerPending, 1u);
  EXPECT_EQ(e.m_pdwBankFilled[0], 1u);
  // A pending error stops at once.
  ORVERROR_SetLastDebugError(1021, 0, "test", 1);
  EXPECT_EQ(e.SprayBlock(), FALSE);
}

TEST_F(SprayTest, AWriteThatMissedARevolutionIsCounted) {
  auto& e = Engine();
  SHostState* host = burnjob::HostState();
  const int32_t before = host->m_nMissedRevolutions;
  Load(e, 0, true, 1);
  iocards::Faults f;
  f.nextWriteTwoTurns = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(host->m_nMissedRevolutions, before + 1);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // trigger
  AfterOneRevolution();
  Load(e, 1, true, 1);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // one turn: not counted
  EXPECT_EQ(host->m_nMissedRevolutions, before + 1);
}

TEST_F(SprayTest, TheShutterClosesAfterMoreThanASecondOfEmptyBlocks) {
  auto& e = Engine();
  Load(e, 0, true, 0);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.SprayBlock(), TRUE);  // trigger
  // Polls move the virtual clock a little too: 0.9 s of sleeps stays below the second.
  for (int ms : {0, 500, 400}) {
    winsys::Sleep(ms);
    Load(e, 1, false, 0);
    EXPECT_EQ(e.SprayBlock(), TRUE);
    EXPECT_EQ(e.m_bShutterOpen, 1) << ms;
  }
  winsys::Sleep(200);
  Load(e, 1, false, 0);
  EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_bShutterOpen, 0);
}

TEST_F(SprayTest, ABankStillFilledIsReportedAndOverwritten) {
  auto& e = Engine();
  Load(e, 0, true, 1, 0x11);
  Load(e, 0, true, 2, 0x22);
  ASSERT_EQ(shown_.texts.size(), 1u);
  EXPECT_NE(shown_.texts[0].find("ActBlock=0  LoadBlocks=1  DoneBlocks=0"), std::string::npos);
  EXPECT_NE(shown_.texts[0].find("1,0,0,"), std::string::npos);
  EXPECT_EQ(e.m_pdwBankSteps[0], 2u);
  EXPECT_EQ(e.m_ppCBufferBank[0]->GetData()[0], 0xF0);  // 0x22 != 0: four set pixels
}

TEST_F(SprayTest, AResumeSendsNothingWhileCountersAndHeadGoOn) {
  auto& e = Engine();
  const double ascent = ORVDEVIC_GetSpindleAscent();
  e.m_dbRecoverDistanceMM = 120.0;
  Load(e, 0, true, 4);
  Load(e, 1, false, 6);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(e.SprayBlock(), TRUE);
  Load(e, 0, true, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.SprayBlock(), TRUE);
  EXPECT_EQ(e.m_dwBlocksLoaded, 3u);
  EXPECT_EQ(e.m_dwBlocksDone, 3u);
  EXPECT_DOUBLE_EQ(e.m_dbHeadPosMM, 14 * ascent);
  EXPECT_EQ(Calls("MBUTarn_WriteBlock"), 0);
  EXPECT_EQ(Calls("MBUTarn_TriggerBlock"), 0);
  EXPECT_EQ(HeadMoves(), 0);
}

TEST_F(SprayTest, TheLastAdvanceWaitsForTheCardAndEnds) {
  auto& e = Engine();
  e.m_dwPendingSteps = 9;
  EXPECT_EQ(e.FinishPendingAdvance(FALSE), TRUE);
  EXPECT_EQ(HeadMoves(), 0);
  EXPECT_EQ(e.FinishPendingAdvance(TRUE), TRUE);
  EXPECT_EQ(HeadMoves(), 1);
  EXPECT_EQ(e.m_dwPendingSteps, 0u);

  // A card that never allows switching off ends the wait with 2108, on the virtual clock.
  iocards::Faults f;
  f.turnOffRefused = true;
  iocards::sim::SetFaults(f);
  e.m_dwPendingSteps = 9;
  const uint64_t start = winsys::NowMs();
  EXPECT_EQ(e.FinishPendingAdvance(TRUE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2108u);
  EXPECT_GE(winsys::NowMs() - start, 60000u);
  EXPECT_EQ(HeadMoves(), 1);
}

}  // namespace
