/*
 * Runs the data form: it shows the parameters of the document's current file, takes the operator's
 * entries back into the file and applies what the graph editor returns. Filling goes through
 * UpdateData(false), which first stores unfinished entries into the file still shown, then fills
 * the controls and remembers the new file's id in m_wShownFileID. That id matters because the
 * document can move to another file while the form still holds entries for the last one. A
 * finished entry passes through StoreEdit and is followed by a refill, since storing one parameter
 * can change others.
 */
#include "cylmain/job/data_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QPalette>
#include <QStatusBar>
#include <cstdio>

#include "cylmain/app/engr_app.h"
#include "cylmain/controls/bitmap_button_ex.h"
#include "cylmain/controls/combo_box_ex.h"
#include "cylmain/controls/edit_ex.h"
#include "cylmain/frame/main_frame.h"
#include "cylmain/frame/status_note.h"
#include "cylmain/job/data_manager.h"
#include "cylmain/job/ddx_api.h"
#include "cylmain/job/parameter_report.h"
#include "cylmain/job/engr_doc.h"
#include "faultbook/faultbook.h"
#include "framework/control_factory.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"

using namespace uires;

namespace {

// These are the Windows numbers for the two commands; ShowHideButtons rejects all others.
constexpr int SW_SHOW = 5;
constexpr int SW_HIDE = 0;

// Edit controls and the parameter id each one carries.
struct EditBinding {
  int controlId;
  WORD paramId;
};
// One table serves several steps: the factory makes a CEditEx for each control listed,
// OnInitialUpdate gives it its parameter id, and EndEdits searches the list for unfinished
// entries. The control's value is still exchanged by its own line in DoDataExchange.
constexpr EditBinding kEdits[] = {
    {IDC_FILE_WIDTH, 300},   {IDC_FILE_HEIGHT, 301},    {IDC_X_RESOLUTION, 304},
    {IDC_Y_RESOLUTION, 305}, {IDC_ENGRAVE_WIDTH, 307},  {IDC_SPEED, 309},
    {IDC_REMARK_LONG, 92},   {IDC_REMARK, 12},          {IDC_ENGRAVE_BEGIN, 306},
    {IDC_REPEATS_PER_CIRCUMFERENCE, 303}, {IDC_POWER, 330}, {IDC_DISTORTION_OR_FLOOR_Y, 331},
    {IDC_THICKNESS, 332},    {IDC_OFFSET_Y, 333},       {IDC_GAP_AFTER_FILE, 335},
};

// The form's limits in characters, and the bytes that the files keep: the
// separation header's remark field holds 27, a text parameter 1023.
constexpr int kRemarkCharacters = 25;
// Both limits apply, as a character can take several bytes: 25 ASCII letters fit, but of 25
// letters with two bytes each only 13 remain, because 14 would need 28 bytes.
constexpr int kRemarkBytes = 27;
// Here the byte limit is the tighter one, as 1024 ASCII letters already take one byte more than is
// kept.
constexpr int kLongRemarkCharacters = 1024;
constexpr int kLongRemarkBytes = 1023;

constexpr SMEASUREITEM kUnitLabels[] = {
    {438, 0, 0}, {440, 0, 0}, {431, 1, 0}, {433, 1, 0}, {442, 1, 0}, {444, 1, 0},
    {588, 1, 0}, {447, 1, 1}, {448, 1, 0}, {449, 1, 0}, {788, 1, 0},
};

// Both lists must have the same length, because ShowFileTypeControls uses the count of this one
// for either. They share the label and the frame, so hiding one list also hides parts of the
// other.
constexpr int kRemarkShort[] = {IDC_REMARK_LABEL, IDC_REMARK, IDC_REMARK_FRAME};
constexpr int kRemarkLong[] = {IDC_REMARK_LABEL, IDC_REMARK_LONG, IDC_REMARK_FRAME};

const framework::ControlFactory& DataFormFactory() {
  // Built on the first call and kept until the program ends, so the pointer that DataFormOptions
  // stores stays valid.
  static const framework::ControlFactory factory = [] {
    framework::ControlFactory f;
    for (const EditBinding& edit : kEdits) f.Register(IDD_DATA_FORM, edit.controlId, CEditEx::Creator());
    f.Register(IDD_DATA_FORM, IDC_ENGRAVE_MODE, CORVComboBoxEx::Creator());
    f.Register(IDD_DATA_FORM, IDC_SCREEN_INDEX, CORVComboBoxEx::Creator());
    f.Register(IDD_DATA_FORM, IDC_X_RESOLUTION_MARK, CBitmapButtonEx::Creator(IDB_BUTTON_268));
    return f;
  }();
  return factory;
}

framework::BuildOptions DataFormOptions() {
  framework::BuildOptions options;
  options.factory = &DataFormFactory();
  return options;
}

// The longest start of text with at most that many characters and UTF-8
// bytes that ends between two characters.
QString LimitedText(const QString& text, int characters, int bytes) {
  // QString counts UTF-16 units, so the cut can fall inside a surrogate pair. The half left over
  // is removed, and the loop below likewise takes off both halves of a pair together.
  QString limited = text.left(characters);
  if (!limited.isEmpty() && limited.back().isHighSurrogate()) limited.chop(1);
  while (limited.toUtf8().size() > bytes) limited.chop(limited.size() >= 2 && limited.back().isLowSurrogate() ? 2 : 1);
  return limited;
}

// What the operator is to know about an entry just stored: what it was
// refused or taken as, and whether the file keeps it.
std::string EntryNotes(CDataTrans& file, const CParameter& parameter) {
  // A refusal takes precedence over the text about what the entry was taken as, and only the
  // latter gets the permitted range in brackets. The remark on whether the file keeps the value
  // follows after a semicolon, or stands alone.
  std::string notes = parameter.RefusedNote();
  if (notes.empty()) notes = TakenAsText(parameter);
  if (!notes.empty() && parameter.RefusedNote().empty()) {
    const std::string range = RangeText(file, parameter);
    if (!range.empty()) notes += " (" + range + ")";
  }
  const std::string kept = KeptText(file, parameter.GetIndex());
  if (!notes.empty() && !kept.empty()) notes += "; ";
  return notes + kept;
}

bool HasExtension(const SFILERECORD& record, const char* extension) {
  return CFileName(record.szName, TRUE).HasExtension(extension);
}

}  // namespace

// The controls themselves are the context of the connections, so Qt ends each connection when its
// control is destroyed.
CDataView::CDataView(QWidget* parent)
    : framework::FormView(IDD_DATA_FORM, parent, DataFormOptions()), CFormBase(IDD_DATA_FORM) {
  if (auto* remark = Item<QLineEdit>(IDC_REMARK))
    QObject::connect(remark, &QLineEdit::textChanged, remark,
                     [this] { LimitText(IDC_REMARK, kRemarkCharacters, kRemarkBytes); });
  if (auto* remark = Item<QLineEdit>(IDC_REMARK_LONG))
    QObject::connect(remark, &QLineEdit::textChanged, remark,
                     [this] { LimitText(IDC_REMARK_LONG, kLongRemarkCharacters, kLongRemarkBytes); });
  // Qt sends activated for the operator's choice only, not when the program fills the box or sets
  // its row, so a refill does not come back here as a choice.
  if (auto* box = Item<QComboBox>(IDC_SCREEN_INDEX))
    QObject::connect(box, &QComboBox::activated, box, [this] { OnScreenIndexChosen(); });
  if (auto* endless = Item<QAbstractButton>(IDC_ENDLESS))
    QObject::connect(endless, &QAbstractButton::clicked, endless, [this] { OnEndlessClicked(); });
  if (QWidget* power = GetDlgItem(IDC_POWER)) power->installEventFilter(this);
}

bool CDataView::eventFilter(QObject* watched, QEvent* event) {
  // The operator at a field that is not offered learns why.
  if (event->type() == QEvent::FocusIn && watched == GetDlgItem(IDC_POWER) && !m_strPowerReason.empty())
    ShowStatusNote(m_strPowerReason);
  // The note is only a side effect; the event takes its normal way through the base class.
  return framework::FormView::eventFilter(watched, event);
}

CDataView::~CDataView() {
  // Another view may have registered with the document in the meantime, and its entry must stay.
  if (CEngrDoc* doc = Document(); doc && doc->DataView() == this) doc->SetDataView(nullptr);
}

std::span<const SMEASUREITEM> CDataView::UnitLabels() { return kUnitLabels; }

// Prefers the document attached to this view and falls back to the application's active one. The
// result can be null.
CEngrDoc* CDataView::Document() const {
  if (auto* doc = dynamic_cast<CEngrDoc*>(GetDocument())) return doc;
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

CDataTrans* CDataView::CurrentDataTrans() const {
  CEngrDoc* doc = Document();
  return doc ? doc->GetCurrentDataTrans() : nullptr;
}

// The file the controls were last filled from, which can differ from CurrentDataTrans. It is
// looked up by id each time, so a file that has left the job gives null and not a dangling
// pointer.
CDataTrans* CDataView::ShownDataTrans() const {
  CEngrDoc* doc = Document();
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!manager || m_wShownFileID == FILEID_NOT_ASSIGNED) return nullptr;
  return manager->FindFile(m_wShownFileID);
}

void CDataView::OnInitialUpdate() {
  if (CEngrDoc* doc = Document()) doc->SetDataView(this);
  if (auto* mode = Item<CORVComboBoxEx>(IDC_ENGRAVE_MODE)) {
    mode->SetParamId(308);
    mode->clear();
    mode->addItem("Spiral");
  }
  if (auto* mark = GetDlgItem(IDC_X_RESOLUTION_MARK)) {
    mark->setEnabled(true);
    mark->hide();
  }
  // The parameter ids must be in place before the first OnUpdate below, as storing an entry relies
  // on them. The two remarks are the only fields that accept free text.
  for (const EditBinding& edit : kEdits) {
    if (auto* control = Item<CEditEx>(edit.controlId)) {
      control->SetParamId(edit.paramId);
      control->SetNumeric(edit.paramId != KGV_REMARK && edit.paramId != KGV_LONG_REMARK);
    }
  }
  OnUpdate(nullptr, HINT_FILES_CHOSEN);
  HDWSETUP_ReplaceMeasureItemText(static_cast<QWidget*>(this), UnitLabels().data(),
                                  static_cast<int>(UnitLabels().size()));
  if (auto* mode = Item<QComboBox>(IDC_ENGRAVE_MODE)) mode->setCurrentIndex(0);
}

void CDataView::OnUpdate(framework::View*, int hint) {
  if (hint != HINT_FILES_CHOSEN && hint != HINT_PARAMETERS) return;
  // During a run the form shows the file being engraved; its values are the run's.
  const CEngrApp* app = CEngrApp::Current();
  // The form is locked as a whole below operator mode 1 and during a run, but it is still filled,
  // so the values stay visible.
  setEnabled(HDWSETUP_GetOperatorMode() >= 1 && !(app && app->IsRunGoingOn()));
  CEngrDoc* doc = Document();
  EnableWindow(ID_VIEW_GRAPH, doc && doc->IsGraphAvailable());
  for (int id : {IDC_Y_RESOLUTION_LABEL, IDC_Y_RESOLUTION, IDC_Y_RESOLUTION_UNIT}) {
    EnableWindow(id, true);
    ShowWindow(id, true);
  }
  // The X resolution is shown but cannot be typed into; the graph editor can still change it
  // through ApplyGraphToPattern.
  EnableWindow(IDC_X_RESOLUTION, false);
  ShowWindow(IDC_X_RESOLUTION_MARK, true);
  ShowFileTypeControls();
  if (doc && doc->GetCurrentDataTrans()) {
    // The order counts: UpdateData stores unfinished entries first, so the graph is drawn with
    // them included.
    UpdateData(false);
    doc->ShowPatternGraph(FALSE);
  }
}

// Adapts the form to the kind of the current file: whether a screen can be chosen, whether remark
// and power factor can be edited, and which remark field is visible.
void CDataView::ShowFileTypeControls() {
  CEngrDoc* doc = Document();
  const SFILERECORD current = doc ? doc->GetCurrentFile() : SFILERECORD{};
  auto* box = Item<QComboBox>(IDC_SCREEN_INDEX);
  if (!doc || !doc->GetCurrentDataTrans()) {
    if (box) box->clear();
    EnableWindow(IDC_SCREEN_INDEX, false);
  } else {
    // For these three formats the screen box is locked; for other files it can be used.
    const bool single = HasExtension(current, ".SEP") || HasExtension(current, ".GRT") || HasExtension(current, ".G08");
    EnableWindow(IDC_SCREEN_INDEX, !single);
  }
  // A remark the file cannot keep is not offered for editing.
  CDataTrans* file = doc ? doc->GetCurrentDataTrans() : nullptr;
  for (auto [id, index] : {std::pair{IDC_REMARK, KGV_REMARK}, {IDC_REMARK_LONG, KGV_LONG_REMARK}})
    EnableWindow(id, !file || ORVFILE_IsParameterStored(file->GetHandle(), index));
  // A power factor that the next read of the file sets anew is shown, not
  // offered: the run after a save would take the read's value.
  m_strPowerReason.clear();
  if (file && !ORVFILE_IsParameterStored(file->GetHandle(), KGV_POWER_FACTOR)) {
    char percent[32];
    // The default is named because it is the value ReadHeader puts in for formats that do not
    // store the power factor. A default of 80 would appear as "80 %".
    std::snprintf(percent, sizeof percent, "%.0lf %%", ORVFILE_GetDefaultParameter(file->GetHandle(), KGV_POWER_FACTOR));
    m_strPowerReason = ParameterName(KGV_POWER_FACTOR) + " is not offered: every read of " +
                       CFileName(current.szName, TRUE).GetExtension() + " files sets it to " + percent;
  }
  if (auto* power = Item<QLineEdit>(IDC_POWER)) {
    const bool readOnly = !m_strPowerReason.empty();
    power->setReadOnly(readOnly);
    // Grey like a read-only field, so that it does not look offered.
    QPalette palette = power->palette();
    // A fresh QPalette supplies the application's normal base colour, since the control's own
    // palette may still hold the grey from the previous file.
    palette.setColor(QPalette::Base, readOnly ? palette.color(QPalette::Window) : QPalette().color(QPalette::Base));
    power->setPalette(palette);
  }
  // TIF files show no remark field, LYR files the long one and the rest the short one. In each
  // branch the hiding comes first, because the shared label and frame would otherwise vanish again
  // after being shown.
  const int count = static_cast<int>(std::size(kRemarkShort));
  if (doc && doc->GetCurrentDataTrans() && HasExtension(current, ".TIF")) {
    ShowHideButtons(kRemarkShort, count, SW_HIDE);
    ShowHideButtons(kRemarkLong, count, SW_HIDE);
  } else if (doc && doc->GetCurrentDataTrans() && HasExtension(current, ".LYR")) {
    if (IsItemShown(IDC_REMARK)) ShowHideButtons(kRemarkShort, count, SW_HIDE);
    ShowHideButtons(kRemarkLong, count, SW_SHOW);
  } else {
    ShowHideButtons(kRemarkLong, count, SW_HIDE);
    ShowHideButtons(kRemarkShort, count, SW_SHOW);
  }
}

void CDataView::ShowHideButtons(const int* ids, int count, int command) {
  if (command != SW_SHOW && command != SW_HIDE) {
    ORVERROR_WriteToLOGFile("wrong parameter in CDataView::ShowHideButtons \n");
    return;
  }
  for (int i = 0; i < count; ++i) ShowWindow(ids[i], command == SW_SHOW);
}

// Called on every text change, and its own setText triggers it once more. That second call finds
// nothing to cut and returns, which ends the recursion.
void CDataView::LimitText(int controlId, int characters, int bytes) {
  auto* edit = Item<QLineEdit>(controlId);
  if (!edit) return;
  const QString text = edit->text();
  const QString limited = LimitedText(text, characters, bytes);
  // The limited text is a beginning of the full one, so equal lengths mean equal texts.
  if (limited.size() == text.size()) return;
  edit->setText(limited);
  edit->setCursorPosition(static_cast<int>(limited.size()));
}

void CDataView::OnScreenIndexChosen() {
  CDataTrans* file = CurrentDataTrans();
  auto* box = Item<QComboBox>(IDC_SCREEN_INDEX);
  if (!file || !box) return;
  // Rows count from 0 and screens from 1, so the third row selects screen 3.
  file->SetScreenIndex(static_cast<WORD>(box->currentIndex() + 1));
  // The parameters belong to the chosen screen, so the views are updated as if files had been
  // chosen.
  if (CEngrDoc* doc = Document()) doc->UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
}

void CDataView::UpdateData(bool saveAndValidate) {
  // Filling overwrites the controls, so whatever was typed and not yet taken has to be stored
  // before.
  if (!saveAndValidate) EndEdits();
  try {
    framework::DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
  }
  if (saveAndValidate) return;
  CDataTrans* current = CurrentDataTrans();
  // Set only after EndEdits and the filling are done; any earlier, unfinished entries would be
  // stored into the wrong file.
  m_wShownFileID = current ? current->GetFileID() : FILEID_NOT_ASSIGNED;
}

void CDataView::EndEdits() {
  // The focus may have left an edit (its notice still queued) or not.
  bool stored = false;
  for (const EditBinding& edit : kEdits) {
    auto* control = Item<CEditEx>(edit.controlId);
    // StoreEdit stands on the left of the || on purpose: the other way round, the first stored
    // entry would keep all later ones from being stored.
    if (control && control->IsChanged()) stored = StoreEdit(control->ParamId(), control) || stored;
  }
  if (CEngrDoc* doc = Document(); doc && stored) doc->MarkDataModified();
}

// Returns false when there was nothing to take, and true once storing was tried, even if it ended
// in an error. The caller then refills the form, which puts the file's value back in place of a
// refused text.
bool CDataView::StoreEdit(uint16_t paramId, QWidget* control) {
  if (auto* state = dynamic_cast<CControlBase*>(control)) {
    // Taken now: a notice still queued for it is void.
    state->SetChanged(false);
    state->CancelNotice();
  }
  // The text belongs to the file the form was filled from, even if the document has moved on to
  // another by now.
  CDataTrans* file = ShownDataTrans();
  if (!file || !control) return false;
  // A field not offered takes nothing, whatever text it was given.
  if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly()) return false;
  try {
    CParameter* parameter = file->GetParameterObject(paramId);
    const std::string text = framework::ControlText(control).toStdString();
    // The value as shown is the value as stored: taking its rounded text
    // back would change the file.
    std::string shown;
    parameter->GetText(shown);
    if (text == shown) return false;
    // Clears what is remembered of the previous entry, so that the notes below speak of this one
    // alone.
    parameter->ForgetRequest();
    parameter->SetFromText(text.c_str());
    ShowStatusNote(EntryNotes(*file, *parameter));
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
  }
  return true;
}

void CDataView::DoDataExchange(framework::DataExchange& dx) {
  CEngrDoc* doc = Document();
  CDataTrans* file = CurrentDataTrans();
  if (!file) {
    // No current file: the bound controls stay empty.
    if (!dx.Saving()) {
      for (const EditBinding& edit : kEdits) SetDlgItemText(edit.controlId, QString());
      for (int id : {IDC_TOTAL_WIDTH, IDC_INFO_WIDTH, IDC_INFO_HEIGHT, IDC_INFO_X_RESOLUTION, IDC_INFO_Y_RESOLUTION,
                     IDC_INFO_DROP})
        SetDlgItemText(id, QString());
      CheckDlgButton(IDC_ENDLESS, 0);
    }
    return;
  }
  // The document sets up the parameter objects again if there are none. The current file is
  // fetched anew afterwards, because the earlier pointer need not be valid any more.
  if (!file->HasParameterObjects()) {
    doc->ReInitAllDataTrans();
    file = CurrentDataTrans();
    if (!file) return;
  }
  DDX_Parameter(dx, IDC_REPEATS_PER_CIRCUMFERENCE, file, 303);
  DDX_ParameterSum(dx, IDC_TOTAL_WIDTH, 307);
  DDX_Parameter(dx, IDC_FILE_WIDTH, file, 300);
  DDX_Parameter(dx, IDC_FILE_HEIGHT, file, 301);
  DDX_Parameter(dx, IDC_X_RESOLUTION, file, 304);
  DDX_Parameter(dx, IDC_Y_RESOLUTION, file, 305);
  DDX_Parameter(dx, IDC_ENGRAVE_WIDTH, file, 307);
  DDX_Parameter(dx, IDC_ENGRAVE_BEGIN, file, 306);
  DDX_EngraveMode(dx, IDC_ENGRAVE_MODE, file, 308);
  DDX_Parameter(dx, IDC_SPEED, file, 309);
  DDX_Parameter(dx, IDC_POWER, file, 330);
  DDX_Parameter(dx, IDC_DISTORTION_OR_FLOOR_Y, file, 331);
  DDX_Parameter(dx, IDC_THICKNESS, file, 332);
  // The setup's material thickness follows the file on display, each time the form is filled.
  if (!dx.Saving()) HDWSETUP_SetSetupValue(SETUP_MAT_THICKNESS_MM, file->GetParameterDouble(332));
  DDX_Parameter(dx, IDC_OFFSET_Y, file, 333);
  DDX_CheckParameter(dx, IDC_ENDLESS, file, 334);
  DDX_Parameter(dx, IDC_GAP_AFTER_FILE, file, 335);
  // The picture's own sizes are shown only: taking their rounded texts back
  // would change the file.
  if (!dx.Saving()) {
    DDX_Parameter(dx, IDC_INFO_WIDTH, file, KGV_WIDTH);
    DDX_Parameter(dx, IDC_INFO_HEIGHT, file, KGV_HEIGHT);
    DDX_Parameter(dx, IDC_INFO_X_RESOLUTION, file, KGV_RES_X);
    DDX_Parameter(dx, IDC_INFO_Y_RESOLUTION, file, KGV_RES_Y);
    DDX_Parameter(dx, IDC_INFO_DROP, file, KGV_DROP_MM);
  }
  // Has to agree with ShowFileTypeControls: the exchange must use the remark field that is visible
  // for this kind of file.
  const bool layer = doc && HasExtension(doc->GetCurrentFile(), ".LYR");
  if (layer) DDX_Parameter(dx, IDC_REMARK_LONG, file, KGV_LONG_REMARK);
  else DDX_Parameter(dx, IDC_REMARK, file, KGV_REMARK);
  DDX_ScreenIndex(dx, IDC_SCREEN_INDEX, file);
}

void CDataView::OnEditFinished(uint16_t paramId, QWidget* control) {
  // The notice arrives queued: the form may show another file by now, and
  // then the edit was already stored before the controls were filled.
  if (!StoreEdit(paramId, control)) return;
  // The reaction to the new value may have changed other parameters, so the whole form is refilled
  // and not just this field.
  UpdateData(false);
  if (CEngrDoc* doc = Document()) doc->MarkDataModified();
}

void CDataView::OnEndlessClicked() {
  // Typed texts go into the file first, so that the reaction to the check box already works with
  // them.
  EndEdits();
  CDataTrans* file = ShownDataTrans();
  if (!file) return;
  // Only the check box: the other fields keep their values as they are.
  try {
    CParameter* endless = file->GetParameterObject(334);
    endless->Attach(GetDlgItem(IDC_ENDLESS));
    // Only a plainly checked box counts as 1.0; any other state is stored as 0.0.
    endless->SetValue(IsDlgButtonChecked(IDC_ENDLESS) == 1 ? 1.0 : 0.0);
    ShowStatusNote(EntryNotes(*file, *endless));
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
  }
  UpdateData(false);
  if (CEngrDoc* doc = Document()) doc->MarkDataModified();
}

// Asks the current file for the flag that the library set; without a file no field is in error.
bool CDataView::IsParamInError(uint16_t paramId, QWidget*) {
  CDataTrans* file = CurrentDataTrans();
  return file && file->GetErrorFlag(paramId);
}

bool CDataView::HasParamWarning(uint16_t paramId, QWidget*) {
  CDataTrans* file = CurrentDataTrans();
  return file && file->GetWarningFlag(paramId);
}

// Stores what the graph editor returned into the current file. The raster values go in directly,
// while the resolutions pass through their parameter objects, so that the operator is told how
// they were taken.
void CDataView::ApplyGraphToPattern(GRAPHPARAMS* record) {
  CDataTrans* file = CurrentDataTrans();
  if (!record || !file) return;
  if (CEngrDoc* doc = Document()) doc->MarkDataModified();
  file->SetParameter(KGV_RASTER_WIDTH, record->dRasterWidth);
  file->SetParameter(KGV_RASTER_ANGLE, record->dRasterAngle);
  file->SetParameter(KGV_RASTER_TYPE, record->wRasterType);
  // The record carries display units, as ShowPatternGraph filled it.
  // The editor's resolutions are entries like the form's: a changed one says
  // what it was taken as.
  std::string notes;
  for (auto [id, value] : {std::pair{WORD{304}, record->dResolutionX}, {WORD{305}, record->dResolutionY}}) {
    CParameter* resolution = file->GetParameterObject(id);
    // An untouched resolution comes back exactly as it was handed out, so it is neither stored
    // again nor mentioned in the notes.
    if (value == resolution->GetValue()) continue;
    resolution->ForgetRequest();
    resolution->SetValue(value);
    const std::string note = EntryNotes(*file, *resolution);
    if (!note.empty()) notes += (notes.empty() ? "" : "; ") + note;
  }
  ShowStatusNote(notes);
  // The name sits in a field of fixed size, so its length is taken within that size and not by
  // searching for a terminator beyond it.
  const std::string rasterFile(record->szRasterFile,
                               orv::FieldLength(record->szRasterFile, sizeof record->szRasterFile));
  // Names are compared without case; a name differing only so is kept as stored.
  std::string stored;
  file->GetParameterText(KGV_RASTER_FILENAME, stored);
  if (!orv::EqualsNoCase(stored, rasterFile)) file->SetParameter(KGV_RASTER_FILENAME, rasterFile.c_str());
  // Scales the percentage to the range 0 to 255: 20 % becomes 51 and 100 % becomes 255. The added
  // 0.5 makes up for the fraction that is cut off.
  file->SetParameter(KGV_RASTER_THRESHOLD,
                     orv::ToInt<WORD>(record->wThresholdPercent * 2.5500000000000003 + 0.5));
  // The whole curve is copied, one byte for each of the 256 entries that SetRasterGraph accepts.
  for (int i = 0; i < 256; ++i) file->SetRasterGraph(i, record->byGraph[i]);
  ORVFILE_SetGraphValues(record->hPattern);
  UpdateData(false);
}

void CDataView::OnGraphOK(GRAPHPARAMS* record) {
  ApplyGraphToPattern(record);
  if (CEngrApp* app = CEngrApp::Current()) app->ShowGraphPane(false);
}

// The editor's record is not even passed in; the form is filled again from the file and the pane
// is closed.
void CDataView::OnGraphCancel() {
  UpdateData(false);
  if (CEngrApp* app = CEngrApp::Current()) app->ShowGraphPane(false);
}

// Serves the preview while the editor is open: only the palette is passed on, and the record's
// values reach the file through OnGraphOK. The palette must be set before the picture is shown, or
// the picture would appear in the old colours.
void CDataView::OnGraphOnline(GRAPHPARAMS*, const GRAPHCOLOR* palette) {
  ORVERROR_WriteToLOGFileEx(4, "Vor Set Palette\n");
  CEngrDoc* doc = Document();
  if (doc) doc->SetPalette(palette);
  ORVERROR_WriteToLOGFileEx(4, "Nach Set Palette\n");
  if (doc) doc->ShowPicturePane();
  ORVERROR_WriteToLOGFileEx(4, "Nach Show Picture\n");
}
