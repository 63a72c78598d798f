/*
 * Shows the model's extensions, folders, found files and chosen files, passes each action to the
 * model and then refills the lists it affects. A row number in the found or chosen list is used
 * directly as an index into the model's vector, so a list must be refilled whenever its vector
 * changes. While a list is refilled, filling_ mutes its selection signal; the selection handler is
 * then called once by hand to bring labels, preview and button into line.
 */
#include "dialogs/add_files_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "controls/bitmap_static.h"
#include "controls/check_list.h"
#include "dialogs/seek_path_dialog.h"
#include "framework/bitmap_image.h"
#include "pickwin/pickwin.h"
#include "resources/pickwin_module.h"
#include "resources/resource_ids.h"
#include "winsys/gdi.h"

using namespace pickwin;

namespace {
// Each list entry carries its folder's index in the search folders.
constexpr int kFolderRole = Qt::UserRole;

// A folder too long for its field loses its start, not the folder's own
// name at the end; the whole path is the tooltip.
void ShowFolder(QLabel* label, const QString& folder) {
  if (!label) return;
  // Can be negative for a very narrow label, hence the max with 0 below.
  const int width = label->contentsRect().width() - 2 * label->margin() - 4;
  label->setText(label->fontMetrics().elidedText(folder, Qt::ElideLeft, std::max(width, 0)));
  label->setToolTip(folder);
}

// Adds rows in vector order, which is what makes a row usable as an index. Callers raise filling_
// first, because clearing the list can change the current row and emit its signal.
void Fill(QListWidget* list, const std::vector<ListedFile>& files) {
  list->clear();
  for (const ListedFile& file : files) {
    auto* item = new QListWidgetItem(QString::fromStdString(file.name));
    item->setData(kFolderRole, file.folder);
    list->addItem(item);
  }
}
}  // namespace

// Only looks up the controls and connects the handlers; the lists are filled in OnInitDialog. A
// control pointer may be null, so every later use tests it first.
CDlgAddFiles::CDlgAddFiles(ADDFILESPARAMS* record, QWidget* parent)
    : CUniDialog(IDD_ADD_FILES, parent, ModuleBuildOptions()), CPathBase(record) {
  extensions_ = Item<CCheckList>(IDC_EXTENSION_LIST);
  preview_ = Item<CBitmapStatic>(IDC_PREVIEW);
  found_ = Item<QListWidget>(IDC_FOUND_FILES);
  chosen_ = Item<QListWidget>(IDC_CHOSEN_FILES);
  paths_ = Item<QListWidget>(IDC_PATH_LIST);
  if (const uires::BitmapResource* bitmap = ModuleResources().FindBitmap(IDB_ADD_FILES))
    bitmap_ = framework::BitmapToImage(*bitmap);
  // The model keeps the found list in its own (case-blind) order.
  if (found_) found_->setSortingEnabled(false);

  On(IDC_ADD_FILE, "Add", &CDlgAddFiles::OnAdd);
  On(IDC_REPLACE_FILE, "Replace", &CDlgAddFiles::OnReplace);
  On(IDC_REMOVE_FILE, "Remove", &CDlgAddFiles::OnRemove);
  On(IDC_REMOVE_ALL_FILES, "Remove All", &CDlgAddFiles::OnRemoveAll);
  On(IDC_SEARCH_PATHS, "Search files in", &CDlgAddFiles::OnSearchPaths);
  On(IDC_GENERATE_OVERVIEW, "Generate overview", &CDlgAddFiles::OnGenerateOverview);
  if (found_) {
    connect(found_, &QListWidget::itemDoubleClicked, this,
            [this] { RunHandler("Choose pattern, found files", [this] { OnAdd(); }); });
    connect(found_, &QListWidget::currentRowChanged, this, [this] {
      if (!filling_) RunHandler("Choose pattern, found selection", [this] { OnFoundSelection(); });
    });
  }
  if (chosen_) {
    connect(chosen_, &QListWidget::itemDoubleClicked, this,
            [this] { RunHandler("Choose pattern, chosen files", [this] { OnRemove(); }); });
    connect(chosen_, &QListWidget::currentRowChanged, this, [this] {
      if (!filling_) RunHandler("Choose pattern, chosen selection", [this] { OnChosenSelection(); });
    });
  }
  if (auto* filter = Item<QLineEdit>(IDC_NAME_FILTER))
    connect(filter, &QLineEdit::textChanged, this,
            [this] { RunHandler("Choose pattern, name filter", [this] { OnFilterChanged(); }); });
  if (extensions_)
    extensions_->SetNotify(
        [this](int item) { RunHandler("Choose pattern, extensions", [this, item] { OnExtensionToggled(item); }); });
}

// Binds a command to a member function run through RunHandler. The pointer what is captured, not
// the text, so it must outlive the dialog, as string literals do.
void CDlgAddFiles::On(int id, const char* what, void (CDlgAddFiles::*handler)()) {
  OnCommand(id, [this, what, handler] { RunHandler(what, [this, handler] { (this->*handler)(); }); });
}

bool CDlgAddFiles::OnInitDialog() {
  CUniDialog::OnInitDialog();
  // The caller's hook runs after the base set-up and before Load, so the model is loaded from the
  // record as the hook left it.
  if (m_pRecord && m_pRecord->pfnInitDialog)
    m_pRecord->pfnInitDialog(this, static_cast<WORD>(IDD_ADD_FILES), m_pRecord->dwCallbackData);
  EnableWindow(IDC_GENERATE_OVERVIEW, false);
  // If loading throws, RunHandler reports it and the dialog still opens, with whatever was filled
  // by then.
  RunHandler("Choose pattern, start", [this] {
    winsys::BusyCursor busy;
    if (m_pRecord) model_.Load(*m_pRecord);
    ShowExtensions();
    ShowFolders();
    ShowChosen();
    ShowFound();
  });
  return true;
}

// Has the model search again and then shows the result. The inner block ends this busy cursor
// before the refill; Preview sets its own.
void CDlgAddFiles::ListFound() {
  {
    winsys::BusyCursor busy;
    model_.ListFound();
  }
  ShowFound();
}

void CDlgAddFiles::ShowExtensions() {
  if (!extensions_) return;
  extensions_->clear();
  for (const ExtensionCheck& ext : model_.Extensions()) {
    const int item = extensions_->AddString(QString::fromLatin1(g_aszExtension[ext.id]));
    // SetCheck does not notify, so filling the list starts no search. The item index equals the
    // index in Extensions(), which OnExtensionToggled relies on.
    extensions_->SetCheck(item, ext.checked ? 1 : 0);
  }
}

void CDlgAddFiles::ShowFolders() {
  if (!paths_) return;
  paths_->clear();
  for (const std::string& folder : model_.Folders()) paths_->addItem(QString::fromStdString(folder));
}

void CDlgAddFiles::ShowFound() {
  if (!found_) return;
  filling_ = true;
  Fill(found_, model_.Found());
  filling_ = false;
  // The signals were muted during the refill, so the path label, preview and button are updated
  // here.
  OnFoundSelection();
}

// Refills the chosen list and selects the given row; the default of -1, or a row past the end,
// selects none.
void CDlgAddFiles::ShowChosen(int select) {
  if (!chosen_) return;
  filling_ = true;
  Fill(chosen_, model_.Chosen());
  if (select >= 0 && select < chosen_->count()) chosen_->setCurrentRow(select);
  filling_ = false;
  OnChosenSelection();
}

void CDlgAddFiles::OnFoundSelection() {
  const int row = found_ ? found_->currentRow() : -1;
  // The row is checked against the model too, since it indexes the model's vector. Without a valid
  // row the path, the preview and the button are all reset.
  if (row < 0 || static_cast<size_t>(row) >= model_.Found().size()) {
    ShowFolder(Item<QLabel>(IDC_FOUND_PATH), QString());
    if (preview_) preview_->SetDIB(nullptr);
    EnableWindow(IDC_GENERATE_OVERVIEW, false);
    return;
  }
  const ListedFile& file = model_.Found()[static_cast<size_t>(row)];
  ShowFolder(Item<QLabel>(IDC_FOUND_PATH), QString::fromStdString(model_.Folders()[static_cast<size_t>(file.folder)]));
  // Selecting a file never generates a preview from its rows; only the button does, by passing 1.
  Preview(0);
  EnableWindow(IDC_GENERATE_OVERVIEW, ORVDLG_IsPreviewForFileAvailable(file.name.c_str(), nullptr) != 0);
}

void CDlgAddFiles::OnChosenSelection() {
  const int row = chosen_ ? chosen_->currentRow() : -1;
  if (row < 0 || static_cast<size_t>(row) >= model_.Chosen().size()) {
    ShowFolder(Item<QLabel>(IDC_CHOSEN_PATH), QString());
    return;
  }
  const ListedFile& file = model_.Chosen()[static_cast<size_t>(row)];
  ShowFolder(Item<QLabel>(IDC_CHOSEN_PATH), QString::fromStdString(model_.Folders()[static_cast<size_t>(file.folder)]));
}

void CDlgAddFiles::Preview(int generate) {
  const int row = found_ ? found_->currentRow() : -1;
  if (!preview_ || row < 0 || static_cast<size_t>(row) >= model_.Found().size()) return;
  winsys::BusyCursor busy;
  preview_->SetFile(model_.PathOf(model_.Found()[static_cast<size_t>(row)]).c_str(), generate);
}

void CDlgAddFiles::OnAdd() {
  const int row = found_ ? found_->currentRow() : -1;
  if (row < 0) return;
  bool added = false;
  {
    winsys::BusyCursor busy;
    added = model_.Add(static_cast<size_t>(row));
  }
  // Selects the last entry, where the new file is expected: with three chosen files that is row 2.
  // When Add returns false the list and its selection stay as they are.
  if (added) ShowChosen(static_cast<int>(model_.Chosen().size()) - 1);
}

void CDlgAddFiles::OnReplace() {
  const int found = found_ ? found_->currentRow() : -1;
  const int chosen = chosen_ ? chosen_->currentRow() : -1;
  if (found < 0 || chosen < 0) return;
  // Needs a selection in both lists. The replaced row stays selected, so another found file can be
  // tried in its place at once.
  if (model_.Replace(static_cast<size_t>(found), static_cast<size_t>(chosen))) ShowChosen(chosen);
}

void CDlgAddFiles::OnRemove() {
  const int row = chosen_ ? chosen_->currentRow() : -1;
  if (row < 0) return;
  model_.Remove(static_cast<size_t>(row));
  // Refills without selecting a row, so the next removal needs a new selection.
  ShowChosen();
}

void CDlgAddFiles::OnRemoveAll() {
  model_.RemoveAll();
  ShowChosen();
}

void CDlgAddFiles::OnSearchPaths() {
  CSeekPath dialog(m_pRecord, this);
  // The dialog edits a copy, so leaving it by anything but OK keeps the model's folders.
  dialog.m_Folders = model_.Folders();
  if (dialog.DoModal() != IDOK) return;
  {
    winsys::BusyCursor busy;
    model_.ReplaceFolders(dialog.m_Folders);
  }
  // Each file holds an index into the folder list, so both file lists are shown again along with
  // the folders.
  ShowFolders();
  ShowChosen();
  ShowFound();
}

void CDlgAddFiles::OnGenerateOverview() { Preview(1); }

void CDlgAddFiles::OnExtensionToggled(int item) {
  if (!extensions_ || item < 0) return;
  // The new state goes into the model before the search, which depends on it.
  model_.SetChecked(static_cast<size_t>(item), extensions_->GetCheck(item) == 1);
  ListFound();
}

// Connected to textChanged, so a new search runs at each edit of the filter, not just when typing
// ends.
void CDlgAddFiles::OnFilterChanged() {
  model_.SetFilter(GetDlgItemText(IDC_NAME_FILTER).toStdString());
  ListFound();
}

void CDlgAddFiles::OnOK() {
  if (!UpdateData(true)) return;
  // Set only after Store has returned. If Store throws, RunHandler swallows the exception, the
  // window is enabled again and the dialog stays open with its lists. A null record stores nothing
  // and still closes with OK.
  bool stored = false;
  // Storing pumps messages between the entries: the operator's clicks wait,
  // so that no handler changes the lists while they are copied.
  setEnabled(false);
  RunHandler("Choose pattern, OK", [this, &stored] {
    if (m_pRecord) model_.Store(*m_pRecord);
    stored = true;
  });
  setEnabled(true);
  if (stored) EndDialog(IDOK);
}
