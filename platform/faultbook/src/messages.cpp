/*
 * Turns an error code or a ready text into a message, logs it and returns the answer. Calls that
 * start from a code meet in Show, which composes the text in the current language, works out the
 * default answer, writes the log line and then asks the installed sink. With no sink the default
 * answer is returned, so callers work without a user interface. Language and sink are process-wide
 * atomics.
 */
#include <atomic>
#include <string>

#include "faultbook/faultbook.h"
#include "message_texts.h"
#include "pending_error.h"

namespace {
std::atomic<int> g_language{0};
// Not owned: whoever installs a sink keeps it alive until it is replaced or set to null.
std::atomic<faultbook::MessageSink*> g_sink{nullptr};

std::string Compose(DWORD code, const char* extra) {
  std::string text = ORVERROR_GetMessageText(code);
  if (extra && *extra) text.append("\n").append(extra);
  return text;
}

const char* KindName(faultbook::MessageKind kind) {
  switch (kind) {
    case faultbook::MessageKind::Error: return "ERROR";
    case faultbook::MessageKind::Warning: return "WARNING";
    case faultbook::MessageKind::Question: return "QUESTION";
    case faultbook::MessageKind::Message: return "MESSAGE";
  }
  return "MESSAGE";
}

// The low four bits choose the buttons; icon and default-button flags above
// them do not change the set, the default-button flag chooses the answer.
int DefaultAnswerFor(UINT buttons) {
  const bool second = (buttons & MB_DEFBUTTON2) != 0;
  // MB_YESNO | MB_DEFBUTTON2 | 0x20 is 0x124: the low bits give 4, the flag is set, so the answer
  // is IDNO.
  switch (buttons & 0x0F) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

// The box shows the extra text on a line of its own; the log keeps one line
// per message, whatever line breaks the extra text brings.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

int Show(faultbook::MessageKind kind, DWORD code, const char* extra, UINT buttons) {
  faultbook::MessageRequest request{kind, code, Compose(code, extra), buttons, DefaultAnswerFor(buttons)};
  // Logged before the sink is asked, so the line is written even while the user has yet to answer.
  // Only the copy for the log is flattened; the sink gets the text with its line break.
  ORVERROR_WriteToLOGFile("%s %u: %s\n", KindName(kind), code, OneLine(request.text).c_str());
  faultbook::MessageSink* sink = g_sink.load();
  return sink ? sink->Show(request) : request.defaultAnswer;
}
}  // namespace

void ORVERROR_ShowError() {
  DWORD code = 0;
  // Passing false leaves the error unmarked, so a later call shows it again while it is pending.
  if (!faultbook::PendingErrorToShow(&code, false)) return;
  Show(faultbook::MessageKind::Error, code, nullptr, MB_OK);
}

void ORVERROR_ShowErrorEx(DWORD code, const char* extraText) {
  Show(faultbook::MessageKind::Error, code, extraText, MB_OK);
}

void ORVERROR_ShowWarningEx(DWORD code, const char* extraText) {
  Show(faultbook::MessageKind::Warning, code, extraText, MB_OK);
}

int ORVERROR_ShowQuestionEx(DWORD code, const char* extraText) {
  return Show(faultbook::MessageKind::Question, code, extraText, MB_YESNO);
}

int ORVERROR_ShowMessage(DWORD code, const char* extraText, UINT buttons) {
  return Show(faultbook::MessageKind::Message, code, extraText, buttons);
}

void ORVERROR_SetLanguage(int languageId) { g_language = languageId; }
int ORVERROR_GetLanguage() { return g_language; }

std::string ORVERROR_GetMessageTextIn(DWORD code, int languageId) {
  const faultbook::MessageText* m = faultbook::FindMessageText(code);
  bool german = languageId == 1;
  // A code with no table entry still gives a text: 999999 reads "Fehler 999999" for language 1 and
  // "Error 999999" for any other.
  if (!m) return (german ? "Fehler " : "Error ") + std::to_string(code);
  return german ? m->german : m->english;
}

std::string ORVERROR_GetMessageText(DWORD code) { return ORVERROR_GetMessageTextIn(code, g_language); }

bool ORVERROR_HasMessageText(DWORD code) { return faultbook::FindMessageText(code) != nullptr; }

namespace faultbook {
void ShowPendingErrorOnce() { ShowPendingErrorOnce(nullptr); }

void ShowPendingErrorOnce(const char* extraText) {
  DWORD code = 0;
  if (PendingErrorToShow(&code, true)) Show(MessageKind::Error, code, extraText, MB_OK);
}

int ShowText(MessageKind kind, const std::string& text, const std::string& caption, UINT buttons) {
  // A free text has no code, so 0 is stored and the log line carries the caption in its place.
  MessageRequest request{kind, 0, text, buttons, DefaultAnswerFor(buttons), caption};
  ORVERROR_WriteToLOGFile("%s %s: %s\n", KindName(kind), caption.c_str(), text.c_str());
  MessageSink* sink = g_sink.load();
  return sink ? sink->Show(request) : request.defaultAnswer;
}

void SetMessageSink(MessageSink* sink) { g_sink = sink; }
MessageSink* CurrentMessageSink() { return g_sink.load(); }
}  // namespace faultbook
