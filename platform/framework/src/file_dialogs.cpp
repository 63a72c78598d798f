/*
 * Puts file and folder selection behind one replaceable sink, so callers work the same with real
 * Qt dialogs and with prepared answers. The free functions pass the request to the current sink
 * and return its answer. nullopt means no choice: cancelled, no sink set, or no prepared answer
 * left.
 */
#include "framework/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace framework {

namespace {
// Not owned: whoever sets a sink must keep it alive until it is replaced or reset to null.
FileDialogSink* g_sink = nullptr;
}

void SetFileDialogSink(FileDialogSink* sink) { g_sink = sink; }
FileDialogSink* CurrentFileDialogSink() { return g_sink; }

std::optional<std::vector<std::string>> ChooseFiles(const FileDialogRequest& request) {
  if (!g_sink) return std::nullopt;
  return g_sink->ChooseFiles(request);
}

std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) {
  if (!g_sink) return std::nullopt;
  return g_sink->ChooseFolder(request);
}

void ScriptedFileDialogSink::AnswerFiles(const std::optional<std::vector<std::string>>& answer) {
  // Keeps a cancel apart from a chosen but empty list.
  files_.push_back({answer.has_value(), answer.value_or(std::vector<std::string>{})});
}

void ScriptedFileDialogSink::AnswerFolder(const std::optional<std::string>& answer) {
  // Stores one path even for a cancel, so ChooseFolder can take the front element.
  folders_.push_back({answer.has_value(), {answer.value_or(std::string())}});
}

std::optional<std::vector<std::string>> ScriptedFileDialogSink::ChooseFiles(const FileDialogRequest& request) {
  // Recorded before the answer is looked up, so a request without a prepared answer can be
  // inspected too.
  fileRequests.push_back(request);
  if (files_.empty()) return std::nullopt;
  // Copied because pop_front destroys the original. Answers are used up in the order they were
  // given.
  const Answer answer = files_.front();
  files_.pop_front();
  if (!answer.chosen) return std::nullopt;
  return answer.paths;
}

std::optional<std::string> ScriptedFileDialogSink::ChooseFolder(const FolderDialogRequest& request) {
  folderRequests.push_back(request);
  if (folders_.empty()) return std::nullopt;
  const Answer answer = folders_.front();
  folders_.pop_front();
  if (!answer.chosen) return std::nullopt;
  return answer.paths.front();
}

std::optional<std::vector<std::string>> QtFileDialogSink::ChooseFiles(const FileDialogRequest& request) {
  QWidget* parent = QApplication::activeWindow();
  QString start = QString::fromStdString(request.folder);
  // Folder "/data" and name "a.txt" start at "/data/a.txt"; without a folder the name stands
  // alone.
  if (!request.fileName.empty())
    start = start.isEmpty() ? QString::fromStdString(request.fileName)
                            : start + '/' + QString::fromStdString(request.fileName);
  const QString title = QString::fromStdString(request.title);
  const QString filter = QString::fromStdString(request.filter);
  QStringList chosen;
  // Save takes precedence over multiple, so a save request yields at most one path.
  if (request.save) {
    const QString name = QFileDialog::getSaveFileName(parent, title, start, filter);
    if (!name.isEmpty()) chosen << name;
  } else if (request.multiple) {
    chosen = QFileDialog::getOpenFileNames(parent, title, start, filter);
  } else {
    const QString name = QFileDialog::getOpenFileName(parent, title, start, filter);
    if (!name.isEmpty()) chosen << name;
  }
  // Qt reports a cancel as an empty result. A list returned from here therefore has at least one
  // path.
  if (chosen.isEmpty()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdString());
  return paths;
}

std::optional<std::string> QtFileDialogSink::ChooseFolder(const FolderDialogRequest& request) {
  const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                           QString::fromStdString(request.title),
                                                           QString::fromStdString(request.folder));
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

}  // namespace framework
