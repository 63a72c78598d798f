/*
 * Sends engraving blocks through the driver and compares what the simulated laser card recorded
 * with what was handed in. The fixture starts a device, then the tests write a block into a bank,
 * trigger it and wait until turning off is possible, by which time the bank is free again. Call
 * trace, block records and head position live in iocards::sim and are shared by the devices of a
 * test, so they are cleared before the calls under test. Refused writes, device classes without a
 * block path and the explicit laser pulse are checked the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/chw_multibeam.h"
#include "device/chw_vaj_vesk.h"
#include "device_fixture.h"
#include "orv/machine_records.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

using namespace rigcore;

// The driver with its flexo device on a fresh simulated machine.
class BlockTest : public rigtest::DeviceTest {
 protected:
  // Starting the driver comes first and the clearing last, so that errors and card calls from the
  // start do not show up in a test's results. EXPECT is used because gtest's ASSERT macros return
  // from the function and cannot be used in a constructor.
  BlockTest() {
    EXPECT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, FALSE), TRUE);
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
  }
  ~BlockTest() override { RIGCORE_ClearMaschinenType(); }

  // The laser card calls in order.
  static std::vector<std::string> LaserCardCalls() {
    // rfind with position 0 can match at the start alone, which makes it a prefix test.
    // MBUTarn_IsTurnOffPossible is dropped so that the exact lists compared in the tests do not
    // depend on how often a wait asks for it.
    std::vector<std::string> out;
    for (const auto& entry : iocards::sim::CallTrace())
      if (entry.rfind("MBUTarn_", 0) == 0 && entry != "MBUTarn_IsTurnOffPossible") out.push_back(entry);
    return out;
  }

  // Derives the fields from n so that neighbouring blocks differ and a mix-up shows: n = 2 gives 8
  // bits per pixel, 1002 pixels, 42 advance steps, 14 row pulses and format 2. pData points into
  // the caller's vector, which must stay alive and keep its storage until the block is written.
  static SBLOCKDATA Block(std::vector<BYTE>& data, WORD bank, DWORD n) {
    SBLOCKDATA b = NewBlockData();
    b.pData = data.data();
    b.dwByteLength = static_cast<DWORD>(data.size());
    b.wBank = bank;
    b.dwBitsPerPixel = n % 2 ? 1 : 8;
    b.dwBlockPixels = 1000 + n;
    b.dwAdvanceSteps = 40 + n;
    b.dwRowPulses = 7 * n;
    b.dwDataFormat = n;
    return b;
  }
};

// i * 31 repeats every 256 bytes, so i / 256 is added to make the pages of a large block differ.
// With seed 1, byte 0 is 7 and byte 256 is 8; without that term, a lost or swapped page would go
// unnoticed.
std::vector<BYTE> Pattern(size_t size, unsigned seed) {
  std::vector<BYTE> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>((i * 31 + seed * 7 + i / 256) & 0xFF);
  return data;
}

TEST_F(BlockTest, BlocksReachTheCardAsWrittenAndAreEngravedInTriggerOrder) {
  SGRAVURVORBEREITEN prepare{};
  prepare.dwPlotHeightPI = 1234;
  prepare.dwDataFormat = 3;
  prepare.wRowPixels = 99;  // not the card's business
  ASSERT_EQ(RIGCORE_GravurVorbereiten(prepare), TRUE);
  EXPECT_EQ(LaserCardCalls(), (std::vector<std::string>{"MBUTarn_GravurVorbereiten", "MBUTarn_SetPlotHeightPI 1234",
                                                        "MBUTarn_WriteAMUValues 3"}));
  EXPECT_NE(Log().find("CHwFlexoQOR EPU_GravurVorbereiten \n"), std::string::npos);
  EXPECT_EQ(RIGCORE_BlockSwabNecessary(), FALSE);

  std::vector<std::vector<BYTE>> data = {Pattern(64, 1), Pattern(1, 2), Pattern(40000, 3)};
  // Kept for the comparison at the end, because the buffers in data are overwritten with 0xEE
  // after the first two writes.
  const std::vector<std::vector<BYTE>> written = data;
  // The third block uses bank 0 again and can therefore be written only after the first one has
  // been engraved.
  const WORD banks[] = {0, 1, 0};
  std::vector<SBLOCKDATA> blocks;
  for (DWORD n = 0; n < 3; ++n) blocks.push_back(Block(data[n], banks[n], n));

  const int64_t head = iocards::sim::HeadPosition();
  uint32_t turns = 0;
  ASSERT_EQ(RIGCORE_EPU_WriteToBankPossible(), TRUE);
  ASSERT_EQ(RIGCORE_WriteBlock(blocks[0], &turns), TRUE);
  EXPECT_EQ(turns, 1u);
  ASSERT_EQ(RIGCORE_WriteBlock(blocks[1], &turns), TRUE);
  EXPECT_EQ(RIGCORE_EPU_WriteToBankPossible(), FALSE);  // both banks hold a block
  // The engine's buffer is its own again once written.
  for (auto& d : data) std::fill(d.begin(), d.end(), BYTE{0xEE});
  // Both blocks are triggered before anything waits, so the second one has to queue behind the
  // first. This is what the engraving order and head positions below rely on.
  ASSERT_EQ(RIGCORE_TriggerBlock(blocks[0]), TRUE);
  ASSERT_EQ(RIGCORE_TriggerBlock(blocks[1]), TRUE);
  EXPECT_EQ(RIGCORE_IsTurnOffPossible(), FALSE);
  ASSERT_EQ(RIGCORE_WaitForTurnOffPossible(), TRUE);
  EXPECT_EQ(RIGCORE_IsTurnOffPossible(), TRUE);
  EXPECT_EQ(iocards::sim::FreeBanks(), 2);
  // Refills the storage blocks[2].pData points at, which the 0xEE fill had overwritten before this
  // block was written.
  data[2] = written[2];
  ASSERT_EQ(RIGCORE_WriteBlock(blocks[2], &turns), TRUE);
  ASSERT_EQ(RIGCORE_TriggerBlock(blocks[2]), TRUE);
  ASSERT_EQ(RIGCORE_WaitForTurnOffPossible(), TRUE);

  auto records = iocards::sim::Blocks();
  ASSERT_EQ(records.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    const auto& r = records[n];
    EXPECT_EQ(r.data, written[n]) << n;
    EXPECT_EQ(r.bank, banks[n]) << n;
    EXPECT_EQ(r.bitsPerPixel, blocks[n].dwBitsPerPixel) << n;
    EXPECT_EQ(r.blockPixels, blocks[n].dwBlockPixels) << n;
    EXPECT_EQ(r.advanceSteps, blocks[n].dwAdvanceSteps) << n;
    EXPECT_EQ(r.rowPulses, blocks[n].dwRowPulses) << n;
    EXPECT_EQ(r.dataFormat, blocks[n].dwDataFormat) << n;
    // Writing and triggering may fall into the same millisecond, so equality is allowed here;
    // engraving takes time and must end strictly later.
    EXPECT_GE(r.triggeredMs, r.writtenMs) << n;
    EXPECT_GT(r.engravedMs, r.triggeredMs) << n;
    if (n > 0) {
      EXPECT_GT(r.engravedMs, records[n - 1].engravedMs) << n;
    }
  }
  // Each block was engraved where the advances before it had left the head.
  EXPECT_EQ(records[0].headSteps, head);
  // The advances are 40 + n steps. Block 1 starts after 40, block 2 after 40 + 41 = 81, and the
  // head ends 123 steps from where it began.
  EXPECT_EQ(records[1].headSteps, head + 40);
  EXPECT_EQ(records[2].headSteps, head + 40 + 41);
  EXPECT_EQ(iocards::sim::HeadPosition(), head + 40 + 41 + 42);
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(BlockTest, TurnOffWaitWaitsForTheAdvanceAfterTheLastBlock) {
  std::vector<BYTE> data = Pattern(32, 5);
  SBLOCKDATA block = Block(data, 0, 0);
  block.dwAdvanceSteps = 8000;  // 200 ms of head travel after the revolution
  const int64_t head = iocards::sim::HeadPosition();
  uint32_t turns = 0;
  ASSERT_EQ(RIGCORE_WriteBlock(block, &turns), TRUE);
  ASSERT_EQ(RIGCORE_TriggerBlock(block), TRUE);
  const uint64_t start = winsys::NowMs();
  ASSERT_EQ(RIGCORE_WaitForTurnOffPossible(), TRUE);
  EXPECT_FALSE(iocards::sim::HeadMoving());
  EXPECT_EQ(iocards::sim::HeadPosition(), head + 8000);
  // start cancels out on both sides: the wait must end at least 200 ms after the block was
  // engraved. A wait that returned when the engraving ended, with the head still travelling, would
  // fail here.
  EXPECT_GE(winsys::NowMs() - start, iocards::sim::Blocks().back().engravedMs - start + 200);
}

TEST_F(BlockTest, RefusedBlocksLeaveTheCardAsItWas) {
  // The largest block a bank can take: the card's memory divided evenly among its banks. tooLarge
  // is one byte over this limit and fitting lies exactly on it.
  const DWORD bankShare = iocards::sim::Geometry().cardMemoryBytes / iocards::sim::Geometry().bankCount;
  std::vector<BYTE> small = Pattern(16, 4);
  std::vector<BYTE> tooLarge(bankShare + 1);
  std::vector<BYTE> fitting(bankShare);
  struct Case {
    const char* what;
    SBLOCKDATA block;
    bool memoryFull;
  };
  SBLOCKDATA noData = Block(small, 0, 0);
  noData.pData = nullptr;
  const Case cases[] = {
      {"larger than its bank", Block(tooLarge, 0, 0), false},
      {"no data", noData, false},
      {"card memory full", Block(small, 1, 0), true},
  };
  for (const auto& c : cases) {
    // Reset first, so that the fault of one case cannot make the next one fail for the wrong
    // reason.
    SetFault([](iocards::Faults& f) { f.memoryFull = false; });
    if (c.memoryFull) SetFault([](iocards::Faults& f) { f.memoryFull = true; });
    // 99 is a marker: a refused write must leave the caller's count untouched, not set it to 0.
    uint32_t turns = 99;
    EXPECT_EQ(RIGCORE_WriteBlock(c.block, &turns), FALSE) << c.what;
    EXPECT_EQ(turns, 99u) << c.what;
    EXPECT_EQ(iocards::sim::FreeBanks(), 2) << c.what;
    EXPECT_TRUE(iocards::sim::Blocks().empty()) << c.what;
  }
  SetFault([](iocards::Faults& f) { f.memoryFull = false; });

  // A bank holds one block until it is engraved; a number written once waits for its trigger.
  uint32_t turns = 0;
  // A block of exactly the bank's share is accepted. The small one after it is refused because
  // bank 0 is occupied, although bank 1 is still free, and the record kept is that of the first
  // block.
  ASSERT_EQ(RIGCORE_WriteBlock(Block(fitting, 0, 0), &turns), TRUE);
  EXPECT_EQ(RIGCORE_WriteBlock(Block(small, 0, 1), &turns), FALSE);
  EXPECT_EQ(iocards::sim::FreeBanks(), 1);
  ASSERT_EQ(iocards::sim::Blocks().size(), 1u);
  EXPECT_EQ(iocards::sim::Blocks()[0].data.size(), bankShare);
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(BlockTest, CardInfoComesFromTheLaserCardAndClassesBelowItHaveNoBlockPath) {
  SCARDINFO info = RIGCORE_GetCardInfo();
  EXPECT_EQ(info.dwFirst, 0u);
  EXPECT_EQ(info.dwMemoryBytes, iocards::sim::Geometry().cardMemoryBytes);
  EXPECT_EQ(info.dwCardType, 2u);
  EXPECT_EQ(LaserCardCalls(), std::vector<std::string>{"MBUTarn_GetCardInfo"});
  EXPECT_FALSE(ORVERROR_IsError());

  iocards::sim::ClearRecords();
  // This class answers with fixed card data, 16777216 bytes being 16 MB, and sets ERR_INTERNAL.
  // The values look plausible, so a caller can recognise the refusal by the error alone.
  CHwVajVesk exposer;
  info = exposer.GetCardInfo();
  EXPECT_EQ(info.dwFirst, 0u);
  EXPECT_EQ(info.dwMemoryBytes, 16777216u);
  EXPECT_EQ(info.dwCardType, 2u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_INTERNAL);
  EXPECT_NE(Log().find("BOOL CDevice::GetCardInfo()   not allowed to call this function \n"), std::string::npos);
  std::vector<BYTE> data = Pattern(8, 5);
  uint32_t turns = 0;
  EXPECT_EQ(exposer.WriteBlock(Block(data, 0, 0), &turns), FALSE);
  EXPECT_EQ(exposer.TriggerBlock(Block(data, 0, 0)), FALSE);
  EXPECT_EQ(exposer.EPU_WriteToBankPossible(), FALSE);
  EXPECT_EQ(exposer.IsTurnOffPossible(), FALSE);
  // Preparing succeeds on a class without a block path, while writing and triggering return FALSE.
  // None of these calls reaches the laser card.
  EXPECT_EQ(exposer.GravurVorbereiten(SGRAVURVORBEREITEN{}), TRUE);
  EXPECT_EQ(exposer.BlockSwabNecessary(), FALSE);
  EXPECT_TRUE(LaserCardCalls().empty());

  // The multibeam device swaps block bytes and sends no data format.
  CHwMultibeam multibeam;
  SGRAVURVORBEREITEN prepare{};
  prepare.dwPlotHeightPI = 77;
  prepare.dwDataFormat = 3;
  EXPECT_EQ(multibeam.GravurVorbereiten(prepare), TRUE);
  EXPECT_EQ(multibeam.BlockSwabNecessary(), TRUE);
  EXPECT_EQ(LaserCardCalls(), (std::vector<std::string>{"MBUTarn_GravurVorbereiten", "MBUTarn_SetPlotHeightPI 77"}));
}

TEST_F(BlockTest, ExplicitLaserPulseIsOneTimedPulseOrAPlainSwitch) {
  uint64_t start = winsys::NowMs();
  // A time other than 0 makes a pulse even though the first argument is FALSE: on, wait 250 ms,
  // off. With time 0 the first argument is the switch position, so the four calls on the card read
  // 1, 0 for the pulse and 1, 0 for the two switches.
  EXPECT_EQ(RIGCORE_SetLaserpulsExplizit(FALSE, 250), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 250u);
  EXPECT_EQ(RIGCORE_SetLaserpulsExplizit(TRUE, 0), TRUE);
  EXPECT_EQ(RIGCORE_SetLaserpulsExplizit(FALSE, 0), TRUE);
  EXPECT_EQ(LaserCardCalls(), (std::vector<std::string>{"MBUTarn_SetLaserpulsExplizit 1", "MBUTarn_SetLaserpulsExplizit 0",
                                                        "MBUTarn_SetLaserpulsExplizit 1", "MBUTarn_SetLaserpulsExplizit 0"}));
  EXPECT_NE(Log().find("SetLaserpulsExplizit on \n"), std::string::npos);

  // Without a device the call returns FALSE at the driver and the card sees nothing.
  RIGCORE_ClearMaschinenType();
  iocards::sim::ClearRecords();
  EXPECT_EQ(RIGCORE_SetLaserpulsExplizit(TRUE, 250), FALSE);
  EXPECT_TRUE(LaserCardCalls().empty());
}

TEST_F(BlockTest, FocusRowStepDistanceComesFromTheSetupOrTheDevice) {
  // With nothing stored by the test the distance is 100, and setup 44 then reads 100 as well. A
  // value stored later takes precedence.
  EXPECT_EQ(RIGCORE_GetVajFokusRowsStepDistance(), 100);
  EXPECT_EQ(HDWSETUP_GetSetupValue(44), 100.0);
  HDWSETUP_SetSetupValue(44, 70.0);
  EXPECT_EQ(RIGCORE_GetVajFokusRowsStepDistance(), 70);
}

}  // namespace
