// The document: the engraving record against its byte layout, the checks
// before an output, the chooser's rules, saving and the screen settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "cylmain/settings/ini_data.h"
#include "framework/dialog_items.h"
#include "cylmain/settings/ophead_settings.h"
#include "job_fixture.h"
#include "multipart_fixture.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

using jobtest::JobTest;

// Little-endian writers over the record's bytes, from its offsets.
struct Bytes {
  // All 736 bytes start at zero, so any offset the test does not write is expected to be zero in
  // the record, padding included.
  std::vector<uint8_t> b = std::vector<uint8_t>(736, 0);
  void U16(size_t at, uint16_t v) {
    // The low byte comes first: 736 is 0x02E0 and is stored as E0 02. The wider writers build on
    // this one, low half first.
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
  }
  void U32(size_t at, uint32_t v) {
    U16(at, v & 0xFFFF);
    U16(at + 2, v >> 16);
  }
  void F64(size_t at, double v) {
    uint64_t u;
    // The copy takes the double's bit pattern as an integer; reading it through a cast pointer
    // would break the aliasing rules.
    std::memcpy(&u, &v, 8);
    U32(at, static_cast<uint32_t>(u));
    U32(at + 4, static_cast<uint32_t>(u >> 32));
  }
};

class EngrDocTest : public JobTest {
 protected:
  void Choose(std::vector<std::pair<std::string, std::string>> files) {
    // The list is captured by value, because the chooser runs later, when Choose() has returned
    // and its parameter is gone. The script fills the entries and the count as the dialog would
    // and answers OK.
    dialogs_.chooser = [files](ADDFILESPARAMS* p) {
      for (size_t i = 0; i < files.size(); ++i) {
        std::snprintf(p->pChosen[i].szDirectory, 260, "%s", files[i].first.c_str());
        std::snprintf(p->pChosen[i].szName, 256, "%s", files[i].second.c_str());
      }
      p->nChosen = static_cast<int>(files.size());
      return IDOK;
    };
  }
};

TEST_F(EngrDocTest, EngraveRecordMatchesItsLayout) {
  MakePattern("A.SEP");
  MakePattern("B.GRT");
  doc_.reset();  // settings are read when a document is made
  winsys::WriteProfileString("OPHEAD", "Distance", "250");
  winsys::WriteProfileString("OPHEAD", "Circumference", "655.5");
  winsys::WriteProfileString("MULTIBEAM", "MBMode", "0");
  HDWSETUP_SetSetupValue(SETUP_VERT_ZOOM_PERCENT, 0.0);
  HDWSETUP_SetSetupValue(SETUP_MAT_THICKNESS_MM, 0.3);
  HDWSETUP_SetSetupValue(SETUP_TOP_MARGIN_MM, 1.5);
  doc_ = std::make_unique<CEngrDoc>();
  Add("A.SEP");
  Add("B.GRT");
  doc_->SetRepeat(700.0);
  doc_->SetScreenPos("12");

  CEngraveSetup setup;
  std::memset(setup.szText, 'T', 8);
  ASSERT_TRUE(doc_->FillEngraveSetup(&setup));

  Bytes want;
  want.U16(0x000, 736);
  want.F64(0x008, 700.0);
  // The screen position was set as the text "12" and stands in the record as a number.
  want.F64(0x010, 12.0);
  want.U32(0x018, 0);
  want.U16(0x01C, 2);
  // The handles follow each other in job order, 4 bytes each, starting at 0x020.
  want.U32(0x020, File(0)->GetHandle());
  want.U32(0x024, File(1)->GetHandle());
  want.U32(0x084, 250);
  want.F64(0x088, 655.5);
  want.U32(0x090, 1);
  want.U32(0x098, 1);  // single beam from "MBMode" 0
  // The table of 256 bytes maps each value to itself and reaches from 0x0B2 to 0x1B1.
  for (int i = 0; i < 256; ++i) want.b[0x0B2 + i] = static_cast<uint8_t>(i);
  // The zoom was set to 0.0 in the setup, and the record carries 100.0 for it. The thickness 0.3
  // and the margin 1.5 go in as they were set.
  want.F64(0x1B8, 100.0);
  want.F64(0x1C0, 0.3);
  want.F64(0x1C8, 1.5);
  std::memset(&want.b[0x1E0], 'T', 8);  // the text is the caller's
  std::vector<uint8_t> got(736);
  // The record is compared as raw bytes, so a moved field or a changed padding fails here, and the
  // message gives the first offset that differs.
  std::memcpy(got.data(), &setup, 736);
  for (size_t i = 0; i < 736; ++i) ASSERT_EQ(got[i], want.b[i]) << "offset 0x" << std::hex << i;

  // The tools dialog's repeat edit is the calibration circumference while it exists.
  {
    QLineEdit repeat("640.250");
    SetCalibrationRepeatEdit(&repeat);
    ASSERT_TRUE(doc_->FillEngraveSetup(&setup));
    EXPECT_EQ(setup.dbCalibCircum, 640.25);
  }
  // The edit ended with the block and nobody took it back from the document. The document has to
  // notice that and return to the stored 655.5.
  ASSERT_TRUE(doc_->FillEngraveSetup(&setup));
  EXPECT_EQ(setup.dbCalibCircum, 655.5);
}

TEST_F(EngrDocTest, EngraveRecordWithoutFilesOrWithTooMany) {
  CEngraveSetup setup;
  // 1.25 serves as a mark: if it is still there after a refused call, the record was not touched.
  setup.dbUmfang = 1.25;
  EXPECT_FALSE(doc_->FillEngraveSetup(&setup)) << "no data manager";
  EXPECT_EQ(setup.dbUmfang, 1.25);

  // The job itself accepts 26 files, with indices 0 to 25; only the output refuses them. In the
  // layout checked above, the handles start at 0x020 and the next value stands at 0x084, which
  // leaves 100 bytes, room for 25 handles at most.
  for (int i = 0; i < 26; ++i) {
    const std::string name = "P" + std::to_string(10 + i) + ".SEP";
    MakePattern(name, 8, 16);
    ASSERT_EQ(Add(name), i);
  }
  EXPECT_FALSE(doc_->FillEngraveSetup(&setup));
  EXPECT_EQ(setup.wFileCount, 0);
  EXPECT_EQ(setup.dbUmfang, 1.25) << "refused whole, nothing written";
  sink_.codes.clear();
  EXPECT_FALSE(doc_->CheckAllFiles());
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_LIST_FULL});
  EXPECT_NE(sink_.texts.back().find("26 files"), std::string::npos) << sink_.texts.back();
}

TEST_F(EngrDocTest, CheckAllFilesNamesTheFirstFileWithAnEngraverError) {
  // An empty job is refused as well, with a code of its own, so the two reasons can be told apart
  // from the flagged file below.
  EXPECT_FALSE(doc_->CheckAllFiles());
  EXPECT_EQ(sink_.codes.back(), ERR_FILE_NOT_USABLE);
  MakePattern("A.SEP");
  MakePattern("B.SEP");
  Add("A.SEP");
  Add("B.SEP");
  EXPECT_TRUE(doc_->CheckAllFiles());
  // The error flag is set on the second file through the library's handle. The box must carry that
  // file's path, not the first one's.
  ORVFILE_SetFehlerFlag(File(1)->GetHandle(), KGV_ENG_SPEED);
  EXPECT_FALSE(doc_->CheckAllFiles());
  EXPECT_EQ(sink_.codes.back(), ERR_FILE_NOT_USABLE_2);
  EXPECT_NE(sink_.texts.back().find(File(1)->GetPatternPath()), std::string::npos);
}

TEST_F(EngrDocTest, ChooserReplacesTheJob) {
  MakePattern("A.SEP");
  MakePattern("B.GRT");
  Add("A.SEP");
  QMainWindow window;
  app_->SetMainWindow(&window);
  bool enabledWhileOpen = true;
  // The script looks at the main window from inside the open chooser. The document must disable it
  // for that time and enable it again afterwards, or the operator could start other commands under
  // the dialog.
  dialogs_.chooser = [&](ADDFILESPARAMS* p) {
    enabledWhileOpen = window.isEnabled();
    p->nChosen = 0;
    return IDOK;
  };
  doc_->AddPatternFiles(FALSE);
  EXPECT_EQ(doc_->GetFileCount(), 0) << "an empty choice empties the job";
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_FALSE(enabledWhileOpen);
  EXPECT_TRUE(window.isEnabled());
  // The window is a local of this test while the application belongs to the fixture, so the
  // pointer is taken back before the window dies.
  app_->SetMainWindow(nullptr);

  Choose({{Folder(), "B.GRT"}, {Folder(), "A.SEP"}});
  doc_->AddPatternFiles(FALSE);
  ASSERT_EQ(doc_->GetFileCount(), 2);
  // The job takes the order of the choice, B before A, and not that of the names.
  EXPECT_EQ(std::filesystem::path(File(0)->GetPatternPath()).filename(), "B.GRT");

  // Load offers the job's files again; the dialog gets the settings.
  ADDFILESPARAMS seen{};
  std::vector<ADDFILEENTRY> pre;
  winsys::WriteProfileString("CHOOSEEXT", "TIF", "0");
  winsys::WriteProfileString("FILEPATH", "3PATH:", "/data/screens/");
  dialogs_.chooser = [&](ADDFILESPARAMS* p) {
    seen = *p;
    // The structure's copy holds only the pointer to the preselected entries, so the entries are
    // copied as well while the dialog call is still running.
    pre.assign(p->pPreselected, p->pPreselected + p->nPreselected);
    p->anChecked[EXT_LYR] = 0;
    std::snprintf(p->aszSearchPath[5], 260, "%s", "/more/");
    return IDCANCEL;
  };
  doc_->AddPatternFiles(TRUE);
  ASSERT_EQ(pre.size(), 2u);
  EXPECT_STREQ(pre[0].szName, "B.GRT");
  EXPECT_STREQ(pre[1].szName, "A.SEP");
  EXPECT_EQ(seen.anChecked[EXT_TIF], 0);
  EXPECT_EQ(seen.anChecked[EXT_SEP], 1);
  EXPECT_EQ(seen.anOffered[EXT_SEP], 1);
  EXPECT_EQ(seen.anOffered[EXT_LYR], 1);
  EXPECT_STREQ(seen.aszSearchPath[3], "/data/screens/");
  EXPECT_STREQ(seen.aszSearchPath[0], "");
  EXPECT_EQ(doc_->GetFileCount(), 2) << "Cancel keeps the job";
  EXPECT_EQ(winsys::GetProfileString("CHOOSEEXT", "LYR", "?"), "0") << "check states written back";
  EXPECT_EQ(winsys::GetProfileString("FILEPATH", "5PATH:", "?"), "") << "Cancel writes no paths";
  EXPECT_EQ(winsys::GetProfileString("FILEPATH", "3PATH:", "?"), "/data/screens/");
}

// Control ids of the dialog library's Choose pattern dialog.
constexpr int kFoundFiles = 2378;
constexpr int kAddFile = 2383;

// Searches the dialog's children at every depth and gives null when no control has the id. A
// qobject_cast passes that null on, so the caller has to check its results.
QWidget* ControlOf(QWidget* dialog, int id) {
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (framework::ControlId(child) == id) return child;
  return nullptr;
}

TEST_F(EngrDocTest, TheLibrarysChooserFillsTheJob) {
  // Taking the scripted dialogs away lets the library's real chooser open.
  SetPatternDialogs(nullptr);
  MakePattern("A.SEP");
  MakePattern("B.SEP");
  winsys::WriteProfileString("FILEPATH", "0PATH:", Folder());
  QStringList listed;
  bool ran = false;
  // Runs inside the dialog's modal loop: picks B.SEP by control id and confirms.
  std::function<void()> script = [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The timer may fire before the dialog is up, so the script tries again every 10 ms until a
    // modal dialog is there.
    if (!dialog) {
      QTimer::singleShot(10, script);
      return;
    }
    ran = true;
    auto* found = qobject_cast<QListWidget*>(ControlOf(dialog, kFoundFiles));
    auto* add = qobject_cast<QPushButton*>(ControlOf(dialog, kAddFile));
    auto* ok = qobject_cast<QPushButton*>(ControlOf(dialog, IDOK));
    if (!found || !add || !ok) {
      ADD_FAILURE() << "controls of the chooser missing";
      // Without this the dialog would stay open, HandleCommand() would not return and the test
      // would hang instead of failing.
      dialog->reject();
      return;
    }
    for (int i = 0; i < found->count(); ++i) {
      listed << found->item(i)->text();
      if (found->item(i)->text() == "B.SEP") found->setCurrentRow(i);
    }
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
  };
  // The script has to be scheduled first, since the command below returns only when the dialog has
  // closed.
  QTimer::singleShot(0, script);
  doc_->HandleCommand(uires::ID_PATTERN_NEW);
  EXPECT_TRUE(ran);
  EXPECT_EQ(listed, QStringList({"A.SEP", "B.SEP"}));
  ASSERT_EQ(doc_->GetFileCount(), 1);
  EXPECT_EQ(std::filesystem::path(File(0)->GetPatternPath()).filename(), "B.SEP");
  EXPECT_EQ(winsys::GetProfileString("FILEPATH", "0PATH:", "?"), Folder());
  EXPECT_TRUE(sink_.codes.empty());
}

struct JobListener : INotifyListener {
  // Two entries of 4 bytes: {size, event}.
  WORD table[6] = {4, 55, 0, EVENT_JOB_FILE, 0, 0};
  const WORD* GetEventTable() const override { return table; }
  // `index` is the position of the entry in the table: the job file event stands second and
  // arrives as 1. The data is read as a path and copied into a string, so the record does not
  // depend on the sender's buffer.
  void OnEvent(int index, const void* data) override {
    events.push_back({index, static_cast<const char*>(data)});
  }
  std::vector<std::pair<int, std::string>> events;
};

// A file chosen twice (also under another spelling of its folder) is in the
// job once: a second object would lose the first one's edits at a save, or
// fail its writes against the first one's open file.
TEST_F(EngrDocTest, AFileAlreadyInTheJobIsRefusedNamingIt) {
  const std::string sep = MakePattern("A.SEP");
  const std::string layer = MakeLayer("J.LYR", 24, 8, {"All", "Red"});
  MakePattern("B.SEP");
  // Five choices give three files. The fourth reaches A.SEP through "./", which a plain comparison
  // of the path texts would take for another file, and the fifth repeats the layer file word for
  // word.
  Choose({{Folder(), "A.SEP"}, {Folder(), "J.LYR"}, {Folder(), "B.SEP"}, {Folder() + "./", "A.SEP"},
          {Folder(), "J.LYR"}});
  doc_->AddPatternFiles(FALSE);
  ASSERT_EQ(doc_->GetFileCount(), 3) << "each file once, the one between kept";
  ASSERT_EQ(sink_.codes, (std::vector<DWORD>{ERR_FILE_IN_JOB, ERR_FILE_IN_JOB}));
  // The box shows the path in the spelling that was chosen, "./" included.
  EXPECT_NE(sink_.texts[0].find(Folder() + "./A.SEP"), std::string::npos) << sink_.texts[0];
  EXPECT_NE(sink_.texts[1].find(layer), std::string::npos) << sink_.texts[1];

  sink_.codes.clear();
  File(0)->SetParameter(306, 2.5);
  File(1)->SetParameter(306, 1.5);
  // The second save shows that the first left both files in a state that can be written again.
  doc_->SaveAll();
  doc_->SaveAll();
  EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.size() << " boxes, the first " << (sink_.codes.empty() ? 0 : sink_.codes[0]);
  EXPECT_NEAR(ReadBack(sep, KGV_ENG_BEGIN), 2.5, 1e-6);
  EXPECT_NEAR(ReadBack(layer, KGV_ENG_BEGIN), 1.5, 1e-6);
}

TEST_F(EngrDocTest, ChosenJobFilesGoToTheListenersAndWrongPubFilesAreRefused) {
  MakePattern("G.PUB", 8, 16, PUB_GREY8);
  MakePattern("B.PUB", 8, 16, PUB_1BIT);
  MakePattern("C.PUB", 8, 16, PUB_PAL8);
  orvtest::WriteFile(Folder() + "RUN.JOB", "job");
  JobListener listener;
  app_->Notifications().Register(&listener);
  // The refused C.PUB comes first, so the test also shows that the rest of the choice is still
  // handled. RUN.JOB goes to the listeners with its full path and adds no file, which leaves G.PUB
  // and B.PUB.
  Choose({{Folder(), "C.PUB"}, {Folder(), "RUN.JOB"}, {Folder(), "G.PUB"}, {Folder(), "B.PUB"}});
  doc_->AddPatternFiles(FALSE);
  EXPECT_EQ(doc_->GetFileCount(), 2) << "grey and 1-bit added";
  ASSERT_FALSE(sink_.codes.empty());
  EXPECT_EQ(sink_.codes[0], ERR_PUB_TYPE);
  EXPECT_NE(sink_.texts[0].find("C.PUB"), std::string::npos);
  ASSERT_EQ(listener.events.size(), 1u);
  EXPECT_EQ(listener.events[0].first, 1);
  EXPECT_EQ(listener.events[0].second, Folder() + "RUN.JOB");
  // The listener is a local and the application outlives it, so it must be removed before the test
  // ends.
  app_->Notifications().Unregister(&listener);
}

TEST_F(EngrDocTest, SaveAllWritesAndNamesWriteProtectedFiles) {
  const std::string path = MakePattern("A.GRT");
  Add("A.GRT");
  // The new height is derived from the present one, so it is certain to be a change.
  const double height = File(0)->GetParameterDouble(301) - 1.0;
  File(0)->SetParameter(301, height);
  doc_->SaveAll();
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_NEAR(ReadBack(path, KGV_ENG_REPEAT_HEIGHT), height, 1e-3);
  EXPECT_FALSE(doc_->GetDataManager()->IsModified());

  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Nothing was edited since the first save, yet the file is named: the box does not depend on a
  // pending change.
  doc_->SaveAll();
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_READ_ONLY});
  ASSERT_EQ(sink_.texts.size(), 1u);
  EXPECT_NE(sink_.texts[0].find(path), std::string::npos) << sink_.texts[0];
  ::chmod(path.c_str(), 0644);
}

// Files the library opens read-only beside their mode bits (a read-only
// folder) and a format that is only read are named as write-protected, once,
// keep their edits and stay as they were; the writable file is saved.
TEST_F(EngrDocTest, SaveAllNamesFilesInAReadOnlyFolderAndMultiPartFilesAsWriteProtected) {
  const std::string grt = MakePattern("A.GRT");
  std::filesystem::create_directory(Folder() + "locked");
  const std::string locked = MakePattern("locked/B.GRT");
  const std::string mst = Folder() + "M.MST";
  mstfix::MstFiles parts;
  parts.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(mst, parts);
  // The whole contents are kept, so the comparison at the end finds any byte the save might have
  // altered, not just the speed.
  const std::string lockedBytes = orvtest::ReadFile(locked), mstBytes = orvtest::ReadFile(mst);
  // The lock is on the folder only. B.GRT's own mode bits still allow writing, so a look at the
  // file's mode alone would not find it protected.
  ASSERT_EQ(::chmod((Folder() + "locked").c_str(), 0555), 0);
  ASSERT_EQ(Add("A.GRT"), 0);
  ASSERT_EQ(doc_->AddFile("B.GRT", (Folder() + "locked/").c_str()), 1);
  ASSERT_EQ(Add("M.MST"), 2);
  // As a run leaves them: the speed it cut in every file.
  for (int index : {0, 1, 2}) ASSERT_EQ(ORVFILE_SetParameter(File(index)->GetHandle(), KGV_ENG_SPEED, 2.75, 1), 1);
  doc_->SaveAll();
  ::chmod((Folder() + "locked").c_str(), 0755);
  // The folder's mode is restored before this check, because a failed ASSERT leaves the test at
  // once and the files in a locked folder could not be deleted.
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_READ_ONLY});
  EXPECT_NE(sink_.texts[0].find(locked), std::string::npos) << sink_.texts[0];
  EXPECT_NE(sink_.texts[0].find(mst), std::string::npos) << sink_.texts[0];
  EXPECT_EQ(sink_.texts[0].find(grt + "\n"), std::string::npos) << sink_.texts[0];
  EXPECT_NEAR(ReadBack(grt, KGV_ENG_SPEED), 2.75, 1e-9);
  EXPECT_EQ(orvtest::ReadFile(locked), lockedBytes);
  EXPECT_EQ(orvtest::ReadFile(mst), mstBytes);
  EXPECT_TRUE(doc_->GetDataManager()->IsModified()) << "closing asks again";
}

// A foreign picture is held in memory: the temporary close around the save
// must leave every file of the job readable, before the picture and after it.
TEST_F(EngrDocTest, SaveAllLeavesEveryFileOfAJobWithAPictureOpen) {
  for (const char* name : {"A.GRT", "B.GRT"}) {
    HORV h = ORVFILE_CreateORVEx((Folder() + name).c_str(), 4, 80, 0, PUB_GREY8);
    ASSERT_NE(h, 0u) << name;
    CBuffer row(80, 0);
    for (DWORD r = 0; r < 4; ++r) EXPECT_EQ(ORVFILE_WriteRow(h, r, row, 80), 1);
    // The handle is given back before the job opens the same file, so the rows are written and no
    // second handle competes with the job's.
    ORVFILE_DeleteHandle(h);
  }
  MakeTiff("PIC.TIF", 16, 8);
  ASSERT_EQ(Add("A.GRT"), 0);
  // The picture stands at index 1 between the two patterns, so a save that stopped at it would
  // show in the file after it.
  ASSERT_EQ(Add("PIC.TIF"), 1);
  ASSERT_EQ(Add("B.GRT"), 2);
  doc_->SaveAll();
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front();
  for (int index : {0, 2}) {
    // The buffer of 200 is larger than the 80 values of a row. Reading row 0 works only if the
    // save has opened the file again.
    CBuffer row(200, 0);
    DWORD length = 0;
    EXPECT_EQ(ORVFILE_ReadRow(File(index)->GetHandle(), 0, row, length), 1) << index;
  }
  // Edits after the save reach the file at the next one.
  const double height = File(0)->GetParameterDouble(301) - 1.0;
  File(0)->SetParameter(301, height);
  doc_->SaveAll();
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_NEAR(ReadBack(Folder() + "A.GRT", KGV_ENG_REPEAT_HEIGHT), height, 1e-3);
}

// A multi-part file whose header part vanished under the job cannot be reopened
// after the save, and then fails its header read at the next: each save
// names it and goes on with the others.
TEST_F(EngrDocTest, SaveAllNamesAMultiPartFileLeftClosedAndSavesTheRest) {
  const std::string mst = Folder() + "M.MST";
  mstfix::MstFiles parts;
  parts.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(mst, parts);
  const std::string grt = MakePattern("A.GRT");
  ASSERT_EQ(Add("M.MST"), 0);
  ASSERT_EQ(Add("A.GRT"), 1);
  // Only the .HD2 part goes and the .MST stays, so the result is a failed open and not the missing
  // file of the next test.
  std::filesystem::remove(mstfix::Companion(mst, ".HD2"));
  const double height = File(1)->GetParameterDouble(301) - 1.0;
  File(1)->SetParameter(301, height);
  EXPECT_NO_THROW(doc_->SaveAll());
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_OPEN});
  EXPECT_NE(sink_.texts[0].find(mst), std::string::npos) << sink_.texts[0];
  EXPECT_NEAR(ReadBack(grt, KGV_ENG_REPEAT_HEIGHT), height, 1e-3);

  // A further change of 1.0 makes the second save visible in A.GRT: the value read back must be
  // 2.0 below the first one.
  File(1)->SetParameter(301, height - 1.0);
  EXPECT_NO_THROW(doc_->SaveAll());
  // The codes are not cleared between the saves: one box from the first and two from the second
  // make 3.
  ASSERT_EQ(sink_.codes.size(), 3u);
  EXPECT_EQ(sink_.codes[1], ERR_SAVE_HEADER_FAILED);
  EXPECT_NE(sink_.texts[1].find(mst), std::string::npos) << sink_.texts[1];
  EXPECT_EQ(sink_.texts[2].find(mst), sink_.texts[2].rfind(mst)) << "named once: " << sink_.texts[2];
  EXPECT_NEAR(ReadBack(grt, KGV_ENG_REPEAT_HEIGHT), height - 1.0, 1e-3);
}

// Files the save cannot write are named with the reason, keep their edits in
// the job, and are written by the next save once they can be.
TEST_F(EngrDocTest, SaveAllNamesMissingAndWriteProtectedFilesAndKeepsTheirEdits) {
  const std::string kept = MakePattern("KEPT.GRT");
  const std::string gone = MakePattern("GONE.GRT");
  const std::string mst = Folder() + "M.MST";
  mstfix::MstFiles parts;
  parts.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(mst, parts);
  for (const char* name : {"KEPT.GRT", "GONE.GRT", "M.MST"}) ASSERT_GE(Add(name), 0) << name;
  const double height = File(0)->GetParameterDouble(301) - 1.0;
  for (int index : {0, 1}) File(index)->SetParameter(301, height);
  // Each file gets its own obstacle: KEPT.GRT loses its write permission, GONE.GRT and all parts
  // of M.MST are deleted. The save gives one box for each reason, with both missing files in the
  // first.
  ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
  std::filesystem::remove(gone);
  for (const char* ext : {".MST", ".HD1", ".HD2"}) std::filesystem::remove(mstfix::Companion(mst, ext));

  EXPECT_NO_THROW(doc_->SaveAll());
  ASSERT_EQ(sink_.codes, (std::vector<DWORD>{ERR_FILE_MISSING, ERR_FILE_READ_ONLY}));
  EXPECT_NE(sink_.texts[0].find(gone), std::string::npos) << sink_.texts[0];
  EXPECT_NE(sink_.texts[0].find(mst), std::string::npos) << sink_.texts[0];
  EXPECT_EQ(sink_.texts[0].find(kept), std::string::npos) << sink_.texts[0];
  EXPECT_NE(sink_.texts[1].find(kept), std::string::npos) << sink_.texts[1];
  EXPECT_EQ(sink_.texts[1].find(gone), std::string::npos) << sink_.texts[1];
  EXPECT_NEAR(File(0)->GetParameterDouble(301), height, 1e-3) << "the edit stays in the job";
  EXPECT_TRUE(doc_->GetDataManager()->IsModified()) << "closing asks again";
  // `height` is the old value less 1.0, so adding 1.0 gives what the file held before: the refused
  // save has not touched it.
  EXPECT_NEAR(ReadBack(kept, KGV_ENG_REPEAT_HEIGHT), height + 1.0, 1e-3);

  ::chmod(kept.c_str(), 0644);
  sink_.codes.clear();
  sink_.texts.clear();
  // There is no new edit before this save. KEPT.GRT gets the one the job kept from the refused
  // save, while the two missing files are named again.
  doc_->SaveAll();
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_MISSING});
  EXPECT_NEAR(ReadBack(kept, KGV_ENG_REPEAT_HEIGHT), height, 1e-3);

  // Adding the missing file again names it too.
  sink_.codes.clear();
  sink_.texts.clear();
  // The file is still in the job's list, but its absence is reported and not the repeated choice.
  // Adding uses another code for this than saving does.
  EXPECT_EQ(Add("GONE.GRT"), -1);
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_FILE_NOT_FOUND});
  EXPECT_NE(sink_.texts[0].find(gone), std::string::npos) << sink_.texts[0];
}

TEST_F(EngrDocTest, ScreenSettingsAndOutputMode) {
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 2000.0);
  // The limit itself is allowed, anything above it and zero are refused, and the refused calls
  // leave the 2000.000 in place.
  EXPECT_TRUE(doc_->SetLength(2000.0));
  EXPECT_FALSE(doc_->SetLength(2000.5));
  EXPECT_FALSE(doc_->SetLength(0.0));
  EXPECT_EQ(doc_->GetLengthText(), "2000.000");

  rigsetup::SetMeasureMM(false);
  EXPECT_TRUE(doc_->SetLength("10"));
  EXPECT_NEAR(doc_->GetLength(), 10.0, 1e-9);
  doc_->SetRepeat(25.0);
  EXPECT_EQ(doc_->GetRepeatText(), "25.000");
  EXPECT_EQ(winsys::GetProfileString("SCREEN", "Repeat", ""), "") << "written when the document goes";

  // Setup 71 is mm: a file added with "UseHeightAsRepeat" sets the repeat from it.
  winsys::WriteProfileString("Settings", "UseHeightAsRepeat", "1");
  // The measure is inches at this point, so 508 mm become 508 / 25.4 = 20. After the switch to mm
  // the same repeat reads 508 again.
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 508.0);
  MakePattern("A.SEP");
  Add("A.SEP");
  EXPECT_NEAR(doc_->GetRepeat(), 20.0, 1e-9);
  rigsetup::SetMeasureMM(true);
  EXPECT_NEAR(doc_->GetRepeat(), 508.0, 1e-9);

  EXPECT_FALSE(doc_->IsTestOutput());
  doc_->HandleCommand(uires::ID_OUTPUT_TEST);
  EXPECT_TRUE(doc_->IsTestOutput());
  doc_->HandleCommand(uires::ID_OUTPUT_TEST);
  EXPECT_FALSE(doc_->IsTestOutput());
  // Two toggles from off would end at off. The flag reads on, so calibration mode holds it there,
  // and each of the two refused commands shows its box.
  rigsetup::SetCalibrationMode(true);
  doc_->HandleCommand(uires::ID_OUTPUT_TEST);
  doc_->HandleCommand(uires::ID_OUTPUT_TEST);
  EXPECT_TRUE(doc_->IsTestOutput());
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{ERR_TESTOUTPUT_IN_CALIBRATION, ERR_TESTOUTPUT_IN_CALIBRATION}));

  framework::CommandUI multibeam(uires::ID_OUTPUT_MULTIBEAM);
  doc_->HandleUpdate(multibeam);
  EXPECT_FALSE(multibeam.Enabled());
  // The command is sent although its entry is disabled, to show that the handler itself leaves the
  // mode at "0".
  doc_->HandleCommand(uires::ID_OUTPUT_MULTIBEAM);
  EXPECT_EQ(doc_->MultiBeamMode(), "0");
}

TEST_F(EngrDocTest, NewDocumentTakesTheDefaultRepeatAndNamesAMissingOne) {
  HDWSETUP_SetSetupValue(13, 820.0);
  EXPECT_TRUE(doc_->OnNewDocument());
  char version[101] = {};
  // The buffer has one byte more than the length passed and starts zeroed, so the text stays
  // terminated at full length.
  HDWSETUP_GetVersionInfo(version, 100);
  EXPECT_EQ(doc_->Title(), version);
  EXPECT_EQ(doc_->GetRepeat(), 820.0);
  EXPECT_EQ(doc_->PatternGraph().pfnCallback, &CEngrDoc::PatternGraphCallback);
  EXPECT_EQ(doc_->PatternGraph().pszHelpFile, app_->HelpFilePath());
  EXPECT_TRUE(sink_.codes.empty());

  // A default repeat of 0.0 counts as not set up, and the new document reports it with a box.
  HDWSETUP_SetSetupValue(13, 0.0);
  doc_->OnNewDocument();
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_SETUP_VALUE_MISSING});
}

TEST_F(EngrDocTest, DeviceGraphIsWrittenOnOkAndItsWindowDeleted) {
  doc_->OnViewDeviceGraph();
  ASSERT_EQ(dialogs_.graphModes, std::vector<int>{GRAPHMODE_FILE});
  GRAPHPARAMS& graph = doc_->DeviceGraph();
  EXPECT_EQ(std::string(graph.szFileName), CEngrDoc::DefaultDeviceGraphPath());
  const std::string path = Folder() + "mine.gph";
  std::snprintf(graph.szFileName, sizeof graph.szFileName, "%s", path.c_str());
  // The curve runs backwards, from 255 at entry 0 to 0 at entry 255, so the values read back
  // cannot be confused with a curve that maps each value to itself.
  for (int i = 0; i < 256; ++i) graph.byGraph[i] = static_cast<BYTE>(255 - i);
  // The callback is called directly, as the graph window does on OK. It takes the file name and
  // the curve from the structure, so both must be filled in before.
  CEngrDoc::DeviceGraphCallback(GRAPH_ACTION_OK, &graph, nullptr);
  EXPECT_FALSE(dialogs_.graphVisible);
  BYTE back[256] = {};
  ASSERT_TRUE(ORVDLG_ReadGraphData(path.c_str(), back, 256));
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[255], 0);
  EXPECT_EQ(winsys::GetProfileString("SETTINGS", "DeviceGraph", ""), path);
}

}  // namespace
