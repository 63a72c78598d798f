// The preparation of one file that every engine class shares: the file
// values, their checks, the raster engine's record, the speed and the drum.
// Every value read from the file or the setup is checked where it is used, so
// a file that cannot be engraved is refused before any row is read.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "screener/screener.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {

constexpr double kPi = 3.14159265359;
// Two speeds no further apart than this count as equal, so rounding in the drum's possible speeds
// raises no message.
constexpr double kSpeedTolerance = 0.02;  // m/s

// Raster flag, mode flags A and B, and whether the valve count word takes the
// engine's valve count, by engrave mode.
struct ModeFlags {
  DWORD raster, a, b;
  bool valves;
};
// Indexed directly by the engrave mode, so SetLokalVariablen refuses modes above 5 before it reads
// here. Modes 3, 4 and 5 equal 0, 1 and 2 except that flag B is set.
constexpr ModeFlags kModeFlags[6] = {
    {1, 1, 0, false}, {0, 0, 0, false}, {1, 1, 0, true}, {1, 1, 1, false}, {0, 0, 1, false}, {1, 1, 1, true},
};

// Logs why a value cannot be used and records 2109; 0.
__attribute__((format(printf, 2, 3))) BOOL Refuse(int line, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ORVERROR_WriteToLOGFile("%s", text);
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, line);
  return FALSE;
}

// A count computed from file values: finite, at least 0 and within a DWORD
// (else the value is out of range); truncated.
bool CountOf(double value, DWORD max, DWORD* out) {
  // Both tests are negated so that NaN fails them too. The bound is max + 1 because the fraction
  // is cut off: with max 65535, 65535.9 passes as 65535 and 65536 does not. On failure *out keeps
  // its old value.
  if (!(value >= 0.0) || !(value < static_cast<double>(max) + 1.0)) return false;
  *out = static_cast<DWORD>(value);
  return true;
}

// Rounds up to whole bytes: 16 pixels take 2 bytes, 17 take 3. Adding the remainder test instead
// of 7 pixels keeps the sum from wrapping near the top of a DWORD.
DWORD PackedBytes(DWORD pixels) { return pixels / 8 + (pixels % 8 != 0); }

// A raster tile is named by a plain file name inside the default folder.
bool IsPlainName(std::string_view name) {
  // Separators and ".." are refused because the name is appended to the default folder. The length
  // limit matches the %.255s that builds the path, so an accepted name is not cut.
  return !name.empty() && name.size() <= 255 && name.find_first_of("/\\") == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name != ".";
}

}  // namespace

void CEngTheFiles::ReadMinimumVres() {
  m_dbMinimumVresForMax = HDWSETUP_GetSetupValue(SETUP_MIN_VRES_MULTIBEAM);
  // A setup value of 0 means not set: 24 is used and written back, so that the setup shows the
  // value in force.
  if (m_dbMinimumVresForMax == 0.0) {
    m_dbMinimumVresForMax = 24.0;
    HDWSETUP_SetSetupValue(SETUP_MIN_VRES_MULTIBEAM, 24.0);
  }
}

BOOL CEngTheFiles::LoadImage(HORV h) {
  char name[1024] = {};
  ORVFILE_GetParameter(h, KGV_FILENAME, name);
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_LOAD_IMAGE, name);
  const int angle = GetLoadRotationAngle();
  ORVERROR_WriteToLOGFile("LoadImage from %s with rotation %d degrees \n", name, angle);
  if (ORVFILE_LoadImage(h, angle, true, false)) {
    HideInfo();
    return TRUE;
  }
  // An error already recorded by the load is kept, since it is closer to the cause; the general
  // open error is the fallback.
  if (!ORVERROR_IsError()) RecordError(ERR_FILE_OPEN, kSrcRun, __LINE__);
  GravurBeenden();
  return FALSE;
}

// Takes one file from its handle to a turning drum. The values are settled first, then the head
// moves to the start, then the drum command, pulses and focus follow, and last the drum is brought
// to speed and the screen pressure switched on. Every failure after the handle lookup leaves
// through fail(), which closes the raster engine and frees the image.
BOOL CEngTheFiles::PrepareEngraving() {
  CEngraveSetup* setup = EngineSetup();
  // The file index is checked against the array before use; an index outside it or a missing
  // record ends as handle 0, which is refused below.
  m_hCurrentFile = setup && m_nFile >= 0 && m_nFile < ENGRAVESETUP_MAX_FILES ? setup->ahFiles[m_nFile] : 0;
  // A handle the pattern library does not know is no handle either.
  if (m_hCurrentFile != 0 && ORVFILE_GetFiletype(m_hCurrentFile) == FT_UNKNOWN) m_hCurrentFile = 0;
  const auto fail = [this] {
    GravurBeenden();
    return FALSE;
  };
  if (m_hCurrentFile == 0) {
    ORVERROR_WriteToLOGFile("PrepareEngraving: no file handle for file %d \n", m_nFile);
    RecordError(ERR_NO_FILE_HANDLE, kSrcRun, __LINE__);
    return fail();
  }
  if (!ORVDEVIC_GetDeviceReady()) return fail();
  // These counters belong to one file, so they start again at 0 before its rows are read.
  dwEmptyRowBeforeRaster = dwEmptyRowAfterRaster = dwEmptyRowSEP = dwSEPRowWithWrongRowlenInfo = 0;
  if (!SetLokalVariablen()) {
    ORVERROR_WriteToLOGFile("Error in SetLokalVariablen() \n");
    return fail();
  }
  if (!CheckKeyboard()) return fail();
  // A recover distance other than 0 skips the move to the file's start. The travel check follows
  // the move, because a move that reports success may still have left the head outside its range.
  if (m_dbRecoverDistanceMM == 0.0 && (!MoveToFileStartXPosition() || !HeadStillInTravel("move to the file's start")))
    return fail();

  double& speed = CurrentSpeedMS();
  // Read after SetLokalVariablen on purpose: that call may have added the screen thickness to the
  // circumference and lowered the speed.
  const double umfang = setup->dbUmfang;
  WORD rpm = 0;
  {
    // Metres per second over millimetres per turn, in turns per minute: 2 m/s on 800 mm gives 150.
    // A circumference of 0 is caught in the test below, together with NaN and values too large for
    // the WORD.
    const double value = 60000.0 / umfang * speed;
    if (!(umfang > 0.0) || !(value >= 0.0) || !(value < 65536.0)) {
      Refuse(__LINE__, "PrepareEngraving: %3.2lf rpm not possible \n", value);
      return fail();
    }
    rpm = static_cast<WORD>(value);
  }
  // The command depends on whether the speed lies below three times the minimum: with a minimum of
  // 60 rpm, 179 sends "Is" and 180 sends "Ia".
  const char* command = 3.0 * HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MIN) > rpm ? "Is" : "Ia";
  if (!ORVDEVIC_SendKommando(command)) return fail();
  winsys::Sleep(300);
  if (!ORVDEVIC_SetFLCPulses(m_dwPulsesPerTurn)) return fail();

  CloseInfo();
  if (!CheckKeyboard()) return fail();
  SetEngraveState(ENGRAVESTATE_STARTING);
  if (!SetFokus(m_dbFocus)) {
    ORVERROR_WriteToLOGFile("Error in SetFokus \n");
    return fail();
  }
  if (!HeadStillInTravel("focus move")) return fail();
  if (!CheckKeyboard()) return fail();
  // Kept in the library state, so it outlasts this file: a following file at the same speed does
  // not start the drum again. It is set after StartingUp succeeds, so a failed start is tried
  // again next time.
  double& startUp = Lib().startUpSpeedMS;
  if (speed != startUp) {
    CloseInfo();
    if (!ORVDEVIC_StartingUp(speed, startUp, umfang)) return fail();
    startUp = speed;
    // speed > 0: SetLokalVariablen refused anything else
    HostState()->m_dbSecondsPerTurn = umfang * 0.001 / speed;
  }
  if (SwitchScreenPressureOn() > 0) return TRUE;
  return fail();
}

// Reads the file's values, derives row length, pulses and raster record from them and refuses what
// cannot be engraved. The order matters: the resolution is settled before the row pixels, both
// before the pulses, and the speed is adjusted last because it depends on the pulses. It returns
// TRUE with no error recorded.
BOOL CEngTheFiles::SetLokalVariablen() {
  CEngraveSetup* setup = EngineSetup();
  if (!setup) return Refuse(__LINE__, "SetLokalVariablen: no engraving record \n");
  const HORV h = m_hCurrentFile;

  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_PREPARE_FILE, nullptr);
  CheckDeviceGraph();
  // A defined valve count until the engrave mode, known further down, decides between 1 and the
  // engine's own count.
  m_OnFlyData.wValveCount = 1;
  if (!LoadImage(h)) return FALSE;

  // A row table that cannot be read leaves no row to engrave.
  if (!ORVFILE_ReadRowlenInfo(h)) {
    ORVERROR_WriteToLOGFile("SetLokalVariablen: row table not read \n");
    if (!ORVERROR_IsError()) RecordError(ERR_FILE_READ, kSrcRun, __LINE__);
    return FALSE;
  }
  m_wFileType = static_cast<WORD>(ORVFILE_GetFiletype(h));
  ORVFILE_GetParameter(h, KGV_ROWS_COMPRESSED, m_wRowsCompressed);
  ORVFILE_GetParameter(h, KGV_ENG_MODE, m_wEngMode);
  ORVFILE_GetParameter(h, KGV_PIXEL_X, m_dwPixelX);
  ORVFILE_GetParameter(h, KGV_PIXEL_Y, m_dwPixelY);
  ORVFILE_GetParameter(h, KGV_ENG_PULSE_EXTENSION, m_dbPulseExtension);
  ORVFILE_GetParameter(h, KGV_ENG_FOCUS, m_dbFocus);
  ORVFILE_GetParameter(h, KGV_ENG_RES_X, m_dbResX);
  ORVFILE_GetParameter(h, KGV_ENG_RES_Y, m_dbResY);
  ORVFILE_GetParameter(h, KGV_ENG_BEGIN, m_dbEngBegin);
  ORVFILE_GetParameter(h, KGV_ENG_REPEAT_WIDTH, m_dbRepeatWidth);
  ORVFILE_GetParameter(h, KGV_ENG_REPEAT_HEIGHT, m_dbRepeatHeight);
  ORVFILE_GetParameter(h, KGV_WIDTH, m_dbWidth);
  ORVFILE_GetParameter(h, KGV_HEIGHT, m_dbHeight);
  ORVFILE_GetParameter(h, KGV_ENG_DROP, m_dbDrop);
  ORVFILE_GetParameter(h, KGV_ENG_WIDTH, m_dbEngWidth);
  ORVFILE_GetParameter(h, KGV_RES_X, m_dbFileResX);
  ORVFILE_GetParameter(h, KGV_RES_Y, m_dbFileResY);
  ORVFILE_GetParameter(h, KGV_ENG_REPEATS, m_wRepeats);
  std::memset(m_szRemark, 0, sizeof m_szRemark);
  std::memset(m_szLongRemark, 0, sizeof m_szLongRemark);
  ORVFILE_GetParameter(h, KGV_REMARK, m_szRemark);
  ORVFILE_GetParameter(h, KGV_LONG_REMARK, m_szLongRemark);
  if (m_dbFileResY < 5.0 && m_wFileType == FT_G08) {
    ORVERROR_WriteToLOGFile("CEngTheFiles::SetLokalVariablen() file resolution y smaller than 5 \n");
    RecordError(ERR_RESOLUTION, kSrcRun, __LINE__);
    return FALSE;
  }

  // A reference to the shared current speed, so reading the parameter overwrites it at once;
  // AdjustSpeed may lower it further down.
  double& speed = CurrentSpeedMS();
  ORVFILE_GetParameter(h, KGV_ENG_SPEED, speed);
  double power = 0.0;
  ORVFILE_GetParameter(h, KGV_ENG_LASER_POWER, power);
  m_dwLaserPower = orv::ToInt<DWORD>(power);
  m_dbFocus = 0.0;
  m_dbStartX = m_dbStartY = 0.0;
  m_OnFlyData.dwRasterFlag = 1;

  // Below operator mode 2, modes 3 and 4 fall back to 0 and 1. By the table this clears flag B and
  // leaves the raster flag and flag A unchanged.
  if (HDWSETUP_GetOperatorMode() < 2) {
    if (m_wEngMode == 3) m_wEngMode = 0;
    if (m_wEngMode == 4) m_wEngMode = 1;
  }
  if (m_wEngMode > 5) {
    ORVERROR_WriteToLOGFile("SetLokalVariable() not defined plot mode: %u \n", m_wEngMode);
    RecordError(ERR_PLOT_MODE, kSrcRun, __LINE__);
    return FALSE;
  }
  m_dwRowPixels = m_dwPixelY;

  const double minimum = HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM);
  // Written as negated comparisons so that a circumference of NaN is refused as well.
  if (!(setup->dbUmfang >= minimum) || !(setup->dbUmfang > 0.0)) {
    ShowLogText(" smallest possible repeat %.2lf ", minimum);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  SetRowZoom(0);
  // NaN or below 0 would never raise a resolution: refused as 0 is.
  if (!(m_dbMinimumVresForMax > 0.0)) return Refuse(__LINE__, "m_dbMinimumVresForMax = 0 \n");

  m_dbDrop = 0.0;
  // The circumference grows by 2 pi times the thickness: 1.7 mm adds about 10.68 mm. The record is
  // shared by all files and passes, so this must happen just once, at the first file of the first
  // pass, or the circumference would grow with each file.
  if (m_nPass == 0 && m_nFile == 0) setup->dbUmfang += 2.0 * kPi * setup->dbThickness;

  double offsetY = 0.0;
  ORVFILE_GetParameter(h, KGV_START_X, m_dbStartX);
  ORVFILE_GetParameter(h, KGV_START_Y, m_dbStartY);
  ORVFILE_GetParameter(h, KGV_OFFSET_Y, offsetY);
  ORVERROR_WriteToLOGFile("TopMargin %.2lf is being added to StartPosOnDrumYMM %.2lf \n", offsetY, m_dbStartY);
  m_dbStartY += offsetY;

  ApplyVerticalZoom();
  // Pixels of an engraved bit row: the file's pixels at the engraved resolution.
  const auto bitRowPixels = [this](double resY) {
    // The quotients may be infinite or NaN when a divisor is 0, but the value is used only if both
    // divisors are positive. 10000 pixels at file resolution 50, engraved at 100 with equal
    // heights, make 20000. The limit of 0xFFFF is what m_wRowPixels can hold.
    const bool divisors = m_dbFileResY > 0.0 && m_dbHeight > 0.0;
    const double value = m_dwPixelY * (resY / m_dbFileResY) * (m_dbRepeatHeight / m_dbHeight);
    if (divisors && CountOf(value, 0xFFFF, &m_dwRowPixels)) return TRUE;
    return Refuse(__LINE__, "SetLokalVariablen: row pixels %3.2lf (res y %3.3lf, file res y %3.3lf, height %3.2lf) \n",
                  value, resY, m_dbFileResY, m_dbHeight);
  };
  // A grey row keeps the file's pixels here, since the raster engine does the scaling and its
  // output length replaces this value later.
  if (IsGreyFile()) {
    m_dwRowPixels = m_dwPixelY;
  } else if (!bitRowPixels(m_dbResY)) {
    return FALSE;
  }
  SetRowZoom(1);
  // Raising the resolution changes the length of a bit row, so the row pixels and the zoom are
  // worked out a second time: at a minimum of 24, a resolution of 20 makes the row 1.2 times as
  // long.
  if (m_dbResY < m_dbMinimumVresForMax) {
    ShowLogText(" Vertical Resolution < %3.2lf ", m_dbMinimumVresForMax);
    m_dbResY = m_dbMinimumVresForMax;
    if (!IsGreyFile()) {
      if (!bitRowPixels(m_dbResY)) return FALSE;
      SetRowZoom(1);
    }
  }

  const ModeFlags& mode = kModeFlags[m_wEngMode];
  m_OnFlyData.dwRasterFlag = mode.raster;
  m_dwModeFlagA = mode.a;
  m_dwModeFlagB = mode.b;
  m_OnFlyData.wValveCount = mode.valves ? orv::Saturate<WORD>(GetValveCount()) : WORD{1};
  // This and the next test each flip flag B, so when both apply the table's value comes back. Mode
  // 0 with bLacquerScreen 0 gives 1 for a three-plane file and 0 for others.
  if (setup->bLacquerScreen == 0) m_dwModeFlagB = m_dwModeFlagB ? 0 : 1;
  if (!IsThreePlaneFile()) m_dwModeFlagB = m_dwModeFlagB ? 0 : 1;

  DWORD endless = 0;
  ORVFILE_GetParameter(h, KGV_ENDLESS, endless);
  if (endless != 0) {
    // For an endless pattern the start Y becomes a rounded pixel offset and the millimetre value
    // goes to 0, so the start is not held twice: 10 mm at resolution 100 gives 1000 pixels. This
    // must precede CalcPLLPulses, which may not see the old start.
    m_dwRepeatOffset = orv::ToInt<DWORD>(m_dbStartY * m_dbResY + 0.5);
    m_dbStartY = 0.0;
  } else {
    m_dwRepeatOffset = 0;
  }

  CalcPLLPulses();
  // CalcPLLPulses returns nothing, so a failure in it shows only in the error state.
  if (ORVERROR_IsError()) return FALSE;

  if (IsGreyFile()) {
    m_wRowsCompressed = 0;
    m_OnFlyData.dwRasterFlag = 0;
    // Multiplied in 64 bits, because repeats times pixels can exceed a DWORD and a wrapped product
    // could pass the buffer check.
    const uint64_t input = uint64_t{m_wRepeats} * m_dwRowPixels;
    if (input == 0 || input > kRowBufferBytes)
      return Refuse(__LINE__, "SetLokalVariablen: %u repeats of %u pixels do not fit a row buffer \n", m_wRepeats,
                    m_dwRowPixels);
    // Length of the rastered row: 2 repeats of 5000 pixels at file resolution 50, engraved at 100
    // with equal heights, give 20000. The division comes before the divisor checks, which then
    // reject its result.
    DWORD output = 0;
    const double outputValue =
        static_cast<double>(input) * (m_dbRepeatHeight / m_dbHeight) / m_dbFileResY * m_dbResY + 0.5;
    if (!(m_dbHeight > 0.0) || !(m_dbFileResY > 0.0) || !CountOf(outputValue, 0xFFFFFFFFu, &output))
      return Refuse(__LINE__, "SetLokalVariablen: rastered row of %3.2lf pixels \n", outputValue);
    // A reference to the member record: the raster engine gets this very record and its corrected
    // resolutions and length are read back from it below.
    tagSONFLYDATA& r = m_OnFlyData;
    r.dwInputPixels = static_cast<DWORD>(input);
    r.dwInputOffset = 0;
    r.dwOutputPixels = output;
    r.dbRepeatWidth = m_dbRepeatWidth;
    r.dbDrop = m_dbDrop;
    r.dwRowFactor = 1;
    r.dwBytePerPixel = IsBytePerPixel() ? 1 : 0;
    r.dwReserved34 = r.dwReserved38 = 0;
    r.dwColourFile = m_wFileType > 6 ? 1 : 0;
    r.dbZoom = 1.0;
    r.dbSpindleAscent = ORVDEVIC_GetSpindleAscent();
    r.dbResX = m_dbResX;
    r.dbResY = m_dbResY;
    ORVFILE_GetParameter(h, KGV_RASTER_ANGLE, r.dbRasterAngle);
    ORVFILE_GetParameter(h, KGV_RASTER_WIDTH, r.dbRasterWidth);
    ORVFILE_GetParameter(h, KGV_RASTER_TYPE, r.wRasterType);
    ORVFILE_GetParameter(h, KGV_RASTER_THRESHOLD, r.wThreshold);
    r.bKeepGrey = IsThreePlaneFile() ? 1 : 0;
    // When grey is kept, the raster type and threshold just read from the file are replaced by
    // fixed values.
    if (r.bKeepGrey) {
      r.wRasterType = 0;
      r.wThreshold = 50;
    }
    char folder[260] = {};
    char name[1024] = {};
    HDWSETUP_GetDefaultPath(folder, sizeof folder);
    ORVFILE_GetParameter(h, KGV_RASTER_FILENAME, name);
    const bool plain = IsPlainName(name);
    // A user raster needs its tile file, so a bad name is refused. For other types the name is
    // dropped and the path is the folder alone.
    if (r.wRasterType == ORVRST_TYPE_USER && !plain)
      return Refuse(__LINE__, "SetLokalVariablen: raster file \"%.255s\" is not a plain file name \n", name);
    std::snprintf(r.szRasterPath, sizeof r.szRasterPath, "%.259s%.255s", folder, plain ? name : "");
    if (!ORVRST_OpenRasterEngine(&r)) {
      ORVERROR_WriteToLOGFile("Error in ORVRST_OpenRasterEngine \n");
      return FALSE;
    }
    // The engine may have changed resolutions and row length to suit its raster, so its values
    // take over and the pulses are calculated again from them.
    m_dbResX = r.dbResX;
    m_dbResY = r.dbResY;
    m_dwRowPixels = r.dwOutputPixels;
    ORVERROR_WriteToLOGFile("corr Resx %3.3f \n", m_dbResX);
    ORVERROR_WriteToLOGFile("corr Resy %3.3f \n", m_dbResY);
    ORVERROR_WriteToLOGFile("corr dwSEPPixelyRapport %u \n", m_dwRowPixels);
    CalcPLLPulsesAgain();
    if (ORVERROR_IsError()) return FALSE;
  }

  // Placed here because the pulses per turn are now final for bit and grey files alike.
  if (!AdjustSpeed(setup->dbUmfang, m_dwPulsesPerTurn)) return FALSE;

  // The divisors are tested after the raster engine has run, because it can replace both
  // resolutions.
  if (!(m_dbResX > 0.0)) return Refuse(__LINE__, "dbResx = 0 \n");
  if (!(m_dbResY > 0.0)) return Refuse(__LINE__, "dbResy = 0 \n");
  if (m_dwPixelX == 0) return Refuse(__LINE__, "dwPixx = 0 \n");
  if (!(m_dbRepeatWidth > 0.0)) return Refuse(__LINE__, "dbRappWidthOns = 0 \n");
  // What the row loop divides by, counts and wraps with.
  if (!(speed > 0.0)) return Refuse(__LINE__, "SetLokalVariablen: speed %3.2lf m/s \n", speed);
  // A file in thirds repeats after a third of its rows: 3000 rows give a period of 1000. With 2
  // rows the period would be 0.67, which is below one row and is refused.
  const double period = IsFileInThirds() ? m_dwPixelX / 3.0 : m_dwPixelX;
  if (period < 1.0) return Refuse(__LINE__, "SetLokalVariablen: %u rows make no pattern period \n", m_dwPixelX);
  // A tiny positive repeat width passes the test above but can still make the quotient overflow to
  // infinity.
  if (!std::isfinite(m_dwPixelX / m_dbRepeatWidth / m_dbResX))
    return Refuse(__LINE__, "SetLokalVariablen: no row step for a repeat width of %g mm \n", m_dbRepeatWidth);
  DWORD rows = 0;
  // Rounded to the nearest row: 100 mm at resolution 100 makes 10000 rows, and less than half a
  // row makes none and is refused.
  if (!CountOf(m_dbEngWidth * m_dbResX + 0.5, 0xFFFFFFFEu, &rows) || rows == 0)
    return Refuse(__LINE__, "SetLokalVariablen: no rows to engrave (width %3.2lf mm) \n", m_dbEngWidth);
  // Tested again although bit rows were limited earlier, because the raster engine sets the length
  // of grey rows. The narrowing to a WORD below relies on it.
  if (m_dwRowPixels == 0 || m_dwRowPixels > 0xFFFF)
    return Refuse(__LINE__, "SetLokalVariablen: %u pixels per row \n", m_dwRowPixels);
  if (m_dwPulsesPerTurn == 0) return Refuse(__LINE__, "SetLokalVariablen: 0 pulses per turn \n");
  // Rows with one byte per pixel need as many bytes as pixels, others an eighth. For files that
  // are not grey the unscaled file row must fit the buffer as well as the engraved one.
  const DWORD rowBytes = IsBytePerPixel() ? m_dwRowPixels : PackedBytes(m_dwRowPixels);
  if (rowBytes > kRowBufferBytes || (!IsGreyFile() && PackedBytes(m_dwPixelY) > kRowBufferBytes))
    return Refuse(__LINE__, "SetLokalVariablen: rows of %u pixels do not fit a row buffer \n", m_dwRowPixels);
  if (!(ORVDEVIC_GetSpindleAscent() > 0.0))
    return Refuse(__LINE__, "SetLokalVariablen: spindle ascent %3.3lf mm \n", ORVDEVIC_GetSpindleAscent());

  m_wRowPixels = static_cast<WORD>(m_dwRowPixels);
  m_dwRowShift = orv::ToInt<DWORD>(m_dbResY * m_dbDrop + 0.5);
  m_dwRowsDoneAtFileStart = m_dwRowsDone;
  return ORVERROR_IsError() ? FALSE : TRUE;
}

// Brings the shared speed to one the drum can run at, lets the engine lower it for the pulse
// frequency, then tests it against the drum again. The second test is needed because the lowered
// speed may have dropped out of the drum's range; that is refused rather than raised, which would
// break the pulse limit.
BOOL CEngTheFiles::AdjustSpeed(double circumferenceMM, DWORD pulses) {
  double& speed = CurrentSpeedMS();
  const double possible = ORVDEVIC_GetPossibleSpeedMS(speed, circumferenceMM);
  if (std::fabs(possible - speed) > kSpeedTolerance) {
    char text[120];
    // Asking for a very low and a very high speed yields the two ends of the possible range, which
    // the operator is shown.
    std::snprintf(text, sizeof text, "%2.1lf - %2.1lf m/s ", ORVDEVIC_GetPossibleSpeedMS(0.1, circumferenceMM),
                  ORVDEVIC_GetPossibleSpeedMS(100.0, circumferenceMM));
    const DWORD window = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
    HDWGUI_ShowHDWInfo(window, INFO_SPEED_CHECK, text);
    CheckKeyboard();
    winsys::Sleep(4000);
    HDWGUI_HideHDWInfo(window);
    HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
    ORVERROR_WriteToLOGFile("Speed reduced from %3.2lf to %3.2lf m/s \n", speed, possible);
    speed = possible;
  }
  if (!CheckPLLPulseFrequence(circumferenceMM, pulses)) return FALSE;
  if (std::fabs(speed - ORVDEVIC_GetPossibleSpeedMS(speed, circumferenceMM)) <= kSpeedTolerance) return TRUE;
  // Both speeds are given in rpm for the log and the operator: 0.2 m/s on 800 mm is 15 rpm. The
  // circumference is tested first to avoid dividing by 0.
  const WORD wanted = circumferenceMM > 0.0 ? orv::ToInt<WORD>(60000.0 / circumferenceMM * speed) : WORD{0};
  char text[120];
  std::snprintf(text, sizeof text, "Speed too slow, out of FLC-range, wanted RPM %u necessary %u RPM ", wanted,
                ORVDEVIC_GetPossibleSpeedRPM(1));
  ORVERROR_WriteToLOGFile("%s\n", text);
  const DWORD window = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  HDWGUI_ShowHDWInfo(window, INFO_SPEED_CHECK, text);
  winsys::Sleep(4000);
  HDWGUI_HideHDWInfo(window);
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  return FALSE;
}
