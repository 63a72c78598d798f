/*
 * Carries values between dialog controls and the parameters of a pattern file, or plain numbers of
 * a dialog. The direction comes from dx.Saving(): true reads the control, false fills it. Where a
 * parameter is involved, its object is fetched from the CDataTrans and the control is attached to
 * it before a value moves in either direction.
 */
#include "cylmain/job/ddx_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <cstdio>
#include <string>

#include "cylmain/app/engr_app.h"
#include "cylmain/job/data_trans.h"
#include "cylmain/job/engr_doc.h"
#include "framework/dialog_items.h"
#include "orv/convert.h"
#include "winaid/winaid.h"

namespace {

// The type must suit the conversion in the format, because snprintf cannot check its arguments: 0
// to 6 pass an integer, anything else passes the double itself.
std::string Format(const char* format, double value, int type) {
  char buffer[128] = {};
  switch (type) {
    case 0: std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(orv::ToInt<uint8_t>(value))); break;
    case 1: std::snprintf(buffer, sizeof buffer, format, static_cast<int>(orv::ToInt<int16_t>(value))); break;
    case 2: std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(orv::ToInt<uint16_t>(value))); break;
    case 3:
    case 4:
    case 5:
    case 6: std::snprintf(buffer, sizeof buffer, format, orv::ToInt<int32_t>(value)); break;
    default: std::snprintf(buffer, sizeof buffer, format, value); break;
  }
  return buffer;
}

}  // namespace

void DDX_Parameter(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id) {
  framework::DialogItems& items = dx.Items();
  QWidget* control = items.GetDlgItem(controlId);
  CParameter* parameter = dataTrans ? dataTrans->GetParameterObject(id) : nullptr;
  if (!parameter) {
    if (!dx.Saving()) items.SetDlgItemText(controlId, QString());
    return;
  }
  parameter->Attach(control);
  if (dx.Saving()) {
    const std::string text = items.GetDlgItemText(controlId).toStdString();
    // An emptied field leaves the stored value as it was instead of turning it into zero.
    if (!text.empty()) parameter->SetFromText(text.c_str());
    return;
  }
  std::string text;
  parameter->GetText(text);
  items.SetDlgItemText(controlId, QString::fromStdString(text));
  if (control) control->update();
}

void DDX_ParameterSum(framework::DataExchange& dx, int controlId, WORD id) {
  if (dx.Saving()) return;
  CEngrApp* app = CEngrApp::Current();
  CEngrDoc* doc = app ? app->GetActiveDocument() : nullptr;
  const double sum = doc ? doc->GetParameterSum(id) : 0.0;
  // Type 7 is outside the integer cases, so the sum reaches "%.3lf" as a double.
  dx.Items().SetDlgItemText(controlId, QString::fromStdString(Format("%.3lf", sum, 7)));
}

void DDX_EngraveMode(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id) {
  auto* box = dx.Items().Item<QComboBox>(controlId);
  CParameter* parameter = dataTrans ? dataTrans->GetParameterObject(id) : nullptr;
  // Unlike the other exchanges, which return quietly, a missing box or parameter is an error here.
  if (!box || !dataTrans || !CEngrApp::Current() || !parameter) ThrowPointerError("Ddxapi", __LINE__);
  parameter->Attach(box);
  if (dx.Saving()) {
    parameter->SetValue(2.0);
    return;
  }
  const int spiral = box->findText("Spiral");
  box->setCurrentIndex(spiral >= 0 ? spiral : 0);
}

void DDX_CheckParameter(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id) {
  framework::DialogItems& items = dx.Items();
  CParameter* parameter = dataTrans ? dataTrans->GetParameterObject(id) : nullptr;
  if (!parameter) {
    if (!dx.Saving()) items.CheckDlgButton(controlId, 0);
    return;
  }
  parameter->Attach(items.GetDlgItem(controlId));
  if (dx.Saving()) parameter->SetValue(items.IsDlgButtonChecked(controlId));
  else items.CheckDlgButton(controlId, orv::ToInt<int>(parameter->GetValue()) != 0 ? 1 : 0);
}

void DDX_ScreenIndex(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans) {
  auto* box = dx.Items().Item<QComboBox>(controlId);
  if (!box || !dataTrans) return;
  if (dx.Saving()) {
    // The box counts from 0 and the screens from 1: the first entry, index 0, is stored as screen
    // 1. The fill branch takes the 1 off again.
    dataTrans->SetScreenIndex(static_cast<WORD>(box->currentIndex() + 1));
    return;
  }
  const int count = dataTrans->GetScreenCount();
  box->clear();
  // Index 0 gets no entry, so a count of 4 lists screens 1, 2 and 3.
  for (int k = 1; k < count; ++k) {
    const char* name = ORVFILE_GetScreenName(dataTrans->GetHandle(), k);
    box->addItem(QString::fromUtf8(name ? name : ""));
  }
  box->setCurrentIndex(static_cast<int>(dataTrans->GetScreenIndex()) - 1);
}

void DDX_FormattedNumber(framework::DataExchange& dx, int controlId, double& value, const char* format, int type) {
  framework::DialogItems& items = dx.Items();
  if (dx.Saving()) {
    // Reads at most 13 characters and skips ahead to the first digit or minus sign, so "R 12.5" is
    // converted from "12.5".
    const std::string text = items.GetDlgItemText(controlId).left(13).toStdString();
    size_t start = 0;
    while (start < text.size() && text[start] != '-' && (text[start] < '0' || text[start] > '9')) ++start;
    value = HELPER_atof(text.c_str() + start);
    return;
  }
  items.SetDlgItemText(controlId, QString::fromStdString(Format(format ? format : "%g", value, type)));
}
