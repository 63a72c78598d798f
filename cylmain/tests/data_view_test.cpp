// The data view offscreen: a pattern opened into the document is shown and
// edited in the form, and the edit survives SaveAll and an independent
// reopen; the file-type controls, the remark limits, the graph editor's
// results and the formatted numbers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include "app_fixture.h"
#include "burnjob/burnjob.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/ddx_api.h"
#include "cylmain/output/engrave_dlg.h"
#include "framework/property_sheet.h"
#include "cylmain/views/screen_view.h"
#include "multipart_fixture.h"
#include "framework/uires_resources.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

using jobtest::JobTest;
using namespace uires;

// The screen view with its file list beside the form, in one active window.
class ScreenBesideForm {
 public:
  // The screen view joins the document and gets its first update before the parameter hint, so
  // that the hint finds it ready. Both views are then laid out in one window, which makes a click
  // in the list take the focus from a field of the form.
  ScreenBesideForm(CEngrDoc& doc, CDataView& form) : doc_(doc), form_(form) {
    doc_.AddView(&screen_);
    screen_.OnInitialUpdate();
    doc_.UpdateAllViews(nullptr, HINT_PARAMETERS);
    auto* layout = new QHBoxLayout(&window_);
    layout->addWidget(&screen_);
    layout->addWidget(&form_);
  }
  // Both views leave the window before it goes.
  ~ScreenBesideForm() {
    // The view leaves the document while it still exists. The parents are then cleared because a
    // Qt widget deletes its children: one view is a member here and the other belongs to the
    // fixture, so either would be deleted twice.
    doc_.RemoveView(&screen_);
    screen_.setParent(nullptr);
    form_.setParent(nullptr);
  }
  // Focus changes arrive reliably only in an active window. The result is false if it does not
  // become active in time, and callers assert on it.
  bool Shown() {
    window_.show();
    QApplication::setActiveWindow(&window_);
    return QTest::qWaitForWindowActive(&window_);
  }
  QListWidget* List() const { return screen_.Item<QListWidget>(IDC_FILE_LIST); }

 private:
  CEngrDoc& doc_;
  CDataView& form_;
  QWidget window_;
  CScreenView screen_;
};

class DataViewTest : public JobTest {
 protected:
  // The resources have to be set before the view is made, as it is built from them. It then joins
  // the document before its first update, so that the update can ask the document for its data.
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    rigsetup::SetOperatorMode(2);
    view_ = std::make_unique<CDataView>();
    ASSERT_TRUE(view_->IsBuilt());
    doc_->AddView(view_.get());
    view_->OnInitialUpdate();
  }
  // A test may have destroyed the view already, hence the check. Otherwise the document gives up
  // its pointer before the view goes, and the resources are unset before the member they point to
  // is destroyed.
  void TearDown() override {
    if (view_) doc_->RemoveView(view_.get());
    view_.reset();
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }
  // The new file is the last one, so its index is the count less one. The hint is what makes the
  // form show it.
  void Open(const std::string& name) {
    ASSERT_GE(Add(name), 0) << name;
    MakeCurrent(doc_->GetFileCount() - 1);
    doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  }
  QString Text(int id) const { return view_->GetDlgItemText(id); }
  // Types into the control, then moves the focus on, as the operator does.
  void TypeInto(int id, const QString& text) {
    QWidget* control = view_->GetDlgItem(id);
    ASSERT_NE(control, nullptr);
    // Selecting the old text first makes the typed text replace it. Moving the focus to the remark
    // ends the edit, and the event loop then delivers whatever was queued. The helper is therefore
    // of no use for the remark itself, where the focus would not move.
    control->setFocus();
    auto* edit = qobject_cast<QLineEdit*>(control);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    view_->GetDlgItem(IDC_REMARK)->setFocus();
    QApplication::processEvents();
  }
  framework::UiresResources resources_;
  std::unique_ptr<CDataView> view_;
};

TEST_F(DataViewTest, AnEditSurvivesSaveAllAndAnIndependentReopen) {
  const std::string path = MakePattern("A.GRT");
  Open("A.GRT");
  view_->resize(400, 600);
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  const double height = File(0)->GetParameterDouble(301);
  // The form shows three decimals, so the stored height is rounded the same way before it is
  // compared.
  EXPECT_EQ(Text(IDC_FILE_HEIGHT).toDouble(), std::round(height * 1000) / 1000);

  TypeInto(IDC_FILE_HEIGHT, QString::number(height - 1.5, 'f', 3));
  TypeInto(IDC_THICKNESS, "0.75");
  EXPECT_TRUE(doc_->GetDataManager()->IsModified());
  EXPECT_EQ(Text(IDC_THICKNESS), "0.750");
  doc_->SaveAll();
  EXPECT_TRUE(sink_.codes.empty());

  // The file is read back apart from the document, so this proves that the value reached the disk
  // and not just the form.
  EXPECT_NEAR(ReadBack(path, KGV_ENG_REPEAT_HEIGHT), height - 1.5, 1e-3);
  // The thickness lives in the setup, from where every file takes it.
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_MAT_THICKNESS_MM), 0.75);
  // Closing and opening again makes a new object for the file, so both fields below show stored
  // values. The thickness comes back through the setup, the height through the file's header.
  doc_->CloseAllFiles();
  Open("A.GRT");
  EXPECT_EQ(Text(IDC_THICKNESS), "0.750");
  EXPECT_EQ(Text(IDC_FILE_HEIGHT), QString::number(height - 1.5, 'f', 3));
}

// Parameters stay in millimetres whatever the form shows. 25.4 is shown as 1.000, and an entry of
// 0.2 is stored as 0.2 x 25.4 = 5.08.
TEST_F(DataViewTest, InchModeShowsAndTakesInches) {
  rigsetup::SetMeasureMM(false);
  MakePattern("A.GRT");
  Open("A.GRT");
  File(0)->SetParameter(307, 25.4);
  view_->RefreshFromData();
  EXPECT_EQ(Text(IDC_ENGRAVE_WIDTH), "1.000");
  view_->SetDlgItemText(IDC_ENGRAVE_WIDTH, "0.2");
  // Setting the text from code moves no focus, so the notice that the edit has ended is given by
  // hand.
  view_->OnEditFinished(307, view_->GetDlgItem(IDC_ENGRAVE_WIDTH));
  EXPECT_NEAR(File(0)->GetParameterDouble(307), 5.08, 1e-9);
  EXPECT_EQ(Text(IDC_ENGRAVE_WIDTH), "0.200");
}

// A click in the list ends the edit and changes the current file at once. The typed 77 has to be
// stored before the change, or it would land in the second file, whose 40 must stay.
TEST_F(DataViewTest, AValueTypedBeforeAnotherFileIsClickedGoesToItsOwnFile) {
  MakePattern("A.GRT");
  MakePattern("B.GRT");
  Open("A.GRT");
  Open("B.GRT");
  File(0)->SetParameter(307, 30.0);
  File(1)->SetParameter(307, 40.0);
  ScreenBesideForm both(*doc_, *view_);
  ASSERT_TRUE(both.Shown());
  QListWidget* list = both.List();
  ASSERT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Text(IDC_ENGRAVE_WIDTH), "30.000");

  auto* edit = view_->Item<QLineEdit>(IDC_ENGRAVE_WIDTH);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "77");
  // Item views receive mouse events on their viewport, and the item's rectangle is given in its
  // coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QApplication::processEvents();
  ASSERT_EQ(list->currentRow(), 1);
  EXPECT_EQ(File(0)->GetParameterDouble(307), 77.0) << "the file the value was typed for";
  EXPECT_EQ(File(1)->GetParameterDouble(307), 40.0);
  EXPECT_EQ(Text(IDC_ENGRAVE_WIDTH), "40.000");
  EXPECT_TRUE(doc_->GetDataManager()->IsModified());
}

// The refusal's text starts with the message and the file's path, then has a line for each invalid
// parameter the operator can meet and a last line counting the others. The refused file also
// becomes the current one, so the form shows the values the text speaks of, though the first file
// was current before.
TEST_F(DataViewTest, ARefusedJobNamesItsInvalidValuesAndTheFormShowsTheirFile) {
  MakePattern("A.GRT");
  MakePattern("B.GRT");
  Open("A.GRT");
  Open("B.GRT");
  // A top margin longer than the circumference: the pattern does not fit.
  File(1)->SetParameter(334, 0.0);
  File(1)->SetParameter(333, 700.0);
  MakeCurrent(0);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  ASSERT_TRUE(File(1)->GetErrorFlag(333));
  // Marks on parameters the operator does not meet are counted, not listed.
  ORVFILE_SetFehlerFlag(File(1)->GetHandle(), KGV_ENG_VALID);
  ORVFILE_SetFehlerFlag(File(1)->GetHandle(), KGV_ENG_COUNT);

  EXPECT_FALSE(doc_->CheckAllFiles());
  ASSERT_EQ(sink_.codes.back(), ERR_FILE_NOT_USABLE_2);
  const std::string text = sink_.texts.back();
  const std::string head = ORVERROR_GetMessageText(ERR_FILE_NOT_USABLE_2) + "\n" + File(1)->GetPatternPath() + "\n";
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  // One line for each marked parameter, and the form marks the same ones.
  const std::string offsetLine = "Offset Y 700.000 mm: allowed 0.000 .. ";
  // Counting starts at the line break that ends the head, so each following line adds one. If five
  // parameters were marked, two of them the ones set by hand above, there would be three named
  // lines and the counting line: 5 - 2 + 1 = 4.
  int lines = 0, marked = 0;
  for (WORD index = 0; index < KGV_COUNT; ++index) marked += File(1)->GetErrorFlag(index) ? 1 : 0;
  for (size_t at = head.size() - 1; at != std::string::npos; at = text.find('\n', at + 1)) ++lines;
  EXPECT_EQ(lines, marked - 2 + 1) << text;
  // 18 is the length of the line break together with "2 more parameters", so this checks the very
  // end of the text.
  EXPECT_EQ(text.substr(text.size() - 18), "\n2 more parameters") << text;
  EXPECT_NE(text.find("\nFile height "), std::string::npos) << text;
  EXPECT_NE(text.find("\nRep. p. Circ. 1: no value fits while the others stay as they are\n"), std::string::npos)
      << text;
  const size_t offset = text.find("\n" + offsetLine);
  ASSERT_NE(offset, std::string::npos) << text;
  EXPECT_EQ(text.find("Speed"), std::string::npos);
  EXPECT_EQ(doc_->GetCurrentDataTrans(), File(1)) << "the refused file is shown";
  EXPECT_EQ(Text(IDC_OFFSET_Y), "700.000");
  // The form has to mark the same parameters that the text names. Speed (309) and the file width
  // (300) are valid and stay unmarked, so a form that marked everything would fail here.
  for (const auto& [id, inError] : {std::pair{333, true}, {301, true}, {303, true}, {309, false}, {300, false}})
    EXPECT_EQ(view_->IsParamInError(static_cast<uint16_t>(id), nullptr), inError) << id;

  // The value named is really allowed: with it the job goes.
  const double allowed = std::atof(text.c_str() + offset + 1 + offsetLine.size());
  EXPECT_GT(allowed, 0.0);
  // The limit was read from the text, where it is rounded to three decimals and may lie slightly
  // above the real one. Taking off 0.001 stays within it.
  File(1)->SetParameter(333, allowed - 0.001);
  EXPECT_TRUE(doc_->CheckAllFiles()) << allowed;
}

// The remark stays visible for each of these files, but it is enabled just where the format stores
// it: .SEP and .GRT here.
TEST_F(DataViewTest, ARemarkTheFormatCannotKeepIsNotOfferedAndAPowerFactorShowsItsDefault) {
  mstfix::MstFiles parts;
  parts.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(Folder() + "M.MST", parts);
  for (const char* name : {"A.SEP", "A.GRT", "A.C08", "A.PUB"}) MakePattern(name);
  for (const auto& [name, offered] : {std::pair{"A.SEP", true}, {"A.GRT", true}, {"A.C08", false}, {"A.PUB", false},
                                      {"M.MST", false}}) {
    Open(name);
    EXPECT_TRUE(view_->IsItemShown(IDC_REMARK)) << name;
    EXPECT_EQ(view_->IsItemEnabled(IDC_REMARK), offered) << name;
  }
  MakeCurrent(1);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  EXPECT_EQ(Text(IDC_POWER), "100.000") << "the grey file keeps no power factor";
  // The form held 100 before, and 50 is set past it, directly in the file's object. After the save
  // the object is read again from a format that keeps no power factor, so the default returns.
  File(1)->SetParameter(330, 50.0);
  doc_->SaveAll();
  EXPECT_EQ(File(1)->GetParameterDouble(330), 100.0) << "read back after the save as its default";
}

TEST_F(DataViewTest, ARefusedEntryIsRefusedOnceAlsoWhenTheBoxPumpsTheQueuedNotice) {
  // A box runs its own loop, as a modal box does.
  struct PumpingSink : jobtest::ScriptedSink {
    int Show(const faultbook::MessageRequest& r) override {
      // Running the event loop before the box is answered delivers the focus and click notices
      // already queued. A second notice for the same refused text would then arrive while the
      // first is still being handled.
      QApplication::processEvents();
      return ScriptedSink::Show(r);
    }
  } boxes;
  faultbook::SetMessageSink(&boxes);
  MakePattern("A.GRT");
  MakePattern("B.GRT");
  Open("A.GRT");
  Open("B.GRT");
  // This is declared after the sink, so it is destroyed first, and the views are out of the window
  // before the sink goes.
  ScreenBesideForm both(*doc_, *view_);
  ASSERT_TRUE(both.Shown());
  QListWidget* list = both.List();
  auto* edit = view_->Item<QLineEdit>(IDC_ENGRAVE_WIDTH);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "abc");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QApplication::processEvents();
  // The usual sink is put back before the local one goes out of scope. Exactly one box may have
  // been shown, although the entry was reported by both the lost focus and the pumped events.
  faultbook::SetMessageSink(&sink_);
  EXPECT_EQ(boxes.codes, std::vector<DWORD>{ERR_PARAMETER_TEXT});
}

TEST_F(DataViewTest, InchModeLabelValueAndTotalWidthAgreeForThicknessOffsetAndGap) {
  rigsetup::SetMeasureMM(false);
  MakePattern("A.GRT");
  MakePattern("B.GRT");
  Open("A.GRT");
  Open("B.GRT");
  // The measure was switched after SetUp had already given the view its first update, so the
  // update is repeated to write the inch labels.
  view_->OnInitialUpdate();
  for (int unit : {IDC_THICKNESS_UNIT, IDC_OFFSET_Y_UNIT, IDC_GAP_AFTER_FILE_UNIT})
    EXPECT_EQ(Text(unit), Text(IDC_ENGRAVE_WIDTH_UNIT)) << unit << ": a length label";
  // The form shows the second file, which was opened last. Its values divided by 25.4 give 0.1,
  // 0.2 and 0.5, while the width and the gap are set in both files for the sum.
  for (int index : {0, 1}) {
    File(index)->SetParameter(307, 25.4);
    File(index)->SetParameter(335, 12.7);
  }
  File(1)->SetParameter(332, 2.54);
  File(1)->SetParameter(333, 5.08);
  view_->RefreshFromData();
  EXPECT_EQ(Text(IDC_THICKNESS), "0.100");
  EXPECT_EQ(Text(IDC_OFFSET_Y), "0.200");
  EXPECT_EQ(Text(IDC_GAP_AFTER_FILE), "0.500");
  EXPECT_EQ(Text(IDC_TOTAL_WIDTH), "3.000") << "2 x (1 inch + 0.5 inch)";
  EXPECT_NEAR(doc_->GetParameterSum(307), 3.0, 1e-9) << "the engrave page's sum";

  view_->SetDlgItemText(IDC_GAP_AFTER_FILE, "1");
  view_->OnEditFinished(335, view_->GetDlgItem(IDC_GAP_AFTER_FILE));
  // One inch typed as the gap is stored as 25.4 mm in the second file alone. The total becomes (1
  // + 0.5) + (1 + 1) = 3.5.
  EXPECT_NEAR(File(1)->GetParameterDouble(335), 25.4, 1e-9);
  EXPECT_EQ(Text(IDC_TOTAL_WIDTH), "3.500");
}

// The values have more decimals than the form shows: 123.45678 appears as 123.457. If a field that
// was merely passed through were stored, the value would lose its last digits and the job would
// count as modified.
TEST_F(DataViewTest, ARestoredOrUntouchedFieldAndEndlessStoreNothingElse) {
  MakePattern("A.GRT");
  Open("A.GRT");
  CEngrDataTrans* file = File(0);
  file->SetParameter(300, 123.45678);
  file->SetParameter(307, 55.55555);
  const double width = file->GetParameterDouble(300), engraveWidth = file->GetParameterDouble(307);
  view_->RefreshFromData();
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  // The parameters set above are part of the preparation, so the flag is cleared to make the
  // checks below speak of the form alone.
  doc_->GetDataManager()->SetModified(0);

  auto* edit = view_->Item<QLineEdit>(IDC_FILE_WIDTH);
  edit->setFocus();
  QTest::keyClicks(edit, "9");
  // After the typed 9 has been undone the field is left, entered and left again. None of these
  // steps may store the shown text.
  QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
  view_->GetDlgItem(IDC_SPEED)->setFocus();
  QApplication::processEvents();
  edit->setFocus();
  view_->GetDlgItem(IDC_SPEED)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(file->GetParameterDouble(300), width) << "restored, then passed through";
  EXPECT_FALSE(doc_->GetDataManager()->IsModified());

  // A notice for a text that is the value as shown stores nothing either.
  view_->OnEditFinished(300, edit);
  EXPECT_EQ(file->GetParameterDouble(300), width);
  EXPECT_FALSE(doc_->GetDataManager()->IsModified());

  const double endless = file->GetParameterDouble(334);
  // The click must exchange the check box alone. Taking the whole form would write 123.457 over
  // 123.45678, and likewise the rounded engrave width.
  QTest::mouseClick(view_->Item<QAbstractButton>(IDC_ENDLESS), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_NE(file->GetParameterDouble(334), endless);
  EXPECT_EQ(file->GetParameterDouble(300), width) << "Endless takes the check box only";
  EXPECT_EQ(file->GetParameterDouble(307), engraveWidth);
  EXPECT_TRUE(doc_->GetDataManager()->IsModified());
}

// Two limits hold at once: 25 characters and, for the short remark, 27 bytes in UTF-8. Whichever
// is reached first cuts the text, and the caret goes to the end of what is left.
TEST_F(DataViewTest, RemarksAreCutAtTheirLimitWithTheCaretAtTheEnd) {
  auto* remark = view_->Item<QLineEdit>(IDC_REMARK);
  remark->setText(QString(26, 'r'));
  EXPECT_EQ(remark->text(), QString(25, 'r'));
  EXPECT_EQ(remark->cursorPosition(), 25);
  auto* longRemark = view_->Item<QLineEdit>(IDC_REMARK_LONG);
  longRemark->setText(QString(1030, 'l'));
  EXPECT_EQ(longRemark->text().size(), 1023) << "a text parameter keeps 1023 bytes";

  // The separation header keeps 27 bytes of remark, the parameter 1023:
  // cut there, between characters.
  remark->setText(QString::fromUtf8("Größe: Ø 12 µm, Kunde Müller"));
  // These are 23 characters, four of which take two bytes, so 27 bytes are used. The next one, ü,
  // would need two more.
  EXPECT_EQ(remark->text(), QString::fromUtf8("Größe: Ø 12 µm, Kunde M"));
  EXPECT_EQ(remark->text().toUtf8().size(), 27);
  EXPECT_EQ(remark->cursorPosition(), remark->text().size());
  // Here the text has 27 characters and 28 bytes. Cutting by bytes alone would leave 26 digits, so
  // the limit of 25 characters decides.
  remark->setText(QString::fromUtf8("12345678901234567890123456Ø"));
  EXPECT_EQ(remark->text(), QString::fromUtf8("1234567890123456789012345")) << "25 characters still";
  // Each ü takes two bytes, and 1023 bytes hold 511 of them. The odd byte stays unused rather than
  // holding half a character.
  longRemark->setText(QString(600, QChar(0xFC)));
  EXPECT_EQ(longRemark->text(), QString(511, QChar(0xFC)));
}

// A comma becomes a point in number fields, as the speed shows with 7,5, but in a remark it is
// part of the text. The umlaut and the ß have to come back from the file byte for byte.
TEST_F(DataViewTest, ARemarkKeepsItsCommasAndItsCharactersThroughASave) {
  const std::string path = MakePattern("A.SEP");
  Open("A.SEP");
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  auto* remark = view_->Item<QLineEdit>(IDC_REMARK);
  remark->setFocus();
  remark->setText(QString::fromUtf8("Größe "));
  QTest::keyClicks(remark, "1,5 mm");
  EXPECT_EQ(remark->text(), QString::fromUtf8("Größe 1,5 mm"));
  auto* speed = view_->Item<QLineEdit>(IDC_SPEED);
  speed->setFocus();
  QApplication::processEvents();
  speed->selectAll();
  QTest::keyClicks(speed, "7,5");
  EXPECT_EQ(speed->text(), "7.5") << "numbers take a point";
  remark->setFocus();
  QApplication::processEvents();
  doc_->SaveAll();
  // The file is read through a handle of its own, so the document's copy cannot stand in for what
  // was written. The handle has to be deleted afterwards.
  HORV h = ORVFILE_GetHandle(path.c_str());
  char text[1024] = {};
  ASSERT_TRUE(h && ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER));
  ORVFILE_GetParameter(h, KGV_REMARK, text);
  ORVFILE_DeleteHandle(h);
  EXPECT_STREQ(text, "Größe 1,5 mm");
}

// Without a file the form is empty and falls back to the short remark. A separation fills the
// screen box but leaves it disabled, and a TIFF enables it and has neither remark. Going back to
// the separation must bring its controls back, which proves that the choice is made anew for each
// file.
TEST_F(DataViewTest, ControlsByFileType) {
  // No file: empty and disabled screen box, the short remark.
  EXPECT_FALSE(view_->IsItemEnabled(IDC_SCREEN_INDEX));
  EXPECT_EQ(view_->Item<QComboBox>(IDC_SCREEN_INDEX)->count(), 0);
  EXPECT_TRUE(view_->IsItemShown(IDC_REMARK));
  EXPECT_FALSE(view_->IsItemShown(IDC_REMARK_LONG));
  EXPECT_TRUE(Text(IDC_FILE_WIDTH).isEmpty());

  MakePattern("A.SEP");
  Open("A.SEP");
  EXPECT_FALSE(view_->IsItemEnabled(IDC_SCREEN_INDEX));
  EXPECT_EQ(view_->Item<QComboBox>(IDC_SCREEN_INDEX)->count(), 1) << "two screens: one offered";
  EXPECT_FALSE(Text(IDC_FILE_WIDTH).isEmpty());
  EXPECT_FALSE(view_->IsItemEnabled(IDC_X_RESOLUTION));
  EXPECT_TRUE(view_->IsItemShown(IDC_X_RESOLUTION_MARK));

  MakeTiff("PIC.TIF", 16, 8);
  Open("PIC.TIF");
  EXPECT_FALSE(view_->IsItemShown(IDC_REMARK));
  EXPECT_FALSE(view_->IsItemShown(IDC_REMARK_LONG));
  EXPECT_TRUE(view_->IsItemEnabled(IDC_SCREEN_INDEX));

  MakeCurrent(0);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  EXPECT_TRUE(view_->IsItemShown(IDC_REMARK)) << "back to a separation";

  // Another hint refreshes nothing.
  File(0)->SetParameter(307, 3.0);
  // The width was changed in the file's object without telling the form. The old text must stay,
  // since 5 is not a hint that refreshes it.
  doc_->UpdateAllViews(nullptr, 5);
  EXPECT_NE(Text(IDC_ENGRAVE_WIDTH), "3.000");
}

// The box leaves out the last screen: of the four names, "Blue" is not offered. Row 0 stands for
// screen 1, so a row's number is one less than its screen's.
TEST_F(DataViewTest, LayerFileOffersItsScreensAndTheLongRemark) {
  MakeLayer("JOB.LYR", 24, 8, {"All", "Red", "Green", "Blue"});
  Open("JOB.LYR");
  CEngrDataTrans* file = File(0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->GetScreenCount(), 4);
  auto* box = view_->Item<QComboBox>(IDC_SCREEN_INDEX);
  EXPECT_TRUE(view_->IsItemEnabled(IDC_SCREEN_INDEX));
  ASSERT_EQ(box->count(), 3) << "screens 1 .. n - 1";
  EXPECT_EQ(box->itemText(0), "All");
  EXPECT_EQ(box->itemText(2), "Green");
  EXPECT_TRUE(view_->IsItemShown(IDC_REMARK_LONG));
  EXPECT_FALSE(view_->IsItemShown(IDC_REMARK));
  // Which remark is shown follows from the parameter the file has: here the long one exists and
  // the short one does not.
  EXPECT_NE(file->FindParameterObject(KGV_LONG_REMARK), nullptr);
  EXPECT_EQ(file->FindParameterObject(KGV_REMARK), nullptr);

  // Choosing Red (screen 2) stores its bit and keeps it selected.
  box->setCurrentIndex(1);
  // Setting the index from code does not send the signal of a choice made by the user, so it is
  // sent by hand. Row 1 is screen 2, stored as the mask 1 << 1 = 2.
  emit box->activated(1);
  EXPECT_EQ(file->GetScreenIndex(), 2);
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(file->GetHandle()), 2u);
  EXPECT_EQ(box->currentIndex(), 1);

  // One screen: nothing to choose.
  MakeLayer("ONE.LYR", 24, 8, {"Only"});
  Open("ONE.LYR");
  EXPECT_EQ(File(1)->GetScreenCount(), 1);
  EXPECT_EQ(box->count(), 0);
}

// The editor hands back a whole record, though the user may have changed one value in it. Each
// value is compared with the file's and stored just when it differs, otherwise a value that was
// never written would become valid by pressing Apply.
TEST_F(DataViewTest, GraphApplyWritesOnlyWhatChanged) {
  MakePattern("A.GRT");
  Open("A.GRT");
  CEngrDataTrans* file = File(0);
  doc_->ShowPatternGraph(TRUE);
  ASSERT_EQ(dialogs_.graphModes.back(), GRAPHMODE_PATTERN);
  GRAPHPARAMS record = doc_->PatternGraph();
  EXPECT_EQ(record.pCallbackContext, view_.get());
  EXPECT_EQ(record.hPattern, file->GetHandle());

  // Unwritten resolutions stay unwritten (not valid) when the record keeps them.
  ORVFILE_ClearValid(file->GetHandle(), KGV_ENG_RES_X);
  // With the valid flags cleared, a needless write would show, because storing a value sets its
  // flag. The record is then given the very resolutions the file holds.
  ORVFILE_ClearValid(file->GetHandle(), KGV_ENG_RES_Y);
  record.dResolutionX = file->GetParameterObject(304)->GetValue();
  record.dResolutionY = file->GetParameterObject(305)->GetValue();
  record.wThresholdPercent = 50;
  record.dRasterWidth = 60.0;
  // Entry i gets i / 2, so entry 200, checked below, has to come back as 100.
  for (int i = 0; i < 256; ++i) record.byGraph[i] = static_cast<BYTE>(i / 2);
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_APPLY, &record, nullptr);
  EXPECT_FALSE(ORVFILE_GetValid(file->GetHandle(), KGV_ENG_RES_X));
  EXPECT_FALSE(ORVFILE_GetValid(file->GetHandle(), KGV_ENG_RES_Y));
  // The record holds the threshold in percent and the file holds it on a scale of its own: 50
  // percent is stored as 128.
  EXPECT_EQ(file->GetParameterDouble(KGV_RASTER_THRESHOLD), 128.0);
  EXPECT_EQ(file->GetParameterDouble(KGV_RASTER_WIDTH), 60.0);
  BYTE entry = 0;
  ASSERT_TRUE(file->GetRasterGraph(200, &entry));
  EXPECT_EQ(entry, 100);
  EXPECT_TRUE(doc_->GetDataManager()->IsModified());

  record.dResolutionY = 20.0;
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_APPLY, &record, nullptr);
  EXPECT_NEAR(file->GetParameterDouble(305), 20.0, 1e-9);

  // The online action brings a palette along, and the document keeps its 256 entries. One changed
  // entry is enough to see that the order was kept.
  GRAPHCOLOR palette[GRAPH_PALETTE_ENTRIES] = {};
  palette[3].peRed = 9;
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_ONLINE, &record, palette);
  ASSERT_EQ(doc_->Palette().size(), 256u);
  EXPECT_EQ(doc_->Palette()[3].peRed, 9);

  // The editor may call back after its view has gone.
  doc_->RemoveView(view_.get());
  view_.reset();
  // The record still holds the pointer to the view that has gone. The callback has to notice this
  // and store nothing, so the threshold stays at 128 and does not follow the 10 percent.
  record.wThresholdPercent = 10;
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_APPLY, &record, nullptr);
  EXPECT_EQ(file->GetParameterDouble(KGV_RASTER_THRESHOLD), 128.0);
}

// The engine opens a user raster by its name as stored: the editor's OK keeps
// its case, and a name differing only in case is no change.
TEST_F(DataViewTest, GraphOkKeepsTheCaseOfTheUserRasterFile) {
  MakePattern("A.GRT");
  Open("A.GRT");
  CEngrDataTrans* file = File(0);
  ASSERT_TRUE(file->SetParameter(KGV_RASTER_FILENAME, "rasters/user.pgm"));
  doc_->ShowPatternGraph(TRUE);
  GRAPHPARAMS record = doc_->PatternGraph();
  EXPECT_STREQ(record.szRasterFile, "rasters/user.pgm");
  // The record comes back with the same name in capitals. The comparison ignores case, so this is
  // no change and the stored name stays as it was.
  std::snprintf(record.szRasterFile, sizeof record.szRasterFile, "%s", "RASTERS/USER.PGM");
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_OK, &record, nullptr);
  std::string stored;
  ASSERT_TRUE(file->GetParameterText(KGV_RASTER_FILENAME, stored));
  EXPECT_EQ(stored, "rasters/user.pgm");
}

// The view answers for a control through its parameter's number: 309 belongs to KGV_ENG_SPEED and
// 306 to KGV_ENG_BEGIN. The error and warning flags are kept apart, so a marked error gives no
// warning for the same parameter.
TEST_F(DataViewTest, ControlsAskTheFileForTheirStateAndEndlessIsTakenAtOnce) {
  MakePattern("A.GRT");
  Open("A.GRT");
  CEngrDataTrans* file = File(0);
  QWidget* speed = view_->GetDlgItem(IDC_SPEED);
  EXPECT_FALSE(view_->IsParamInError(309, speed));
  ORVFILE_SetFehlerFlag(file->GetHandle(), KGV_ENG_SPEED);
  ORVFILE_SetWarningFlag(file->GetHandle(), KGV_ENG_BEGIN);
  EXPECT_TRUE(view_->IsParamInError(309, speed));
  EXPECT_FALSE(view_->HasParamWarning(309, speed));
  EXPECT_TRUE(view_->HasParamWarning(306, speed));

  auto* endless = view_->Item<QAbstractButton>(IDC_ENDLESS);
  ASSERT_NE(endless, nullptr);
  view_->show();
  QTest::mouseClick(endless, Qt::LeftButton);
  // The check box needs no loss of focus: the value is stored with the click itself.
  EXPECT_EQ(file->GetParameterDouble(334), 1.0);
  EXPECT_EQ(view_->IsDlgButtonChecked(IDC_ENDLESS), 1);
  // The exchange from the controls leaves the picture's own values alone.
  const double resolution = file->GetParameterDouble(KGV_RES_X);
  view_->SetDlgItemText(IDC_INFO_X_RESOLUTION, "1.000");
  // This takes the whole form into the data, the information field with its false text included.
  // That field is for display, so the picture's resolution must not follow it.
  view_->UpdateData(true);
  EXPECT_EQ(file->GetParameterDouble(KGV_RES_X), resolution);
}

TEST_F(DataViewTest, FormattedNumbersBothWays) {
  // Characters before and after the number are skipped, so " x-12.5y" gives -12.5.
  view_->SetDlgItemText(IDC_POWER, " x-12.5y");
  double value = 0;
  framework::DataExchange in(*view_, true);
  DDX_FormattedNumber(in, IDC_POWER, value, "%.1lf");
  EXPECT_EQ(value, -12.5);
  view_->SetDlgItemText(IDC_POWER, "mm 1234567890123456");
  DDX_FormattedNumber(in, IDC_POWER, value, "%.1lf");
  // The limit counts the characters before the number too. "mm " takes three of the 13, which
  // leaves ten digits: 1234567890.
  EXPECT_EQ(value, 1234567890.0) << "13 characters at most";

  // The fourth argument chooses the type the number is turned into before it is printed. Whole
  // types drop the decimals towards zero, as -7.9 becomes -7, and values beyond the type's range
  // stop at its end: 300.7 gives 255 and 1e12 gives 2147483647.
  struct Case {
    double value;
    const char* format;
    int type;
    const char* text;
  } cases[] = {{300.7, "%u", 0, "255"},    {-7.9, "%d", 1, "-7"},       {70000.0, "%u", 2, "65535"},
               {-3.99, "%d", 4, "-3"},     {2.5, "%.2lf", 7, "2.50"},   {1e12, "%d", 3, "2147483647"}};
  framework::DataExchange out(*view_, false);
  for (const Case& c : cases) {
    // The exchange takes its value by reference, so the constant row is copied first.
    double v = c.value;
    DDX_FormattedNumber(out, IDC_POWER, v, c.format, c.type);
    EXPECT_EQ(Text(IDC_POWER), c.text) << c.value << " type " << c.type;
  }
}

// What a save's read would replace is either kept by it or not offered: the
// screen after a save shows what the next run engraves.
TEST_F(DataViewTest, ASeparationKeepsItsEngraveWidthThroughASave) {
  const std::string path = MakePattern("A.SEP");
  Open("A.SEP");
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  // The width before the edit is kept for the failure message. It is what the form would show if
  // the read after the save replaced the entry.
  const QString oneRepeat = Text(IDC_ENGRAVE_WIDTH);
  QTest::mouseClick(view_->Item<QAbstractButton>(IDC_ENDLESS), Qt::LeftButton);
  ASSERT_EQ(File(0)->GetParameterDouble(334), 1.0);
  TypeInto(IDC_ENGRAVE_WIDTH, "0.75");
  ASSERT_EQ(Text(IDC_ENGRAVE_WIDTH), "0.750");
  // The save also reads the file again, so the form, the object and the file on disk are each
  // compared with the entry.
  doc_->SaveAll();
  EXPECT_EQ(Text(IDC_ENGRAVE_WIDTH), "0.750") << "not " << oneRepeat.toStdString();
  EXPECT_DOUBLE_EQ(File(0)->GetParameterDouble(307), 0.75);
  EXPECT_NEAR(ReadBack(path, KGV_ENG_WIDTH), 0.75, 1e-6);
  EXPECT_TRUE(sink_.codes.empty());
}

// For both files a power factor would be replaced by 100 at the next read, so the field is
// read-only. This depends on the file and on the profile, and the form decides it anew with each
// parameter hint.
TEST_F(DataViewTest, APowerFactorTheNextReadSetsAnewIsShownNotOffered) {
  MakeLayer("JOB.LYR", 24, 8, {"All", "Red"});
  MakePattern("A.SEP");
  Open("JOB.LYR");
  Open("A.SEP");
  auto* power = view_->Item<QLineEdit>(IDC_POWER);
  for (int file : {0, 1}) {
    MakeCurrent(file);
    doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
    EXPECT_TRUE(power->isReadOnly()) << file;
    EXPECT_EQ(Text(IDC_POWER), "100.000") << file;
  }
  // A text put there all the same is not taken.
  view_->SetDlgItemText(IDC_POWER, "50");
  // The read-only field stops the keyboard but not a text set from code. The handler therefore has
  // to refuse by itself.
  view_->OnEditFinished(330, power);
  EXPECT_EQ(File(1)->GetParameterDouble(330), 100.0);

  // With the profile's DefaultPower off the layer file keeps its power factor.
  winsys::WriteProfileInt("Settings", "DefaultPower", 0);
  // The changed profile setting takes effect in the form with the next update, so the hint is sent
  // before the field is checked.
  MakeCurrent(0);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  ASSERT_FALSE(power->isReadOnly());
  view_->SetDlgItemText(IDC_POWER, "50");
  view_->OnEditFinished(330, power);
  doc_->SaveAll();
  EXPECT_EQ(File(0)->GetParameterDouble(330), 50.0);
  EXPECT_EQ(Text(IDC_POWER), "50.000");
  MakeCurrent(1);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  EXPECT_TRUE(power->isReadOnly()) << "a separation keeps none";
}

// In the started application: what an entry was taken as goes to the status bar.
class DataViewAppTest : public apptest::StartupTest {
 protected:
  // New grey patterns in the home folder, added to the job and shown.
  void AddPatterns(std::initializer_list<const char*> names) {
    // Each pattern is made with the same size and kind of data, whatever its extension. Its handle
    // is deleted before the file is added, so that the job opens a finished file. The folder is
    // passed with its closing slash. The last hint makes the views take up the new files.
    CEngrDoc* doc = app_->Document();
    for (const char* name : names) {
      HORV h = ORVFILE_CreateORVEx(home_.File(name).c_str(), 40, 80, 0, PUB_GREY8);
      ASSERT_NE(h, 0u) << name;
      ORVFILE_DeleteHandle(h);
      ASSERT_GE(doc->AddFile(name, (home_.Path() + "/").c_str()), 0) << name;
    }
    doc->UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
  }
  // The record is filled by the call and dropped here. Callers just need the object of the file at
  // this position, counted from 0.
  CEngrDataTrans* JobFile(int index) {
    SFILERECORD record;
    record.Clear();
    return app_->Document()->GetNextDataTrans(index, record);
  }
};

// A pattern that is no longer a file at the operator's Save is named once,
// with its path once; the file beside it is saved. The cases add to one job,
// so each case looks for the boxes that name its own file.
TEST_F(DataViewAppTest, ASaveNamesAPatternThatIsNoLongerAFileOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> replace;
    DWORD code;
  } const cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, ERR_FILE_OPEN},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, ERR_FILE_OPEN},
      {"a dangling link",
       [](const std::string& path) { ASSERT_EQ(::symlink((path + ".gone").c_str(), path.c_str()), 0); },
       ERR_FILE_MISSING},
  };
  // What replaces the pattern decides the code: a FIFO or a folder is there but cannot be opened
  // as a file, while a link to nothing counts as missing.
  ASSERT_TRUE(Start());
  QAction* save = Frame()->Actions().Action(ID_FILE_SAVE_SCREEN);
  ASSERT_NE(save, nullptr);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The number is raised in the second name, after the first has been made, so a round uses A0
    // with B0 and the next one A1 with B1.
    const std::string gone = "A" + std::to_string(round) + ".GRT", kept = "B" + std::to_string(round++) + ".GRT";
    AddPatterns({gone.c_str(), kept.c_str()});
    const int count = app_->Document()->GetFileCount();
    // The two files just added are the last in the job. Values set on the parameter objects go
    // past the form, so the job is marked as modified by hand below, or the save would have
    // nothing to do.
    JobFile(count - 2)->GetParameterObject(306)->SetValue(2.5);
    JobFile(count - 1)->GetParameterObject(306)->SetValue(1.5);
    app_->Document()->MarkDataModified();
    const std::string path = home_.File(gone);
    // The pattern is removed after the job has opened it, and something else then takes its name.
    // The save has to look at what stands there now.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    c.replace(path);
    messages_.codes.clear();
    messages_.texts.clear();
    save->trigger();
    QApplication::processEvents();
    // Files from earlier rounds are still in the job and raise boxes of their own. Boxes that do
    // not name this round's path are skipped, and exactly one has to remain.
    std::vector<DWORD> naming;
    for (size_t i = 0; i < messages_.texts.size(); ++i) {
      const std::string& text = messages_.texts[i];
      const size_t first = text.find(path);
      if (first == std::string::npos) continue;
      naming.push_back(messages_.codes[i]);
      EXPECT_EQ(text.find(path, first + 1), std::string::npos) << "the path twice: " << text;
    }
    EXPECT_EQ(naming, std::vector<DWORD>{c.code}) << "the boxes naming " << path;
    // One pattern that fails must not stop the save: the file after it in the list still gets its
    // 1.5.
    EXPECT_NEAR(jobtest::JobTest::ReadBack(home_.File(kept), KGV_ENG_BEGIN), 1.5, 1e-6) << "the file beside it is saved";
  }
}

// 9 lies within 0.05 to 50 and is taken silently. 99 is brought into the range, and the note
// repeats what was typed, what the field shows now and the limits.
TEST_F(DataViewAppTest, AClampedEntrySaysSoInTheStatusBar) {
  ASSERT_TRUE(Start());
  AddPatterns({"A.GRT"});
  CEngrDoc* doc = app_->Document();
  CDataView* view = doc->DataView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(doc->GetCurrentDataTrans(), nullptr);
  QStatusBar* bar = Frame()->StatusBarWindow();

  view->SetDlgItemText(IDC_SPEED, "9");
  view->OnEditFinished(309, view->GetDlgItem(IDC_SPEED));
  EXPECT_TRUE(bar->currentMessage().isEmpty()) << "taken as typed: " << bar->currentMessage().toStdString();
  view->SetDlgItemText(IDC_SPEED, "99");
  view->OnEditFinished(309, view->GetDlgItem(IDC_SPEED));
  EXPECT_EQ(bar->currentMessage().toStdString(), "Speed 99 was taken as " + view->GetDlgItemText(IDC_SPEED).toStdString() +
                                                     " m/s (allowed 0.050 .. 50.000 m/s)");
  EXPECT_LT(doc->GetCurrentDataTrans()->GetParameterDouble(309), 99.0);
}

// Every clamped or refused entry names its field and range, and the note
// goes with the next entry.
TEST_F(DataViewAppTest, EachEntrysNoteNamesTheFieldAndItsRangeAndGoesWithTheNext) {
  ASSERT_TRUE(Start());
  AddPatterns({"A.GRT"});
  CEngrDoc* doc = app_->Document();
  CDataView* view = doc->DataView();
  QStatusBar* bar = Frame()->StatusBarWindow();
  // Sets the text, reports the end of the edit and gives back what the status bar says then. The
  // bar is not cleared in between, so an empty result proves that the entry itself removed the
  // note before it.
  auto enter = [&](int id, WORD param, const char* text) {
    view->SetDlgItemText(id, text);
    view->OnEditFinished(param, view->GetDlgItem(id));
    return bar->currentMessage().toStdString();
  };
  struct Case {
    int id;
    WORD param;
    const char* text;
    const char* note;
  } cases[] = {
      {IDC_ENGRAVE_BEGIN, 306, "-5", "Engrave begin -5 was taken as 0.000 mm (allowed 0.000 .. 6000.000 mm)"},
      {IDC_SPEED, 309, "9", ""},
      {IDC_SPEED, 309, "abc", "Speed abc is not taken: allowed 0.050 .. 50.000 m/s"},
      {IDC_REMARK, 12, "next", ""},
      {IDC_ENGRAVE_BEGIN, 306, "-1", "Engrave begin -1 was taken as 0.000 mm (allowed 0.000 .. 6000.000 mm)"},
      {IDC_SPEED, 309, "/2", ""},
  };
  // The rows build on one another. The speed is set to 9, "abc" is refused and leaves it at 9, and
  // "/2" halves the value the field has, which gives the 4.5 checked below.
  for (const Case& c : cases) EXPECT_EQ(enter(c.id, c.param, c.text), c.note) << c.text;
  ASSERT_EQ(messages_.codes, std::vector<DWORD>{ERR_PARAMETER_TEXT}) << "the refusal's box";
  EXPECT_NE(messages_.texts[0].find("\nSpeed abc is not taken: allowed 0.050 .. 50.000 m/s"), std::string::npos)
      << messages_.texts[0];
  EXPECT_EQ(doc->GetCurrentDataTrans()->GetParameterDouble(309), 4.5) << "the refused text stored nothing";

  // The graph editor's resolutions are entries too.
  doc->ShowPatternGraph(TRUE);
  GRAPHPARAMS record = doc->PatternGraph();
  // Zero lies below the lowest resolution, so 5 is stored, and the note has the same form as for a
  // typed entry.
  record.dResolutionX = 0.0;
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_APPLY, &record, nullptr);
  EXPECT_EQ(bar->currentMessage().toStdString(),
            "X-Resolution 0 was taken as 5.000 p/mm (allowed 5.000 .. 150.000 p/mm)");
  EXPECT_EQ(view->GetDlgItemText(IDC_X_RESOLUTION), "5.000");
  // The record is fetched again so that it holds the 5.000 just taken. With the old 0 still in it,
  // the next Apply would bring the same note back.
  record = doc->PatternGraph();
  record.wThresholdPercent = 40;
  CEngrDoc::PatternGraphCallback(GRAPH_ACTION_APPLY, &record, nullptr);
  EXPECT_TRUE(bar->currentMessage().isEmpty()) << "gone with the next entry";
}

// The Output sheet's start position, typed into its field and left by Tab,
// Shift+Tab or a click elsewhere, says what it took and its range; the note
// goes with the next entry. A typed comma is a point.
TEST_F(DataViewAppTest, TheStartPositionSaysWhatItTookAndItsRange) {
  ASSERT_TRUE(Start());
  AddPatterns({"A.SEP"});
  CEngrDoc* doc = app_->Document();
  framework::PropertySheet sheet("Output");
  auto* page = new CEngraveDlg(doc);
  sheet.AddPage(page);
  sheet.show();
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  QLineEdit* field = page->Item<QLineEdit>(IDC_START_POSITION);
  ASSERT_NE(field, nullptr) << "the field the rule is connected to";
  QWidget* elsewhere = page->GetDlgItem(IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL);
  ASSERT_NE(elsewhere, nullptr);
  QStatusBar* bar = Frame()->StatusBarWindow();
  // Whole numbers up to the screen's length less the pattern's.
  const double high = std::floor(doc->GetLength() - doc->GetParameterSum(307));
  char range[80];
  // The upper limit depends on the screen and the pattern, so the part of the note that names the
  // range is put together from the figures of this run.
  std::snprintf(range, sizeof range, " (allowed 0.000 .. %.3lf mm)", high);
  char highText[32];
  std::snprintf(highText, sizeof highText, "%.3lf", high);
  enum class Leave { Tab, Backtab, Click };
  struct Case {
    const char* typed;
    Leave leave;
    std::string note;
    std::string shown;
  } cases[] = {
      {"12", Leave::Tab, "", "12.000"},
      {"12,5", Leave::Backtab, "Startposition 12.5 was taken as 12.000 mm", "12.000"},
      {"13.000", Leave::Click, "", "13.000"},
      {"-4", Leave::Tab, "Startposition -4 was taken as 0.000 mm", "0.000"},
      {"0.000", Leave::Tab, "Startposition -4 was taken as 0.000 mm", "0.000"},  // as shown: no entry, the note stays
      {"abc", Leave::Click, "Startposition abc was taken as 0.000 mm", "0.000"},
      {"99999", Leave::Backtab, std::string("Startposition 99999 was taken as ") + highText + " mm", highText},
      {"7", Leave::Click, "", "7.000"},
  };
  for (const Case& c : cases) {
    // A click brings the focus as the operator would, and Ctrl+A makes the typing replace the old
    // text.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus()) << c.typed;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, c.typed);
    switch (c.leave) {
      case Leave::Tab: QTest::keyClick(field, Qt::Key_Tab); break;
      case Leave::Backtab: QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); break;
      case Leave::Click: QTest::mouseClick(elsewhere, Qt::LeftButton); break;
    }
    EXPECT_FALSE(field->hasFocus()) << c.typed;
    EXPECT_EQ(field->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(bar->currentMessage().toStdString(), c.note.empty() ? "" : c.note + range) << c.typed;
  }
  // The document holds the last entry, 7, without the decimals that the field shows.
  EXPECT_EQ(doc->GetScreenPosText(), "7");
}

// The engine's report of the file it engraves, and what the form shows then.
struct FileReportingEngine : IOutputEngine {
  int files = 0;
  CDataView* view = nullptr;
  std::vector<QString> speeds;
  std::vector<bool> editable;
  // Each file is reported through the same callback a real run uses, and the form is read straight
  // after it. The form therefore has to follow the report at once and not at some later event.
  BOOL EngraveAllFiles(CEngraveSetup*, DWORD_PTR context) override {
    for (int file = 0; file < files; ++file) {
      TestCallback(GUIMSG_CURRENTFILE, file, context);
      speeds.push_back(view->GetDlgItemText(IDC_SPEED));
      editable.push_back(view->isEnabled());
    }
    return FALSE;
  }
  void UserAction(WORD) override {}
  BOOL ClearStatusLamp() override { return TRUE; }
};

// During a run of several files the form beside the list shows the values of
// the file being engraved, not those of the file chosen before the Output,
// and takes no entry until the run has ended.
TEST_F(DataViewAppTest, DuringARunTheFormShowsTheFileBeingEngraved) {
  ASSERT_TRUE(Start());
  AddPatterns({"A.SEP", "B.SEP", "C.SEP"});
  CEngrDoc* doc = app_->Document();
  const double speeds[] = {1.25, 2.5, 3.75};
  // Three different speeds let the texts tell the files apart.
  for (int index : {0, 1, 2}) JobFile(index)->GetParameterObject(309)->SetValue(speeds[index]);
  CDataView* view = doc->DataView();
  CScreenView* screen = nullptr;
  for (QWidget* widget : Frame()->findChildren<QWidget*>())
    if (!screen) screen = dynamic_cast<CScreenView*>(widget);
  ASSERT_TRUE(view && screen);
  QListWidget* list = screen->Item<QListWidget>(IDC_FILE_LIST);
  ASSERT_EQ(list->count(), 3);
  // Each file as the operator sees it when choosing it in the list.
  auto choose = [list](int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  };
  std::vector<QString> shown(3);
  // The rows are chosen from last to first, so each click changes the current file. The text the
  // form shows for a file is kept as what the run has to show.
  for (int row : {2, 1, 0}) {
    choose(row);
    shown[static_cast<size_t>(row)] = view->GetDlgItemText(IDC_SPEED);
  }
  // If two texts were equal, the comparison at the end could not tell whether the form had moved
  // on.
  ASSERT_NE(shown[0], shown[1]);
  ASSERT_NE(shown[1], shown[2]);
  // The middle file is current when the run starts. A form that stayed with it would give its
  // speed three times.
  choose(1);

  FileReportingEngine engine;
  engine.files = 3;
  engine.view = view;
  framework::PropertySheet sheet("Output");
  auto* page = new CEngraveDlg(doc);
  page->SetEngine(&engine);
  sheet.AddPage(page);
  sheet.show();
  // The run takes place inside this call, so the engine's lists are complete when it returns. The
  // form has to be disabled at each report and enabled again afterwards.
  sheet.PressOK();
  EXPECT_EQ(engine.speeds, shown);
  EXPECT_EQ(engine.editable, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(view->isEnabled()) << "after the run";
}

// A typed circumference the screen view cannot take says so; one it takes clears the note.
TEST_F(DataViewAppTest, ARefusedCircumferenceSaysWhatItIsInstead) {
  ASSERT_TRUE(Start());
  CScreenView* view = nullptr;
  // The view is found by its type among the frame's widgets, and the first match is kept.
  for (QWidget* widget : Frame()->findChildren<QWidget*>())
    if (!view) view = dynamic_cast<CScreenView*>(widget);
  ASSERT_NE(view, nullptr);
  auto* combo = view->Item<QComboBox>(IDC_CIRCUMFERENCE);
  ASSERT_NE(combo, nullptr);
  QStatusBar* bar = Frame()->StatusBarWindow();
  ASSERT_NE(bar, nullptr);
  // The refused entries follow an accepted 812.5, yet their notes name 640.000 mm: the note tells
  // the circumference that holds after the refusal and not the entry before it. The accepted 700
  // at the end has to clear the note.
  struct Case {
    const char* typed;
    const char* note;
  } cases[] = {
      {"812.5", ""},
      {"0.4", "Circumference 0.4 is not taken: allowed from 1.000 mm; it is 640.000 mm"},
      {"abc", "Circumference abc is not taken: allowed from 1.000 mm; it is 640.000 mm"},
      {"700", ""},
  };
  for (const Case& c : cases) {
    combo->setEditText(c.typed);
    view->OnKillFocusCircumference();
    EXPECT_EQ(bar->currentMessage().toStdString(), c.note) << c.typed;
  }
}

// A value that the read after a save sets anew is named; a kept one is not.
TEST_F(DataViewAppTest, ASaveNamesWhatItsReadSetAnew) {
  // Both files get the same 30.25, but a .C08 does not store it. The read after the save gives it
  // another width, which the note names with the old and the new value. The .GRT keeps its width
  // and is not mentioned.
  ASSERT_TRUE(Start());
  CEngrDoc* doc = app_->Document();
  AddPatterns({"A.C08", "A.GRT"});
  CDataView* view = doc->DataView();
  QStatusBar* bar = Frame()->StatusBarWindow();
  for (int index : {0, 1}) JobFile(index)->GetParameterObject(307)->SetValue(30.25);
  bar->clearMessage();
  doc->SaveAll();
  const std::string now = view->GetDlgItemText(IDC_ENGRAVE_WIDTH).toStdString();
  ASSERT_NE(now, "30.250") << "the colour file keeps no engrave width";
  EXPECT_EQ(bar->currentMessage().toStdString(), "Saved. A.C08: Engrave width 30.250 mm became " + now + " mm");
  EXPECT_EQ(JobFile(1)->GetParameterDouble(307), 30.25) << "the grey file keeps it";
  bar->clearMessage();
  // After the first save the object already holds what the read gives, so a second save changes
  // nothing and has nothing to name.
  doc->SaveAll();
  EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}

// The separation file's read switches Endless off; the grey file keeps it.
TEST_F(DataViewAppTest, ASaveNamesTheEndlessItsReadSwitchedOff) {
  // Endless is parameter 334, and 1.0 means on. The note is searched for its part and not compared
  // whole, as the read may have set other values anew too. The .GRT must not appear in it.
  ASSERT_TRUE(Start());
  CEngrDoc* doc = app_->Document();
  AddPatterns({"A.SEP", "A.GRT"});
  QStatusBar* bar = Frame()->StatusBarWindow();
  for (int index : {0, 1}) JobFile(index)->GetParameterObject(334)->SetValue(1.0);
  bar->clearMessage();
  doc->SaveAll();
  const std::string note = bar->currentMessage().toStdString();
  EXPECT_NE(note.find("A.SEP: Endless on became off"), std::string::npos) << note;
  EXPECT_EQ(note.find("A.GRT"), std::string::npos) << note;
  EXPECT_EQ(JobFile(0)->GetParameterDouble(334), 0.0);
  EXPECT_EQ(JobFile(1)->GetParameterDouble(334), 1.0);
}

TEST_F(DataViewAppTest, AFieldNotOfferedSaysWhyWhenTheOperatorGoesThere) {
  ASSERT_TRUE(Start());
  AddPatterns({"A.C08"});
  CEngrDoc* doc = app_->Document();
  CDataView* view = doc->DataView();
  QWidget* power = view->GetDlgItem(IDC_POWER);
  // A read-only field can still take the focus, and that moment is used to tell the operator why
  // nothing can be typed.
  ASSERT_TRUE(qobject_cast<QLineEdit*>(power)->isReadOnly());
  Frame()->StatusBarWindow()->clearMessage();
  // The window is activated first, since a widget in an inactive window gets no focus event.
  Frame()->activateWindow();
  power->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Frame()->StatusBarWindow()->currentMessage().toStdString(),
            "Power is not offered: every read of .C08 files sets it to 100 %");
}

TEST_F(DataViewAppTest, AnEntryTheFormatCannotKeepIsSaidSo) {
  // What a format keeps differs by parameter: .SEP stores the engrave begin but not the offset,
  // and .C08 stores neither. The entry is taken all the same and holds until the save, so the
  // warning comes at the entry, while the operator can still act on it.
  ASSERT_TRUE(Start());
  CEngrDoc* doc = app_->Document();
  AddPatterns({"A.C08", "A.SEP"});
  CDataView* view = doc->DataView();
  QStatusBar* bar = Frame()->StatusBarWindow();
  auto enter = [&](int id, WORD param, const char* text) {
    // The bar is cleared before each entry, so an expected empty text cannot be spoiled by the
    // note before it.
    bar->clearMessage();
    view->SetDlgItemText(id, text);
    view->OnEditFinished(param, view->GetDlgItem(id));
    return bar->currentMessage().toStdString();
  };
  auto current = [&](int index) {
    // The call gets a copy of the index. The record it fills then names the file that becomes
    // current, and the hint makes the form show it before the next entry.
    int i = index;
    SFILERECORD record;
    record.Clear();
    doc->GetNextDataTrans(i, record);
    doc->SetCurrentFile(&record);
    doc->UpdateAllViews(nullptr, HINT_PARAMETERS);
  };
  current(0);
  EXPECT_EQ(enter(IDC_ENGRAVE_BEGIN, 306, "1.5"), "Engrave begin is not stored in .C08 files: it is lost when the job is saved");
  EXPECT_EQ(enter(IDC_OFFSET_Y, 333, "2"), "Offset Y is not stored in .C08 files: it is lost when the job is saved");
  EXPECT_EQ(doc->GetCurrentDataTrans()->GetParameterDouble(333), 2.0) << "it holds until then";
  current(1);
  EXPECT_EQ(enter(IDC_ENGRAVE_BEGIN, 306, "1.5"), "") << "a separation keeps it";
  EXPECT_EQ(enter(IDC_OFFSET_Y, 333, "2"), "Offset Y is not stored in .SEP files: it is lost when the job is saved");
}

}  // namespace
