/*
 * Exercises the error library from outside: recording and clearing the pending error, showing
 * messages through a sink or without one, and the log file with its rollover and failure handling.
 * The log tests read the file back from disk and compare it with what was sent. Language, sink and
 * pending error are process-wide, so a test that installs a sink or changes the data folder puts
 * it back before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "faultbook/faultbook.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// Keeps each request for inspection and gives back a preset answer, in place of a user at a
// message box.
class ScriptedSink : public faultbook::MessageSink {
 public:
  std::vector<faultbook::MessageRequest> shown;
  int answer = IDNO;
  int Show(const faultbook::MessageRequest& r) override {
    shown.push_back(r);
    return answer;
  }
};

class FaultbookTest : public orvtest::HomeTest {};

TEST_F(FaultbookTest, PendingErrorLifeCycle) {
  EXPECT_FALSE(ORVERROR_IsError());
  EXPECT_EQ(ORVERROR_GetLastError(), 0u);
  ORVERROR_SetLastDebugError(2002, 0, "lyxio", 120);
  EXPECT_TRUE(ORVERROR_IsError());
  EXPECT_EQ(ORVERROR_GetLastError(), 2002u);
  EXPECT_EQ(ORVERROR_GetLastErrorSource(), "lyxio");
  EXPECT_EQ(ORVERROR_GetLastErrorLine(), 120);
  // Recording again replaces it: keeping the first error is the callers' business.
  ORVERROR_SetLastDebugError(1021, 0, "Cache", 7);
  EXPECT_EQ(ORVERROR_GetLastError(), 1021u);
  ORVERROR_ClearError();
  EXPECT_FALSE(ORVERROR_IsError());
  EXPECT_EQ(ORVERROR_GetLastErrorSource(), "");
}

TEST_F(FaultbookTest, LogLinesAreStampedAndKeepTheirText) {
  ORVERROR_WriteToLOGFile("RIGCORE.DLL InitInstance \n");
  ORVERROR_WriteToLOGFile("value %d of %s", 42, "x");
  ORVERROR_WriteToLOGFileEx(4, "level line\n");
  std::string long_text(3000, 'a');
  ORVERROR_WriteToLOGFile("%s\n", long_text.c_str());

  std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_EQ(ORVERROR_GetLogFilePath(), home_.File("orv.log"));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    lines.push_back(log.substr(pos, end - pos));
    pos = end + 1;
  }
  // The stamp is 10 characters of date, a space, 8 of time and a space, which makes the offset of
  // 20 used below.
  ASSERT_EQ(lines.size(), 4u);
  // "YYYY-MM-DD HH:MM:SS " then the caller's text.
  EXPECT_EQ(lines[0].substr(20), "RIGCORE.DLL InitInstance ");
  EXPECT_EQ(lines[0][4], '-');
  EXPECT_EQ(lines[1].substr(20), "value 42 of x");
  EXPECT_EQ(lines[2].substr(20), "[4] level line");
  EXPECT_EQ(lines[3].substr(20), long_text) << "long lines are not cut";
}

TEST_F(FaultbookTest, ConcurrentLogLinesStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) ORVERROR_WriteToLOGFile("thread %d line %d\n", t, i);
    });
  for (auto& th : threads) th.join();
  std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  size_t count = 0;
  // Each line holds " thread " once, its leading space being the last character of the stamp, so 4
  // threads with 50 lines each give 200; a lost line would lower the count.
  for (size_t p = log.find(" thread "); p != std::string::npos; p = log.find(" thread ", p + 1)) ++count;
  EXPECT_EQ(count, 200u);
}

TEST_F(FaultbookTest, MessagesGoThroughTheSinkWithTheirTextAndAnswer) {
  ScriptedSink sink;
  faultbook::SetMessageSink(&sink);
  ORVERROR_ShowErrorEx(2002, "FILE.SEP");
  // Differs from IDYES, the default for the next call's buttons, so getting it back proves that
  // the answer came from the sink.
  sink.answer = IDCANCEL;
  EXPECT_EQ(ORVERROR_ShowMessage(2002, nullptr, MB_YESNOCANCEL), IDCANCEL);
  ORVERROR_ShowError();  // nothing pending: nothing shown
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0].kind, faultbook::MessageKind::Error);
  EXPECT_EQ(sink.shown[0].text, ORVERROR_GetMessageText(2002) + "\nFILE.SEP");
  EXPECT_EQ(sink.shown[1].buttons, MB_YESNOCANCEL);
  EXPECT_EQ(sink.shown[1].defaultAnswer, IDYES);

  ORVERROR_SetLastDebugError(2002, 0, "x", 1);
  ORVERROR_ShowError();
  EXPECT_EQ(sink.shown.size(), 3u);
  ORVERROR_ShowError();
  EXPECT_EQ(sink.shown.size(), 4u) << "shown again while it is pending";
  // The library that recorded it showed it; its caller's ShowError of the
  // same pending error shows nothing more. A new record is shown again.
  ORVERROR_SetLastDebugError(2002, 0, "x", 2);
  faultbook::ShowPendingErrorOnce();
  EXPECT_EQ(sink.shown.size(), 5u);
  ORVERROR_ShowError();
  EXPECT_EQ(sink.shown.size(), 5u);
  EXPECT_EQ(ORVERROR_GetLastError(), 2002u) << "still pending";
  ORVERROR_SetLastDebugError(2002, 0, "x", 3);
  ORVERROR_ShowError();
  EXPECT_EQ(sink.shown.size(), 6u);
  // The sink lives on this stack frame and must be uninstalled before it goes.
  faultbook::SetMessageSink(nullptr);
}

TEST_F(FaultbookTest, HeadlessDefaultAnswersTheDefaultButtonAndLogs) {
  EXPECT_EQ(ORVERROR_ShowQuestionEx(2002, nullptr), IDYES);
  EXPECT_EQ(ORVERROR_ShowMessage(2002, nullptr, MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(ORVERROR_ShowMessage(2002, nullptr, MB_OK), IDOK);
  // The first button of each set; an icon above the set does not change it,
  // the second-button flag chooses the second.
  const struct {
    UINT buttons;
    int answer;
  } cases[] = {{MB_OKCANCEL, IDOK},          {MB_ABORTRETRYIGNORE, IDABORT}, {MB_YESNO, IDYES},
               {MB_RETRYCANCEL, IDRETRY},    {MB_YESNO | 0x20, IDYES},       {MB_RETRYCANCEL | 0x30, IDRETRY},
               {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_RETRYCANCEL | 0x130, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
  // MB_RETRYCANCEL | 0x130 is 0x135: the low four bits, 5, pick the set, and bit 0x100 is
  // MB_DEFBUTTON2, so the second button, IDCANCEL, answers.
  for (const auto& c : cases) EXPECT_EQ(ORVERROR_ShowMessage(2002, nullptr, c.buttons), c.answer) << c.buttons;
  std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_NE(log.find("QUESTION 2002"), std::string::npos);
}

TEST_F(FaultbookTest, AMessageWithExtraTextIsOneLogLine) {
  ORVERROR_ShowErrorEx(2002, "FILE.SEP");
  ORVERROR_ShowWarningEx(2002, "two\r\nlines");
  std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 2u) << log;
  EXPECT_NE(log.find("ERROR 2002: " + ORVERROR_GetMessageText(2002) + " FILE.SEP\n"), std::string::npos) << log;
}

TEST_F(FaultbookTest, TheLogMovesAsideToOneOlderFilePastItsBound) {
  const std::string path = ORVERROR_GetLogFilePath();
  const off_t bound = 16 << 20;
  // The second round finds an older file already there and must replace it; the round number in
  // the text shows which log ended up in it.
  for (int round = 0; round < 2; ++round) {
    ORVERROR_CleanUpDLL();
    // A sparse file at the bound stands for a log that has grown to it.
    orvtest::WriteFile(path, "round " + std::to_string(round) + "\n");
    ASSERT_EQ(::truncate(path.c_str(), bound), 0);
    ORVERROR_WriteToLOGFile("after the bound\n");
    // Exactly the bound: the file was moved before the new line was written, so that line went to
    // the fresh log.
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), static_cast<uintmax_t>(bound));
    EXPECT_EQ(orvtest::ReadFile(path + ".1").substr(0, 8), "round " + std::to_string(round) + "\n");
    std::string fresh = orvtest::ReadFile(path);
    EXPECT_NE(fresh.find("after the bound"), std::string::npos);
    // Stamp and text are 20 + 16 = 36 bytes, so a size under 100 shows that the old content was
    // not carried over.
    EXPECT_LT(fresh.size(), 100u);
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".2")) << "one older file only";
}

// The log stays open between lines: its own lines, and what other programs of
// the data folder do to it meanwhile, must still move it aside in time. Lines
// of others are seen a little late, so the older file may pass the bound by a
// few of ours.
TEST_F(FaultbookTest, AnOpenLogMovesAsideAfterManyLines) {
  const std::string path = ORVERROR_GetLogFilePath();
  const uintmax_t bound = 16 << 20;
  struct Case {
    const char* name;
    void (*meanwhile)(const std::string& path);
    int lines;
    size_t lineBytes;
    uintmax_t olderAtMost;
  };
  // The first case writes over 5000 * 4000 = 20,000,000 bytes, past the bound of 16,777,216 once
  // but not twice. The other two write at most about 45 bytes a line, some 45,000 in all, so their
  // own lines could not cause a move, and those that still land in the older file fit the
  // allowance of 100,000.
  const Case cases[] = {
      {"its own lines", [](const std::string&) {}, 5000, 4000, bound},
      {"grown by another program", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 16 << 20), 0); },
       1000, 20, bound + 100000},
      {"moved aside by another program", [](const std::string& p) { std::filesystem::rename(p, p + ".1"); }, 1000,
       20, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ORVERROR_CleanUpDLL();
    std::filesystem::remove(path);
    // Removed for each case, so an older file found afterwards comes from this case.
    std::filesystem::remove(path + ".1");
    ORVERROR_WriteToLOGFile("first\n");
    c.meanwhile(path);
    const std::string text(c.lineBytes, 'x');
    for (int line = 0; line < c.lines; ++line) ORVERROR_WriteToLOGFile("%d %s\n", line, text.c_str());
    ORVERROR_WriteToLOGFile("last\n");
    ASSERT_TRUE(std::filesystem::exists(path + ".1"));
    EXPECT_LE(std::filesystem::file_size(path + ".1"), c.olderAtMost);
    EXPECT_LT(std::filesystem::file_size(path), bound);
    // After an outside rename the open file is the older one; finding the last line at the
    // original path shows that the log was opened anew there.
    EXPECT_NE(orvtest::ReadFile(path).find("last"), std::string::npos);
  }
  ORVERROR_CleanUpDLL();
}

TEST_F(FaultbookTest, AnUnwritableDataFolderIsReportedOnce) {
  // A data folder below a plain file can be neither made nor written.
  orvtest::WriteFile(home_.File("plain"), "x");
  const std::string folder = home_.File("plain/data");
  ::setenv("ORV_HOME", folder.c_str(), 1);
  // Data folder and log are both reset so that the next line meets the folder just set in
  // ORV_HOME.
  winsys::ResetDataFolder();
  ORVERROR_CleanUpDLL();
  ScriptedSink sink;
  faultbook::SetMessageSink(&sink);
  testing::internal::CaptureStderr();
  ORVERROR_WriteToLOGFile("first\n");
  ORVERROR_WriteToLOGFile("second\n");
  ORVERROR_ShowErrorEx(2002, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // Everything is put back before the checks, because a failing ASSERT_EQ leaves the test at once
  // and would hand the bad folder and a dangling sink to later tests.
  faultbook::SetMessageSink(nullptr);
  ::setenv("ORV_HOME", home_.Path().c_str(), 1);
  winsys::ResetDataFolder();
  ORVERROR_CleanUpDLL();

  ASSERT_EQ(sink.shown.size(), 2u) << "the report, then the error itself";
  EXPECT_EQ(sink.shown[0].kind, faultbook::MessageKind::Warning);
  EXPECT_NE(sink.shown[0].text.find(folder), std::string::npos) << sink.shown[0].text;
  EXPECT_NE(err.find(folder + "/orv.log"), std::string::npos) << err;
  // First and last match at the same position mean that the phrase does not occur twice.
  EXPECT_EQ(err.find("cannot be written"), err.rfind("cannot be written")) << "once: " << err;
}

TEST_F(FaultbookTest, LanguageSelectsTheText) {
  ORVERROR_SetLanguage(1);
  EXPECT_EQ(ORVERROR_GetMessageText(999999), "Fehler 999999");
  // The setting is process-wide; ending on 0 leaves English for later tests.
  ORVERROR_SetLanguage(0);
  EXPECT_EQ(ORVERROR_GetMessageText(999999), "Error 999999");
  EXPECT_NE(ORVERROR_GetMessageTextIn(2002, 0), ORVERROR_GetMessageTextIn(2002, 1));
}

}  // namespace
