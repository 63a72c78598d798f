/*
 * Shows messages, status texts and progress from the lower layers as Qt widgets. QtSinks owns the
 * sinks, installs them when built and takes them out when destroyed. Message and status
 * notifications may come from another thread and are moved to the thread of their guiThread_
 * object; progress calls run directly on the caller's thread. Windows are held through QPointers,
 * because an owner window that is destroyed takes its child windows with it.
 */
#include "framework/qt_sinks.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "framework/dialog_items.h"
#include "framework/message_box.h"
#include "framework/shown_window.h"
#include "rigsetup/rigsetup.h"

namespace framework {

namespace {

// The escape button is the answer when the user presses Esc or closes the box.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape;
};

ButtonSet ButtonsFor(UINT type) {
  // The low four bits choose the buttons, while higher bits hold flags such as the icon. MB_YESNO
  // | MB_ICONQUESTION is 0x24 and masks to 4, MB_YESNO.
  switch (type & 0x0F) {
    case MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
      return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort};
    case MB_YESNOCANCEL: return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
    // There is no Cancel here, so leaving the box with Esc counts as No.
    case MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    case MB_RETRYCANCEL: return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel};
    default: return {QMessageBox::Ok, QMessageBox::Ok};
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    // NoButton fails the testFlag check in ShowOnGuiThread, so an unknown answer sets no default
    // button.
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon IconOf(faultbook::MessageKind kind) {
  switch (kind) {
    case faultbook::MessageKind::Error: return QMessageBox::Critical;
    case faultbook::MessageKind::Warning: return QMessageBox::Warning;
    case faultbook::MessageKind::Question: return QMessageBox::Question;
    default: return QMessageBox::Information;
  }
}

bool OnGuiThread(const QObject& context) { return QThread::currentThread() == context.thread(); }

// Runs f on the context's (the GUI) thread: at once there, else queued
// without waiting.
template <typename F>
void RunOnGuiThread(QObject& context, F f) {
  if (OnGuiThread(context))
    f();
  else
    QMetaObject::invokeMethod(&context, std::move(f), Qt::QueuedConnection);
}

// Finds the label by the object name that MakeWindow gives it; the two names must stay equal.
QLabel* TextOf(QWidget* window) { return window->findChild<QLabel*>(QStringLiteral("text")); }

// Centred over the owner (the screen's centre without one), not at the
// screen's corner over the menu.
void Centre(QWidget* window) {
  const QWidget* owner = window->parentWidget();
  const QRect area = owner ? owner->frameGeometry() : window->screen()->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void ShowText(QWidget* window, const std::string& text) {
  TextOf(window)->setText(QString::fromStdString(text));
  // The size must fit the new text before centring, which uses it. A window already visible is not
  // centred again, so it stays where the user moved it.
  window->adjustSize();
  if (!window->isVisible()) Centre(window);
  ShowPainted(window);
}

}  // namespace

bool ReplaceMeasureText(void* window, DWORD controlId, const char* label) {
  // The pointer must have been passed as a QWidget*, since a cast from void* adjusts and checks
  // nothing.
  auto* widget = static_cast<QWidget*>(window);
  if (!widget) return false;
  // Searches nested children as well; the first one with this id decides the result.
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (ControlId(child) == static_cast<int>(controlId)) return SetControlText(child, QString::fromUtf8(label));
  return false;
}

int QtMessageSink::Show(const faultbook::MessageRequest& request) {
  // Without an application object Qt cannot show a box.
  if (!QCoreApplication::instance()) return request.defaultAnswer;
  if (OnGuiThread(guiThread_)) return ShowOnGuiThread(request);
  // A box with only OK has one possible answer, so the calling thread need not wait. The request
  // is copied into the lambda because the caller's may be gone when it runs.
  if ((request.buttons & 0x0F) == MB_OK) {
    RunOnGuiThread(guiThread_, [this, request] { ShowOnGuiThread(request); });
    return IDOK;
  }
  int answer = request.defaultAnswer;
  // Capturing by reference works because this thread blocks until the lambda has run. On the GUI
  // thread itself such a call would deadlock, which the check above rules out. If the call cannot
  // be made, the default answer stands.
  QMetaObject::invokeMethod(
      &guiThread_, [&] { answer = ShowOnGuiThread(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

int QtMessageSink::ShowOnGuiThread(const faultbook::MessageRequest& request) {
  const ButtonSet set = ButtonsFor(request.buttons);
  const QString caption = request.caption.empty() ? ApplicationTitle() : QString::fromStdString(request.caption);
  QMessageBox box(IconOf(request.kind), caption, QString::fromStdString(request.text), set.buttons, OwnerWindow());
  const QMessageBox::StandardButton preferred = ButtonOf(request.defaultAnswer);
  // A default the box does not offer, such as IDYES with OK and Cancel, is ignored.
  if (set.buttons.testFlag(preferred)) box.setDefaultButton(preferred);
  box.setEscapeButton(set.escape);
  // Notes the focus before the box opens and gives it back once exec has returned.
  const FocusReturn focus;
  return AnswerOf(box.exec());
}

QtStatusSink::QtStatusSink() = default;

QtStatusSink::~QtStatusSink() {
  // At the end nothing beneath needs its repaint.
  for (auto& [handle, window] : windows_) delete window.data();
  delete statusBox_.data();
}

QWidget* QtStatusSink::MakeWindow(const QString& title) {
  auto* window = new QWidget(OwnerWindow(), Qt::Tool | Qt::WindowStaysOnTopHint);
  // Keeps the keyboard focus in the window the user is working in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setWindowTitle(title);
  auto* layout = new QVBoxLayout(window);
  auto* label = new QLabel(window);
  label->setObjectName(QStringLiteral("text"));
  label->setWordWrap(true);
  label->setMinimumWidth(280);
  layout->addWidget(label);
  return window;
}

void QtStatusSink::Open(DWORD handle) {
  // Indexing adds an empty entry for a new handle. An entry whose window was destroyed along with
  // its owner is also empty and gets a new window.
  if (!windows_[handle]) windows_[handle] = MakeWindow(ApplicationTitle());
}

void QtStatusSink::InfoOpened(DWORD handle) {
  RunOnGuiThread(guiThread_, [this, handle] { Open(handle); });
}

void QtStatusSink::InfoShown(DWORD handle, DWORD infoId, const std::string& text) {
  (void)infoId;
  RunOnGuiThread(guiThread_, [this, handle, text] {
    // Text may arrive for a handle that was never opened, so the window is made here if needed.
    Open(handle);
    ShowText(windows_[handle], text);
  });
}

void QtStatusSink::InfoHidden(DWORD handle) {
  RunOnGuiThread(guiThread_, [this, handle] {
    // Uses find because indexing would add an entry for an unknown handle.
    auto it = windows_.find(handle);
    if (it == windows_.end()) return;
    // Hiding comes before deleting so that the windows beneath can repaint the uncovered area
    // first.
    HideUncovering(it->second.data());
    delete it->second.data();
    windows_.erase(it);
  });
}

void QtStatusSink::InfoFinished() {}

void QtStatusSink::RemoveAll() {
  for (auto& [handle, window] : windows_) {
    HideUncovering(window.data());
    delete window.data();
  }
  windows_.clear();
}

void QtStatusSink::AllRemoved() {
  RunOnGuiThread(guiThread_, [this] { RemoveAll(); });
}

void QtStatusSink::StatusBoxShown(DWORD messageCode, const std::string& text) {
  (void)messageCode;
  RunOnGuiThread(guiThread_, [this, text] {
    // Empty at first and again after HideStatusBox, as a QPointer turns null when its widget is
    // deleted.
    if (!statusBox_) statusBox_ = MakeWindow(ApplicationTitle());
    ShowText(statusBox_, text);
  });
}

void QtStatusSink::HideStatusBox() {
  HideUncovering(statusBox_.data());
  delete statusBox_.data();
}

void QtStatusSink::StatusBoxHidden() {
  RunOnGuiThread(guiThread_, [this] { HideStatusBox(); });
}

// Looks the window up on the calling thread, without the move to the GUI thread.
QWidget* QtStatusSink::InfoWindow(DWORD handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.data();
}

QtProgressSink::QtProgressSink() = default;
QtProgressSink::~QtProgressSink() { End(); }

void QtProgressSink::Begin(const std::string& title, const std::string& text, int lower, int upper) {
  // A second Begin without End reuses the dialog with new texts and range.
  if (!dialog_) {
    dialog_ = new QProgressDialog(OwnerWindow());
    // By default a QProgressDialog resets and hides itself at its maximum; with both switched off
    // it stays until End.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setWindowModality(Qt::ApplicationModal);
  }
  dialog_->setWindowTitle(QString::fromStdString(title));
  dialog_->setLabelText(QString::fromStdString(text));
  // An upper bound below the lower one is raised to it: 10 and 5 give the range 10 to 10.
  dialog_->setRange(lower, upper > lower ? upper : lower);
  dialog_->setValue(lower);
  dialog_->show();
}

void QtProgressSink::SetPosition(int position) {
  // With a range of 0 to 50, position 70 shows as 50. On a modal dialog setValue also processes
  // events, which lets a click on Cancel through, but other handlers may run inside this call too.
  if (dialog_) dialog_->setValue(std::clamp(position, dialog_->minimum(), dialog_->maximum()));
}

void QtProgressSink::SetText(const std::string& text) {
  if (dialog_) dialog_->setLabelText(QString::fromStdString(text));
}

bool QtProgressSink::CancelRequested() { return dialog_ && dialog_->wasCanceled(); }

// Deleting clears the QPointer, so End may be called again, as the destructor does.
void QtProgressSink::End() { delete dialog_.data(); }

QtSinks::QtSinks() {
  // The sinks are members of this object, so the registered pointers are valid only while it
  // lives.
  faultbook::SetMessageSink(&messages_);
  SetMessageBoxSink(&messages_);
  rigstatus::SetStatusSink(&status_);
  SetFileDialogSink(&files_);
  SetProgressSink(&progress_);
  rigsetup::SetMeasureTextReplacer(&ReplaceMeasureText);
}

// Each sink goes only while it is still ours: one installed over it since
// belongs to someone else who is still using it.
QtSinks::~QtSinks() {
  if (faultbook::CurrentMessageSink() == &messages_) faultbook::SetMessageSink(nullptr);
  if (MessageBoxSink() == &messages_) SetMessageBoxSink(nullptr);
  if (rigstatus::CurrentStatusSink() == &status_) rigstatus::SetStatusSink(nullptr);
  if (CurrentFileDialogSink() == &files_) SetFileDialogSink(nullptr);
  if (CurrentProgressSink() == &progress_) SetProgressSink(nullptr);
  if (rigsetup::CurrentMeasureTextReplacer() == &ReplaceMeasureText) rigsetup::SetMeasureTextReplacer(nullptr);
}

// The caller must keep the result, because destroying it uninstalls the sinks.
std::unique_ptr<QtSinks> InstallQtSinks() { return std::make_unique<QtSinks>(); }

}  // namespace framework
