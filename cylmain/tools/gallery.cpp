// Saves a PNG of each of the application's own controls in its states, of
// the main frame with its toolbar and of the data view with each kind of
// file, in mm and in inches, into the folder given on the command line.

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <set>
#include <string>

#include "cylmain/app/engr_app.h"
#include "cylmain/controls/bitmap_button_ex.h"
#include "cylmain/controls/combo_box_ex.h"
#include "cylmain/controls/edit_ex.h"
#include "cylmain/controls/led_button.h"
#include "cylmain/controls/led_control.h"
#include "cylmain/controls/progress_ctrl_x.h"
#include "cylmain/frame/shaded_frame.h"
#include "cylmain/frame/tool_bar_ex.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/engr_doc.h"
#include "framework/application.h"
#include "framework/template_dialog.h"
#include "framework/uires_resources.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "picture_files.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "uires/uires.h"

namespace {

// Each function below builds one group of widgets on the stack, puts them into a fixed state and
// hands them to this shared object, which saves the picture. It also gathers the failures reported
// on the way and supplies the exit code, so one bad picture does not stop the rest. Main opens it
// first, then creates the QApplication and installs the resources, and only then builds widgets.
// The data views come last and use pattern files made on the spot in its data folder.
orvtest::SnapshotFolder g_shots;

// A form whose answer the gallery sets.
class StateForm : public QWidget, public IControlParent {
 public:
  ControlState state = ControlState::Normal;
  void OnEditFinished(uint16_t, QWidget*) override {}
  // At most one of the two answers is true for a given state, and in the normal state both are
  // false.
  bool IsParamInError(uint16_t, QWidget*) override { return state == ControlState::Error; }
  bool HasParamWarning(uint16_t, QWidget*) override { return state == ControlState::Warning; }
};

void Inputs() {
  const std::pair<ControlState, const char*> states[] = {
      {ControlState::Normal, "normal"}, {ControlState::Warning, "warning"}, {ControlState::Error, "error"}};
  for (const auto& [state, name] : states) {
    // A fresh form for each state; adding the controls to its layout makes them its children, so
    // they are deleted with it at the end of the pass.
    StateForm form;
    form.state = state;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new CEditEx;
    edit->setText("12.50000");
    auto* combo = new CORVComboBoxEx(true);
    combo->addItems({"Spiral", "Step"});
    auto* list = new CORVComboBoxEx(false);
    list->addItems({"Engrave", "Expose"});
    layout->addWidget(edit);
    layout->addWidget(combo);
    layout->addWidget(list);
    form.resize(160, 100);
    g_shots.Save(form, (std::string("inputs_") + name).c_str());
  }
}

void Leds() {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  for (int state = 0; state < 4; ++state) {
    auto* button = new CLedButton(state, true);
    button->setText(QStringLiteral("Laser %1").arg(state + 1));
    button->setFixedSize(120, 40);
    button->SetImage(uires::IDB_ENGRAVE_PAGE, 36);
    layout->addWidget(button);
  }
  g_shots.Save(row, "led_buttons_states_0_to_3");

  QWidget cells;
  auto* cellLayout = new QHBoxLayout(&cells);
  cellLayout->setSpacing(2);
  const QString text = QStringLiteral("0123456789");
  for (QChar c : text) {
    auto* cell = new CLEDControl;
    cell->setFixedSize(22, 34);
    // The character code less that of '0' is the digit: '7' is 55 - 48 = 7.
    cell->SetDigit(static_cast<uint16_t>(c.unicode() - '0'));
    cellLayout->addWidget(cell);
  }
  g_shots.Save(cells, "led_cells_0_to_9");
}

void BitmapButtons() {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* up = new CBitmapButtonEx(uires::IDB_BUTTON_267, false);
  auto* down = new CBitmapButtonEx(uires::IDB_BUTTON_268, false);
  auto* pressed = new CBitmapButtonEx(uires::IDB_BUTTON_267, false);
  auto* empty = new CBitmapButtonEx;
  for (CBitmapButtonEx* button : {up, down, pressed, empty}) {
    button->setFixedSize(36, 28);
    layout->addWidget(button);
  }
  // This button has the same image as the first one, so the picture shows what the down state
  // alone changes.
  pressed->setDown(true);
  g_shots.Save(row, "bitmap_buttons_up_down_pressed_empty");
}

void Bars() {
  struct Bar {
    // Serves as the picture's file name and also picks out the empty-range case in the loop below,
    // so renaming that entry means changing the comparison too.
    const char* name;
    uint32_t style;
    int pos;
    QSize size;
  };
  const Bar bars[] = {
      {"progress_percent", CProgressCtrlX::kShowPercent, 50, {200, 22}},
      {"progress_reverse_position", CProgressCtrlX::kReverse | CProgressCtrlX::kShowPosition, 30, {200, 22}},
      {"progress_text_on_bar", CProgressCtrlX::kShowPercent | CProgressCtrlX::kTextOnBar, 70, {200, 22}},
      {"progress_gradient_on_bar", CProgressCtrlX::kGradientOnBar, 60, {200, 22}},
      {"progress_vertical", CProgressCtrlX::kVertical | CProgressCtrlX::kShowPercent, 40, {40, 160}},
      {"progress_snake", CProgressCtrlX::kSnake, 0, {200, 22}},
      {"progress_empty_range", CProgressCtrlX::kShowPercent, 0, {200, 22}},
  };
  for (const Bar& b : bars) {
    CProgressCtrlX bar;
    bar.resize(b.size);
    bar.SetStyle(b.style);
    bar.SetGradientColors({QColor(0, 0, 160), QColor(0, 160, 0), QColor(220, 220, 0)});
    bar.SetTextColors(QColor(255, 255, 255), QColor(0, 0, 0));
    // Both ends are equal here, so there is no span to take a percentage of. The range is set
    // before the position, so that the position meets it.
    if (std::string(b.name) == "progress_empty_range") bar.SetRange(0, 0);
    bar.SetPos(b.pos);
    // The snake bar is moved on by steps from position 0, seven of them, instead of being given a
    // position.
    if (b.style & CProgressCtrlX::kSnake)
      for (int i = 0; i < 7; ++i) bar.StepIt();
    g_shots.Save(bar, b.name);
  }
}

void MainFrame(const framework::ResourceSource& resources) {
  framework::Application application;
  // Declared before the frame, which is given its address: locals are destroyed in reverse order,
  // so the frame goes first.
  framework::Document document;
  document.SetTitle("Job 7.sep");
  CShadedFrame frame;
  frame.SetDocument(&document);
  auto* bar = new CToolBarEx(&frame);
  bar->SetHotTextColor(QColor(0, 0, 255));
  frame.SetToolBar(bar);
  framework::LoadMainFrameResources(frame, resources);
  frame.SetFrame(new framework::SplitterFrame);
  frame.SetFrameTitle(QString::fromUtf8(uires::FindString(uires::IDS_MAIN_TITLE)));
  // Some commands have no handler yet: their buttons show disabled.
  int n = 0;
  // The separator test comes first in the condition, so separators are not counted: the 4th, 8th,
  // 12th button and so on is disabled.
  for (QAction* action : bar->actions())
    if (!action->isSeparator() && ++n % 4 == 0) action->setEnabled(false);
  frame.show();
  // Takes the window out of a maximised or full-screen state, so that the fixed geometry on the
  // next line applies and the picture keeps its size.
  frame.showNormal();
  frame.setGeometry(0, 0, 800, 500);
  g_shots.Save(frame, "main_frame");
  // Looks for the first enabled action with a real tool button and puts the mouse on that one
  // only. A separator has no QToolButton, so the cast gives null and it is passed over.
  for (QAction* action : bar->actions()) {
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!button || !action->isEnabled()) continue;
    QTest::mouseMove(button);
    // Lets the button handle the mouse move before the toolbar is saved.
    QApplication::processEvents();
    break;
  }
  g_shots.Save(*bar, "main_frame_toolbar_hot");
}

// Names are appended directly, so the folder must end with a slash. It is returned unchanged for
// the caller to go on using. The three pattern files differ in name only: each is 1200 by 2400,
// grey, with no rows written.
std::string MakeFiles(const std::string& folder) {
  for (const char* name : {"SCREEN.SEP", "GREY.GRT", "COLOUR.C08"}) {
    const std::string path = folder + name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 1200, 2400, 0, PUB_GREY8);
    if (!h) {
      std::fprintf(stderr, "cannot create %s\n", path.c_str());
      g_shots.Fail();
      // The failure is on record, and the other files are still made.
      continue;
    }
    ORVFILE_SetParameter(h, KGV_REMARK, "Roses, 2 colours", WORD{1});
    ORVFILE_CloseORV(h);
    ORVFILE_DeleteHandle(h);
  }
  if (!jobtest::WriteGreyTiff(folder + "PHOTO.TIF", 320, 200)) g_shots.Fail();
  if (!jobtest::WriteGreyTiffPages(folder + "LAYERS.LYR", 320, 200, {"Composite", "Cyan", "Magenta"})) g_shots.Fail();
  return folder;
}

// The document is shared by all the pictures while the view is new each time. A null file asks for
// the view with nothing loaded. Failures are recorded, but the picture is saved all the same.
void Snapshot(CEngrDoc& doc, const std::string& folder, const char* file, const char* unit) {
  CDataView view;
  view.setAttribute(Qt::WA_DontShowOnScreen);
  doc.AddView(&view);
  // Drops what the previous picture loaded, so that this one shows its own file alone.
  doc.CloseAllFiles();
  if (file) {
    if (doc.AddFile(file, folder.c_str()) < 0) {
      std::fprintf(stderr, "cannot open %s\n", file);
      g_shots.Fail();
    }
    int index = 0;
    SFILERECORD record;
    record.Clear();
    if (doc.GetNextDataTrans(index, record)) doc.SetCurrentFile(&record);
  }
  view.OnInitialUpdate();
  doc.UpdateAllViews(nullptr, HINT_PARAMETERS);
  if (!view.IsBuilt()) {
    std::fprintf(stderr, "the data form is missing\n");
    g_shots.Fail();
  }
  // SCREEN.SEP in mm becomes data_view_SCREEN_SEP_mm, and a null file gives data_view_no_file_mm.
  std::string name = std::string("data_view_") + (file ? file : "no_file") + "_" + unit;
  for (char& c : name)
    if (c == '.') c = '_';
  g_shots.Save(view, name.c_str());
  // The view is a local, so the document must let go of it before it is destroyed here.
  doc.RemoveView(&view);
}

// The data view with each kind of file and none, in mm and in inches (a
// colour file keeps no remark: it is not offered).
void DataViews() {
  rigsetup::SetOperatorMode(2);
  const std::string folder = MakeFiles(g_shots.DataDir());
  {
    CEngrApp app;
    CEngrDoc doc;
    for (bool mm : {true, false}) {
      // Set before Snapshot builds its view. The unit is a global setting, which is why it goes
      // back to mm after the loops.
      rigsetup::SetMeasureMM(mm);
      // The cast is needed because every element of the braced list must have the same type; a
      // bare nullptr would not compile.
      for (const char* file : {"SCREEN.SEP", "GREY.GRT", "COLOUR.C08", "PHOTO.TIF", "LAYERS.LYR",
                                static_cast<const char*>(nullptr)})
        Snapshot(doc, folder, file, mm ? "mm" : "inch");
    }
    rigsetup::SetMeasureMM(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The frame writes its placement when it ends: into the gallery's folder,
  // not the operator's profile.
  if (const int failed = g_shots.Open(argc, argv, "home")) return failed;
  QApplication app(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  Inputs();
  Leds();
  BitmapButtons();
  Bars();
  MainFrame(resources);
  DataViews();
  // The resources object is a local of main, so the global pointer to it is withdrawn before it
  // goes away.
  framework::SetResources(nullptr);
  return g_shots.ExitCode();
}
