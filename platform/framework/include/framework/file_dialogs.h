#pragma once

// File and folder choosers through sinks: Qt dialogs in the application, a
// scripted answer in tests, and headless (no sink) the answer "cancelled".

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "orv/export.h"

namespace framework {

struct FileDialogRequest {
  bool save = false;               // save dialog, else open
  bool multiple = false;           // open several files
  std::string title;
  std::string folder;              // start folder ("" current)
  std::string fileName;            // proposed name
  std::string filter;              // "Patterns (*.sep *.grt);;All files (*)"
};

struct FolderDialogRequest {
  std::string title;
  std::string folder;
};

class ORV_EXPORT FileDialogSink {
 public:
  virtual ~FileDialogSink() = default;
  // The chosen paths; nullopt when cancelled.
  virtual std::optional<std::vector<std::string>> ChooseFiles(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) = 0;
};

// nullptr restores the headless default. The caller keeps ownership.
ORV_EXPORT void SetFileDialogSink(FileDialogSink* sink);
ORV_EXPORT FileDialogSink* CurrentFileDialogSink();
ORV_EXPORT std::optional<std::vector<std::string>> ChooseFiles(const FileDialogRequest& request);
ORV_EXPORT std::optional<std::string> ChooseFolder(const FolderDialogRequest& request);

// Answers from a queue (cancelled when empty) and records every request.
class ORV_EXPORT ScriptedFileDialogSink : public FileDialogSink {
 public:
  // Queue the next answer; nullopt answers "cancelled".
  void AnswerFiles(const std::optional<std::vector<std::string>>& answer);
  void AnswerFolder(const std::optional<std::string>& answer);
  std::optional<std::vector<std::string>> ChooseFiles(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;

  std::vector<FileDialogRequest> fileRequests;
  std::vector<FolderDialogRequest> folderRequests;

 private:
  struct Answer {
    bool chosen;
    std::vector<std::string> paths;
  };
  std::deque<Answer> files_;
  std::deque<Answer> folders_;
};

// The Qt file and folder dialogs, modal to the active window.
class ORV_EXPORT QtFileDialogSink : public FileDialogSink {
 public:
  std::optional<std::vector<std::string>> ChooseFiles(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
};

}  // namespace framework
