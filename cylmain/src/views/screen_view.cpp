/*
 * Runs the form with the circumference combo, the ordered file list, the laser power fields and
 * the Output button, and keeps it in step with the document and the setup values.
 * OnInitialUpdate() registers the view with the document and loads the stored repeat before the
 * final fill of the controls; OnUpdate() refills them later. Picked and typed circumferences both
 * end in ApplyCircumference(), which stores millimetres in the setup and hands display units to
 * the document. Changes made by code run under a QSignalBlocker or m_bFillingList, so they do not
 * come back as user picks.
 */
#include "cylmain/views/screen_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdio>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/controls/bitmap_button_ex.h"
#include "cylmain/frame/main_frame.h"
#include "cylmain/frame/status_note.h"
#include "cylmain/job/data_view.h"
#include "cylmain/settings/setup_notices.h"
#include "faultbook/faultbook.h"
#include "framework/control_factory.h"
#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"
#include "uires/uires.h"
#include "views/output_pages.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

using namespace uires;

namespace {

// The reciprocal of 25.4, the factor ToMM() uses on the way back: 640 mm is shown as 25.197 inch.
constexpr double kInchPerMM = 0.03937007874015748;
constexpr WORD PARAM_SLEEVE = 99;
constexpr DWORD ERR_SYSTEM_STATUS = 4914;
constexpr int kPowerFields[3] = {IDC_POWER_LASER1, IDC_POWER_LASER2, IDC_POWER_LASER3_OR_CLAW};
constexpr int kPowerLabels[3] = {IDC_POWER_LASER1_LABEL, IDC_POWER_LASER2_LABEL, IDC_POWER_LASER3_LABEL};

bool InMM() { return HDWSETUP_IsMeasureMM() != FALSE; }
double ToDisplay(double mm) { return InMM() ? mm : mm * kInchPerMM; }
double ToMM(double display) { return InMM() ? display : display * 25.4; }

// Three decimals are also the precision at which FindRepeat() and OnKillFocusCircumference()
// compare values, so a change here changes what counts as the same repeat.
std::string Format3(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3lf", value);
  return buffer;
}

const framework::ControlFactory& ScreenFormFactory() {
  // Built once, on the first call. ScreenFormOptions() passes its address on, so it must not be a
  // local that ends with the call.
  static const framework::ControlFactory factory = [] {
    framework::ControlFactory f;
    f.Register(IDD_SCREEN_FORM, IDC_FILE_UP, CBitmapButtonEx::Creator(IDB_BUTTON_267));
    f.Register(IDD_SCREEN_FORM, IDC_FILE_DOWN, CBitmapButtonEx::Creator(IDB_BUTTON_268));
    return f;
  }();
  return factory;
}

framework::BuildOptions ScreenFormOptions() {
  framework::BuildOptions options;
  options.factory = &ScreenFormFactory();
  return options;
}

// Lets the main frame's status timer show message 4914 again.
void ClearStatusMessageShown() {
  if (CEngrApp* app = CEngrApp::Current(); app && app->MainFrame()) app->MainFrame()->ClearStatusMessageShown();
}

QString LoadText(int id) {
  const char* text = FindString(id);
  return QString::fromUtf8(text ? text : "");
}

}  // namespace

CScreenView::CScreenView(QWidget* parent, const std::string& repeatListPath)
    : framework::FormView(IDD_SCREEN_FORM, parent, ScreenFormOptions()),
      CFormBase(IDD_SCREEN_FORM),
      m_Repeats(repeatListPath) {
  // The form as built from its template, in this font: the frame's column
  // does not cut its list and buttons (it can still collapse to nothing).
  setMinimumWidth(width());
  if (QComboBox* combo = Circumference()) {
    // A picked item arrives through activated; typed text is taken when the combo loses the focus,
    // which the event filter sees.
    QObject::connect(combo, &QComboBox::activated, combo, [this] { OnSelChangeCircumference(); });
    combo->installEventFilter(this);
  }
  if (QListWidget* list = FileList()) {
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this] {
      // currentRowChanged also fires when code moves the row. The flag keeps such moves from
      // running the whole user-selection path.
      if (!m_bFillingList) OnSelChangeFileList();
    });
  }
}

CScreenView::~CScreenView() {
  if (QComboBox* combo = Circumference()) combo->removeEventFilter(this);
  // The document holds a pointer to this view since OnInitialUpdate(). It is cleared here as well
  // as in closeEvent(), because a view can be destroyed without having been closed.
  if (CEngrDoc* doc = Document()) doc->SetScreenView(nullptr);
}

// Falls back to the application's active document when the view has none of type CEngrDoc. The
// result can still be null, so the callers test it.
CEngrDoc* CScreenView::Document() const {
  if (auto* doc = dynamic_cast<CEngrDoc*>(GetDocument())) return doc;
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

QComboBox* CScreenView::Circumference() const { return Item<QComboBox>(IDC_CIRCUMFERENCE); }
QListWidget* CScreenView::FileList() const { return Item<QListWidget>(IDC_FILE_LIST); }

// ---- updates -------------------------------------------------------------------------

void CScreenView::OnInitialUpdate() {
  CEngrDoc* doc = Document();
  if (doc) doc->SetScreenView(this);
  FillCircumferenceCombo();
  if (doc) {
    // Setup 71 keeps millimetres; the document takes display units.
    doc->SetRepeat(ToDisplay(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM)));
    const int index = FindRepeat(doc->GetRepeat());
    // A stored repeat that the table does not hold takes over its last row, so that
    // ShowDocumentRepeat() finds an index for it. This has to come before the second
    // FillCircumferenceCombo(), which shows the changed row.
    if (index < 0) ReplaceLastRepeat(doc->GetRepeat());
  }
  FillFileList();
  EnableOutput();
  FillCircumferenceCombo();
  ShowDocumentRepeat();
  const std::span<const SMEASUREITEM> labels = CDataView::UnitLabels();
  HDWSETUP_ReplaceMeasureItemText(static_cast<QWidget*>(this), labels.data(), static_cast<int>(labels.size()));
  update();
  OnLaserValues();
}

void CScreenView::OnUpdate(framework::View*, int hint) {
  // HINT_PARAMETERS, which this class broadcasts itself, is not among the hints handled, so
  // applying a circumference or choosing a file does not rebuild the lists in the middle of the
  // change.
  if (hint != HINT_FILES_CHOSEN && hint != IDD_SCREEN_FORM) return;
  FillFileList();
  EnableOutput();
  FillCircumferenceCombo();
  ShowDocumentRepeat();
  update();
  OnLaserValues();
}

bool CScreenView::event(QEvent* e) {
  // Qt delivers a posted event in the thread the view lives in, so the fields can be written here
  // whichever thread posted it.
  if (e->type() == LaserValuesEventType()) {
    OnLaserValues();
    return true;
  }
  return framework::FormView::event(e);
}

void CScreenView::closeEvent(QCloseEvent* e) {
  if (CEngrDoc* doc = Document()) doc->SetScreenView(nullptr);
  framework::FormView::closeEvent(e);
}

void CScreenView::OnControlCommand(int id) {
  switch (id) {
    case IDC_FILE_UP: OnFileUp(); return;
    case IDC_FILE_DOWN: OnFileDown(); return;
    case IDC_OUTPUT: OnEngrave(); return;
    case IDC_SLEEVE_OR_MIDDLE: OnSleeve(); return;
    default: framework::FormView::OnControlCommand(id);
  }
}

// ---- circumference ---------------------------------------------------------------------

void CScreenView::FillCircumferenceCombo() {
  QComboBox* combo = Circumference();
  if (!combo) return;
  QSignalBlocker block(combo);
  combo->clear();
  // Row i of the combo is row i of m_Repeats. The other methods use one index for both, so rows
  // must not be sorted, skipped or added on one side alone.
  for (int i = 0; i < m_Repeats.Count(); ++i) {
    char line[512];
    std::snprintf(line, sizeof line, "%.3lf %s", ToDisplay(m_Repeats.Value(i)), m_Repeats.Label(i).c_str());
    combo->addItem(QString::fromUtf8(line));
  }
}

int CScreenView::FindRepeat(double displayValue) const {
  // Compares rounded texts instead of doubles, which unit conversion leaves slightly apart: in
  // inch mode a typed 25.1968 and the table's 640 mm both read "25.197" and match. Of equal rows
  // the first one wins.
  const std::string wanted = Format3(displayValue);
  for (int i = 0; i < m_Repeats.Count(); ++i)
    if (Format3(ToDisplay(m_Repeats.Value(i))) == wanted) return i;
  return -1;
}

void CScreenView::ReplaceLastRepeat(double displayValue) {
  // The last row is the place for a value the list does not hold, and each new one overwrites the
  // one before. Table and combo change together, so their indexes stay equal.
  m_Repeats.SetLastValue(ToMM(displayValue));
  QComboBox* combo = Circumference();
  if (!combo || combo->count() == 0) return;
  QSignalBlocker block(combo);
  // Removing the row can move the current index, so callers select the row they want afterwards.
  combo->removeItem(combo->count() - 1);
  combo->addItem(QString::fromStdString(Format3(displayValue)));
}

void CScreenView::ShowDocumentRepeat() {
  QComboBox* combo = Circumference();
  CEngrDoc* doc = Document();
  if (!combo || !doc) return;
  QSignalBlocker block(combo);
  const int index = FindRepeat(doc->GetRepeat());
  if (index >= 0) {
    combo->setCurrentIndex(index);
  } else {
    // Changing the index also rewrites the edit text, here to nothing, so the document's text has
    // to be set after it.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString::fromStdString(doc->GetRepeatText()));
  }
}

void CScreenView::OnSelChangeCircumference() {
  // Disarmed while the value is applied: the views updated on the way may move the focus, and
  // OnKillFocusCircumference() would then take the combo's text as a new entry.
  m_bComboEditArmed = 0;
  ApplyCircumference();
  m_bComboEditArmed = 1;
}

void CScreenView::ApplyCircumference() {
  QComboBox* combo = Circumference();
  CEngrDoc* doc = Document();
  if (!combo || !doc) return;
  const int index = combo->currentIndex();
  if (index < 0) return;
  const double value = ToDisplay(m_Repeats.Value(index));
  if (value <= 0.0) {
    // The row before the last one exists even with an empty repeat file: the table then holds
    // 640.0 and 0.0, before is 0, and 640.0 mm is stored.
    const int before = m_Repeats.LastIndex() - 1;
    QSignalBlocker block(combo);
    combo->setCurrentIndex(before);
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, m_Repeats.Value(before));
    ReportUnsavedValues();
    return;
  }
  // Picking the repeat already in use writes nothing and updates no view. Both values are in
  // display units, so in inch mode the tolerance of 0.001 is 0.0254 mm.
  if (std::fabs(value - doc->GetRepeat()) > 0.001) {
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, ToMM(value));
    ReportUnsavedValues();
    doc->SetRepeat(value);
    doc->UpdateAllViews(nullptr, HINT_PARAMETERS);
  }
}

// Takes the combo's text as a repeat when the focus leaves. A value below 1 is refused, one the
// table does not hold goes into its last row, and one it holds selects that row. A known value
// whose text equals the document's does nothing, so merely passing through the combo stores no
// value and leaves the status note alone.
void CScreenView::OnKillFocusCircumference() {
  QComboBox* combo = Circumference();
  CEngrDoc* doc = Document();
  if (!m_bComboEditArmed || !combo || !doc) return;
  const std::string text = combo->currentText().toStdString();
  const double value = HELPER_atof(text.c_str());
  m_bComboEditArmed = 0;
  // The fraction is cut off before the test, so 0.999 becomes 0 and is refused, while 1.000 is
  // taken. The limit is 1 in the displayed unit, in inch mode as well as in millimetres.
  if (std::trunc(value) <= 0.0) {
    {
      QSignalBlocker block(combo);
      // A refused entry falls back to the row before the last one. Signals are blocked for the
      // selection alone; the call after this block applies it.
      combo->setCurrentIndex(m_Repeats.LastIndex() - 1);
    }
    ApplyCircumference();
    const std::string unit = HDWSETUP_IsMeasureMM() ? " mm" : " inch";
    // Built after the fallback has been applied, so the repeat it names is the one the document
    // holds by then.
    ShowStatusNote("Circumference " + (text.empty() ? std::string("(empty)") : text) +
                   " is not taken: allowed from 1.000" + unit + "; it is " + doc->GetRepeatText() + unit);
  } else if (const int index = FindRepeat(value); index < 0) {
    ReplaceLastRepeat(value);
    {
      QSignalBlocker block(combo);
      combo->setCurrentIndex(m_Repeats.LastIndex());
    }
    ApplyCircumference();
    ShowStatusNote("");
    QSignalBlocker block(combo);
    // Shows the repeat as the document formats it, in place of what was typed.
    combo->setEditText(QString::fromStdString(doc->GetRepeatText()));
  } else if (Format3(value) != doc->GetRepeatText()) {
    {
      QSignalBlocker block(combo);
      combo->setCurrentIndex(index);
    }
    ApplyCircumference();
    ShowStatusNote("");
  }
  m_bComboEditArmed = 1;
}

bool CScreenView::eventFilter(QObject* watched, QEvent* e) {
  // The combo's own list popping up takes the focus without leaving the combo.
  if (e->type() == QEvent::FocusOut && watched == Circumference() &&
      static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
    OnKillFocusCircumference();
  return framework::FormView::eventFilter(watched, e);
}

// ---- file list -----------------------------------------------------------------------

std::vector<WORD> CScreenView::FileOrder() const {
  // Lists the file numbers by row. They are kept as item data, so a row leads to its file without
  // relying on the name shown.
  std::vector<WORD> order;
  if (QListWidget* list = FileList())
    for (int i = 0; i < list->count(); ++i) order.push_back(static_cast<WORD>(list->item(i)->data(Qt::UserRole).toUInt()));
  return order;
}

void CScreenView::FillFileList() {
  QListWidget* list = FileList();
  CEngrDoc* doc = Document();
  if (!list) return;
  m_bFillingList = true;
  // clear() takes the current row away, so it is remembered first.
  const int previous = list->currentRow();
  list->clear();
  if (CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr) {
    // GetNext() returns the file and moves the iterator on, which is why the loop header has no
    // step of its own.
    for (auto it = manager->GetHeadPosition(); it != manager->EndPosition();) {
      SFILERECORD record;
      record.Clear();
      manager->GetNext(it)->FillRecord(&record);
      auto* item = new QListWidgetItem(QString::fromUtf8(record.szName));
      item->setData(Qt::UserRole, static_cast<unsigned>(record.wFileID));
      list->addItem(item);
    }
  }
  // The selection is kept by position, not by file. With row 3 current and two files left, row 0
  // is taken.
  if (list->count() > 0) list->setCurrentRow(previous >= 0 && previous < list->count() ? previous : 0);
  m_bFillingList = false;
  // The row changes above were kept from OnSelChangeFileList(), so the document's current file and
  // the path field are brought up to date here. The path comes second because it is read from the
  // document.
  SetCurrentFileFromList();
  ShowSelectedFolder();
}

void CScreenView::SetCurrentFileFromList() {
  CEngrDoc* doc = Document();
  QListWidget* list = FileList();
  if (!doc || !list) return;
  CDataManager* manager = doc->DataManagerIfAny();
  const int row = list->currentRow();
  CEngrDataTrans* file = manager && row >= 0 ? manager->FindFile(FileOrder()[static_cast<size_t>(row)]) : nullptr;
  // No manager, no current row and no matching file all end here and leave the document without a
  // current file.
  if (!file) {
    doc->SetCurrentFile(nullptr);
    return;
  }
  SFILERECORD record;
  record.Clear();
  file->FillRecord(&record);
  doc->SetCurrentFile(&record);
}

void CScreenView::ShowSelectedFolder() {
  CEngrDoc* doc = Document();
  const SFILERECORD current = doc ? doc->GetCurrentFile() : SFILERECORD{};
  QListWidget* list = FileList();
  // A marked row is not enough: the document must also have a current file with a name, or the
  // path field is emptied.
  const bool selected = list && list->currentRow() >= 0 && current.szName[0] != '\0';
  SetDlgItemText(IDC_FILE_PATH, selected ? QString::fromUtf8(current.szPath) : QString());
}

void CScreenView::EnableOutput() {
  QListWidget* list = FileList();
  EnableWindow(IDC_OUTPUT, list && list->count() > 0);
}

void CScreenView::OnSelChangeFileList() {
  QListWidget* list = FileList();
  CEngrDoc* doc = Document();
  if (!list || !doc) return;
  if (list->count() > 0)
    if (CEngrApp* app = CEngrApp::Current()) app->ShowDataPane(true);
  SetCurrentFileFromList();
  // Disabling the list keeps the user from changing the row while the views update, but it also
  // takes the focus from it. The focus is therefore remembered first and given back after the list
  // is enabled again.
  QWidget* focus = QApplication::focusWidget();
  list->setEnabled(false);
  doc->UpdateAllViews(nullptr, HINT_PARAMETERS);
  doc->UpdateAllViews(nullptr, IDD_PREVIEW_FORM);
  list->setEnabled(true);
  if (focus) focus->setFocus();
  ShowSelectedFolder();
  doc->ShowDataViewThickness(list->currentRow() != 0 ? TRUE : FALSE);
}

// Marks a file on behalf of the program, not the user. Unlike OnSelChangeFileList() it does not
// open the data pane, refresh the preview or touch the focus. An index outside the list is
// ignored.
void CScreenView::SelectEngravedFile(int index) {
  QListWidget* list = FileList();
  if (!list || index < 0 || index >= list->count()) return;
  m_bFillingList = true;
  list->setCurrentRow(index);
  m_bFillingList = false;
  // The form beside the list shows the file the list marks, not the one
  // chosen before.
  SetCurrentFileFromList();
  ShowSelectedFolder();
  if (CEngrDoc* doc = Document()) doc->UpdateAllViews(this, HINT_PARAMETERS);
}

// Swaps two files in the manager and moves the mark along. The rows must be neighbours within the
// list, as OnFileUp() and OnFileDown() ensure: the manager exchanges two files while the list
// takes one out and reinserts it, which gives the same order only for neighbours.
void CScreenView::MoveFile(int from, int to) {
  QListWidget* list = FileList();
  CEngrDoc* doc = Document();
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!list || !manager) return;
  // The manager hands the numbers out in order and a swap keeps each at its
  // place, so list positions are file numbers.
  manager->SwapFiles(static_cast<WORD>(std::min(from, to)), static_cast<WORD>(std::max(from, to)));
  m_bFillingList = true;
  QListWidgetItem* item = list->takeItem(from);
  list->insertItem(to, item);
  // FillFileList() keeps the current row by position, so the target row is selected before it
  // runs. Moving row 2 up swaps files 1 and 2 and leaves row 1 marked, which is the moved file.
  list->setCurrentRow(to);
  m_bFillingList = false;
  FillFileList();
}

void CScreenView::OnFileUp() {
  QListWidget* list = FileList();
  if (!list) return;
  const int row = list->currentRow();
  if (row > 0) MoveFile(row, row - 1);
}

void CScreenView::OnFileDown() {
  QListWidget* list = FileList();
  if (!list) return;
  const int row = list->currentRow();
  if (row >= 0 && row + 1 < list->count()) MoveFile(row, row + 1);
}

// ---- sleeve and laser values ------------------------------------------------------------

void CScreenView::OnSleeve() {
  CEngrDoc* doc = Document();
  if (!doc) return;
  const bool sleeve = IsDlgButtonChecked(IDC_SLEEVE_OR_MIDDLE) == 1;
  // The value goes to all files of the job at once, not just to the one marked in the list.
  if (CDataManager* manager = doc->DataManagerIfAny()) manager->SetParameterAll(PARAM_SLEEVE, sleeve ? 1.0 : 0.0);
  doc->EnableDataViewThickness(sleeve ? FALSE : TRUE);
}

// Shows or hides the three power fields by the CheckLasers setting, which is read on each call,
// and then writes the set points. With the setting at 0 the fields are hidden and keep their old
// text.
int CScreenView::OnLaserValues() {
  const bool check = winsys::GetProfileInt("Settings", "CheckLasers", 1) != 0;
  for (int i = 0; i < 3; ++i) {
    ShowWindow(kPowerLabels[i], check);
    ShowWindow(kPowerFields[i], check);
  }
  CEngrApp* app = CEngrApp::Current();
  if (!check || !app) return 0;
  for (int i = 0; i < 3; ++i) {
    // Loaded once into a local, so that the number and the asterisk come from the same reading
    // even if the set point changes meanwhile.
    int value = app->LaserMonitor().m_wSetPoints[static_cast<size_t>(i)].load();
    // Above the controller's range marks a laser that runs uncontrolled.
    const bool uncontrolled = value > 4095;
    // A set point is shown in tenths: 2000 reads "200". An uncontrolled laser at the same power
    // holds 6095, which becomes 2000 again and reads "200*".
    value = uncontrolled ? value - 4095 : std::min(value, 4095);
    char text[32];
    std::snprintf(text, sizeof text, "%3.0f%s", value * 0.1, uncontrolled ? "*" : "");
    SetDlgItemText(kPowerFields[i], QString::fromUtf8(text));
  }
  return 0;
}

// ---- output ---------------------------------------------------------------------------

void CScreenView::OnEngrave() {
  CEngrApp* app = CEngrApp::Current();
  CEngrDoc* doc = Document();
  framework::PropertySheet sheet(LoadText(IDS_OUTPUT), this);
  COutputPages pages(this);
  if (!ORVLYXIO_CheckSystemStatus(0, 1)) {
    ORVERROR_ShowErrorEx(ERR_SYSTEM_STATUS, nullptr);
    return;
  }
  const int mode = HDWSETUP_GetOperatorMode();
  if (mode != 3 && mode != 4) ClearStatusMessageShown();
  if (QPushButton* apply = sheet.ApplyButton()) apply->hide();
  // Stays at cancel when the file check fails and no sheet opens, so missed revolutions are not
  // reported for an output that did not run.
  int result = IDCANCEL;
  if (doc && doc->CheckAllFiles()) {
    // The pages are handed over only now, after both checks. Before this point they still belong
    // to the local object and end with it.
    pages.AddTo(sheet, HDWSETUP_IsCalibrationModeOn() != FALSE);
    if (app) app->FanStopTimer().Start();
    // A runner, when one is set, takes the place of the modal loop and its return value counts as
    // the sheet's result. Either way the call returns before the fan timer is armed below.
    result = m_SheetRunner ? m_SheetRunner(sheet) : sheet.DoModal();
    ORVERROR_WriteToLOGFile("CScreenView::OnEngrave() start timer to stop the fan \n");
    if (app) app->FanStopTimer().SetArmed();
    doc->UpdateAllViews(nullptr, HINT_PARAMETERS);
  } else if (doc) {
    doc->RefreshDataView();
  }
  // Reached after a finished, a cancelled and a refused output alike; only a failed system status
  // returns earlier and leaves the pass count as it is.
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 1.0);
  const int missed = app ? app->HostState().m_nMissedRevolutions : 0;
  if (result == IDOK && missed != 0) {
    // The number is put in by text replacement, not by printf, so a resource text without %d is
    // shown unchanged.
    const QString text = LoadText(IDS_MISSED_REVOLUTIONS).replace("%d", QString::number(missed));
    framework::ShowMessageBox(text.toStdString());
  }
}
