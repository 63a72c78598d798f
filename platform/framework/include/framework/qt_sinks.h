#pragma once

// The Qt faces of the platform's sinks: message boxes for the error library
// and the framework, the info windows and status box, file and folder
// dialogs, and the progress dialog. One object installs them all at start-up
// and removes them again when it goes.

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <map>
#include <memory>

#include "faultbook/faultbook.h"
#include "framework/file_dialogs.h"
#include "framework/progress_sink.h"
#include "orv/export.h"
#include "rigstatus/rigstatus.h"

class QLabel;
class QWidget;

namespace framework {

// A QMessageBox with the MB_* buttons; Escape answers the cancel-like button.
// Made on the GUI thread. Asked from another thread, the box is shown on the
// GUI thread: the caller waits for the answer, except with MB_OK, which has
// only one (IDOK at once).
class ORV_EXPORT QtMessageSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override;

 protected:
  // Shows the box; runs on the GUI thread.
  virtual int ShowOnGuiThread(const faultbook::MessageRequest& request);

 private:
  // Queued calls go with it when the sink goes.
  QObject guiThread_;
};

// Each info window and the status box is a small window with one text, owned
// by the window the operator looks at and centred over it. Made on the GUI
// thread; calls from another thread are queued to it. A shown text is on the
// screen when the call returns (the caller may wait next without pumping);
// meanwhile only window-system and posted events run, no input, no timer.
class ORV_EXPORT QtStatusSink : public rigstatus::StatusSink {
 public:
  QtStatusSink();
  ~QtStatusSink() override;
  void InfoOpened(DWORD handle) override;
  void InfoShown(DWORD handle, DWORD infoId, const std::string& text) override;
  void InfoHidden(DWORD handle) override;
  void InfoFinished() override;
  void AllRemoved() override;
  void StatusBoxShown(DWORD messageCode, const std::string& text) override;
  void StatusBoxHidden() override;

  // The window of a handle (nullptr when none), for tests.
  QWidget* InfoWindow(DWORD handle) const;
  QWidget* StatusBox() const { return statusBox_; }

 private:
  QWidget* MakeWindow(const QString& title);
  void Open(DWORD handle);
  void RemoveAll();
  void HideStatusBox();
  // Guarded: each goes with its owner.
  std::map<DWORD, QPointer<QWidget>> windows_;
  QPointer<QWidget> statusBox_;
  QObject guiThread_;
};

class ORV_EXPORT QtProgressSink : public ProgressSink {
 public:
  QtProgressSink();
  ~QtProgressSink() override;
  void Begin(const std::string& title, const std::string& text, int lower, int upper) override;
  void SetPosition(int position) override;
  void SetText(const std::string& text) override;
  bool CancelRequested() override;
  void End() override;
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  // Guarded: the dialog is a child of the window active at Begin and goes
  // with that window.
  QPointer<QProgressDialog> dialog_;
};

class ORV_EXPORT QtSinks {
 public:
  // Installs every Qt sink; needs the QApplication.
  QtSinks();
  ~QtSinks();
  QtSinks(const QtSinks&) = delete;
  QtSinks& operator=(const QtSinks&) = delete;

  QtMessageSink& Messages() { return messages_; }
  QtStatusSink& Status() { return status_; }
  QtFileDialogSink& Files() { return files_; }
  QtProgressSink& Progress() { return progress_; }

 private:
  QtMessageSink messages_;
  QtStatusSink status_;
  QtFileDialogSink files_;
  QtProgressSink progress_;
};

// The writer of the setup library's unit labels ("p/mm", "m/s"): the control
// of that id among the form's children (the window is the form's QWidget*).
// InstallQtSinks installs it; so does every snapshot program.
ORV_EXPORT bool ReplaceMeasureText(void* window, DWORD controlId, const char* label);

// The start-up call: installs all Qt sinks for as long as the result lives,
// and the writer of the setup library's unit labels (its window is the
// form's QWidget*).
ORV_EXPORT std::unique_ptr<QtSinks> InstallQtSinks();

}  // namespace framework
