// Without a QApplication no widget may be made: every show call refuses.
// A program of its own, as the other tests run with an application.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>

#include "splashwin/splashwin.h"

namespace {

void ExpectNoWindow() {
  STARTUPPARAMS params;
  ASSERT_EQ(STARTUP_InitDLL(&params), TRUE);
  params.nBitmapID = 405;
  EXPECT_EQ(STARTUP_ShowStartup(&params), nullptr);
  EXPECT_EQ(STARTUP_ShowStartupEx(params.hInstance, 405, "T", "1", 1), nullptr);
  EXPECT_EQ(STARTUP_ShowStartupWithDefaultBitmap("T", "1"), nullptr);
  EXPECT_EQ(STARTUP_WithPictureID(&params, 3), 0);
  std::strcpy(params.szBitmapFile, "/nonexistent/picture.bmp");
  EXPECT_EQ(STARTUP_WithPictureName(&params, 3), FALSE);
  EXPECT_EQ(STARTUP_HideStartup(), TRUE);
}

TEST(SplashWithoutApplication, ShowCallsRefuse) {
  ExpectNoWindow();
  int argc = 1;
  char name[] = "splash";
  char* argv[] = {name, nullptr};
  QCoreApplication core(argc, argv);
  ExpectNoWindow();
}

}  // namespace
