// Blocks of the multi-valve engine: one pattern row per valve into the block
// buffer, packed into a bank, written to the laser card and triggered, with
// the head advances that belong to empty blocks.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "advance/advance.h"
#include "engines/multibeam/multibeam_the_files.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {

// Rounds of 1 ms the final advance waits for a free bank and a standing head.
constexpr int kFinishWaitRounds = 60000;

double ClockSeconds() { return static_cast<double>(winsys::NowMs()) * 0.001; }

}  // namespace

void CMultibeamTheFiles::LogOverlapOnce() {
  if (m_bOverlapLogged) return;
  m_bOverlapLogged = 1;
  ORVERROR_WriteToLOGFile("change your settings of ValveCount,RowsBetweenTwoValves, some rows are overlap \n");
}

void CMultibeamTheFiles::WrapRepeatRow() {
  if (m_dwRowShift == 0 || m_dwPixelX == 0) return;
  const double pos = m_dbRowPosition;
  const uint64_t turns = pos >= 0.0 && pos < 4294967296.0 ? static_cast<uint64_t>(pos) / m_dwPixelX : 0;
  uint64_t offset = turns * m_dwRowShift;
  // Reduced before it is narrowed; the base's step reduces it the same way.
  if (m_dwPulsesPerTurn != 0) offset %= m_dwPulsesPerTurn;
  m_dwRepeatOffset = orv::Saturate<DWORD>(offset);
  if (m_dwRepeatOffset != 0) {
    WrapOffsetToTurn();
    NormalizeRowOffset();
  }
}

BOOL CMultibeamTheFiles::PrepareBlock(BOOL* hasData) {
  *hasData = FALSE;
  BlockHook();
  const DWORD p = GetBlockPixels();
  if (!m_pbBlock || !m_pCAdvance) {
    ORVERROR_WriteToLOGFile("PrepareBlock() without block buffer or advance \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  std::memset(m_pbBlock, 0, static_cast<size_t>(p) * m_dwChannels);
  auto inRange = [this](DWORD valve) {
    const double index = m_pCAdvance->GetValveRowIndex(valve);
    return index >= 0.0 && index + 1.0 <= m_dwRowsToEngrave ? TRUE : FALSE;
  };
  WORD withData = 0;
  for (DWORD i = 0; i < ValveCount; ++i) {
    m_dwActValve = i;
    const uint32_t channel = Family().bonding[i];
    if (channel >= m_dwChannels) continue;  // CheckValveCount keeps every valve on a channel
    BYTE* dst = m_pbBlock + static_cast<size_t>(channel) * p;
    CalcNextRowPosition();
    BOOL in = inRange(i);
    if (in) {
      WrapRepeatRow();
      ++m_dwRowCounter;
      ++m_dwRowsDone;
      if (m_dwRowCounter > m_dwRowsToEngrave && !IsThreePlaneFile()) LogOverlapOnce();
      in = inRange(i);
    }
    if (CreateFullPatternRow(dst, p, in)) ++withData;
    ApplyValveCorrectionY(dst);
    ShiftRowByStartY(dst);
  }
  *hasData = withData != 0 ? TRUE : FALSE;
  BlockHook();
  return TRUE;
}

void CMultibeamTheFiles::ApplyValveCorrectionY(BYTE* row) {
  if (!m_pdbValveCorrY || m_dwPulsesPerTurn == 0) return;
  const double s = m_pdbValveCorrY[m_dwActValve] * m_dbResY;
  if (!std::isfinite(s)) return;
  // Into [0, pulses per turn) for any correction, negative and beyond a turn alike.
  const double ppt = m_dwPulsesPerTurn;
  const double shift = std::fmod(std::fmod(std::trunc(s), ppt) + ppt, ppt);
  const DWORD k = static_cast<DWORD>(shift);
  if (k == 0) return;
  if (!m_pbHelp || !ASM_ByteVerdrehen(row, m_dwPulsesPerTurn, m_pbHelp, m_pCbufferHelp->GetCapacity(), k)) {
    ORVERROR_WriteToLOGFile("ApplyValveCorrectionY() no help buffer for %u pixels \n",
                            static_cast<unsigned>(m_dwPulsesPerTurn));
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return;
  }
  std::memcpy(row, m_pbHelp, m_dwPulsesPerTurn);
}

void CMultibeamTheFiles::RotateBlock(DWORD bank, BOOL hasData) {
  if (bank >= m_dwBanks || !m_pbBlock) {
    ORVERROR_WriteToLOGFile("RotateBlock() bank %u without buffer \n", static_cast<unsigned>(bank));
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return;
  }
  const DWORD p = GetBlockPixels();
  if (hasData == 1) {
    ReorganizeMemoryC(m_pbBlock, m_pbReorg, m_dwChannels, p);
    if (m_pdwBankFilled[bank]) {
      char head[160];
      std::snprintf(head, sizeof head,
                    "Please inform Veldmark about this counter ActBlock=%ld  LoadBlocks=%ld  DoneBlocks=%ld \n",
                    static_cast<long>(bank), static_cast<long>(m_dwBlocksLoaded), static_cast<long>(m_dwBlocksDone));
      std::string text = head;
      for (DWORD b = 0; b < m_dwBanks; ++b) text += std::to_string(m_pdwBankFilled[b]) + ",";
      text += "\n";
      ORVERROR_WriteToLOGFile("RotateBlock() this BitRowBlock is already filled \n");
      faultbook::ShowText(faultbook::MessageKind::Message, text, "", MB_OK);
    }
    CBuffer* target = m_ppCBufferBank[bank];
    const DWORD reorgSize = m_pCBufferReorg->GetSize();
    if (IsThreePlaneFile()) {
      const uint64_t want = 2ull * p;
      if (target->GetSize() < want) ORVERROR_WriteToLOGFile("in RotateBlock wrong buffer length \n");
      const uint64_t n = std::min<uint64_t>({want, target->GetSize(), reorgSize});
      std::memcpy(target->GetData(), m_pbReorg, static_cast<size_t>(n));
    } else {
      const uint64_t n = uint64_t{p} * m_dwChannels;
      if (n > reorgSize) ORVERROR_WriteToLOGFile("RotateBlock source %ld wanted %ld \n", static_cast<long>(n),
                                                 static_cast<long>(reorgSize));
      if (n / 8 > target->GetSize())
        ORVERROR_WriteToLOGFile("RotateBlock source %ld wanted %ld \n", static_cast<long>(n / 8),
                                static_cast<long>(target->GetSize()));
      ASM_ByteBitCodierungPX(m_pbReorg, reorgSize, target->GetData(), target->GetSize(), orv::Saturate<DWORD>(n));
    }
    ByteSwapBlock(bank, m_dwChannels, p);
  }
  ++m_dwBlocksLoaded;
  m_pdwBankSteps[bank] = m_dwRowSteps;
  m_pdwBankFilled[bank] = 1;
  m_pdwBankHasData[bank] = hasData;
}

void CMultibeamTheFiles::ByteSwapBlock(DWORD bank, DWORD channels, DWORD pixels) {
  if (!ORVDEVIC_BlockSwabNecessary() || bank >= m_dwBanks) return;
  uint64_t length = IsThreePlaneFile() ? 2ull * pixels : (uint64_t{pixels} * channels + 7) / 8;
  length += length & 1;
  CBuffer* target = m_ppCBufferBank[bank];
  const uint64_t size = target->GetSize() & ~uint64_t{1};
  if (length > size) length = size;
  BYTE* d = target->GetData();
  for (uint64_t i = 0; i + 1 < length; i += 2) std::swap(d[i], d[i + 1]);
}

DWORD CMultibeamTheFiles::GetCardType() { return ORVDEVIC_GetCardInfo().dwCardType; }

void CMultibeamTheFiles::SetBlockPosition(SBLOCKDATA* block, DWORD) {
  const DWORD startY = orv::ToInt<DWORD>(m_dbStartY * m_dbResY);
  block->dwRowPulses = orv::Saturate<DWORD>(uint64_t{startY} + m_dwPlotHeightPulses);
}

BOOL CMultibeamTheFiles::SprayBlock() {
  SBLOCKDATA r = NewBlockData();
  BOOL result = TRUE;
  uint32_t turns = 0;
  if (ORVERROR_IsError()) {
    ORVERROR_WriteToLOGFile("CMultibeamTheFiles::SprayBlock()-->FatalError \n");
    return FALSE;
  }
  if (!m_ppCBufferBank) {
    ORVERROR_WriteToLOGFile("SprayBlock() without bank buffers \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  const bool resuming = m_dbRecoverDistanceMM != 0.0;
  if (m_sLastBlock.dwTriggerPending == 1) {
    if (ORVDEVIC_IsHeadMoving() && m_bMoved) return TRUE;
    if (!resuming && !ORVDEVIC_TriggerBlock(m_sLastBlock)) return FALSE;
    // Cleared only once triggered, so a refused trigger leaves everything as it was.
    m_bMoved = 0;
    ++m_dwBlocksDone;
    m_sLastBlock.dwTriggerPending = 0;
    if (m_sLastBlock.wBank < m_dwBanks) m_pdwBankFilled[m_sLastBlock.wBank] = 0;
  }
  if (m_bAdvancePending == 1 && ORVDEVIC_IsTurnOffPossible() == 1 && !ORVDEVIC_IsHeadMoving()) {
    AdvanceMove();
    m_bAdvancePending = 0;
  }
  if (!resuming && !ORVDEVIC_EPU_WriteToBankPossible()) return TRUE;
  DWORD j = 0;
  const DWORD banks = RowsBetweenTwoValves < m_dwBanks ? RowsBetweenTwoValves : m_dwBanks;
  while (j < banks && !m_pdwBankFilled[j]) ++j;
  if (j == banks) return TRUE;
  const bool data = m_pdwBankHasData[j] != 0;
  if (data && m_dwPendingSteps != 0) {
    m_bAdvancePending = 1;
    return TRUE;
  }
  const DWORD p = GetBlockPixels();
  r.pData = m_ppCBufferBank[j]->GetData();
  r.dwBitsPerPixel = m_dwChannels;
  r.dwBlockPixels = p;
  r.dwByteLength = BlockByteLength();
  if (IsThreePlaneFile()) r.dwDataFormat = m_b8BitSingleBeamMode ? DATAFORMAT_SINGLEBEAM16 : DATAFORMAT_THREEPLANE16;
  r.dwCardType = GetCardType();
  r.wBank = static_cast<WORD>(j);
  if (data) {
    r.dwAdvanceSteps = m_pdwBankSteps[j];
    m_dbHeadPosMM += m_pdwBankSteps[j] * ORVDEVIC_GetSpindleAscent();
  } else {
    m_dwPendingSteps += m_pdwBankSteps[j];
  }
  SetBlockPosition(&r, j);
  if (data) {
    ORVDEVIC_SetShutterOpen(1);
    m_bShutterOpen = 1;
    Family().blockWatch.Restart();
    if (!resuming) {
      result = ORVDEVIC_WriteBlock(r, &turns);
      if (turns > 1) ++HostState()->m_nMissedRevolutions;
    }
    r.dwTriggerPending = 1;
    m_dwEmptyBlocks = 0;
    m_sLastBlock = r;
  } else {
    if (m_bShutterOpen == 1) {
      m_dbNow = ClockSeconds();
      if (m_dwEmptyBlocks == 0) m_dbEmptySince = m_dbNow;
      ++m_dwEmptyBlocks;
      if (m_dbNow - m_dbEmptySince > 1.0) {
        ORVDEVIC_SetShutterOpen(0);
        m_bShutterOpen = 0;
      }
    }
    ++m_dwBlocksDone;
    m_pdwBankFilled[j] = 0;
  }
  BlockHook();
  return result;
}

BOOL CMultibeamTheFiles::AdvanceMove() {
  const DWORD steps = m_dwPendingSteps;
  m_dbHeadPosMM += steps * ORVDEVIC_GetSpindleAscent();
  // While resuming no move is sent; the steps count as done.
  const BOOL result = m_dbRecoverDistanceMM == 0.0 ? ORVDEVIC_SmMove(steps, 1, 1) : static_cast<BOOL>(steps);
  m_bMoved = 1;
  m_dwPendingSteps = 0;
  return result;
}

BOOL CMultibeamTheFiles::IsBankFreeAndHeadStill() {
  return ORVDEVIC_EPU_WriteToBankPossible() && !ORVDEVIC_IsHeadMoving() ? TRUE : FALSE;
}

BOOL CMultibeamTheFiles::FinishPendingAdvance(BOOL end) {
  if (end != 1 || m_dwPendingSteps == 0) return TRUE;
  for (int round = 0; !(IsBankFreeAndHeadStill() && ORVDEVIC_IsTurnOffPossible()); ++round) {
    if (!CheckKeyboard()) return FALSE;
    if (round >= kFinishWaitRounds) {
      ORVERROR_WriteToLOGFile("FinishPendingAdvance() card or head not ready after %d ms \n", kFinishWaitRounds);
      RecordError(ERR_DEVICE_NOT_READY, kSrcRun, __LINE__);
      return FALSE;
    }
    winsys::Sleep(1);
  }
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_HEAD_MOVE, nullptr);
  BOOL result = AdvanceMove();
  if (result == 1) result = ORVDEVIC_WaitForMoveReady(1, 1);
  HideInfo();
  return result;
}
