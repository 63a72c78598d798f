// A pattern made with a resolution its format's reader refuses is not made:
// the library writes no header that it cannot read back.

#include <gtest/gtest.h>

#include <string>

#include "faultbook/faultbook.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

class CreatedResolutionTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0); }
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

TEST_F(CreatedResolutionTest, OnlyResolutionsTheReaderTakesAreWritten) {
  struct Case {
    double resX, resY;  // pixels per mm
    bool made;
  } cases[] = {
      {72 / 25.4, 72 / 25.4, false},  // a photo program's 72 dpi
      {96 / 25.4, 96 / 25.4, false},
      {4.99, 10.0, false},
      {5.0, 150.0, true},  // the ends of the range
      {11.811, 11.811, true},
  };
  for (const char* extension : {".SEP", ".GRT"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(extension) + " " + std::to_string(c.resX) + " x " + std::to_string(c.resY));
      const std::string path = home_.File("made" + std::to_string(c.resX) + extension);
      CREATEPARAMS params;
      orv::CopyText(params.szPath, path);
      params.dwRows = 40;
      params.dwPixels = 30;
      params.dResX = c.resX;
      params.dResY = c.resY;
      params.ePubType = std::string(extension) == ".SEP" ? PUB_1BIT : PUB_GREY8;
      params.eParameterSet = PARSET_ENGRAVER;
      ORVERROR_ClearError();
      HORV h = ORVFILE_CreateORVStruct(&params);
      EXPECT_EQ(h != 0, c.made);
      if (h) {
        double x = 0;
        ORVFILE_GetParameter(h, KGV_RES_X, x);
        EXPECT_NEAR(x, c.resX, 1e-3);
        ORVFILE_DeleteHandle(h);
      } else {
        EXPECT_EQ(ORVERROR_GetLastError(), ERR_BAD_SEPARATION_HEADER);
        EXPECT_NE(Log().find("its reader would refuse it"), std::string::npos);
      }
      // Whatever is on disk opens.
      HORV again = ORVFILE_GetHandle(path.c_str());
      EXPECT_EQ(ORVFILE_OpenORVEx(again, 1, PARSET_ENGRAVER), 1);
      ORVFILE_DeleteHandle(again);
    }
}

}  // namespace
