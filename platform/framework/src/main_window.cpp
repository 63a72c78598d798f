/*
 * Ties a main window to the command routing of the framework. The window hands its router a
 * function that rebuilds the chain of command targets on request, starting from the view that has
 * the focus or had it last. Menus, accelerators and tool bars are built through one actions object
 * on that router, and the application's idle callback refreshes their state. SplitterFrame is the
 * central widget in which the last view is looked up.
 */
#include "framework/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include "framework/application.h"

namespace framework {

SplitterFrame::SplitterFrame(QWidget* parent) : SplitterFrame(new QSplitter(Qt::Horizontal), parent) {}

SplitterFrame::SplitterFrame(QSplitter* splitter, QWidget* parent) : QWidget(parent), splitter_(splitter) {
  // The delegating constructor makes the splitter without a parent; from here the frame owns it.
  splitter_->setParent(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
}

void SplitterFrame::SetMovable(bool movable) {
  // The search is recursive, so splitters nested in other splitters are locked or freed too.
  for (QSplitter* splitter : findChildren<QSplitter*>())
    for (int i = 0; i < splitter->count(); ++i)
      if (QSplitterHandle* handle = splitter->handle(i)) handle->setEnabled(movable);
}

namespace {

View* ViewOf(QWidget* widget, const QWidget* window) {
  // Stops below the window itself. A widget of another window runs out of parents instead and
  // gives null.
  for (QWidget* w = widget; w && w != window; w = w->parentWidget())
    if (auto* view = dynamic_cast<View*>(w)) return view;
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), actions_(&router_, this) {
  router_.SetChain([this] { return CommandChain(); });
  focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus that moves to something outside a view leaves lastView_ alone, so a command from a
    // tool bar still finds the view the user worked in.
    if (View* view = ViewOf(now, this)) lastView_ = view;
  });
  if (Application* app = Application::Current()) {
    if (!app->MainWindow()) app->SetMainWindow(this);
    // The callback can outlive the window; the QPointer is null by then and the call does nothing.
    QPointer<MainWindow> self(this);
    app->SetIdleUpdate([self] {
      if (self) self->actions_.UpdateAll();
    });
  }
}

MainWindow::~MainWindow() {
  // Child widgets are destroyed later, in the base destructor, and may move the focus. The handler
  // must be gone by then, as it writes to a member of this class.
  disconnect(focusConnection_);
  if (Application* app = Application::Current(); app && app->MainWindow() == this) {
    app->SetMainWindow(nullptr);
    app->SetIdleUpdate(nullptr);
  }
}

void MainWindow::SetFrame(SplitterFrame* frame) {
  frame_ = frame;
  setCentralWidget(frame);
}

View* MainWindow::ActiveView() const {
  if (View* view = ViewOf(QApplication::focusWidget(), this)) return view;
  // The last view may have been deleted; only trust one still inside.
  if (lastView_ && frame_) {
    for (View* view : frame_->findChildren<View*>())
      if (view == lastView_) return view;
  }
  return nullptr;
}

std::vector<CommandTarget*> MainWindow::CommandChain() const {
  std::vector<CommandTarget*> chain;
  View* view = ActiveView();
  if (view) chain.push_back(view);
  // The active view's own document goes before the window's document_.
  Document* document = view && view->GetDocument() ? view->GetDocument() : document_;
  if (document) chain.push_back(document);
  chain.push_back(const_cast<MainWindow*>(this));
  if (Application* app = Application::Current()) chain.push_back(app);
  return chain;
}

void MainWindow::LoadMenu(const uires::MenuTemplate& menu) { actions_.BuildMenuBar(menuBar(), menu); }

void MainWindow::LoadAccelerators(const uires::Accelerator* table, size_t count) {
  actions_.AddAccelerators(this, table, count);
}

void MainWindow::SetToolBar(QToolBar* bar) {
  if (!bar || bar == toolBar_) return;
  toolBar_ = bar;
  addToolBar(Qt::TopToolBarArea, bar);
}

QToolBar* MainWindow::LoadToolBar(const uires::ToolbarTemplate& toolbar, const uires::BitmapResource* strip) {
  // A bar set earlier is filled instead of adding a second one, and a name it already has is kept.
  if (!toolBar_) toolBar_ = addToolBar(QString());
  if (toolBar_->objectName().isEmpty()) toolBar_->setObjectName(QStringLiteral("toolbar%1").arg(toolbar.id));
  actions_.BuildToolBar(toolBar_, toolbar, strip);
  return toolBar_;
}

}  // namespace framework
