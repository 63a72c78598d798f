#pragma once

// The Qt faces of the platform's sinks: message boxes for the error library
// and the framework, the info windows and status box, file and folder
// dialogs, and the progress dialog. One object installs them all at start-up
// and removes them again when it goes.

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
class ORV_EXPORT QtMessageSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override;
};

// Each info window and the status box is a small window with one text.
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
  std::map<DWORD, QWidget*> windows_;
  QWidget* statusBox_ = nullptr;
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

// The start-up call: installs all Qt sinks for as long as the result lives.
ORV_EXPORT std::unique_ptr<QtSinks> InstallQtSinks();

}  // namespace framework
