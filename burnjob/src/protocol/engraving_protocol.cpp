/*
 * Builds the printed record of an engraving run in one CEasyReport that the three Protocol methods
 * share. ProtocolHeader opens the report, ProtocolEntry adds the block for the current file, and
 * ProtocolPrint closes the last page and sends the report out. The header has to come first,
 * because opening the report loads the fonts whose sizes the rows are laid out with. With
 * m_bPrintProtocol off each of the three does nothing and returns TRUE; a failure or an exception
 * ends in ProtocolFailed and FALSE.
 */
#include <cfenv>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "orv/filename.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "report/easy_report.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kMMPerInch = 25.4;
constexpr WORD kRasterGraphEntries = 255;
constexpr WORD kRasterTypeTwoLevel = 0;
constexpr WORD kRasterTypeUser = 7;

// CEasyReport keeps a pointer to the column array and not a copy, so these arrays need static
// lifetime. The widths add up to 90 characters, the same as the single file name column.
const SColumnDef kValueColsEnglish[] = {{"Entry:", 40, 0}, {"Value:", 30, 0}, {"Unit:", 20, 0}};
const SColumnDef kValueColsGerman[] = {{"Daten:", 40, 0}, {"Wert:", 30, 0}, {"Einheit:", 20, 0}};
const SColumnDef kFileColEnglish[] = {{"Filename:", 90, 0}};
const SColumnDef kFileColGerman[] = {{"Dateiname:", 90, 0}};

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer results are cut to 511 bytes; vsnprintf still terminates them.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The unit system of the setup at the time of the call.
class CProtocolUnits {
 public:
  // Each Protocol method builds its own object, so one block is printed in one unit system even if
  // the setup changes, and the next block picks the change up. Any language other than English
  // counts as German here.
  CProtocolUnits()
      : m_bGerman(HDWSETUP_GetLanguage() != LANGUAGE_ENGLISH),
        m_bInch(!HDWSETUP_IsMeasureMM()),
        m_bSpeedMPS(HDWSETUP_IsDrumSpeedMPS() != 0),
        m_nResolution(HDWSETUP_GetResolution()) {}

  bool German() const { return m_bGerman; }
  const char* Label(const char* english, const char* german) const { return m_bGerman ? german : english; }

  const char* LengthUnit() const { return m_bInch ? "inch" : "mm"; }
  double Length(double mm) const { return m_bInch ? mm / kMMPerInch : mm; }
  std::string LengthText(double mm) const { return Format("%3.3f", Length(mm)); }

  const char* ResolutionUnit() const {
    return m_nResolution == RESOLUTION_DPI ? "dpi" : m_nResolution == RESOLUTION_MICROMETRE ? "\xc2\xb5m" : "p/mm";
  }
  // The input is in pixels per mm. For 40 it prints 1016.000 in dpi (40 * 25.4), 25.000 in
  // micrometres (1000 / 40) and 40.000 in p/mm.
  std::string ResolutionText(double pixelsPerMM) const {
    double value = pixelsPerMM;
    if (m_nResolution == RESOLUTION_DPI) value = pixelsPerMM * kMMPerInch;
    // A resolution of 0 has no pixel size; it prints as 0 rather than "inf".
    if (m_nResolution == RESOLUTION_MICROMETRE) value = pixelsPerMM > 0.0 ? 1000.0 / pixelsPerMM : 0.0;
    return Format("%3.3f", value);
  }

  const char* SpeedUnit() const { return m_bSpeedMPS ? "m/s" : "cm/s"; }
  // 1.5 m/s prints as 1.500, or as 150 without decimals when the setup asks for cm/s.
  std::string SpeedText(double metresPerSecond) const {
    return m_bSpeedMPS ? Format("%3.3f", metresPerSecond) : Format("%4.0f", metresPerSecond * 100.0);
  }

 private:
  bool m_bGerman;
  bool m_bInch;
  bool m_bSpeedMPS;
  int m_nResolution;
};

// Needs a three-column set to be active. The cells share one y position; NextRow then moves down
// and may start a new page.
void Row(CEasyReport& report, const std::string& label, const std::string& value, const std::string& unit) {
  report.AtTab(0, label);
  report.AtTab(1, value);
  report.AtTab(2, unit);
  report.NextRow();
}

void LabelRow(CEasyReport& report, const std::string& label) {
  report.AtTab(0, label);
  report.NextRow();
}

void SetValueCols(CEasyReport& report, const CProtocolUnits& units) {
  report.SetDataCols(units.German() ? kValueColsGerman : kValueColsEnglish, 3);
}

// The result of the call is not looked at; the preset 0 is what the caller gets if the call leaves
// the value alone.
double FileDouble(HORV h, KGVINDEX index) {
  double value = 0.0;
  ORVFILE_GetParameter(h, index, value);
  return value;
}

WORD FileWord(HORV h, KGVINDEX index) {
  WORD value = 0;
  ORVFILE_GetParameter(h, index, value);
  return value;
}

std::string FileText(HORV h, KGVINDEX index) {
  char text[1024] = {};
  ORVFILE_GetParameter(h, index, text);
  // Guarantees a terminator inside the buffer before the text is turned into a string.
  text[sizeof text - 1] = '\0';
  return text;
}

const char* RasterModeName(WORD type) {
  // The position in the list is the raster type, so the order must stay in step with
  // kRasterTypeTwoLevel (0) and kRasterTypeUser (7). Types from 9 up give "not defined".
  static const char* const kNames[] = {"2Level", "Cross line", "Magenta = Chessboard", "Hexagonal", "Random",
                                       "Circle", "Cross-symmetrical", "User defined", "Round chessboard"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "not defined";
}

// Changes a to z only. The bytes of multi-byte UTF-8 characters lie above that range and pass
// through unharmed.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Returns FALSE in every case, so that callers can record the failure and leave in one statement.
// The line number tells which exit was taken.
BOOL ProtocolFailed(int line) {
  std::feclearexcept(FE_ALL_EXCEPT);
  RecordError(ERR_PROTOCOL, kSrcRun, line);
  // The Output page shows a failed run's pending error again.
  faultbook::ShowPendingErrorOnce();
  return FALSE;
}

}  // namespace

// The report is created on first use and then kept, so the header, the entries and the print call
// all work on the same object.
CEasyReport& CEngTheFiles::GetReport() {
  if (!m_pReport) m_pReport = std::make_unique<CEasyReport>();
  return *m_pReport;
}

BOOL CEngTheFiles::ProtocolHeader() {
  if (!m_bPrintProtocol) return TRUE;
  try {
    const CProtocolUnits units;
    CEasyReport& report = GetReport();
    // BeginReport builds the first page's header from the company name and the title, so both are
    // set before it.
    report.SetCompanyName(winsys::GetProfileString("Settings", "Name", "Veldmark"));
    report.SetReportTitle(units.Label("Processprotocol", "Gravur-Protokoll"));
    if (!report.BeginReport()) return ProtocolFailed(__LINE__);
    const CEngraveSetup* setup = EngineSetup();
    // Must follow BeginReport, which drops the earlier column set and loads the font width that
    // the tab stops are computed from.
    SetValueCols(report, units);
    Row(report, units.Label("StartPosition:", "Startposition:"), units.LengthText(setup ? setup->dbStartPosX : 0.0),
        units.LengthUnit());
    // Floating-point exception flags are sticky: flags raised by the arithmetic above would
    // otherwise stay set for later code that tests them.
    std::feclearexcept(FE_ALL_EXCEPT);
    return TRUE;
  } catch (...) {
    return ProtocolFailed(__LINE__);
  }
}

BOOL CEngTheFiles::ProtocolEntry() {
  if (!m_bPrintProtocol) return TRUE;
  try {
    const CProtocolUnits units;
    CEasyReport& report = GetReport();
    const HORV h = m_hCurrentFile;
    const std::string path = FileText(h, KGV_FILENAME);
    CFileName name(path.c_str(), TRUE);
    // Each entry overwrites the job name, so a report on several files is printed under the name
    // of the last one.
    report.SetPrintJobName(UpperAscii(name.GetFileName()));

    report.SetDataCols(units.German() ? kFileColGerman : kFileColEnglish, 1);
    // The file's heading, its path, the gap and the first value row with its
    // headings stay on one page.
    const int row = report.GetRowHeight();
    // SetDataCols has already set the heading height, although the headings are drawn later. Both
    // column sets have one-line headings, so twice that height covers both. Four rows go to the
    // gap, the path, the second gap and the first value; the fifth is the room NextRow looks for
    // after that value.
    report.EjectPageUnlessRoom(5 * row + 2 * report.GetHeadingHeight());
    report.NextRow();
    report.AtTab(0, path);
    report.NextRow();
    report.NextRow();

    SetValueCols(report, units);
    const CEngraveSetup* setup = EngineSetup();
    const double circumference = setup ? setup->dbUmfang : 0.0;
    const double thickness = setup ? setup->dbThickness : 0.0;
    // The first figure is the circumference without the material: taking the thickness t off the
    // radius shortens it by 2 * pi * t. A circumference of 1000 mm with 2 mm of material prints
    // 987.434 / 1000.000.
    Row(report, units.Label("Repeat:", "Rapport:"),
        Format("%3.3f / %3.3f", units.Length(circumference - 2.0 * kPi * thickness), units.Length(circumference)),
        units.LengthUnit());
    Row(report, units.Label("Thickness:", "Materialst\xc3\xa4rke:"), units.LengthText(thickness), units.LengthUnit());
    report.NextRow();
    Row(report, units.Label("Repeat width:", "Rapportbreite:"), units.LengthText(m_dbRepeatWidth), units.LengthUnit());
    Row(report, units.Label("Repeat height:", "Rapporth\xc3\xb6he:"), units.LengthText(m_dbRepeatHeight),
        units.LengthUnit());
    Row(report, units.Label("H-res:", "H-Resolution:"), units.ResolutionText(m_dbResX), units.ResolutionUnit());
    Row(report, units.Label("V-res:", "V-Resolution:"), units.ResolutionText(m_dbResY), units.ResolutionUnit());
    Row(report, units.Label("Engraving begin:", "Gravurbeginn:"), units.LengthText(m_dbEngBegin), units.LengthUnit());
    Row(report, units.Label("Engraving width:", "Gravurbreite:"), units.LengthText(m_dbEngWidth), units.LengthUnit());
    Row(report, units.Label("Engraving speed:", "Geschwindigkeit:"), units.SpeedText(CurrentSpeedMS()),
        units.SpeedUnit());
    if (FileDouble(h, KGV_ENDLESS) != 0.0) LabelRow(report, units.Label("Endless", "Endlos"));
    Row(report, units.Label("Repeats:", "Rapp./Umfang:"), Format("%d", int{m_wRepeats}), "x");
    Row(report, "Offset Y:", units.LengthText(FileDouble(h, KGV_OFFSET_Y)), units.LengthUnit());
    Row(report, "Endoffset X:", units.LengthText(FileDouble(h, KGV_END_OFFSET_X)), units.LengthUnit());
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // of "erung" would be read as part of it.
    Row(report, units.Label("Zoom:", "Vergr\xc3\xb6\xc3\x9f" "erung:"), Format("%3.3f", FileDouble(h, KGV_ZOOM)),
        "%");
    Row(report, units.Label("Powerfactor:", "Leistungsfaktor:"), Format("%3.3f", FileDouble(h, KGV_POWER_FACTOR)),
        "%");
    // Target: the steps the engraving width takes on the spindle; real: the
    // steps the head made for this file.
    const double ascent = ORVDEVIC_GetSpindleAscent();
    // An engraving width of 100 with an ascent of 0.5 gives 200 steps. The check avoids a division
    // by zero and shows 0 instead.
    const DWORD target = ascent > 0.0 ? orv::ToInt<DWORD>(m_dbEngWidth / ascent) : 0;
    Row(report, units.Label("Engraving width target:", "Gravur Soll-Breite:"), Format("%u", target), "steps");
    Row(report, units.Label("Engraving width real:", "Gravur Ist-Breite:"), Format("%u", m_dwTotalSteps), "steps");

    // FT_SEP files get neither raster rows nor a graph; three-plane files skip the raster rows but
    // still get the graph.
    if (m_wFileType != FT_SEP) {
      if (!IsThreePlaneFile()) {
        const WORD type = FileWord(h, KGV_RASTER_TYPE);
        if (type == kRasterTypeUser) {
          const size_t n = orv::FieldLength(m_OnFlyData.szRasterPath, sizeof m_OnFlyData.szRasterPath);
          Row(report, "Raster filename:", std::string(m_OnFlyData.szRasterPath, n), "");
        }
        Row(report, "Raster width:", Format("%3.3f", FileDouble(h, KGV_RASTER_WIDTH)), "Lines/cm");
        Row(report, "Raster angle:", Format("%3.3f", FileDouble(h, KGV_RASTER_ANGLE)), "\xc2\xb0");
        Row(report, "Raster mode:", RasterModeName(type), "shape");
        if (type == kRasterTypeTwoLevel)
          Row(report, "TwoLevel value:", Format("%d", int{FileWord(h, KGV_RASTER_THRESHOLD)}), "");
      }
      report.NextRow();
      // The label, an empty row and the graph stay on one page.
      report.EjectPageUnlessRoom(2 * report.GetRowHeight() + report.GetGraphHeight());
      LabelRow(report, "Graph:");
      report.NextRow();
      BYTE graph[kRasterGraphEntries];
      for (WORD i = 0; i < kRasterGraphEntries; ++i) {
        WORD value = 0;
        ORVFILE_GetRastergraph(h, i, value);
        // Clipped before narrowing, since a cast alone would wrap: 300 would turn into 44.
        graph[i] = static_cast<BYTE>(value > 255 ? 255 : value);
      }
      report.AddGraph(graph, kRasterGraphEntries);
      report.NextRow();
    }

    report.NextRow();
    report.EjectPageUnlessRoom(2 * report.GetRowHeight());  // the label with the first line after it
    LabelRow(report, units.Label("Remarks:", "Bemerkungen:"));
    // Switches to free text: AtTab now wraps the text and moves down by itself, so no NextRow
    // follows. This mode lasts until the next SetDataCols.
    report.SetDataCols(nullptr, 0);
    const std::string remark(m_szRemark, orv::FieldLength(m_szRemark, sizeof m_szRemark));
    if (!remark.empty()) report.AtTab(0, remark);
    if (m_wFileType == FT_LYR) {
      std::string text(m_szLongRemark, orv::FieldLength(m_szLongRemark, sizeof m_szLongRemark));
      for (char& c : text)
        if (c == '\r') c = '\n';
      // Prints one paragraph per line of text. Each round removes the line and all white space
      // after it, so blank lines and indents vanish: "a\r\n\r\n  b" prints as "a" and "b". A
      // leading line feed yields an empty line, for which WriteParagraph adds nothing.
      while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string line = text.substr(0, end);
        text.erase(0, end == std::string::npos ? text.size() : end);
        const size_t keep = text.find_first_not_of(" \t\n\v\f");
        text.erase(0, keep == std::string::npos ? text.size() : keep);
        report.AtTab(0, line);
      }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    return TRUE;
  } catch (...) {
    return ProtocolFailed(__LINE__);
  }
}

BOOL CEngTheFiles::ProtocolPrint() {
  if (!m_bPrintProtocol) return TRUE;
  try {
    CEasyReport& report = GetReport();
    report.NextRow();
    report.NextRow();
    // Print gives up the device even when it fails, so the next ProtocolHeader starts a new
    // report. Without an open report it returns false, which is recorded as a failure here.
    if (!report.Print()) return ProtocolFailed(__LINE__);
    std::feclearexcept(FE_ALL_EXCEPT);
    return TRUE;
  } catch (...) {
    return ProtocolFailed(__LINE__);
  }
}
