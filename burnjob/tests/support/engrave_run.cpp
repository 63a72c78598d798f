/*
 * Prepares an emulated engraving from a RunPlan. The plan's values go to three places: the setup
 * and profile, the parameters of the opened pattern file, and the engine's record, which also
 * carries the file handle. Setup, profile, simulator and pending error are shared by the whole
 * process, so a later run overwrites the values of an earlier one. Steps that can fail report
 * through Fail, which adds the pending error code to the text.
 */
#include "support/engrave_run.h"

#include <cstring>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace e2e {
namespace {

// Setup ids the engine reads that the shared list does not name.
constexpr int kValveDistanceMM = 6;
constexpr int kValveDistanceMeasuredMM = 7;
constexpr int kAdvanceFileResolution = 30;
constexpr int kMinVResMultibeam = 38;

// Returns false for a bool caller to pass on; callers that return a handle drop it with a comma
// and return 0.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + " (error " + std::to_string(PendingError()) + ")";
  return false;
}

}  // namespace

DWORD PendingError() { return ORVERROR_IsError() ? ORVERROR_GetLastError() : 0; }

void WriteMachine(const RunPlan& s) {
  rigsetup::SetDevice("QUN7702");
  rigsetup::SetOperatorMode(2);  // engrave modes 3 and 4 as they stand
  rigsetup::SetMeasureMM(true);
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, s.valves);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, s.valveOffset);
  HDWSETUP_SetSetupValue(kValveDistanceMM, s.valveDistanceMM);
  HDWSETUP_SetSetupValue(kValveDistanceMeasuredMM, s.valveDistanceMeasuredMM);
  HDWSETUP_SetSetupValue(kAdvanceFileResolution, s.advanceFileResolution ? 1.0 : 0.0);
  HDWSETUP_SetSetupValue(kMinVResMultibeam, s.minVRes);
  // The minimum lies 5 mm below the run's own circumference: 20 for a 25 mm screen.
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, s.circumferenceMM - 5.0);
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 0.0);
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, 0.0);
  HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, 0.0);
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 1.0);
  // X and Y corrections alternate in one array: channel 2 has its X at index 4 and its Y at 5.
  for (int c = 0; c < 4; ++c) {
    HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 2 * c, s.corrX[c]);
    HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 2 * c + 1, s.corrY[c]);
  }
  winsys::WriteProfileString("Settings", "8BitSingleBeamMode", s.singleBeam8 ? "1" : "0");
  winsys::WriteProfileInt("Settings", "664Bits", s.bitMode);
  winsys::WriteProfileInt("Settings", "DefaultSpeed", 0);
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 0);
}

// Call this after WriteMachine, which sets the recovery flag back to 0.
void WriteResume(double distanceMM) {
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
  winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", std::to_string(distanceMM));
}

HORV WritePattern(const std::string& path, const Pattern& p, const RunPlan& s, std::string* error) {
  const DWORD rows = static_cast<DWORD>(p.rows.size());
  const DWORD pixels = p.pixels;
  // The header states the file's resolution, as a scanned file's does, so a
  // program that opens it gets the run's values.
  CREATEPARAMS create;
  // The name needs room for its terminating zero, which the copy below takes along.
  if (path.size() >= sizeof create.szPath) return Fail(error, "name too long " + path), 0;
  std::memcpy(create.szPath, path.c_str(), path.size() + 1);
  create.dwRows = rows;
  create.dwPixels = pixels;
  create.dResX = s.res;
  create.dResY = s.fileResY;
  create.ePubType = p.grey ? PUB_GREY8 : PUB_1BIT;
  create.eParameterSet = PARSET_ENGRAVER;
  HORV w = ORVFILE_CreateORVStruct(&create);
  if (!w) return Fail(error, "create " + path), 0;
  CBuffer b(pixels + 150);
  bool ok = true;
  for (DWORD r = 0; r < rows && ok; ++r) {
    const Bytes& row = p.rows[r];
    // The buffer is reused and one-bit pixels are ORed into it, so without this the bits of the
    // previous row would remain.
    std::memset(b.GetData(), 0, pixels + 150);
    DWORD length = 0;
    if (p.grey) {
      std::memcpy(b.GetData(), row.data(), row.size());
      length = static_cast<DWORD>(row.size());
    } else if (!row.empty()) {
      // Pixels past the end of a short row stay 0, and the length still covers the full width: 13
      // pixels take 2 bytes. An empty row keeps length 0.
      for (DWORD y = 0; y < pixels && y < row.size(); ++y)
        if (row[y]) b.GetData()[y / 8] |= static_cast<BYTE>(0x80u >> (y % 8));
      length = (pixels + 7) / 8;
    }
    ok = ORVFILE_WriteRow(w, r, b, length) == 1;
  }
  // The close stands before ok in the condition, so the file is closed even after a failed row.
  ok = (p.grey ? ORVFILE_CloseORV(w) : ORVFILE_CloseORVEx(w)) == 1 && ok;
  ORVFILE_DeleteHandle(w);
  if (!ok) return Fail(error, "write " + path), 0;

  return OpenForRun(path, pixels, s, error);
}

HORV OpenForRun(const std::string& path, DWORD pixels, const RunPlan& s, std::string* error) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h || ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER) != 1) return Fail(error, "open " + path), 0;
  if (pixels == 0) ORVFILE_GetParameter(h, KGV_PIXEL_Y, pixels);
  // The open resets the engraving values: they are set after it.
  const double height = pixels / s.fileResY;
  // The file's height follows from its pixels, 640 at 32 per mm being 20 mm, while the engraving
  // repeat height comes from the plan.
  const std::pair<KGVINDEX, double> values[] = {
      {KGV_RES_X, s.res},          {KGV_RES_Y, s.fileResY},          {KGV_WIDTH, s.repeatWidthMM},
      {KGV_HEIGHT, height},        {KGV_ENG_REPEAT_WIDTH, s.repeatWidthMM}, {KGV_ENG_REPEAT_HEIGHT, s.repeatHeightMM},
      {KGV_ENG_REPEATS, s.repeats}, {KGV_ENG_RES_X, s.res},           {KGV_ENG_RES_Y, s.res},
      {KGV_ENG_WIDTH, s.widthMM},  {KGV_ENG_BEGIN, s.beginMM},       {KGV_ENG_SPEED, s.speed},
      {KGV_ENG_MODE, s.engraveMode}, {KGV_ENG_DROP, 0.0},            {KGV_ENDLESS, s.endless ? 1.0 : 0.0},
      {KGV_START_X, 0.0},          {KGV_START_Y, s.startYMM},        {KGV_OFFSET_Y, 0.0},
      {KGV_END_OFFSET_X, s.endOffsetMM}, {KGV_RASTER_TYPE, 0.0},     {KGV_RASTER_THRESHOLD, 50.0},
  };
  for (const auto& [index, value] : values) ORVFILE_SetParameter(h, index, value, WORD{1});
  return h;
}

bool BringUp(SENGRAVEINIT& init, size_t records, std::string* error) {
  winsys::SetVirtualTime(true);
  iocards::sim::Reset();
  iocards::sim::SetRecording(records);
  init.bEmulation = 1;
  if (!ORVLYXIO_InitLyxioSoftware(&init)) return Fail(error, "ORVLYXIO_InitLyxioSoftware");
  if (!ORVLYXIO_InitLyxioHardware()) return Fail(error, "ORVLYXIO_InitLyxioHardware");
  // Drops what the initialisation recorded, so that traces and blocks start with the run itself.
  iocards::sim::ClearRecords();
  return true;
}

CEngraveSetup Record(const RunPlan& s, HORV file) {
  CEngraveSetup r;
  r.dbUmfang = s.circumferenceMM;
  r.dbStartPosX = 0.0;
  r.bCenter = 0;
  r.bLacquerScreen = s.lacquer ? 1 : 0;
  r.lCalibSteps = 7777;
  r.dbCalibCircum = s.circumferenceMM;
  // An identity curve: each grey value maps to itself.
  for (int i = 0; i < 256; ++i) r.DeviceGraph[i] = static_cast<BYTE>(i);
  r.wFileCount = 1;
  r.ahFiles[0] = file;
  return r;
}

}  // namespace e2e
