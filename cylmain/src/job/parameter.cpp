/*
 * Carries parameter values between the operator's form and the job's data. Text from a control
 * goes through SetFromText to SetValue, which converts display units to file units and stores the
 * number in CDataTrans; GetValue and GetText go the opposite way. The file side is in mm, pixels
 * per mm and metres per second, whatever the setup shows. Derived kinds change single steps, such
 * as limiting the width or reading a drop as a fraction. CreateParameterObjects builds the set and
 * hands it to the CDataTrans.
 */
#include "cylmain/job/parameter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cylmain/app/engr_app.h"
#include "cylmain/job/data_trans.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/job/parameter_report.h"
#include "faultbook/faultbook.h"
#include "framework/dialog_items.h"
#include "orv/convert.h"
#include "orv/number_text.h"
#include "rigsetup/rigsetup.h"

// AppParameterIndex finds a row by subtracting the first id, without a search, so the rows must
// stay in id order with no gaps: id 302 is the third row.
const SAppParameterId g_aAppParameterIds[APP_PARAM_COUNT] = {
    {300, 16, 54, 34}, {301, 17, 55, 35}, {302, 18, 56, 36}, {303, 19, 0, 0},  {304, 20, 57, 37},
    {305, 21, 58, 38}, {306, 22, 0, 41},  {307, 23, 0, 39},  {308, 24, 53, 42}, {309, 25, 66, 46},
    {310, 26, 65, 47}, {311, 27, 0, 45},  {312, 28, 0, 0},   {313, 29, 68, 48}, {314, 30, 0, 49},
    {315, 31, 0, 50},  {316, 0, 0, 40},   {317, 0, 59, 43},  {318, 0, 60, 44},  {319, 0, 61, 0},
    {320, 0, 62, 0},   {321, 0, 63, 0},   {322, 0, 64, 0},   {323, 0, 67, 0},   {324, 79, 80, 80},
    {325, 0, 81, 81},  {326, 82, 82, 82}, {327, 83, 83, 83}, {328, 86, 86, 86}, {329, 87, 87, 87},
    {330, 93, 93, 93}, {331, 94, 94, 94}, {332, 95, 95, 95}, {333, 96, 96, 96}, {334, 97, 97, 97},
    {335, 98, 98, 98}, {336, 99, 99, 99},
};

WORD AppParameterIndex(WORD id) {
  // Smaller numbers already are file indices and pass through unchanged; ids past the table become
  // 0.
  if (id < APP_PARAM_FIRST) return id;
  if (id > APP_PARAM_LAST) return 0;
  return static_cast<WORD>(g_aAppParameterIds[id - APP_PARAM_FIRST].engraver);
}

// Decides which conversion and which unit label an index gets. One quantity can have several
// indices: row 301 of the table holds 17, 55 and 35, and all three are listed as lengths. An index
// in neither list, other than 25, is shown as stored, so a new length or resolution must be added
// here.
UnitKind UnitKindOf(WORD index) {
  // Thickness, offset Y and the gap after the file (95, 96, 98) are lengths
  // too: their labels take the length unit and the total width adds the gap
  // to the engrave width.
  static constexpr WORD kLengths[] = {7,  8,  9,  16, 17, 18, 22, 23, 34, 35, 36, 39, 40,
                                      41, 43, 44, 54, 55, 56, 59, 60, 86, 87, 89, 95, 96, 98};
  static constexpr WORD kResolutions[] = {5, 6, 20, 21, 37, 38, 57, 58};
  if (std::find(std::begin(kLengths), std::end(kLengths), index) != std::end(kLengths)) return UnitKind::Length;
  if (std::find(std::begin(kResolutions), std::end(kResolutions), index) != std::end(kResolutions))
    return UnitKind::Resolution;
  if (index == 25) return UnitKind::Speed;
  return UnitKind::None;
}

namespace {

constexpr double kMMToInch = 0.03937007874015748;
constexpr double kInchToMM = 25.4;

CEngrDoc* ActiveDocument() {
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

// The operator's number: the whole text, blanks around it aside, a decimal
// comma read as a point.
std::optional<double> OperatorNumber(const char* text) {
  // A comma is a decimal sign, not a thousands mark: "1,000" reads as 1. A null text is treated as
  // an empty one.
  std::string copy(text ? text : "");
  std::replace(copy.begin(), copy.end(), ',', '.');
  return orv::ParseNumber<double>(copy);
}

std::string Format(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// ---- CParameter -----------------------------------------------------------------

CParameter::CParameter(CDataTrans* owner, WORD id)
    : m_wIndex(owner ? owner->GetKGVIndex(id) : AppParameterIndex(id)), m_wId(id), m_pDataTrans(owner) {}

// Empties the attached control, so the form does not go on showing the value of a parameter object
// that is gone.
CParameter::~CParameter() {
  // A check box's text is its caption, not the value it shows.
  if (m_hWndCtrl && !qobject_cast<QAbstractButton*>(m_hWndCtrl.data()))
    framework::SetControlText(m_hWndCtrl.data(), QString());
}

int CParameter::Attach(QWidget* control) {
  m_hWndCtrl = control;
  return 1;
}

BOOL CParameter::IsUnitControl(int) const { return FALSE; }
int CParameter::GetResolutionUnit() const { return HDWSETUP_GetResolution(); }
BOOL CParameter::IsSpeedMPS() const { return HDWSETUP_IsDrumSpeedMPS(); }

// StoreDisplayValue is the inverse, and UnitText must name the unit chosen here; the three have to
// change together. A stored 100 pixels per mm shows as 2540 dpi or as 10 micrometres, a stored
// 25.4 mm as 1 inch, and 1.5 m/s as 150 cm/s.
double CParameter::FileToDisplay(double value) const {
  switch (UnitKindOf(m_wIndex)) {
    case UnitKind::Length:
      if (!IsMeasureMM()) value *= kMMToInch;
      break;
    case UnitKind::Resolution:
      if (GetResolutionUnit() == RESOLUTION_DPI) value *= kInchToMM;
      // A stored 0 has no micrometre size; it shows as 0.
      else if (GetResolutionUnit() == RESOLUTION_MICROMETRE) value = value != 0.0 ? 1000.0 / value : 0.0;
      break;
    case UnitKind::Speed:
      if (!IsSpeedMPS()) value *= 100.0;
      break;
    case UnitKind::None: break;
  }
  return value;
}

double CParameter::GetValue() const {
  double value = 0.0;
  // The default passes through the same conversion, so GetDefault has to answer in file units.
  if (!m_pDataTrans || !m_pDataTrans->GetParameter(m_wIndex, &value)) value = GetDefault();
  return FileToDisplay(value);
}

// Returns false, with nothing stored, only when the value has no counterpart in file units.
// Without a CDataTrans it still returns true.
bool CParameter::StoreDisplayValue(double value) {
  switch (UnitKindOf(m_wIndex)) {
    case UnitKind::Length:
      if (!IsMeasureMM()) value *= kInchToMM;
      break;
    case UnitKind::Resolution:
      if (GetResolutionUnit() == RESOLUTION_DPI) {
        // Dots per inch divided by 25.4 give pixels per mm, hence the factor that also turns mm
        // into inches.
        value *= kMMToInch;
      } else if (GetResolutionUnit() == RESOLUTION_MICROMETRE) {
        // A pixel size of 0 would mean an infinite resolution. Otherwise 10 micrometres become 100
        // pixels per mm.
        if (value == 0.0) return false;
        value = 1000.0 / value;
      }
      break;
    case UnitKind::Speed:
      if (!IsSpeedMPS()) value *= 0.01;
      break;
    case UnitKind::None: break;
  }
  if (m_pDataTrans) m_pDataTrans->SetParameter(m_wIndex, value);
  return true;
}

void CParameter::Refuse(const char* text) {
  // The box and the status bar name the field and what it takes.
  m_strRefused = RefusedText(m_pDataTrans, *this, text ? text : "");
  ORVERROR_ShowErrorEx(ERR_PARAMETER_TEXT, m_strRefused.c_str());
}

void CParameter::SetValue(double value, BOOL) {
  // Keeps the number as asked for, in display units and before any limit applies, so that
  // TakenAsText can compare it with what was stored.
  m_dbRequested = value;
  if (!StoreDisplayValue(value)) Refuse(Format("%g", value).c_str());
}

std::string CParameter::UnitText() const {
  switch (UnitKindOf(m_wIndex)) {
    case UnitKind::Length: return IsMeasureMM() ? "mm" : "inch";
    case UnitKind::Resolution:
      if (GetResolutionUnit() == RESOLUTION_DPI) return "dpi";
      return GetResolutionUnit() == RESOLUTION_MICROMETRE ? "\u00b5m" : "p/mm";
    case UnitKind::Speed: return IsSpeedMPS() ? "m/s" : "cm/s";
    case UnitKind::None: break;
  }
  return "";
}

void CParameter::SetFromText(const char* text) {
  if (!text) return;
  // Text parameters are stored as typed, with no number parsing and no recorded request.
  if (m_pDataTrans && m_pDataTrans->GetParameterType(m_wIndex) == PT_STRING) {
    m_pDataTrans->SetParameter(m_wIndex, text);
    return;
  }
  const bool isDouble = !m_pDataTrans || m_pDataTrans->GetParameterType(m_wIndex) == PT_DOUBLE;
  // A leading * or / changes the present value: with 50 shown, "*2" asks for 100 and "/4" for
  // 12.5. For other number types the sign stays in the text, which then is no number and is
  // refused.
  const bool relative = isDouble && (text[0] == '*' || text[0] == '/');
  const std::optional<double> number = OperatorNumber(relative ? text + 1 : text);
  if (!number) {
    Refuse(text);
    return;
  }
  if (!relative) {
    SetValue(*number);
    return;
  }
  // This is the displayed value, as SetValue expects. In micrometres "*2" therefore doubles the
  // pixel size, from 10 to 20, and halves the stored resolution from 100 to 50 pixels per mm.
  // Dividing by 0 keeps the present value.
  const double current = GetValue();
  if (text[0] == '*') SetValue(current * *number);
  else SetValue(*number == 0.0 ? current : current / *number);
}

// The result is 1 on every path, so it does not tell whether the entry was accepted. An empty
// control leaves the parameter as it is, and text beyond 99 characters is dropped.
int CParameter::ReadControl() {
  if (!m_hWndCtrl) return 1;
  const std::string text = framework::ControlText(m_hWndCtrl.data()).left(99).toStdString();
  if (!text.empty()) SetFromText(text.c_str());
  return 1;
}

void CParameter::GetText(std::string& text) const {
  text.clear();
  if (m_pDataTrans && m_pDataTrans->GetParameterType(m_wIndex) == PT_STRING) {
    m_pDataTrans->GetParameterText(m_wIndex, text);
    return;
  }
  const double value = GetValue();
  if (m_wIndex == KGV_ZOOM) {
    text = Format("%.5lf", value);
  } else if (m_wIndex == KGV_ENG_REPEATS) {
    char buffer[32];
    // The text ends in a blank, which the report functions trim before they add a unit.
    std::snprintf(buffer, sizeof buffer, "%d ", orv::ToInt<int>(value + 0.5));
    text = buffer;
  } else {
    text = Format("%.3lf", value);
    if (text.size() > 100) text.resize(100);
  }
}

BOOL CParameter::GetErrorFlag() const { return m_pDataTrans ? m_pDataTrans->GetErrorFlag(m_wIndex) : FALSE; }
BOOL CParameter::GetWarningFlag() const { return m_pDataTrans ? m_pDataTrans->GetWarningFlag(m_wIndex) : FALSE; }

// ---- CAppParameter and its kinds ------------------------------------------------------

int CAppParameter::GetCircumference() const {
  CEngrDoc* doc = ActiveDocument();
  return doc ? orv::ToInt<int>(doc->GetRepeat()) : 0;
}

double CAppParameter::GetMaxLength() const {
  CEngrDoc* doc = ActiveDocument();
  // 0 means that no maximum is known, and CRaportWidth then applies no limit.
  return doc ? doc->GetMaxScreenLength() : 0.0;
}

BOOL CAppParameter::IsMeasureMM() const { return HDWSETUP_IsMeasureMM(); }

BOOL CAppParameter::IsUnitControl(int controlId) const {
  static constexpr int kUnitControls[] = {212, 219, 222, 392, 393, 394, 396, 397, 398, 399, 494, 520, 32640};
  return std::find(std::begin(kUnitControls), std::end(kUnitControls), controlId) != std::end(kUnitControls);
}

// The typed width is stored first and read back in file units, so it can be compared with the
// maximum without a conversion. A width above it is replaced directly in the data, past SetValue:
// with a maximum of 1000, a typed 1200 is stored as 1000 while the recorded request stays 1200.
void CRaportWidth::SetValue(double value, BOOL bFlag) {
  CAppParameter::SetValue(value, bFlag);
  if (!DataTrans()) return;
  const double maximum = GetMaxLength();
  // Without a known maximum (its missing setup value has been shown) the
  // width stays as typed rather than becoming 0.
  if (maximum > 0.0 && DataTrans()->GetParameterDouble(GetIndex()) > maximum)
    DataTrans()->SetParameter(GetIndex(), maximum);
}

// The text is ignored: whatever the control holds, the mode becomes 2.
void CEngrMode::SetFromText(const char*) { SetValue(2.0); }

BOOL CAppDrop::IsMeasureMM() const { return HDWSETUP_IsMeasureMM(); }

// Replaces the base reading, so the relative forms with * and / are refused here. Fractions must
// match exactly and are tried first, because "1/2" is not a number. "1/1" gives 0, as a shift by a
// whole repeat looks like none.
void CDrop::SetFromText(const char* text) {
  if (!text) return;
  static constexpr struct {
    const char* text;
    double factor;
  } kFractions[] = {{"1/1", 0.0},  {"1/2", 0.5},           {"1/3", 0.3333333333333333},
                    {"1/4", 0.25}, {"2/3", 0.666666666666}, {"3/4", 0.75}};
  for (const auto& fraction : kFractions) {
    if (std::strcmp(text, fraction.text) != 0) continue;
    // The height is taken in display units because SetValue converts back: a shown height of 640
    // and "1/2" give a drop of 320.
    const double height = DataTrans() ? DataTrans()->GetParameterObject(301)->GetValue() : 0.0;
    SetValue(height * fraction.factor);
    return;
  }
  const std::optional<double> number = OperatorNumber(text);
  if (!number) {
    Refuse(text);
    return;
  }
  SetValue(*number);
}

void CDrop::SetValue(double value, BOOL bFlag) {
  CParameter::SetValue(value, bFlag);
  // Read back from the data, so this is the drop in file units, not the number typed.
  if (DataTrans()) m_dbLastDrop = DataTrans()->GetParameterDouble(GetIndex());
  if (Control()) ShowFraction();
}

// Shows the drop as a fraction when it lies within one pixel of it, otherwise as a number. With a
// height of 640 mm and 10 pixels per mm, 213.3 mm is 33 percent and within 0.1 mm of a third, so
// "1/3" is chosen; 215 mm is 33 percent too but too far off.
void CDrop::ShowFraction() {
  // Drop, height and the one-pixel tolerance all in the file's mm.
  const double drop = DataTrans()->GetParameterDouble(GetIndex());
  const double height = DataTrans()->GetParameterDouble(AppParameterIndex(301));
  const double resolution = DataTrans()->GetParameterDouble(KGV_RES_Y);
  // Without a resolution only an exact match counts.
  const double tolerance = resolution != 0.0 ? 1.0 / resolution : 0.0;
  const int percent = height != 0.0 ? orv::ToInt<int>(drop / height * 100.0) : 0;
  static constexpr struct {
    // The percentage only picks the candidate row; two thirds must come out as 66 to find its row.
    // The distance in mm then decides.
    int percent;
    const char* text;
    double factor;
  } kPercents[] = {{0, "1/1", 0.0},        {100, "1/1", 0.0}, {25, "1/4", 0.25},   {33, "1/3", 0.333333},
                   {50, "1/2", 0.5}, {66, "2/3", 0.666666}, {75, "3/4", 0.75}};
  const char* fraction = nullptr;
  for (const auto& entry : kPercents) {
    if (entry.percent != percent) continue;
    const double at = height * entry.factor;
    if (at >= drop - tolerance && at <= drop + tolerance) fraction = entry.text;
    break;
  }
  if (auto* combo = qobject_cast<QComboBox*>(Control()); combo && fraction) {
    // An entry may carry more text after the fraction. If the list has no such entry, the number
    // is shown instead.
    const int entry = combo->findText(QString::fromLatin1(fraction), Qt::MatchStartsWith);
    if (entry >= 0) {
      combo->setCurrentIndex(entry);
      return;
    }
  }
  std::string text;
  GetText(text);
  framework::SetControlText(Control(), QString::fromStdString(text));
}

// ---- creation -------------------------------------------------------------------

void CreateParameterObjects(CDataTrans* dataTrans) {
  if (!dataTrans || !CEngrApp::Current()) ThrowPointerError("lyxdoc", __LINE__);
  // Ownership of each object passes to the CDataTrans.
  auto add = [dataTrans](std::unique_ptr<CParameter> object) { dataTrans->AddParameterObject(std::move(object)); };
  auto app = [&add, dataTrans](std::initializer_list<WORD> ids) {
    for (WORD id : ids) add(std::make_unique<CAppParameter>(dataTrans, id));
  };
  add(std::make_unique<CRaportWidth>(dataTrans));
  add(std::make_unique<CAppDrop>(dataTrans));
  add(std::make_unique<CRaportHeight>(dataTrans));
  app({305, 304, 303, 306, 307, 311, 309, 310});
  add(std::make_unique<CEngrMode>(dataTrans));
  app({328, 329, 330, 331, 332, 333, 335});
  // The setup gives the thickness in mm, the unit lengths are stored in, so it goes in without
  // conversion.
  dataTrans->SetParameter(332, HDWSETUP_GetSetupValue(SETUP_MAT_THICKNESS_MM));
  app({312, 313, 314, 315, 316, 317, 318});
  app({7, 8, 5, 6, 9, 11});
  // The file kind decides which of the two remark parameters gets an object; a layer file has the
  // long one.
  const bool layer = CFileName(dataTrans->GetPatternPath().c_str(), TRUE).HasExtension(".LYR");
  app({layer ? WORD{KGV_LONG_REMARK} : WORD{KGV_REMARK}});
  app({KGV_RASTER_WIDTH, 334, 336});
}
