// The multi-valve engine: its registry values, valve setup, channel map,
// card memory and bank buffers.

#include "engines/multibeam/multibeam_the_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "advance/advance.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace burnjob {
MultibeamShared& Family() {
  static MultibeamShared shared;
  return shared;
}
}  // namespace burnjob

namespace {

constexpr double kDefaultValveDistanceMM = 0.473301055;
constexpr DWORD kSpare = 150;
// What one file's block and bank buffers may take together; a valve distance
// or turn far beyond any head would otherwise try to allocate gigabytes.
constexpr uint64_t kMaxBufferBytes = uint64_t{512} << 20;

// A setup value that must be a whole count: NaN and negative are refused.
bool ValidCount(double v) { return std::isfinite(v) && v >= 0.0; }

template <typename T>
T* NewArray(uint64_t n) {
  return n > 0xFFFFFFFFull ? nullptr : new (std::nothrow) T[static_cast<size_t>(n)]();
}

CBuffer* NewBuffer(uint64_t bytes) {
  if (bytes == 0 || bytes > 0xFFFFFFFFull) return nullptr;
  CBuffer* b = new (std::nothrow) CBuffer(static_cast<DWORD>(bytes));
  if (b && b->IsValid() && b->GetData() != nullptr) return b;
  delete b;
  return nullptr;
}

}  // namespace

CMultibeamTheFiles::CMultibeamTheFiles() {
  ORVERROR_WriteToLOGFile("Konstruktor CMultibeamTheFiles  \n");
  InitMultibeam();
  const std::string text = winsys::GetProfileString("Settings", "8BitSingleBeamMode", "");
  m_b8BitSingleBeamMode = std::atoi(text.c_str()) != 0 ? 1 : 0;
  m_dwBitMode = static_cast<DWORD>(winsys::GetProfileInt("Settings", "664Bits", 0));
  if (m_b8BitSingleBeamMode) {
    if (m_dwBitMode != 0) m_dwBitMode = 0;
  } else if (m_dwBitMode == 0) {
    m_dwBitMode = 1;
  }
  winsys::WriteProfileString("Settings", "8BitSingleBeamMode", m_b8BitSingleBeamMode ? "1" : "0");
  winsys::WriteProfileInt("Settings", "664Bits", static_cast<int>(m_dwBitMode));
}

CMultibeamTheFiles::~CMultibeamTheFiles() {
  ORVERROR_WriteToLOGFile("Destruktor CMultibeamTheFiles  \n");
  delete m_pCAdvance;
  m_pCAdvance = nullptr;
  FreeHelpBuffer();
  FreeBuffers();
}

void CMultibeamTheFiles::InitMultibeam() {
  ORVERROR_WriteToLOGFile("InitMultibeam() \n");
  FreeBuffers();
  FreeHelpBuffer();
  const double count = HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT);
  const double offset = HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET);
  m_bValveSetupBad = ValidCount(count) && ValidCount(offset) ? 0 : 1;
  ValveCount = orv::ToInt<DWORD>(count);
  ValveStartOffset = orv::ToInt<DWORD>(offset);
  m_bZoomRows = m_bAdvancePending = 0;
  m_sLastBlock = NewBlockData();
  m_dwEmptyBlocks = 0;
  m_dwActValve = 0;
  m_bMoved = 0;
  m_dwPendingSteps = 0;
  ReadMinimumVres();
  SetResolutionsPending(1);
  CreateAdvance();
}

// ---- Slots ---------------------------------------------------------------------

BOOL CMultibeamTheFiles::CheckPLLPulseFrequence(double, DWORD) { return TRUE; }
DWORD CMultibeamTheFiles::GetValveCount() { return ValveCount; }
BOOL CMultibeamTheFiles::IsBytePerPixel() { return TRUE; }
BOOL CMultibeamTheFiles::IsFileInThirds() { return IsThreePlaneFile() ? FALSE : TRUE; }
void CMultibeamTheFiles::SetRowZoom(BOOL on) { m_bZoomRows = on; }
BOOL CMultibeamTheFiles::ShotFokusringe(const void*) { return TRUE; }
BOOL CMultibeamTheFiles::InitHardwareCounter(WORD, BOOL) { return TRUE; }
void CMultibeamTheFiles::BlockHook() {}
void CMultibeamTheFiles::ShiftRowByStartY(BYTE*) {}
HORV CMultibeamTheFiles::GetFileHandle() { return m_hCurrentFile; }
BOOL CMultibeamTheFiles::CheckBitMode() { return TRUE; }

BOOL CMultibeamTheFiles::CalcNextRowPosition() {
  return m_pCAdvance ? m_pCAdvance->CalcNextRowPosition() : FALSE;
}

double CMultibeamTheFiles::GetResXForMultibeam() {
  if (m_pCAdvance) return m_pCAdvance->GetResXForMultibeam(GetFileHandle());
  ORVERROR_WriteToLOGFile("GetResXForMultibeam() no pointer for advance \n");
  RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
  return 10.0;
}

double CMultibeamTheFiles::GetResXForAdvance() {
  if (m_pCAdvance) return m_pCAdvance->GetResXForAdvance();
  ORVERROR_WriteToLOGFile("GetResXForAdvance() no pointer for advance \n");
  RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
  return 10.0;
}

void CMultibeamTheFiles::AdvanceSpindle() {
  if (m_pCAdvance) m_pCAdvance->AdvanceSpindle();
}

BOOL CMultibeamTheFiles::CreateFullPatternRow(BYTE* dst, DWORD length, BOOL inRange) {
  return m_pCAdvance ? m_pCAdvance->CreateFullPatternRow(dst, length, inRange) : FALSE;
}

DWORD CMultibeamTheFiles::AdvanceHelper() { return m_pCAdvance ? m_pCAdvance->GetFileRow() : 0; }

BOOL CMultibeamTheFiles::CheckValveCount() {
  if (m_b8BitSingleBeamMode) {
    ValveStartOffset = 2;
    ValveCount = 1;
  }
  // In 64 bits: a huge offset must not wrap past the limit.
  const uint64_t limit = m_dwChannels < static_cast<DWORD>(kBondingEntries) ? m_dwChannels : kBondingEntries;
  const bool bad = (!m_b8BitSingleBeamMode && m_bValveSetupBad) || ValveCount == 0 ||
                   uint64_t{ValveCount} + ValveStartOffset > limit;
  if (!bad) return TRUE;
  ORVERROR_WriteToLOGFile("CheckValveCount() the Value of ValveCountStartOffset is out of range, array overflow \n ");
  ShowLogText(" ValveStartOffset %ld or ValveCount %ld is out of range \n", static_cast<long>(ValveStartOffset),
              static_cast<long>(ValveCount));
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  return FALSE;
}

BOOL CMultibeamTheFiles::CreateBondingTables() {
  ORVERROR_WriteToLOGFile("CreateBondingTables \n");
  for (int i = 0; i < kBondingEntries; ++i) Family().bonding[i] = static_cast<uint32_t>(i);
  return TRUE;
}

BOOL CMultibeamTheFiles::TurnOffValves() {
  if (!CheckValveCount()) return FALSE;
  if (ValveStartOffset != 0) {
    ORVERROR_WriteToLOGFile("TurnOffValves() \n");
    for (DWORD i = 0; i < ValveCount; ++i) Family().bonding[i] = Family().bonding[ValveStartOffset + i];
  }
  return TRUE;
}

DWORD CMultibeamTheFiles::GetRowPadding() { return 4 + ((4 - m_dwPulsesPerTurn % 4) % 4); }

DWORD CMultibeamTheFiles::GetBlockPixels() {
  return orv::Saturate<DWORD>(uint64_t{m_dwPulsesPerTurn} + GetRowPadding());
}

double CMultibeamTheFiles::GetScreenStartPos() {
  const CEngraveSetup* setup = EngineSetup();
  const double home = HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM);
  const double screen = setup ? setup->dbStartPosX : 0.0;
  const double sum = home + screen;
  ORVERROR_WriteToLOGFile("CMultibeamTheFiles::GetScreenStartPos() %.2lf mm, DistHomeStart %.2lf, ScreenPos %.2lf \n",
                          sum, home, screen);
  return sum;
}

BOOL CMultibeamTheFiles::ReorganizeMemoryC(const BYTE* src, BYTE* dst, DWORD channels, DWORD pixels) {
  if (channels != 4) {
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC Size X must be modulo 4 \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  if (pixels % 4 != 0) {
    ORVERROR_WriteToLOGFile("ReorganizeMemoryC Size Y must be modulo 4 \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  // Four bytes of a channel at a time.
  const size_t n = pixels;
  for (size_t k = 0; k < n / 4; ++k)
    for (size_t c = 0; c < 4; ++c) std::memcpy(dst + 16 * k + 4 * c, src + c * n + 4 * k, 4);
  return TRUE;
}

BOOL CMultibeamTheFiles::FitRowToTurn(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length) {
  const DWORD turn = m_dwPulsesPerTurn;
  if (*length != turn && turn != 0) {
    if (!ASM_Zoom(src, *length, dst, dstSize, turn, static_cast<double>(*length) / turn, 1)) {
      ORVERROR_WriteToLOGFile("FitRowToTurn row of %lu pixels does not fit %lu \n", static_cast<unsigned long>(turn),
                              static_cast<unsigned long>(dstSize));
      RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
      return FALSE;
    }
    *length = turn;
    return TRUE;
  }
  if (*length > dstSize) {
    RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
    return FALSE;
  }
  if (src != dst) std::memmove(dst, src, *length);
  return TRUE;
}

void CMultibeamTheFiles::GetZoomParameters(DWORD* length, double* factor) {
  *length = m_dwRowPixels;
  *factor = m_dbMinimumVresForMax != 0.0 ? m_dbResY / m_dbMinimumVresForMax : 1.0;
}

BOOL CMultibeamTheFiles::MoveToEngStartXPosition() {
  if (GetFile() != 0) {
    ORVERROR_WriteToLOGFile("CMultibeamTheFiles::MoveToEngStartXPosition() wrong Filehandle \n");
    RecordError(ERR_NO_FILE_HANDLE, kSrcRun, __LINE__);
  }
  SelectCurrentFile();
  SetXResolutions(GetFileHandle());
  double start = 0.0;
  return m_pCAdvance ? m_pCAdvance->MoveToEngStartXPosition(&start) : FALSE;
}

// ---- Set-up of a file -----------------------------------------------------------

BOOL CMultibeamTheFiles::SelectCurrentFile() {
  const CEngraveSetup* setup = EngineSetup();
  const int file = GetFile();
  m_hCurrentFile = setup && file >= 0 && file < ENGRAVESETUP_MAX_FILES ? setup->ahFiles[file] : 0;
  if (m_hCurrentFile != 0) return TRUE;
  RecordError(ERR_NO_FILE_HANDLE, kSrcRun, __LINE__);
  return FALSE;
}

BOOL CMultibeamTheFiles::CreateAdvance() {
  if (m_pCAdvance) {
    delete m_pCAdvance;
    m_pCAdvance = nullptr;
    ORVERROR_WriteToLOGFile("advanced mode already definied !! \n");
  }
  m_dwPrevAdvanceMode = m_dwAdvanceMode;
  SelectCurrentFile();
  m_dwAdvanceMode = 2;
  m_pCAdvance = new (std::nothrow) CAdvanceSpiralSingle(this);
  if (!m_pCAdvance) {
    ORVERROR_WriteToLOGFile("could not create m_pCAdvance \n");
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  return ORVERROR_IsError() ? FALSE : TRUE;
}

BOOL CMultibeamTheFiles::SetXResolutions(HORV h) {
  SetResolutionsPending(0);
  ORVERROR_WriteToLOGFile("CMultibeamTheFiles::SetXResolutions begin \n");
  double resX = 0.0;
  ORVFILE_GetParameter(h, KGV_ENG_RES_X, resX);
  ValveDistanceMeasuredMM = HDWSETUP_GetSetupValue(SETUP_VALVE_DISTANCE_MEASURED_MM);
  if (ValveDistanceMeasuredMM == 0.0) {
    ValveDistanceMeasuredMM = kDefaultValveDistanceMM;
    HDWSETUP_SetSetupValue(SETUP_VALVE_DISTANCE_MEASURED_MM, kDefaultValveDistanceMM);
  }
  ValveDistanceMM = HDWSETUP_GetSetupValue(SETUP_VALVE_DISTANCE_MM);
  if (ValveDistanceMM == 0.0) {
    ValveDistanceMM = kDefaultValveDistanceMM;
    HDWSETUP_SetSetupValue(SETUP_VALVE_DISTANCE_MM, kDefaultValveDistanceMM);
  }
  if (ValveDistanceMeasuredMM != ValveDistanceMM) {
    ORVERROR_WriteToLOGFile("CMultibeamTheFiles::SetXResolutions ValveDistanceMeasuredMM != ValveDistanceMM \n");
    RecordError(ERR_RESOLUTION, kSrcRun, __LINE__);
  }
  RowsBetweenTwoValves = orv::ToInt<DWORD>(ValveDistanceMM * resX);
  // Without a row between two valves no block cycle could ever end.
  if (RowsBetweenTwoValves < 1) {
    ORVERROR_WriteToLOGFile("SetXResolutions: %.4lf mm between two valves at %.4lf pixel/mm is less than one row \n",
                            ValveDistanceMM, resX);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  return TRUE;
}

// Counted as the block loop counts: a file's blocks are its rows, the rows
// between its first and its last valve and those of valve 0's correction,
// each advancing the head one row of the advance's resolution. Rounded up
// wherever the loop rounds, so that no distance the job reaches is above it.
double CMultibeamTheFiles::ResumeReachMM() {
  const CEngraveSetup* setup = EngineSetup();
  const double ascent = ORVDEVIC_GetSpindleAscent();
  if (!setup || !(ascent > 0.0)) return CEngTheFiles::ResumeReachMM();
  const auto setupOr = [](int id) {
    const double v = HDWSETUP_GetSetupValue(id);
    return v == 0.0 ? kDefaultValveDistanceMM : v;
  };
  const double distance = setupOr(SETUP_VALVE_DISTANCE_MM), measured = setupOr(SETUP_VALVE_DISTANCE_MEASURED_MM);
  const bool fileResolution = HDWSETUP_GetSetupValue(SETUP_ADVANCE_FILE_RESOLUTION) != 0.0;
  const double spread = ValveCount > 1 ? ValveCount - 1.0 : 0.0;
  const double correction = std::fabs(HDWSETUP_GetCustomArray("ValveXYCorrectionMM", static_cast<int>(2 * ValveStartOffset)));
  double all = 0.0, furthest = 0.0;
  for (int i = 0; i < setup->wFileCount && i < ENGRAVESETUP_MAX_FILES; ++i) {
    const HORV h = static_cast<HORV>(setup->ahFiles[i]);
    double width = 0.0, resX = 0.0, fileResX = 0.0;
    ORVFILE_GetParameter(h, KGV_ENG_WIDTH, width);
    ORVFILE_GetParameter(h, KGV_ENG_RES_X, resX);
    ORVFILE_GetParameter(h, KGV_RES_X, fileResX);
    const double between = orv::ToInt<DWORD>(distance * resX);
    double advance = fileResolution ? fileResX : between / measured;
    if (!(advance >= 5.0)) advance = 5.0;
    const double multibeam = fileResolution ? fileResX : between / distance;
    const double rows = std::trunc(width * resX + 0.5) + spread * between +
                        std::trunc(correction * multibeam + 0.5) + 1.0;
    const double travel = rows / advance + 2.0 * ascent;
    if (!std::isfinite(travel) || !std::isfinite(width)) return CEngTheFiles::ResumeReachMM();
    furthest = std::max(furthest, all + travel);
    all += width;
  }
  const int passes = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT));
  return furthest + (passes > 1 ? passes - 1 : 0) * all;
}

DWORD CMultibeamTheFiles::BlockByteLength() {
  const uint64_t p = GetBlockPixels();
  return orv::Saturate<DWORD>(IsThreePlaneFile() ? 2 * p : (p * m_dwChannels + 7) / 8);
}

BOOL CMultibeamTheFiles::RequestMemory() {
  ORVERROR_WriteToLOGFile("CMultibeamTheFiles::RequestMemory begin \n");
  const uint64_t p = GetBlockPixels();
  const uint64_t blockBytes = p * m_dwChannels;
  if (m_dwChannels < GetValveCount()) {
    ORVERROR_WriteToLOGFile("RequestMemory() GetValveCount out of possible range \n");
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  const SCARDINFO card = ORVDEVIC_GetCardInfo();
  if (blockBytes > card.dwMemoryBytes) {
    faultbook::ShowText(faultbook::MessageKind::Message, "memory on MBU card not adressable ", "", MB_OK);
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  if (m_pCBufferBlock) {
    FreeBuffers();
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  const bool planes = IsThreePlaneFile() != 0;
  const uint64_t banks = uint64_t{RowsBetweenTwoValves} + 1;
  const uint64_t bankBytes = planes ? 2 * p + 1150 : (blockBytes + 7) / 8 + 151;
  const uint64_t total = 2 * (blockBytes + kSpare + 2 * p + 1150) + banks * (bankBytes + 4 * sizeof(DWORD));
  if (total > kMaxBufferBytes) {
    ORVERROR_WriteToLOGFile("RequestMemory() %llu bytes for %llu banks of %llu bytes are more than %llu \n",
                            static_cast<unsigned long long>(total), static_cast<unsigned long long>(banks),
                            static_cast<unsigned long long>(bankBytes),
                            static_cast<unsigned long long>(kMaxBufferBytes));
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  m_pCBufferBlock = NewBuffer(blockBytes + kSpare);
  m_pCBufferReorg = NewBuffer(planes ? 2 * p + 1150 : blockBytes + kSpare);
  m_ppCBufferBank = NewArray<CBuffer*>(RowsBetweenTwoValves + uint64_t{151});
  m_pdwBankSteps = NewArray<DWORD>(RowsBetweenTwoValves + uint64_t{kSpare});
  m_pdwBankFilled = NewArray<DWORD>(RowsBetweenTwoValves + uint64_t{kSpare});
  m_pdwBankHasData = NewArray<DWORD>(RowsBetweenTwoValves + uint64_t{kSpare});
  bool ok = m_pCBufferBlock && m_pCBufferReorg && m_ppCBufferBank && m_pdwBankSteps && m_pdwBankFilled &&
            m_pdwBankHasData;
  for (uint64_t i = 0; ok && i < banks; ++i) {
    m_ppCBufferBank[i] = NewBuffer(bankBytes);
    ok = m_ppCBufferBank[i] != nullptr;
    if (ok) m_dwBanks = static_cast<DWORD>(i + 1);
  }
  if (!ok) {
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    ORVERROR_WriteToLOGFile("Error during RequestMemory()\n");
    FreeBuffers();
    return FALSE;
  }
  m_pbBlock = m_pCBufferBlock->GetData();
  m_pbReorg = m_pCBufferReorg->GetData();
  m_bOverlapLogged = m_bRowBeyondFileLogged = 0;
  WarnValveSetup();
  LoadValveCorrections();
  ORVERROR_WriteToLOGFile("CMultibeamTheFiles::RequestMemory end \n");
  return TRUE;
}

BOOL CMultibeamTheFiles::FreeBuffers() {
  delete m_pCBufferBlock;
  delete m_pCBufferReorg;
  m_pCBufferBlock = m_pCBufferReorg = nullptr;
  m_pbBlock = m_pbReorg = nullptr;
  if (m_ppCBufferBank)
    for (DWORD i = 0; i < m_dwBanks; ++i) delete m_ppCBufferBank[i];
  delete[] m_ppCBufferBank;
  m_ppCBufferBank = nullptr;
  m_dwBanks = 0;
  delete[] m_pdwBankSteps;
  delete[] m_pdwBankFilled;
  delete[] m_pdwBankHasData;
  delete[] m_pdbValveCorrX;
  delete[] m_pdbValveCorrY;
  m_pdwBankSteps = m_pdwBankFilled = m_pdwBankHasData = nullptr;
  m_pdbValveCorrX = m_pdbValveCorrY = nullptr;
  return TRUE;
}

BOOL CMultibeamTheFiles::LoadValveCorrections() {
  delete[] m_pdbValveCorrX;
  delete[] m_pdbValveCorrY;
  m_pdbValveCorrX = NewArray<double>(uint64_t{m_dwChannels} + kSpare);
  m_pdbValveCorrY = NewArray<double>(uint64_t{m_dwChannels} + kSpare);
  if (!m_pdbValveCorrX || !m_pdbValveCorrY) {
    delete[] m_pdbValveCorrX;
    delete[] m_pdbValveCorrY;
    m_pdbValveCorrX = m_pdbValveCorrY = nullptr;
    return TRUE;  // without the arrays no correction applies
  }
  for (DWORD c = 0; c < m_dwChannels; ++c) {
    m_pdbValveCorrX[c] = HDWSETUP_GetCustomArray("ValveXYCorrectionMM", static_cast<int>(2 * c));
    m_pdbValveCorrY[c] = HDWSETUP_GetCustomArray("ValveXYCorrectionMM", static_cast<int>(2 * c + 1));
  }
  // CheckValveCount keeps offset + count within the channels.
  for (DWORD i = 0; i < ValveCount && ValveStartOffset + i < m_dwChannels; ++i) {
    m_pdbValveCorrX[i] = m_pdbValveCorrX[ValveStartOffset + i];
    m_pdbValveCorrY[i] = m_pdbValveCorrY[ValveStartOffset + i];
  }
  return TRUE;
}

BOOL CMultibeamTheFiles::CreateHelpBuffer() {
  FreeHelpBuffer();
  m_pCbufferHelp = NewBuffer(uint64_t{m_dwPulsesPerTurn} + kSpare);
  m_pbHelp = m_pCbufferHelp ? m_pCbufferHelp->GetData() : nullptr;
  if (m_pbHelp) return TRUE;
  ORVERROR_WriteToLOGFile("CMultibeamTheFiles::EngraveOneFile could not create m_pCbufferHelp \n");
  RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
  return FALSE;
}

void CMultibeamTheFiles::FreeHelpBuffer() {
  delete m_pCbufferHelp;
  m_pCbufferHelp = nullptr;
  m_pbHelp = nullptr;
}

BOOL CMultibeamTheFiles::CheckPlanePolarity() {
  if (!IsThreePlaneFile() || m_dwModeFlagB != 1) return TRUE;
  // Every plane row counts as fully set, so with the polarity set each would be empty.
  ORVERROR_WriteToLOGFile("SetLokalVariable() three-plane file with inverted polarity would engrave nothing \n");
  RecordError(ERR_PLOT_MODE, kSrcRun, __LINE__);
  return FALSE;
}

void CMultibeamTheFiles::WarnValveSetup() {
  const bool planes = IsThreePlaneFile() != 0;
  const bool oneBit = !planes && !IsGreyFile();
  if (oneBit && ValveCount != 3)
    ORVERROR_WriteToLOGFile("warning: 1-bit file engraved with %u valves, the pattern is laid out for 3 \n",
                            static_cast<unsigned>(ValveCount));
  if (planes && uint64_t{ValveStartOffset} + ValveCount != 3)
    ORVERROR_WriteToLOGFile(
        "warning: three-plane file with ValveStartOffset %u and ValveCount %u, its planes go to channels 0 to 2 \n",
        static_cast<unsigned>(ValveStartOffset), static_cast<unsigned>(ValveCount));
}
