// Command routing, updates, and the actions built from the resource module's
// menu, accelerators and toolbar.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "faultbook/faultbook.h"
#include "framework/application.h"
#include "framework/main_window.h"
#include "framework/uires_resources.h"
#include "test_home.h"
#include "uires/uires.h"

namespace {

using framework::CommandTarget;
using framework::CommandUI;

// Takes every command and notes it.
class Recorder : public CommandTarget {
 public:
  // Returning true ends the routing here, so a chain that holds a Recorder alone shows exactly
  // which commands reach it and in what order.
  bool HandleCommand(int id) override {
    ids.push_back(id);
    return true;
  }
  std::vector<int> ids;
};

TEST(CommandRouterTest, RoutesViewDocumentFrameApplicationAndUpdatesFromTheFirstHandler) {
  CommandTarget view, document, frame, app;
  std::vector<std::string> log;
  // Commands 1 and 3 have two handlers apiece, so the log shows which target wins; "document 1"
  // and "app 3" must stay out of it.
  view.OnCommand(1, [&] { log.push_back("view 1"); });
  document.OnCommand(1, [&] { log.push_back("document 1"); });
  document.OnCommand(2, [&] { log.push_back("document 2"); });
  frame.OnCommand(3, [&] { log.push_back("frame 3"); });
  app.OnCommand(3, [&] { log.push_back("app 3"); });
  app.OnCommand(4, [&] { log.push_back("app 4"); });
  // The router gets its targets from this function and asks them front to back until one handles
  // the command. Command 5 has no handler, so Route returns false for it.
  framework::CommandRouter router([&] { return std::vector<CommandTarget*>{&view, &document, &frame, &app}; });

  for (int id : {1, 2, 3, 4}) EXPECT_TRUE(router.Route(id)) << id;
  EXPECT_FALSE(router.Route(5));
  EXPECT_EQ(log, (std::vector<std::string>{"view 1", "document 2", "frame 3", "app 4"}));

  // The guard comes before every target: a refused command reaches none and counts as handled.
  std::vector<int> asked;
  // Allows and Route both consult the guard: Allows(2) asks once, then Route(2) and Route(3) ask
  // once apiece, which gives {2, 2, 3}. Route(2) returns true although "document 2" does not run.
  router.SetGuard([&asked](int id) {
    asked.push_back(id);
    return id != 2;
  });
  log.clear();
  EXPECT_FALSE(router.Allows(2));
  for (int id : {2, 3}) EXPECT_TRUE(router.Route(id)) << id;
  EXPECT_EQ(log, std::vector<std::string>{"frame 3"});
  EXPECT_EQ(asked, (std::vector<int>{2, 2, 3}));
  router.SetGuard(nullptr);
  EXPECT_TRUE(router.Allows(2));

  // Update handlers: the first in the chain decides; without any, a command
  // shows enabled exactly when someone handles it.
  document.OnUpdateCommand(4, [](CommandUI& ui) { ui.Enable(false); ui.SetCheck(1); });
  app.OnUpdateCommand(4, [](CommandUI& ui) { ui.Enable(true); });
  frame.OnUpdateCommand(6, [](CommandUI& ui) { ui.SetCheck(1); });
  // 1 has a handler and no update handler, so it shows enabled with no check set. 4 is handled by
  // app, but document's update handler comes first and disables it. 5 has neither kind. 6 has an
  // update handler that leaves Enable alone, so the router itself fills in disabled, because no
  // target handles 6.
  const struct {
    int id;
    bool enabled;
    bool checkSet;
  } cases[] = {{1, true, false}, {4, false, true}, {5, false, false}, {6, false, true}};
  for (const auto& c : cases) {
    const CommandUI ui = router.Update(c.id);
    EXPECT_TRUE(ui.EnableSet()) << c.id;
    EXPECT_EQ(ui.Enabled(), c.enabled) << c.id;
    EXPECT_EQ(ui.CheckSet(), c.checkSet) << c.id;
  }
}

// Records the boxes a command's failure shows.
struct BoxRecorder : faultbook::MessageSink {
  // Answers at once with the request's default, so no box waits for an operator while the test
  // runs.
  int Show(const faultbook::MessageRequest& r) override {
    codes.push_back(r.code);
    return r.defaultAnswer;
  }
  std::vector<DWORD> codes;
};

TEST(CommandRouterTest, AFailingHandlerShowsItsErrorAndTheNextCommandStillRuns) {
  orvtest::TempHome home;
  BoxRecorder boxes;
  faultbook::SetMessageSink(&boxes);
  CommandTarget target;
  int runs = 0;
  // The router turns an exception into a box: a CodedError shows its own code, 25, while a
  // std::exception and a thrown int both show 2001. Route still returns true for them, since the
  // command found its handler.
  target.OnCommand(1, [] { throw faultbook::CodedError(25); });
  target.OnCommand(2, [] { throw std::runtime_error("broken"); });
  target.OnCommand(3, [] { throw 7; });
  target.OnCommand(4, [&] { ++runs; });
  framework::CommandRouter router([&] { return std::vector<CommandTarget*>{&target}; });
  for (int id : {1, 2, 3, 4}) EXPECT_NO_THROW(EXPECT_TRUE(router.Route(id))) << id;
  EXPECT_EQ(boxes.codes, (std::vector<DWORD>{25, 2001, 2001}));
  EXPECT_EQ(runs, 1);
  // The sink is a local object, so it must be unregistered before it goes out of scope.
  faultbook::SetMessageSink(nullptr);
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Builds a small but complete window: an edit inside a view, the view in the splitter, the frame
  // in the window, and a document attached to both view and window.
  MainWindowTest() {
    framework::SetResources(&resources_);
    framework::LoadMainFrameResources(window_, resources_);
    auto* frame = new framework::SplitterFrame();
    view_ = new framework::View();
    auto* layout = new QVBoxLayout(view_);
    edit_ = new QLineEdit(view_);
    layout->addWidget(edit_);
    frame->Splitter()->addWidget(view_);
    window_.SetFrame(frame);
    document_.AddView(view_);
    window_.SetDocument(&document_);
  }
  // Runs before the members are destroyed, so the framework drops its pointer while resources_ is
  // still alive.
  ~MainWindowTest() override { framework::SetResources(nullptr); }

  // Qt matches window shortcuts against the active window, so tests that send keys wait here until
  // the window system has activated it. The function returns void because ASSERT_TRUE needs that.
  void Activate() {
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  orvtest::TempHome home_;
  framework::Application app_;
  framework::UiresResources resources_;
  framework::MainWindow window_;
  framework::Document document_;
  framework::View* view_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int command;
};

// The accelerator table as the operator knows it.
const KeyCase kAcceleratorCases[] = {
    {Qt::Key_F1, Qt::NoModifier, uires::ID_HELP},
    {Qt::Key_F1, Qt::ShiftModifier, uires::ID_CONTEXT_HELP},
    {Qt::Key_F2, Qt::NoModifier, 32872},
    {Qt::Key_F2, Qt::ControlModifier, 32867},
    {Qt::Key_F2, Qt::ShiftModifier, 32953},
    {Qt::Key_F3, Qt::NoModifier, 32873},
    {Qt::Key_F3, Qt::ControlModifier, 32848},
    {Qt::Key_F4, Qt::NoModifier, 32866},
    {Qt::Key_F5, Qt::NoModifier, 354},
    {Qt::Key_F6, Qt::NoModifier, 358},
    {Qt::Key_F6, Qt::ControlModifier, 32870},
    {Qt::Key_F7, Qt::NoModifier, 361},
    {Qt::Key_F7, Qt::ControlModifier, 32850},
    {Qt::Key_F8, Qt::NoModifier, 423},
    {Qt::Key_F8, Qt::ControlModifier, 32855},
    {Qt::Key_F10, Qt::NoModifier, 425},
    {Qt::Key_F11, Qt::NoModifier, 426},
    {Qt::Key_F12, Qt::NoModifier, 427},
    {Qt::Key_Insert, Qt::ControlModifier, 57634},
    {Qt::Key_C, Qt::ControlModifier, 57634},
    {Qt::Key_X, Qt::ControlModifier, 57635},
    {Qt::Key_Insert, Qt::ShiftModifier, 57637},
    {Qt::Key_Z, Qt::ControlModifier, 57643},
    {Qt::Key_Backspace, Qt::AltModifier, 57643},
};

TEST_F(MainWindowTest, EachAcceleratorDeliversItsCommand) {
  // Equal sizes keep the table complete: an accelerator added to the resources fails here until it
  // gets a case.
  ASSERT_EQ(uires::Accelerators().size(), std::size(kAcceleratorCases));
  Recorder recorder;
  // Replaces the window's usual chain, so no other handler can take a command before the recorder
  // sees it.
  window_.Router().SetChain([&] { return std::vector<CommandTarget*>{&recorder}; });
  Activate();
  // The focus must sit outside the line edit, which would keep keys such as Ctrl+C and Ctrl+Z for
  // itself.
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setFocus();
  for (const KeyCase& c : kAcceleratorCases) {
    recorder.ids.clear();
    QTest::keyClick(&window_, c.key, c.modifiers);
    EXPECT_EQ(recorder.ids, std::vector<int>{c.command}) << QKeySequence(c.key | c.modifiers).toString().toStdString();
  }
}

TEST_F(MainWindowTest, AFocusedEditKeepsItsEditingKeysAndOtherAcceleratorsStillWork) {
  Recorder recorder;
  window_.Router().SetChain([&] { return std::vector<CommandTarget*>{&recorder}; });
  Activate();
  edit_->setFocus();
  ASSERT_TRUE(edit_->hasFocus());
  // "drum" is copied, cut, pasted back and removed again by undo. The four keys used are
  // accelerators as well, so the empty recorder at the end shows that the edit took them first.
  edit_->setText("drum");
  edit_->selectAll();
  QTest::keyClick(edit_, Qt::Key_Insert, Qt::ControlModifier);  // copy
  QTest::keyClick(edit_, Qt::Key_X, Qt::ControlModifier);       // cut
  EXPECT_EQ(edit_->text(), "");
  QTest::keyClick(edit_, Qt::Key_Insert, Qt::ShiftModifier);    // paste
  EXPECT_EQ(edit_->text(), "drum");
  QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);       // undo
  EXPECT_EQ(edit_->text(), "");
  EXPECT_TRUE(recorder.ids.empty());

  // F2 is no editing key, so the edit lets it pass and the accelerator delivers 32872.
  QTest::keyClick(edit_, Qt::Key_F2);
  EXPECT_EQ(recorder.ids, std::vector<int>{32872});
}

TEST_F(MainWindowTest, CommandsRouteThroughTheActiveViewItsDocumentTheFrameAndTheApplication) {
  std::vector<std::string> log;
  // 32872 sits in view and document, 32866 in frame and application; the earlier target must win.
  // 32873 and 32848 have one handler apiece and show that the search goes on to the document and
  // to the application.
  view_->OnCommand(32872, [&] { log.push_back("view"); });
  document_.OnCommand(32872, [&] { log.push_back("document"); });
  document_.OnCommand(32873, [&] { log.push_back("document"); });
  window_.OnCommand(32866, [&] { log.push_back("frame"); });
  app_.OnCommand(32866, [&] { log.push_back("app"); });
  app_.OnCommand(32848, [&] { log.push_back("app"); });
  Activate();
  edit_->setFocus();
  for (int id : {32872, 32873, 32866, 32848}) window_.Actions().Action(id)->trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"view", "document", "frame", "app"}));
}

TEST_F(MainWindowTest, UpdatesRunOnIdleAndBeforeAMenuOpens) {
  bool outputPossible = false;
  document_.OnCommand(32848, [] {});
  document_.OnUpdateCommand(32848, [&](CommandUI& ui) { ui.Enable(outputPossible); });
  document_.OnUpdateCommand(32850, [&](CommandUI& ui) { ui.SetCheck(outputPossible ? 1 : 0); });
  QAction* output = window_.Actions().Action(32848);
  QAction* test = window_.Actions().Action(32850);

  app_.RunIdle();
  EXPECT_FALSE(output->isEnabled());
  EXPECT_FALSE(test->isChecked());
  // Nobody handles ID_PATTERN_NEW: it shows disabled.
  EXPECT_FALSE(window_.Actions().Action(299)->isEnabled());

  outputPossible = true;
  QMenu* popup = nullptr;
  for (QAction* top : window_.menuBar()->actions())
    if (top->menu() && top->menu()->actions().contains(output)) popup = top->menu();
  ASSERT_NE(popup, nullptr);
  // No idle pass has run since the flag changed, so the new state has to come from this signal.
  // Emitting it by hand avoids opening a real popup.
  emit popup->aboutToShow();
  EXPECT_TRUE(output->isEnabled());
  EXPECT_TRUE(test->isChecked());
}

TEST_F(MainWindowTest, MenuHasTheSixPopupsWithMnemonicsAndKeyTexts) {
  const QList<QAction*> tops = window_.menuBar()->actions();
  ASSERT_EQ(tops.size(), 6);
  EXPECT_EQ(tops[0]->text(), "&File");
  EXPECT_EQ(tops[4]->text(), "&View");
  bool found = false;
  for (QAction* item : tops[3]->menu()->actions()) found = found || item == window_.Actions().Find(32876);
  EXPECT_TRUE(found);
  // The text after the tab is the key the menu shows; the action is shared
  // with the accelerators and carries the command string's prompt.
  QAction* output = window_.Actions().Find(32848);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->text(), "&Output...\tCtrl+F3");
  EXPECT_TRUE(output->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F3)));
  // The command string has two parts divided by a newline: the prompt becomes the status tip, the
  // rest the tool tip.
  EXPECT_EQ(output->statusTip(), "Start the output process");
  EXPECT_EQ(output->toolTip(), "Start Output");
  QAction* speed = window_.Actions().Find(32879);
  ASSERT_NE(speed, nullptr);
  EXPECT_FALSE(speed->isEnabled());  // grayed in the template
}

TEST_F(MainWindowTest, ToolbarHasItsTwentyTwoEntriesWithImages) {
  QToolBar* bar = window_.ToolBar();
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> entries = bar->actions();
  const uires::ToolbarTemplate& toolbar = uires::Toolbar();
  ASSERT_EQ(entries.size(), 22);
  ASSERT_EQ(toolbar.count, 22u);
  for (size_t i = 0; i < toolbar.count; ++i) {
    QAction* entry = entries[static_cast<qsizetype>(i)];
    // Command 0 marks a separator, and separators count among the 22 entries.
    if (toolbar.commands[i] == 0) {
      EXPECT_TRUE(entry->isSeparator()) << i;
      continue;
    }
    EXPECT_EQ(entry, window_.Actions().Find(toolbar.commands[i])) << i;
    EXPECT_FALSE(entry->icon().isNull()) << i;
    const char* text = uires::FindString(toolbar.commands[i]);
    // A command may have no string, or a string without a newline; the tool tip is compared just
    // when there is text behind one.
    const char* tip = text ? std::strchr(text, '\n') : nullptr;
    if (tip) {
      EXPECT_EQ(entry->toolTip().toStdString(), std::string(tip + 1)) << i;
    }
  }
  EXPECT_EQ(bar->iconSize(), QSize(toolbar.buttonWidth, toolbar.buttonHeight));
  // The toolbar button and the menu item are one action.
  EXPECT_EQ(entries[1], window_.Actions().Find(32867));
}

}  // namespace
