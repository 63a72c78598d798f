#pragma once

// A job on files written by the test: the application object, one document,
// a scripted message sink and scripted pattern dialogs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/job/pattern_dialogs.h"
#include "faultbook/faultbook.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "scripted_dialogs.h"
#include "test_home.h"

namespace jobtest {

// Records every box and answers from a script (then with the default).
class ScriptedSink : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& r) override {
    codes.push_back(r.code);
    texts.push_back(r.text);
    if (onShow) onShow(r);
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    }
    return r.defaultAnswer;
  }
  bool Shown(DWORD code) const {
    for (DWORD c : codes)
      if (c == code) return true;
    return false;
  }
  std::vector<DWORD> codes;
  std::vector<std::string> texts;
  std::vector<int> answers;
  std::function<void(const faultbook::MessageRequest&)> onShow;
};

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faultbook::SetMessageSink(&sink_);
    ScriptedDialogs::Current() = &dialogs_;
    SetPatternDialogs(&ScriptedDialogs::Table());
    app_ = std::make_unique<CEngrApp>();
    doc_ = std::make_unique<CEngrDoc>();
  }
  void TearDown() override {
    doc_.reset();
    app_.reset();
    SetPatternDialogs(nullptr);
    ScriptedDialogs::Current() = nullptr;
    faultbook::SetMessageSink(nullptr);
  }

  std::string Folder() const { return home_.Path() + "/"; }

  // A pattern file of the library's own making, closed again.
  std::string MakePattern(const std::string& name, DWORD rows = 40, DWORD pixels = 80,
                          PUBTYPE pub = PUB_GREY8) {
    const std::string path = Folder() + name;
    HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, pub);
    EXPECT_NE(h, 0u) << name;
    if (h) ORVFILE_DeleteHandle(h);
    return path;
  }

  // An 8-bit grey (or 1-bit) BMP of the given size and 300 dpi.
  std::string MakeBmp(const std::string& name, int width, int height, int bits = 8);
  std::string MakeTiff(const std::string& name, int width, int height);
  // A layer file: one 8-bit page per screen name.
  std::string MakeLayer(const std::string& name, int width, int height, const std::vector<std::string>& screens);

  // Adds the file through the document; its index or -1.
  int Add(const std::string& name) { return doc_->AddFile(name.c_str(), Folder().c_str()); }

  CEngrDataTrans* File(int index) {
    int i = index;
    SFILERECORD record;
    record.Clear();
    return doc_->GetNextDataTrans(i, record);
  }
  void MakeCurrent(int index) {
    int i = index;
    SFILERECORD record;
    record.Clear();
    if (doc_->GetNextDataTrans(i, record)) doc_->SetCurrentFile(&record);
  }

 public:
  // A parameter as another program reads it from the file.
  static double ReadBack(const std::string& path, KGVINDEX index) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    double value = -1;
    if (h && ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) ORVFILE_GetParameter(h, index, value);
    if (h) ORVFILE_DeleteHandle(h);
    return value;
  }

 protected:
  orvtest::TempHome home_;
  ScriptedSink sink_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<CEngrApp> app_;
  std::unique_ptr<CEngrDoc> doc_;
};

}  // namespace jobtest
