/*
 * Drives the real Choose pattern and Pattern path dialogs through their widgets and checks what
 * ends up in the caller's record. ORVDLG_GetAddFilesDialog blocks in a modal loop, so a test first
 * stores a script under the dialog's id; InitDialog, called back as the dialog opens, starts that
 * script from a timer. The script clicks and types, then closes the dialog, and the test goes on
 * to check the return value, the record and the error codes collected in sink_. Nested dialogs
 * work the same way, each with its own script.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "framework/dialog_items.h"
#include "framework/file_dialogs.h"
#include "framework/window_handle.h"
#include "orv/text.h"
#include "patternio/patternio.h"
#include "pickwin/pickwin.h"
#include "pickwin_fixture.h"
#include "resources/resource_ids.h"
#include "winsys/winsys.h"

namespace {

using namespace pickwin;

// The search is limited to direct children, because composite widgets such as lists have inner
// widgets of their own. A missing control records a failure and yields null.
QWidget* Control(QWidget* dialog, int id) {
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (child->parentWidget() == dialog && framework::ControlId(child) == id) return child;
  ADD_FAILURE() << "no control " << id;
  return nullptr;
}
template <typename T>
T* Control(QWidget* dialog, int id) {
  // The inner call has no template argument, so it picks the plain overload above. A control of
  // another class gives null and a failed expectation.
  T* typed = qobject_cast<T*>(Control(dialog, id));
  EXPECT_NE(typed, nullptr) << "control " << id;
  return typed;
}

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The same file name can be listed once per folder, so the folder index stored under Qt::UserRole
// is compared as well. On a miss it records a failure and returns -1.
int RowOf(const QListWidget* list, const QString& text, int folder) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text && list->item(i)->data(Qt::UserRole).toInt() == folder) return i;
  ADD_FAILURE() << text.toStdString() << " in folder " << folder << " not listed";
  return -1;
}

void Click(QWidget* dialog, int id) {
  auto* button = Control<QPushButton>(dialog, id);
  ASSERT_NE(button, nullptr);
  // Qt ignores a mouse click on a disabled button, which would make a script go wrong later and
  // less clearly. A failed ASSERT leaves Click alone; the calling script carries on.
  ASSERT_TRUE(button->isEnabled()) << "button " << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Each dialog that opens runs the script given for its id (from a timer, so
// inside its modal loop); a dialog left open is cancelled after a while so a
// broken script cannot hang the test.
struct Scripts {
  // Keyed by dialog template id. A dialog without an entry is still noted in opened, and stays up
  // until the timeout rejects it.
  std::map<int, std::function<void(QWidget*)>> byId;
  std::vector<int> opened;
};

int InitDialog(QDialog* dialog, WORD id, uintptr_t data) {
  // The pointer travels through the record's dwCallbackData, which SetUp fills with the address of
  // scripts_.
  auto* scripts = reinterpret_cast<Scripts*>(data);
  scripts->opened.push_back(id);
  // The dialog is the timer's context object, so the timeout is dropped if the dialog is destroyed
  // earlier.
  QTimer::singleShot(20000, dialog, [dialog] {
    ADD_FAILURE() << "the script left the dialog open";
    dialog->reject();
  });
  auto it = scripts->byId.find(id);
  // A zero timer fires once the event loop runs, that is after this hook has returned and the
  // dialog is up. The script is copied into the lambda and does not depend on the map entry.
  if (it != scripts->byId.end()) QTimer::singleShot(0, dialog, [dialog, script = it->second] { script(dialog); });
  return 0;
}

class AddFilesDialogTest : public pwtest::PickwinTest {
 protected:
  void SetUp() override {
    PickwinTest::SetUp();
    folder0_ = home_.File("patterns/");
    folder1_ = home_.File("more/");
    std::filesystem::create_directories(folder0_);
    std::filesystem::create_directories(folder1_);
    // Both folders hold an Alpha.GRT, so tests can tell whether a file is identified by folder as
    // well as by name.
    pwtest::WriteGreyRamp(folder0_ + "Alpha.GRT", 64, 4);
    pwtest::WriteGreyRamp(folder1_ + "Alpha.GRT", 64, 4);
    orvtest::WriteFile(folder0_ + "beta.sep", "x");
    orvtest::WriteFile(folder0_ + "Alpha.BMP", "x");
    // An extension that is not offered; it must not appear in the found list.
    orvtest::WriteFile(folder0_ + "notes.txt", "x");
    record_.anOffered[EXT_SEP] = record_.anOffered[EXT_GRT] = record_.anOffered[EXT_BMP] = 1;
    record_.anChecked[EXT_SEP] = record_.anChecked[EXT_GRT] = 1;
    record_.anChecked[EXT_JOB] = 1;  // not offered: OK clears it
    orv::CopyText(record_.aszSearchPath[0], folder0_);
    orv::CopyText(record_.aszSearchPath[1], folder1_);
    record_.pChosen = chosen_;
    // An impossible count as a marker: if it is still there afterwards, the dialog did not write
    // nChosen.
    record_.nChosen = -7;
    record_.pfnInitDialog = &InitDialog;
    record_.dwCallbackData = reinterpret_cast<uintptr_t>(&scripts_);
  }

  ADDFILESPARAMS record_{};
  ADDFILEENTRY chosen_[ADDFILES_MAX_CHOSEN]{};
  Scripts scripts_;
  std::string folder0_, folder1_;
};

TEST_F(AddFilesDialogTest, CheckFilterSelectAddAndOkFillTheRecord) {
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    auto* extensions = Control<QListWidget>(d, IDC_EXTENSION_LIST);
    auto* found = Control<QListWidget>(d, IDC_FOUND_FILES);
    auto* chosen = Control<QListWidget>(d, IDC_CHOSEN_FILES);
    ASSERT_TRUE(extensions && found && chosen);
    EXPECT_EQ(Texts(extensions), QStringList({"SEP", "GRT", "BMP"}));
    EXPECT_EQ(Texts(Control<QListWidget>(d, IDC_PATH_LIST)),
              QStringList({QString::fromStdString(folder0_), QString::fromStdString(folder1_)}));
    // BMP is offered but not yet checked, so Alpha.BMP is missing here, and Alpha.GRT appears once
    // per folder.
    EXPECT_EQ(Texts(found), QStringList({"Alpha.GRT", "Alpha.GRT", "beta.sep"}));
    EXPECT_FALSE(Control(d, IDC_GENERATE_OVERVIEW)->isEnabled());

    // Space on BMP checks it, as the operator does; the files are listed again.
    extensions->setCurrentRow(2);
    QTest::keyClick(extensions, Qt::Key_Space);
    EXPECT_EQ(extensions->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(Texts(found), QStringList({"Alpha.BMP", "Alpha.GRT", "Alpha.GRT", "beta.sep"}));

    QTest::keyClicks(Control<QLineEdit>(d, IDC_NAME_FILTER), "al");
    EXPECT_EQ(Texts(found), QStringList({"Alpha.BMP", "Alpha.GRT", "Alpha.GRT"}));

    // Selecting shows the folder and a preview; a generated one shows the ramp.
    found->setCurrentRow(RowOf(found, "Alpha.GRT", 1));
    // The tooltip holds the full path, while the label may show a shortened one, so just its end
    // is compared below.
    EXPECT_EQ(Control<QLabel>(d, IDC_FOUND_PATH)->toolTip(), QString::fromStdString(folder1_));
    EXPECT_TRUE(Control<QLabel>(d, IDC_FOUND_PATH)->text().endsWith("more/"));
    ASSERT_TRUE(Control(d, IDC_GENERATE_OVERVIEW)->isEnabled());
    Click(d, IDC_GENERATE_OVERVIEW);
    const QImage preview = Control(d, IDC_PREVIEW)->grab().toImage();
    // The preview is judged by its brightest pixel: a plain dark area stays low, whereas the ramp
    // has to reach above 150.
    int brightest = 0;
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x) brightest = std::max(brightest, qGray(preview.pixel(x, y)));
    EXPECT_GT(brightest, 150);
    Click(d, IDC_ADD_FILE);
    // A double click adds too; the namesake in the other folder is an own format as well.
    const int other = RowOf(found, "Alpha.GRT", 0);
    found->setCurrentRow(other);
    // The signal is emitted directly, which tests the dialog's reaction without having to hit the
    // item with the mouse.
    emit found->itemDoubleClicked(found->item(other));
    EXPECT_EQ(Texts(chosen), QStringList({"Alpha.GRT", "Alpha.GRT"}));
    // The first entry is the one from folder1_, added first; the chosen list keeps that order, and
    // so does the record checked below.
    chosen->setCurrentRow(0);
    EXPECT_EQ(Control<QLabel>(d, IDC_CHOSEN_PATH)->toolTip(), QString::fromStdString(folder1_));
    Click(d, IDOK);
  };
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDOK);
  EXPECT_EQ(scripts_.opened, std::vector<int>({IDD_ADD_FILES}));
  EXPECT_TRUE(sink_.codes.empty());

  ASSERT_EQ(record_.nChosen, 2);
  EXPECT_STREQ(chosen_[0].szDirectory, folder1_.c_str());
  EXPECT_STREQ(chosen_[0].szName, "Alpha.GRT");
  EXPECT_STREQ(chosen_[1].szDirectory, folder0_.c_str());
  EXPECT_STREQ(chosen_[1].szName, "Alpha.GRT");
  // Nothing is written behind the two entries counted in nChosen.
  EXPECT_EQ(chosen_[2].szName[0], '\0');
  EXPECT_STREQ(record_.aszSearchPath[0], folder0_.c_str());
  EXPECT_STREQ(record_.aszSearchPath[1], folder1_.c_str());
  EXPECT_EQ(record_.aszSearchPath[2][0], '\0');
  for (int id = 0; id < ADDFILES_EXTENSIONS; ++id) {
    // EXT_JOB was checked in SetUp without being offered, and has to come back as 0.
    const int expected = id == EXT_SEP || id == EXT_GRT || id == EXT_BMP ? 1 : 0;
    EXPECT_EQ(record_.anChecked[id], expected) << g_aszExtension[id];
  }
}

TEST_F(AddFilesDialogTest, CancelLeavesTheRecordAsItWas) {
  QWidget mainWindow;
  record_.hwndParent = framework::WindowHandle(&mainWindow);
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    EXPECT_EQ(d->parentWidget(), &mainWindow);
    auto* found = Control<QListWidget>(d, IDC_FOUND_FILES);
    // The script changes both the chosen list and a check mark before cancelling, so a dialog that
    // wrote to the record early would be caught.
    found->setCurrentRow(0);
    Click(d, IDC_ADD_FILE);
    auto* extensions = Control<QListWidget>(d, IDC_EXTENSION_LIST);
    extensions->setCurrentRow(0);
    QTest::keyClick(extensions, Qt::Key_Space);
    Click(d, IDCANCEL);
  };
  ADDFILESPARAMS before;
  // Copied as raw bytes because the comparison is by memcmp; plain assignment need not carry over
  // padding bytes.
  std::memcpy(&before, &record_, sizeof before);
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
  // The chosen entries lie outside the record, behind pChosen, so the byte comparison does not
  // cover them.
  EXPECT_EQ(chosen_[0].szName[0], '\0');
}

TEST_F(AddFilesDialogTest, PatternPathReplacesTheFoldersAndEmptiesTheChosenList) {
  framework::ScriptedFileDialogSink folders;
  framework::SetFileDialogSink(&folders);
  // The model appends the missing "/", so the list is expected to show folder1_ with it.
  folders.AnswerFolder(folder1_.substr(0, folder1_.size() - 1));  // chosen without the separator
  char start[] = "/start/here";
  record_.pszDefaultPath = start;
  scripts_.byId[IDD_SEEK_PATH] = [&](QWidget* d) {
    auto* list = Control<QListWidget>(d, IDC_PATH_LIST);
    EXPECT_EQ(Texts(list), QStringList({QString::fromStdString(folder0_), QString::fromStdString(folder1_)}));
    list->setCurrentRow(1);
    Click(d, IDC_REMOVE_PATH);
    // After the last row is removed the selection moves up to row 0, which the double click then
    // removes.
    EXPECT_EQ(list->currentRow(), 0);
    emit list->itemDoubleClicked(list->item(0));  // removes the selected one too
    EXPECT_EQ(list->count(), 0);
    // A folder that does not exist is refused and kept in the edit.
    QTest::keyClicks(Control<QLineEdit>(d, IDC_PATH_EDIT), home_.File("none").c_str());
    Click(d, IDC_ADD_PATH);
    // The refused text comes back as typed, without the "/" that was tried during the check.
    EXPECT_EQ(Control<QLineEdit>(d, IDC_PATH_EDIT)->text().toStdString(), home_.File("none"));
    Control<QLineEdit>(d, IDC_PATH_EDIT)->clear();
    Click(d, IDC_ADD_PATH);  // empty edit: the folder chooser
    EXPECT_EQ(Texts(list), QStringList({QString::fromStdString(folder1_)}));
    Click(d, IDOK);
  };
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    auto* found = Control<QListWidget>(d, IDC_FOUND_FILES);
    found->setCurrentRow(RowOf(found, "beta.sep", 0));
    Click(d, IDC_ADD_FILE);
    ASSERT_EQ(Control<QListWidget>(d, IDC_CHOSEN_FILES)->count(), 1);
    // This click returns after the Pattern path dialog's own script has pressed OK, so the next
    // lines already see the new folders.
    Click(d, IDC_SEARCH_PATHS);
    EXPECT_EQ(Control<QListWidget>(d, IDC_CHOSEN_FILES)->count(), 0);
    EXPECT_EQ(Texts(Control<QListWidget>(d, IDC_PATH_LIST)), QStringList({QString::fromStdString(folder1_)}));
    EXPECT_EQ(Texts(found), QStringList({"Alpha.GRT"}));
    Click(d, IDOK);
  };
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDOK);
  // The sink is a local object and must be detached before it goes out of scope.
  framework::SetFileDialogSink(nullptr);
  EXPECT_EQ(scripts_.opened, std::vector<int>({IDD_ADD_FILES, IDD_SEEK_PATH}));
  ASSERT_EQ(folders.folderRequests.size(), 1u);
  EXPECT_EQ(folders.folderRequests[0].folder, "/start/here");
  // The one error is from the typed folder; the folder from the chooser raises none.
  EXPECT_EQ(sink_.codes, std::vector<DWORD>({51}));
  EXPECT_EQ(record_.nChosen, -7) << "nothing chosen";
  EXPECT_STREQ(record_.aszSearchPath[0], folder1_.c_str());
  // SetUp had filled this slot with folder1_, so it has to be emptied now that one folder is left.
  EXPECT_EQ(record_.aszSearchPath[1][0], '\0');
}

TEST_F(AddFilesDialogTest, ErrorsAreShownAndTheDialogStays) {
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    auto* found = Control<QListWidget>(d, IDC_FOUND_FILES);
    // A file gone since the listing: its preview shows error 9 with the path.
    std::filesystem::remove(folder0_ + "beta.sep");
    found->setCurrentRow(RowOf(found, "beta.sep", 0));
    Click(d, IDC_ADD_FILE);
    Click(d, IDC_ADD_FILE);  // the same own-format file twice is accepted
    auto* extensions = Control<QListWidget>(d, IDC_EXTENSION_LIST);
    extensions->setCurrentRow(2);
    QTest::keyClick(extensions, Qt::Key_Space);
    found->setCurrentRow(RowOf(found, "Alpha.BMP", 0));
    Click(d, IDC_ADD_FILE);
    Click(d, IDC_ADD_FILE);  // a foreign file twice: 4511
    // Two entries for beta.sep and one for Alpha.BMP; the second Alpha.BMP was refused.
    EXPECT_EQ(Control<QListWidget>(d, IDC_CHOSEN_FILES)->count(), 3);
    Click(d, IDOK);
  };
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDOK);
  // In order: the failed preview, the refused duplicate, and the warning given on OK because a
  // foreign file is among the chosen.
  ASSERT_EQ(sink_.codes, std::vector<DWORD>({9, 4511, 4527}));
  EXPECT_NE(sink_.texts[0].find(folder0_ + "beta.sep"), std::string::npos) << sink_.texts[0];
  EXPECT_EQ(record_.nChosen, 3);
}

// OK pumps messages between the entries it copies; a click that arrives then
// must not change the list being copied.
TEST_F(AddFilesDialogTest, ClicksWhileOkCopiesWaitTillItIsDone) {
  QWidget* dialog = nullptr;
  int pumped = 0;
  winsys::SetMessagePump([&] {
    // The short circuit keeps pumped at 0 until the script has set dialog, so the count covers the
    // pumping during OK alone. The click is sent on the first pump, and later calls merely count.
    if (!dialog || pumped++ != 0) return;
    QTest::mouseClick(Control(dialog, IDC_REMOVE_ALL_FILES), Qt::LeftButton);
    QApplication::processEvents();
  });
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    auto* found = Control<QListWidget>(d, IDC_FOUND_FILES);
    for (int row = 0; row < found->count(); ++row) {
      found->setCurrentRow(row);
      Click(d, IDC_ADD_FILE);
    }
    ASSERT_EQ(Control<QListWidget>(d, IDC_CHOSEN_FILES)->count(), 3);
    // Set just before OK, so that earlier pumping cannot trigger the click.
    dialog = d;
    Click(d, IDOK);
    EXPECT_EQ(Control<QListWidget>(d, IDC_CHOSEN_FILES)->count(), 3) << "removed while being copied";
  };
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDOK);
  // The pump refers to local variables of this test and has to be removed before they go away.
  winsys::SetMessagePump(nullptr);
  // At least one pump for each of the three copied entries.
  EXPECT_GE(pumped, 3);
  ASSERT_EQ(record_.nChosen, 3);
  EXPECT_STREQ(chosen_[2].szName, "beta.sep");
}

TEST_F(AddFilesDialogTest, RefusedWithoutARecordAndNoParentForAStaleHandle) {
  // A missing record gives -1, which differs from both IDOK and IDCANCEL.
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(nullptr), -1);
  auto* gone = new QWidget;
  record_.hwndParent = framework::WindowHandle(gone);
  // The handle is taken while the widget lives and goes stale here; the dialog must then open
  // without a parent.
  delete gone;
  scripts_.byId[IDD_ADD_FILES] = [&](QWidget* d) {
    EXPECT_EQ(d->parentWidget(), nullptr);
    Click(d, IDCANCEL);
  };
  EXPECT_EQ(ORVDLG_GetAddFilesDialog(&record_), IDCANCEL);
}

}  // namespace
