#pragma once

// Error display and log: one pending error for the process, the log file in the
// data folder, message texts per code in English and German, and every dialog
// through a message sink (headless default: log and answer the default).

#include <exception>
#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

// ---- Pending error --------------------------------------------------------
ORV_EXPORT void ORVERROR_SetLastDebugError(DWORD code, DWORD reserved, const char* sourceFile, int line);
ORV_EXPORT BOOL ORVERROR_IsError();
ORV_EXPORT void ORVERROR_ClearError();
ORV_EXPORT DWORD ORVERROR_GetLastError();
// Source file and line of the pending error ("" and 0 when none).
ORV_EXPORT std::string ORVERROR_GetLastErrorSource();
ORV_EXPORT int ORVERROR_GetLastErrorLine();

// ---- Showing messages -----------------------------------------------------
// Shows the pending error; nothing when none is pending or when the library
// that recorded it showed it already (faultbook::ShowPendingErrorOnce).
ORV_EXPORT void ORVERROR_ShowError();
ORV_EXPORT void ORVERROR_ShowErrorEx(DWORD code, const char* extraText);
ORV_EXPORT void ORVERROR_ShowWarningEx(DWORD code, const char* extraText);
// Returns the button pressed (IDYES or IDNO).
ORV_EXPORT int ORVERROR_ShowQuestionEx(DWORD code, const char* extraText);
// buttons is an MB_* set; returns IDYES 6, IDNO 7, IDCANCEL 2, IDOK 1, ...
ORV_EXPORT int ORVERROR_ShowMessage(DWORD code, const char* extraText, UINT buttons);

// ---- Log ------------------------------------------------------------------
// One formatted line per call, appended to the log with a time stamp; the
// caller's text carries its own line end (one is added when it does not).
ORV_EXPORT void ORVERROR_WriteToLOGFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
ORV_EXPORT void ORVERROR_WriteToLOGFileEx(int level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// <data folder>/orv.log
ORV_EXPORT std::string ORVERROR_GetLogFilePath();

// ---- Language and life cycle ----------------------------------------------
ORV_EXPORT void ORVERROR_SetLanguage(int languageId);  // 0 English, 1 German; others English
ORV_EXPORT int ORVERROR_GetLanguage();
ORV_EXPORT void ORVERROR_EnableWriteToTRView(BOOL enable);
ORV_EXPORT void ORVERROR_CleanUpDLL();

// The message text of a code in the current language; a code without a text
// of its own gives "Error <code>" ("Fehler <code>").
ORV_EXPORT std::string ORVERROR_GetMessageText(DWORD code);
ORV_EXPORT std::string ORVERROR_GetMessageTextIn(DWORD code, int languageId);
ORV_EXPORT bool ORVERROR_HasMessageText(DWORD code);

// ---- Message sink -----------------------------------------------------------
namespace faultbook {

// A failure carrying the error library's code, thrown up to the entry point
// that shows it.
struct CodedError : std::exception {
  explicit CodedError(DWORD errorCode) : code(errorCode) {}
  const char* what() const noexcept override { return "coded error"; }
  DWORD code;
};

enum class MessageKind { Error, Warning, Question, Message };

struct MessageRequest {
  MessageKind kind;
  DWORD code;
  std::string text;       // the code's text with the extra text
  UINT buttons;           // MB_* set
  int defaultAnswer;      // what a headless run answers
  std::string caption = {};  // the box's title; empty: the application's name
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual int Show(const MessageRequest& request) = 0;
};

// Shows the pending error as ORVERROR_ShowError does and marks it shown: the
// caller's ORVERROR_ShowError of the same record shows nothing more, so the
// operator reads it once. A new record is shown again.
ORV_EXPORT void ShowPendingErrorOnce();
// The same with a text of the recorder's own after the code's.
ORV_EXPORT void ShowPendingErrorOnce(const char* extraText);

// A box with a text of the caller's own (no code): logged, then shown through
// the sink. Returns the answer.
ORV_EXPORT int ShowText(MessageKind kind, const std::string& text, const std::string& caption, UINT buttons);

// Installs the sink (nullptr restores the headless default). The caller keeps
// ownership; the sink must outlive its installation.
ORV_EXPORT void SetMessageSink(MessageSink* sink);
ORV_EXPORT MessageSink* CurrentMessageSink();

}  // namespace faultbook
