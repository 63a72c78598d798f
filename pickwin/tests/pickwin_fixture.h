#pragma once

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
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

class PickwinTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { faultbook::SetMessageSink(&sink_); }
  void TearDown() override { faultbook::SetMessageSink(nullptr); }
  RecordingSink sink_;
};

}  // namespace pwtest
