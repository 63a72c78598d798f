/*
 * Checks two helpers: the folder dialog call, which copies a chosen path into the caller's buffer,
 * and the lookup from window handles to widgets. Scripted answers are used up in call order, and a
 * cancelled or oversized answer leaves the earlier buffer content alone. The first call runs
 * before the sink is set and leaves no request, which is why five calls give four requests.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>
#include <string>

#include "framework/file_dialogs.h"
#include "framework/path_dialog.h"
#include "framework/window_handle.h"

namespace {

TEST(PathDialog, ChosenCancelledTooLongAndHeadless) {
  char buffer[16];
  std::strcpy(buffer, "kept");
  EXPECT_EQ(HELPER_GetPathDialog(nullptr, buffer, sizeof buffer, "/start", nullptr), FALSE) << "no sink";
  framework::ScriptedFileDialogSink sink;
  framework::SetFileDialogSink(&sink);
  sink.AnswerFolder(std::string("/data/a"));
  sink.AnswerFolder(std::nullopt);
  sink.AnswerFolder(std::string(15, 'x'));  // 15 characters and the terminator do not fit 15 bytes
  sink.AnswerFolder(std::string(15, 'y'));
  EXPECT_EQ(HELPER_GetPathDialog(nullptr, buffer, sizeof buffer, "/start", nullptr), TRUE);
  EXPECT_STREQ(buffer, "/data/a");
  EXPECT_EQ(HELPER_GetPathDialog(nullptr, buffer, sizeof buffer, nullptr, nullptr), FALSE);
  EXPECT_STREQ(buffer, "/data/a");
  EXPECT_EQ(HELPER_GetPathDialog(nullptr, buffer, 15, nullptr, nullptr), FALSE);
  EXPECT_STREQ(buffer, "/data/a");
  EXPECT_EQ(HELPER_GetPathDialog(nullptr, buffer, 16, nullptr, nullptr), TRUE);
  EXPECT_EQ(std::string(buffer), std::string(15, 'y'));
  ASSERT_EQ(sink.folderRequests.size(), 4u);
  EXPECT_EQ(sink.folderRequests[0].folder, "/start");
  EXPECT_EQ(sink.folderRequests[1].folder, "");
  framework::SetFileDialogSink(nullptr);
}

TEST(WindowHandle, OnlyLiveWidgetsAreFound) {
  auto* widget = new QWidget;
  const HWND handle = framework::WindowHandle(widget);
  EXPECT_EQ(framework::WindowFromHandle(handle), widget);
  // The handle outlives its widget here; the lookup must notice the deletion and return null
  // rather than a dangling pointer.
  delete widget;
  EXPECT_EQ(framework::WindowFromHandle(handle), nullptr);
  EXPECT_EQ(framework::WindowFromHandle(nullptr), nullptr);
}

}  // namespace
