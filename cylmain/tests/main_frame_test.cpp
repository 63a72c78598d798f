// The started application's main window: the status timer, closing, drops,
// saving, help, the About record, the title, the toolbar, and the enable and
// check rules of the application and the frame.

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QUrl>
#include <map>

#include <sys/stat.h>

#include "app_fixture.h"
#include "cylmain/app/session_end.h"
#include "cylmain/frame/tool_bar_ex.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/panel/disp_vesk.h"
#include "patternio/patternio.h"
#include "rigswitch/rigswitch.h"
#include "uires/resource_ids.h"

namespace apptest {
namespace {

// The engine's answers as the status test sets them, and what it was asked.
struct FakeEngine {
  // The lambdas in Calls() capture nothing, so they can reach only static state. It lasts from one
  // case to the next, and each case has to set the answers and zero the counts again.
  static inline BOOL good = TRUE;
  static inline BOOL engraving = FALSE;
  static inline int pauses = 0;
  static inline int continues = 0;
  // The table is static, so the pointer handed to a frame stays valid as long as the frame may use
  // it. Its entries are filled by position: good, engraving, pause, continue.
  static const SSystemStatusCalls* Calls() {
    static const SSystemStatusCalls calls = {[] { return good; }, [] { return engraving; },
                                             [] { return ++pauses, TRUE; }, [] { return ++continues, TRUE; }};
    return &calls;
  }
};

// Each test begins with the application started. A failed Start() is fatal in SetUp, and the test
// body is then not run, so the tests can use Frame() without checking for it.
class MainFrameTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(Start());
  }
  // The pattern library itself makes the file, so it is one the job can load. The handle is
  // deleted at once because only the file on disk is wanted. EXPECT is used since ASSERT cannot
  // stand in a function that returns a value.
  std::string MakePattern(const std::string& name) {
    const std::string path = home_.File(name);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 40, 80, 0, PUB_GREY8);
    EXPECT_NE(h, 0u) << name;
    if (h) ORVFILE_DeleteHandle(h);
    return path;
  }
  int Files() { return app_->Document()->GetFileCount(); }
  // Counts the boxes with this code since messages_.codes was last cleared, so a test clears the
  // list before the step it measures.
  int Shown(DWORD code) const { return static_cast<int>(std::count(messages_.codes.begin(), messages_.codes.end(), code)); }
  // One full status period passes on the virtual clock, then the due timers are delivered by hand.
  // No real time goes by, so a Tick is one status check whatever the speed of the machine.
  void Tick() {
    winsys::AdvanceVirtualTime(kSystemStatusPeriodMs);
    framework::TimerSet::DeliverAllDue();
  }
};

TEST_F(MainFrameTest, StatusTimerContinuesPausesOrWarnsOncePerOutputCommand) {
  const struct {
    BOOL good, engraving;
    int mode;
    int continues, pauses, messages;
  } cases[] = {
      {TRUE, FALSE, 1, 4, 0, 0},  {TRUE, TRUE, 3, 4, 0, 0},   {FALSE, TRUE, 1, 0, 4, 0},
      {FALSE, TRUE, 3, 0, 4, 0},  {FALSE, FALSE, 1, 0, 0, 2}, {FALSE, FALSE, 3, 0, 0, 1},
  };
  // The application's own frame has a status timer too. Left running, it would also fire in Tick()
  // and could add its boxes to those counted for the fresh frame.
  Frame()->KillTimer(TIMER_SYSTEM_STATUS);
  for (const auto& c : cases) {
    rigsetup::SetOperatorMode(c.mode);
    CMainFrame frame;  // a fresh flag
    ASSERT_TRUE(frame.LoadFrame(2));
    frame.SetStatusCalls(FakeEngine::Calls());
    FakeEngine::good = c.good;
    FakeEngine::engraving = c.engraving;
    FakeEngine::pauses = FakeEngine::continues = 0;
    messages_.codes.clear();
    Tick();
    Tick();
    // Four ticks with one output command in the middle. A good state continues four times, a bad
    // one while engraving pauses four times. Bad and idle warns on the first tick and is silent on
    // the second; in mode 1 the command allows a new warning on the third, which makes 2, while in
    // mode 3 it does not, which leaves 1.
    EXPECT_TRUE(frame.Actions().Trigger(32848));
    Tick();
    Tick();
    EXPECT_EQ(FakeEngine::continues, c.continues) << c.good << c.engraving << c.mode;
    EXPECT_EQ(FakeEngine::pauses, c.pauses) << c.good << c.engraving << c.mode;
    EXPECT_EQ(Shown(4914), c.messages) << c.good << c.engraving << c.mode;
  }
  rigsetup::SetOperatorMode(1);
}

TEST_F(MainFrameTest, CloseWithChangedDataAsksAndFollowsTheAnswer) {
  const struct {
    int answer;
    bool closes;
    BOOL modifiedAfter;
  } cases[] = {{IDCANCEL, false, 1}, {IDYES, true, 1}, {IDNO, true, 0}};
  // Cancel keeps the window and the changed flag. Yes and No both close, but only No clears the
  // flag; after Yes it is still 1, so the flag does not tell whether the data was saved.
  for (const auto& c : cases) {
    // A case that closed the window leaves it hidden, and the visibility check after the next case
    // needs it shown beforehand.
    if (!Frame()->isVisible()) Frame()->show();
    HDWSETUP_SetSetupValue(29, 0.0);
    CDataManager* data = app_->Document()->GetDataManager();
    data->SetModified(1);
    messages_.codes.clear();
    // The answer is laid down before close(), because the question is asked and answered inside
    // that call.
    messages_.answers = {c.answer};
    EXPECT_EQ(Frame()->close(), c.closes) << c.answer;
    EXPECT_EQ(Shown(24), 1) << c.answer;
    EXPECT_EQ(Frame()->isVisible(), !c.closes) << c.answer;
    EXPECT_EQ(data->IsModified(), c.modifiedAfter) << c.answer;
    EXPECT_EQ(HDWSETUP_GetSetupValue(29), 0.0) << "restored after saving";
  }
  messages_.codes.clear();
  Frame()->show();
  app_->Document()->GetDataManager()->SetModified(0);
  EXPECT_TRUE(Frame()->close());
  EXPECT_TRUE(messages_.codes.empty()) << "nothing changed, nothing asked";
}

// The event only points to the mime data, so the caller must keep that alive longer than the
// event: it is declared first and thus destroyed last. The caller owns the returned event.
QDropEvent* DropOf(const QList<QUrl>& urls, QMimeData& mime) {
  mime.setUrls(urls);
  return new QDropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
}

// As the drag machinery hands it to the window once the drop target is known.
void Deliver(QWidget* window, QDropEvent* drop) { static_cast<QObject*>(window)->event(drop); }

TEST_F(MainFrameTest, DropAddsTheFirstFileOnlyAndRefusesWhatIsNoPatternWith85) {
  const std::string first = MakePattern("FIRST.SEP");
  // A valid pattern as well: were the second file looked at, it would be added and the count would
  // be 2.
  const std::string second = MakePattern("SECOND.SEP");
  QMimeData mime;
  std::unique_ptr<QDropEvent> drop(
      DropOf({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second))},
             mime));
  Deliver(Frame(), drop.get());
  EXPECT_EQ(Files(), 1);
  EXPECT_TRUE(messages_.codes.empty());

  orvtest::WriteFile(home_.File("notes.txt"), "not a pattern");
  QDir(QString::fromStdString(home_.Path())).mkdir("folder.sep");
  // Four ways to be no pattern: a folder with a pattern's extension, an address that is not local,
  // a file that does not exist and a file with other content. The extension alone decides nothing.
  // The count stays at the one file added before, and each drop gets a single box.
  for (const QUrl& bad : {QUrl::fromLocalFile(QString::fromStdString(home_.File("folder.sep"))),
                          QUrl("http://example.invalid/JOB.SEP"),
                          QUrl::fromLocalFile(QString::fromStdString(home_.File("missing.sep"))),
                          QUrl::fromLocalFile(QString::fromStdString(home_.File("notes.txt")))}) {
    messages_.codes.clear();
    QMimeData badMime;
    std::unique_ptr<QDropEvent> badDrop(DropOf({bad}, badMime));
    Deliver(Frame(), badDrop.get());
    EXPECT_EQ(Files(), 1) << bad.toString().toStdString();
    EXPECT_EQ(Shown(85), 1) << bad.toString().toStdString();
  }
}

// A file the job holds already: one box naming it, not the drop's box after it.
TEST_F(MainFrameTest, DroppingAFileOfTheJobAgainShowsOneBoxNamingIt) {
  const std::string first = MakePattern("FIRST.SEP");
  for (int drop = 0; drop < 2; ++drop) {
    // Clearing at the start of each round leaves only the second drop's boxes for the checks after
    // the loop. The single code 4515 there means that the drop handler did not add its 85.
    messages_.codes.clear();
    messages_.texts.clear();
    QMimeData mime;
    std::unique_ptr<QDropEvent> event(DropOf({QUrl::fromLocalFile(QString::fromStdString(first))}, mime));
    Deliver(Frame(), event.get());
    EXPECT_EQ(Files(), 1) << drop;
  }
  ASSERT_EQ(messages_.codes.size(), 1u);
  EXPECT_EQ(messages_.codes[0], 4515u);
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("FIRST.SEP"), std::string::npos) << messages_.texts[0];
}

TEST_F(MainFrameTest, SaveRestoresTheTwoWriteSwitchesAsIntegers) {
  HDWSETUP_SetSetupValue(29, 0.0);
  // The fraction is there to be lost: the save puts the value back as an integer, so 2.75 returns
  // as 2. A value restored as a double would still be 2.75.
  HDWSETUP_SetSetupValue(80, 2.75);
  EXPECT_TRUE(Frame()->Actions().Trigger(32889));
  EXPECT_EQ(HDWSETUP_GetSetupValue(29), 0.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(80), 2.0);
}

// Plainly, naming no help file that does not exist.
TEST_F(MainFrameTest, HelpRequestsSayThereIsNoViewer) {
  for (int id : {57670, 57669, 57667, 32886}) {
    messages_.texts.clear();
    EXPECT_TRUE(Frame()->Actions().Trigger(id)) << id;
    ASSERT_EQ(messages_.texts.size(), 1u) << id;
    EXPECT_NE(messages_.texts[0].find("no help viewer"), std::string::npos) << messages_.texts[0];
    EXPECT_EQ(messages_.texts[0].find(".hlp"), std::string::npos) << messages_.texts[0];
  }
  // A control of the view with the focus gives its own id, else the frame's.
  if (QWidget* focus = QApplication::focusWidget()) {
    EXPECT_GE(Frame()->CommandHelpId(), 0x50000u);
    // Whether anything has the focus depends on the window system, so this half runs only if
    // something does. Clearing the focus lets the last check hold in both cases.
    focus->clearFocus();
  }
  EXPECT_EQ(Frame()->CommandHelpId(), 0x20002u);
}

// Shift+F2: the tool library has no tools here; the command says so and
// leaves no pending error for the next command to find.
TEST_F(MainFrameTest, ToolsSayTheyAreNotAvailable) {
  messages_.texts.clear();
  // An error left by an earlier step would otherwise be taken for one of this command in the last
  // check.
  ORVERROR_ClearError();
  EXPECT_TRUE(Frame()->Actions().Trigger(32953));
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("not available"), std::string::npos) << messages_.texts[0];
  EXPECT_EQ(ORVERROR_IsError(), 0);
}

TEST_F(MainFrameTest, AboutRecordHoldsItsThreeTextsAtTheirOffsets) {
  const std::vector<char> record = CEngrApp::AboutRecord();
  ASSERT_EQ(record.size(), 230u);
  // One byte more than the length passed, and all zero, so the text is terminated even if it fills
  // all 100 characters.
  char version[101] = {};
  HDWSETUP_GetVersionInfo(version, 100);
  EXPECT_STREQ(record.data(), "LYX");
  EXPECT_STREQ(record.data() + 40, "LYX - 32Bit");
  EXPECT_EQ(std::string(record.data() + 120), std::string("Rev. ") + version);
  // The texts start at 0, 40 and 120 in a record of 230 bytes. Byte 3 ends the first text, while
  // 119 and 229 are the last bytes of the second and third fields, so neither text may fill its
  // field completely.
  EXPECT_EQ(record[3], 0);
  EXPECT_EQ(record[119], 0);
  EXPECT_EQ(record[229], 0);
}

TEST_F(MainFrameTest, TitleToolbarAndStatusBar) {
  char version[101] = {};
  HDWSETUP_GetVersionInfo(version, 100);
  EXPECT_EQ(Frame()->windowTitle().toStdString(), std::string("QUN  - ") + version);
  // MainTitle() reads the setting when called. The window got its title at the start, which is why
  // that is compared before the setting changes.
  winsys::WriteProfileString("Settings", "8BitSingleBeamMode", "1");
  EXPECT_EQ(CMainFrame::MainTitle(), "QUN(singlebeam)");

  QToolBar* bar = Frame()->ToolBar();
  ASSERT_EQ(bar, Frame()->ToolBarEx());
  std::vector<int> ids;
  // Separators are written as 0, so the list fixes the grouping of the buttons as well as their
  // order.
  for (QAction* action : bar->actions()) ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
  const std::vector<int> expected = {299,   32867, 0,     32848, 0,     32855, 32870, 0,     32866, 32985, 32919,
                                     0,     32965, 32966, 0,     32991, 32988, 0,     32967, 32968, 0,     57664};
  EXPECT_EQ(ids, expected);
  auto* button = bar->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  EXPECT_TRUE(QApplication::sendEvent(button, &tip)) << "answered, with no text";
  ASSERT_NE(Frame()->StatusBarWindow(), nullptr);
  EXPECT_EQ(Frame()->statusBar(), Frame()->StatusBarWindow());
  // The lock keys' states cannot be read here: no indicator claims one.
  for (QLabel* label : Frame()->StatusBarWindow()->findChildren<QLabel*>())
    for (const char* lock : {"CAP", "NUM", "SCRL"}) EXPECT_NE(label->text(), lock);
}

struct RecordingPanes : IPaneHost {
  void ShowPane(int id, bool show) override { shown[id] = show; }
  // A pane nobody has set counts as hidden. The count comes first because at() throws for a
  // missing key, and operator[] would insert one and cannot be used in a const method.
  bool IsPaneVisible(int id) const override { return shown.count(id) && shown.at(id); }
  std::map<int, bool> shown;
};

TEST_F(MainFrameTest, UpdateRulesOfTheApplicationAndTheFrame) {
  RecordingPanes panes;
  // The application's own pane host is kept and put back at the end; 'panes' is local, and the
  // application must not hold a pointer to it after the test.
  IPaneHost* own = app_->PaneHost();
  app_->SetPaneHost(&panes);
  struct Row {
    int id;
    std::function<void()> state;
    bool enabled;
    int checked;  // -1: not checkable
  };
  const std::vector<Row> rows = {
      {32857, [&] { panes.shown[340] = true; }, true, 1},
      {32857, [&] { panes.shown[340] = false; }, true, 0},
      {32855, [&] { panes.shown[677] = true; }, true, 1},
      {32855, [&] { panes.shown[677] = false; }, true, 0},
      {32866, [] { HDWSETUP_SetSetupValue(17, 0.0); }, true, -1},
      {32866, [] { HDWSETUP_SetSetupValue(17, 1.0); }, false, -1},
      {57634, [] {}, false, -1},
      {32985, [] { winsys::WriteProfileInt("Settings", "CheckLasers", 0); }, false, -1},
      {32985, [] { winsys::WriteProfileInt("Settings", "CheckLasers", 1); }, true, -1},
      {32872, [] {}, true, -1},
      {32889, [] {}, true, -1},
      {32885, [] { rigsetup::SetOperatorMode(2); }, false, -1},
      {32885, [] { rigsetup::SetOperatorMode(3); }, true, -1},
      {32897, [] { rigsetup::SetOperatorMode(1); }, false, -1},
      {32897, [] { rigsetup::SetOperatorMode(4); }, true, -1},
      {32991, [] {}, ORVDEVIC_SetZeroPointPossible() != 0, -1},
      {32926, [] {}, false, -1},
  };
  // The rows run in order and their states stay: a setup value or an operator mode set by one row
  // still holds in the rows after it. A new row should set whatever its rule depends on.
  for (const Row& row : rows) {
    row.state();
    QAction* action = Frame()->Actions().Action(row.id);
    // The action does not follow the state by itself here; the rule is run by hand after
    // row.state(), and the result is read from the action.
    Frame()->Actions().UpdateAction(row.id, action);
    EXPECT_EQ(action->isEnabled(), row.enabled) << row.id;
    if (row.checked >= 0) {
      EXPECT_EQ(action->isChecked(), row.checked == 1) << row.id;
    }
  }
  // Without a main window the application's rules disable.
  QMainWindow* window = app_->MainWindow();
  app_->SetMainWindow(nullptr);
  for (int id : {32872, 32855, 32866, 32889}) {
    QAction* action = Frame()->Actions().Action(id);
    Frame()->Actions().UpdateAction(id, action);
    EXPECT_FALSE(action->isEnabled()) << id;
  }
  // Put back before the fixture ends, since the window, the pane host and the operator mode are
  // used outside this test as well.
  app_->SetMainWindow(window);
  app_->SetPaneHost(own);
  rigsetup::SetOperatorMode(1);
}

TEST_F(MainFrameTest, ExitCommandClosesThroughTheFrame) {
  app_->Document()->GetDataManager()->SetModified(1);
  messages_.answers = {IDCANCEL};
  EXPECT_TRUE(Frame()->Actions().Trigger(57665));
  // Question 24 shows that the command takes the same way as closing the window, and Cancel
  // therefore keeps the program open.
  EXPECT_EQ(Shown(24), 1);
  EXPECT_TRUE(Frame()->isVisible());
}

// A shutdown of the computer with a changed job and nobody at the machine:
// the question waits a good while, then the program ends in order without
// writing the job's files, says which they are, and shuts the machine down.
TEST_F(MainFrameTest, ASessionEndWithAnUnansweredQuestionEndsWithTheMachinesShutdown) {
  const std::string path = MakePattern("JOB.SEP");
  Frame()->OnDropFiles({path});
  ASSERT_EQ(Files(), 1);
  const std::string before = orvtest::ReadFile(path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The contents alone would not reveal a save that writes the same bytes to a new file and
  // renames it over the old one; the inode number would change then.
  const ino_t inode = st.st_ino;
  app_->Document()->GetDataManager()->SetModified(1);

  CSessionEnd end;
  // The exit command returns no answer about closing, so the action reads it from the window:
  // still visible means that the close was refused.
  end.SetCloseAction([&] {
    app_->HandleCommand(uires::ID_APP_EXIT);
    return Frame()->isVisible() ? CSessionEnd::Close::kKept : CSessionEnd::Close::kClosed;
  });
  // Each step moves the virtual clock by 50 ms, delivers the timers due and lets Qt handle its
  // events. Deadlines of many seconds are thus reached in a short real time.
  auto pump = [] {
    winsys::AdvanceVirtualTime(50);
    framework::TimerSet::DeliverAllDue();
    QApplication::processEvents();
  };
  uint64_t shownAt = 0, closedAt = 0;
  // The question as the operator sees it: a box that waits.
  messages_.onShow = [&](const faultbook::MessageRequest& request) {
    if (request.code != 24) return;
    shownAt = winsys::NowMs();
    QMessageBox box(QMessageBox::Question, "cylmain", "save?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // exec() blocks, so the clock has to be driven from inside its event loop, by a timer set
    // beforehand. 1800 steps of 50 ms are 90 s; if nobody has closed the box by then, No is
    // clicked so that the test ends, and the 45 s limit below reports it.
    QTimer::singleShot(0, &box, [&] {
      for (int i = 0; i < 1800 && box.isVisible(); ++i) pump();
      if (box.isVisible()) box.button(QMessageBox::No)->click();
    });
    const int answer = box.exec();
    closedAt = winsys::NowMs();
    // The box's real result becomes the prepared answer for the question that called this hook. A
    // box closed from outside counts as Cancel through its escape button.
    messages_.answers = {answer == QMessageBox::Cancel ? IDCANCEL : answer == QMessageBox::Yes ? IDYES : IDNO};
  };
  // RunMessageLoop() blocks too, so the request is queued before it. The loop then moves the clock
  // until the question has been closed, for at most 100 steps.
  QTimer::singleShot(0, [&] {
    end.Request();
    for (int i = 0; i < 100 && closedAt == 0; ++i) pump();
  });
  end.RunMessageLoop();
  // The hook refers to local variables of this test and must not be called after they are gone.
  messages_.onShow = nullptr;
  EXPECT_FALSE(Frame()->isVisible());
  ASSERT_NE(closedAt, 0u);
  EXPECT_GE(closedAt - shownAt, 20'000u) << "the operator had a good while";
  EXPECT_LE(closedAt - shownAt, 45'000u) << "well under the init system's 90 s";
  Exit();

  EXPECT_EQ(orvtest::ReadFile(path), before);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode) << "not written";
  const size_t unsaved = LogAt("unsaved changes kept in:\n  " + path + "\n");
  const size_t shutdown = LogAt("RIGCORE_ClearMaschinenType finished");
  EXPECT_NE(unsaved, std::string::npos) << Log();
  EXPECT_NE(shutdown, std::string::npos);
  // LogAt gives positions in the log, so the smaller one was written earlier. Both are checked
  // against npos first, as that is the largest value and would spoil the comparison.
  EXPECT_LT(unsaved, shutdown);
  EXPECT_EQ(Shown(24), 1) << "asked once, not again by the closing job";
}

// Counts all such commands the simulator has recorded so far; a caller takes the difference of two
// counts to see what one key did.
int SuctionOnCommands() {
  int count = 0;
  for (const iocards::CommandRecord& command : iocards::sim::Commands()) count += command.text.starts_with("Wn") ? 1 : 0;
  return count;
}

TEST_F(MainFrameTest, KeysReachTheOutputAndThePanelAndWorkInsideIt) {
  Frame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  // The screen view's output start ends by setting the passes back to 1.
  HDWSETUP_SetSetupValue(34, 5.0);
  // The value 34 was set to 5 only to make the start visible: it reads 1 afterwards only if the
  // key got through to the output.
  QTest::keyClick(Frame(), Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(HDWSETUP_GetSetupValue(34), 1.0);

  CDispVesk* panel = app_->OperatorPanel();
  ASSERT_NE(panel, nullptr);
  bool shown = false;
  QWidget* owner = nullptr;
  int suctionOn = -1;
  // F4 opens a modal panel, and the key press below does not return until it is closed. This code
  // is queued first and runs in the panel's own event loop.
  QTimer::singleShot(0, panel, [&] {
    shown = panel->isVisible();
    owner = panel->parentWidget();
    // The window system would make the modal panel the active window.
    QApplication::setActiveWindow(panel);
    // If the panel cannot be made active, suctionOn stays -1 and the check fails in another way
    // than with 0, which means that F6 arrived without effect.
    if (QApplication::activeWindow() == panel) {
      const int before = SuctionOnCommands();
      QTest::keyClick(panel, Qt::Key_F6);
      suctionOn = SuctionOnCommands() - before;
    }
    // Without this the panel would stay open and the F4 key press would never return.
    panel->done(IDCANCEL);
  });
  QTest::keyClick(Frame(), Qt::Key_F4);
  EXPECT_TRUE(shown) << "F4 opened the panel";
  EXPECT_EQ(suctionOn, 1) << "F6 reached the open panel";
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(owner, Frame()) << "owned by the active window while shown";
  EXPECT_EQ(panel->parentWidget(), nullptr) << "the application's again once closed";
}

TEST_F(MainFrameTest, StartPositionMovesOnlyAfterAGoodHomeRun) {
  iocards::sim::ClearRecords();
  EXPECT_TRUE(Frame()->Actions().Trigger(32988));
  EXPECT_TRUE(messages_.codes.empty());
  EXPECT_FALSE(iocards::sim::Moves().empty()) << "home, then the start position";

  iocards::Faults faults;
  faults.transmissionErrors = -1;
  iocards::sim::SetFaults(faults);
  iocards::sim::ClearRecords();
  messages_.codes.clear();
  // TRUE only means that the command was handled; the failure shows in the box, not in the return
  // value.
  EXPECT_TRUE(Frame()->Actions().Trigger(32988));
  EXPECT_EQ(messages_.codes.size(), 1u) << "the failed home run's error, and no move after it";
  // The faults are set in the simulator, outside this fixture's own state, so they are taken back
  // here.
  iocards::sim::SetFaults(iocards::Faults{});
}

TEST_F(MainFrameTest, AServiceThisMachineLacksShowsItsError) {
  EXPECT_TRUE(Frame()->Actions().Trigger(32877));
  EXPECT_EQ(messages_.codes.size(), 1u);
}

// Derived from StartupTest directly: MainFrameTest would have started the application in SetUp,
// before a test could replace the component's factory.
class FailingComponentTest : public StartupTest {};

TEST_F(FailingComponentTest, AComponentThatCannotBeMadeIsShownAndLoggedAndTheStartGoesOn) {
  // The factory must be in place before Start(), which makes the component. It returns an error
  // and leaves the pointer untouched, so nothing may be used through it.
  app_->Component().SetFactory([](IOrvComponent**) { return REGDB_E_CLASSNOTREG; });
  EXPECT_TRUE(Start());
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("component error 25"), std::string::npos) << messages_.texts[0];
  EXPECT_NE(LogAt("component error 25"), std::string::npos);
  EXPECT_TRUE(app_->LaserMonitorThread().IsRunning()) << "the steps after it ran";
}

}  // namespace
}  // namespace apptest
