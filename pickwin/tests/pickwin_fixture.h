#pragma once

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace pwtest {

// Answers every box with its default and keeps code and text.
class RecordingSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& r) override {
    codes.push_back(r.code);
    texts.push_back(r.text);
    return r.defaultAnswer;
  }
  std::vector<DWORD> codes;
  std::vector<std::string> texts;
};

// A grey pattern (.GRT) whose row r holds r * step in every pixel, so that an
// overview drawn from it brightens from left to right.
inline void WriteGreyRamp(const std::string& path, DWORD side, BYTE step) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), side, side, 0, PUB_16BIT);
  ASSERT_NE(h, 0u) << path;
  CBuffer row(side);
  for (DWORD r = 0; r < side; ++r) {
    row.Fill(side, static_cast<BYTE>(r * step));
    EXPECT_EQ(ORVFILE_WriteRow(h, r, row, side), 1);
  }
  ORVFILE_DeleteHandle(h);
}

class PickwinTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { faultbook::SetMessageSink(&sink_); }
  void TearDown() override { faultbook::SetMessageSink(nullptr); }
  RecordingSink sink_;
};

}  // namespace pwtest
