// Saves PNGs of this library's dialogs, filled, into the folder given on the
// command line. The pattern files shown are made in a folder beside them.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "framework/dialog_items.h"
#include "patternio/patternio.h"
#include "pickwin/pickwin.h"
#include "snapshot_folder.h"

namespace {

// Control ids of the dialogs shown here.
constexpr int kAddFiles = 2329, kSeekPath = 2339;
constexpr int kFoundFiles = 2378, kGenerateOverview = 2550, kAddFile = 2383, kSearchPaths = 2381,
              kPathEdit = 2384, kNameFilter = 2188;

// findChildren also descends into nested widgets, so the parent is compared to accept only the
// dialog's direct children.
QWidget* Control(QWidget* dialog, int id) {
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (child->parentWidget() == dialog && framework::ControlId(child) == id) return child;
  return nullptr;
}

// Does nothing if the control is missing or is no push button, so a wrong id shows only in the
// picture.
void Click(QWidget* dialog, int id) {
  if (auto* button = qobject_cast<QPushButton*>(Control(dialog, id))) button->click();
}

orvtest::SnapshotFolder g_shots;

// A pattern of rings around its centre, so the overview shows something.
void MakePattern(const std::string& path, DWORD rows, DWORD pixels) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_16BIT);
  if (!h) {
    std::fprintf(stderr, "cannot make %s\n", path.c_str());
    g_shots.Fail();
    return;
  }
  CBuffer row(pixels);
  for (DWORD r = 0; r < rows; ++r) {
    for (DWORD p = 0; p < pixels; ++p) {
      // Made signed before subtracting, because DWORD arithmetic would wrap for rows and pixels
      // ahead of the centre.
      const long dx = static_cast<long>(r) - static_cast<long>(rows / 2);
      const long dy = static_cast<long>(p) - static_cast<long>(pixels / 2);
      // Bands of the squared distance, 40 wide, alternate between 230 and a grey that grows with
      // the row from 40 to below 190. With 300 rows of 200 pixels, row 150 has 230 at pixel 107
      // (49 / 40 = 1, odd) and 40 + 75 = 115 at pixel 103 (9 / 40 = 0).
      row.SetByte(p, static_cast<BYTE>(((dx * dx + dy * dy) / 40) % 2 ? 230 : 40 + r * 150 / rows));
    }
    ORVFILE_WriteRow(h, r, row, pixels);
  }
  ORVFILE_DeleteHandle(h);
}

// One byte is enough for a file that only has to appear by name; it holds no pattern to draw an
// overview from.
void Touch(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("x", f);
    std::fclose(f);
  }
}

// Keyed by dialog id. The scripts capture locals of ChoosePattern by reference, so they may run
// only while that function is still active.
std::map<int, std::function<void(QDialog*)>> g_scripts;

// Runs while the dialog is being set up, so the script is put off with a zero timer until the
// event loop turns. The dialog is the timer's context, which drops the call if the dialog is gone
// by then. Every dialog is rejected afterwards, even one without a script, so that none waits for
// a user.
int RunScript(QDialog* dialog, WORD id, uintptr_t) {
  const auto it = g_scripts.find(id);
  QTimer::singleShot(0, dialog, [dialog, it] {
    if (it != g_scripts.end()) it->second(dialog);
    dialog->reject();
  });
  return 0;
}

void ChoosePattern(const std::string& files) {
  const std::string folder0 = files + "/screens/", folder1 = files + "/archive 2024/";
  QDir().mkpath(QString::fromStdString(folder0));
  QDir().mkpath(QString::fromStdString(folder1));
  MakePattern(folder0 + "Rose garden.GRT", 300, 200);
  MakePattern(folder0 + "Stripes.GRT", 120, 120);
  MakePattern(folder1 + "Rose garden old.GRT", 200, 200);
  for (const char* name : {"Paisley 12.SEP", "Paisley 13.SEP", "Leaves.SEP", "Scan 0815.TIF"}) Touch(folder0 + name);
  Touch(folder1 + "Leaves.SEP");

  ADDFILESPARAMS record{};
  ADDFILEENTRY chosen[ADDFILES_MAX_CHOSEN]{};
  // Two types are offered but left unchecked, so the picture shows both states of the list.
  for (int id : {EXT_SEP, EXT_GRT, EXT_TIF, EXT_LYR, EXT_BMP}) record.anOffered[id] = 1;
  for (int id : {EXT_SEP, EXT_GRT, EXT_TIF}) record.anChecked[id] = 1;
  std::snprintf(record.aszSearchPath[0], ADDFILES_PATH_SIZE, "%s", folder0.c_str());
  std::snprintf(record.aszSearchPath[1], ADDFILES_PATH_SIZE, "%s", folder1.c_str());
  record.pChosen = chosen;
  record.pfnInitDialog = &RunScript;

  // Needs the exact name and leaves the selection alone if there is none. The last match wins,
  // which matters for Leaves.SEP, as both folders hold a file of that name.
  auto select = [](QDialog* d, const char* name) {
    auto* found = qobject_cast<QListWidget*>(Control(d, kFoundFiles));
    if (!found) return;
    for (int i = 0; i < found->count(); ++i)
      if (found->item(i)->text() == name) found->setCurrentRow(i);
  };
  g_scripts[kAddFiles] = [&](QDialog* d) {
    select(d, "Paisley 12.SEP");
    Click(d, kAddFile);
    select(d, "Leaves.SEP");
    Click(d, kAddFile);
    select(d, "Rose garden.GRT");
    Click(d, kAddFile);
    Click(d, kGenerateOverview);
    g_shots.Save(*d, "pickwin_add_files");
    // The path dialog opened here has its own script, which takes its picture and then rejects it,
    // so the run can go on with the filter.
    Click(d, kSearchPaths);
    // The filter is set before the row is chosen, so that the selection is made in the list as
    // filtered.
    if (auto* filter = qobject_cast<QLineEdit*>(Control(d, kNameFilter))) filter->setText("Rose");
    select(d, "Rose garden old.GRT");
    Click(d, kGenerateOverview);
    g_shots.Save(*d, "pickwin_add_files_filtered");
  };
  g_scripts[kSeekPath] = [&](QDialog* d) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(d, kPathEdit))) edit->setText("/media/patterns/new");
    g_shots.Save(*d, "pickwin_seek_path");
  };
  // Comes last, since the record, the chosen entries and both scripts must be in place when the
  // dialog starts.
  ORVDLG_GetAddFilesDialog(&record);
}

}  // namespace

int main(int argc, char** argv) {
  // The pattern library's data folder goes beside the pictures, not into the user's.
  if (const int failed = g_shots.Open(argc, argv, "pickwin_files/home")) return failed;
  QApplication app(argc, argv);
  // The patterns go into a subfolder of the picture folder and are not removed afterwards.
  ChoosePattern(g_shots.Path().toStdString() + "/pickwin_files");
  return g_shots.ExitCode();
}
