// An emulated run that asks for a protocol: one PDF after success, none after
// a stop, and no run at all when the protocol cannot be started.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "patternio/parameter_api.h"
#include "patternio/row_buffer.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "file_size_limit.h"
#include "pdf_tools.h"
#include "test_home.h"
#include "winsys/print.h"

namespace fs = std::filesystem;

namespace {

using enginetest::EngineTest;
using enginetest::TestEngine;
using enginetest::TheScript;

std::vector<fs::path> ProtocolFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(winsys::ProtocolFolder(), ec)) files.push_back(e.path());
  return files;
}

class ProtocolRunTest : public EngineTest {
 protected:
  ProtocolRunTest() {
    HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1.0);
    // The file step ends as the engines' do: with the file's protocol entry.
    TheScript().onFile = [](TestEngine& engine) { return engine.ProtocolEntry(); };
  }
};

TEST_F(ProtocolRunTest, SuccessfulRunWritesOnePdfWithEveryFile) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(20, 10)});
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  EXPECT_FALSE(ORVERROR_IsError()) << ORVERROR_GetLastError();
  const auto files = ProtocolFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  // The test home has no default printer: the log says so and names the PDF kept.
  EXPECT_NE(log.find("protocol written to " + files[0].string() + ", not printed: no default printer"),
            std::string::npos);
  auto text = orvtest::PdfText(files[0]);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Processprotocol"), std::string::npos) << *text;
  // One block per file.
  size_t blocks = 0;
  for (size_t at = text->find("Filename:"); at != std::string::npos; at = text->find("Filename:", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 2u) << *text;
}

TEST_F(ProtocolRunTest, StoppedRunWritesNoPdf) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(20, 10)});
  TheScript().onFile = [](TestEngine& engine) {
    engine.ProtocolEntry();
    ORVLYXIO_UserAction(USERACTION_STOP);
    return engine.CheckKeyboard();
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2002u);
  EXPECT_TRUE(ProtocolFiles().empty());  // nor a temporary one
}

TEST_F(ProtocolRunTest, ProtocolThatCannotStartEndsTheRunBeforeTheFirstFile) {
  struct Shown : faultbook::MessageSink {
    int Show(const faultbook::MessageRequest& r) override {
      codes.push_back(r.code);
      return r.defaultAnswer;
    }
    std::vector<DWORD> codes;
  } shown;
  faultbook::SetMessageSink(&shown);
  orvtest::WriteFile(winsys::ProtocolFolder(), "not a folder");
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10)});
  setup.bTestOutput = 1;
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  faultbook::SetMessageSink(nullptr);
  EXPECT_EQ(ORVERROR_GetLastError(), 4924u);
  EXPECT_EQ(shown.codes, (std::vector<DWORD>{4924}));
  EXPECT_TRUE(TheScript().files.empty());
  EXPECT_EQ(TheScript().destroyed, 1);
}

// A full data folder: the run's protocol cannot be written, and the operator
// reads so once, also when the Output page shows the run's pending error.
TEST_F(ProtocolRunTest, AProtocolThatCannotBeWrittenSaysSoOnce) {
  struct Shown : faultbook::MessageSink {
    int Show(const faultbook::MessageRequest& r) override {
      if (r.code == 4924) texts.push_back(r.text);
      return r.defaultAnswer;
    }
    std::vector<std::string> texts;
  } shown;
  faultbook::SetMessageSink(&shown);
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10)});
  BOOL result;
  {
    orvtest::FileSizeLimit full;
    result = ORVLYXIO_EngraveAllFiles(&setup, 1);
  }
  ORVERROR_ShowError();  // as the Output page does after a failed run
  faultbook::SetMessageSink(nullptr);
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 4924u);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_NE(shown.texts[0].find("could not be written"), std::string::npos) << shown.texts[0];
  EXPECT_EQ(shown.texts[0].find("printed"), std::string::npos) << shown.texts[0];
  EXPECT_TRUE(ProtocolFiles().empty()) << "no half-written PDF";
}

// The library's single-beam engine on the emulated machine seen as an engraver.
class EngraverProtocolRunTest : public ProtocolRunTest {
 protected:
  EngraverProtocolRunTest() {
    ORVDEVIC_OverrideMaschinenTypeForTests(&type_);
    rigsetup::SetDefaultPath(home_.Path() + "/");
  }

  // 16 rows of 64 one-bit pixels on 4 x 2 mm, engraved 3 mm wide at 8 x 32 p/mm.
  HORV Pattern(const std::string& name = "run.sep") {
    const std::string path = home_.File(name);
    HORV w = ORVFILE_CreateORVEx(path.c_str(), 16, 64, 0, PUB_GREY8);
    EXPECT_NE(w, 0u);
    CBuffer row(128150);
    for (DWORD r = 0; r < 16; ++r) {
      for (int j = 0; j < 8; ++j) row.GetData()[j] = static_cast<BYTE>(r % 4 == 3 ? 0 : (r * 37 + j * 11) & 0xFF);
      EXPECT_EQ(ORVFILE_WriteRow(w, r, row, 8), 1);
    }
    EXPECT_EQ(ORVFILE_WriteRowlenInfo(w), 1);
    EXPECT_EQ(ORVFILE_CloseORV(w), 1);
    ORVFILE_DeleteHandle(w);
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    const std::pair<KGVINDEX, double> values[] = {
        {KGV_PIXEL_X, 16},   {KGV_PIXEL_Y, 64},          {KGV_RES_X, 4},   {KGV_RES_Y, 32},
        {KGV_WIDTH, 4},      {KGV_HEIGHT, 2},            {KGV_ENG_REPEAT_WIDTH, 4},
        {KGV_ENG_REPEAT_HEIGHT, 2},                      {KGV_ENG_REPEATS, 2},
        {KGV_ENG_RES_X, 8},  {KGV_ENG_RES_Y, 32},        {KGV_ENG_WIDTH, 3},
        {KGV_ENG_SPEED, 1.0}, {KGV_ENG_MODE, 0},         {KGV_ENDLESS, 0}};
    for (const auto& [index, value] : values) ORVFILE_SetParameter(h, index, value, WORD{1});
    handles_.push_back(h);
    return h;
  }
  CEngraveSetup Record(HORV file) const {
    CEngraveSetup s = MakeSetup({file});
    for (int i = 0; i < 256; ++i) s.DeviceGraph[i] = static_cast<BYTE>(i);
    s.dbCalibCircum = 640.0;  // the lens is calibrated
    s.lCalibSteps = 7777;
    return s;
  }

  SMASCHINENTYPE type_{2, 0, MASCHINENGRUPPE_ENGRAVER2, 1};
};

TEST_F(EngraverProtocolRunTest, EmulatedRunPrintsItsProtocolAndAStoppedOneNone) {
  const HORV file = Pattern();
  CEngraveSetup setup = Record(file);
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << ORVERROR_GetLastError();
  auto files = ProtocolFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(orvtest::IsStampedName(files[0].filename(), "-RUN.pdf")) << files[0];
  auto text = orvtest::PdfText(files[0]);
  ASSERT_TRUE(text);
  for (const std::string& expected : {std::string("Processprotocol"), home_.File("run.sep"),
                                      std::string("Engraving width:"), std::string("3.000"),
                                      std::string("Engraving width real:"), std::string("Page: 1 of 1")})
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  EXPECT_EQ(text->find("Raster width:"), std::string::npos);  // a separation file

  std::filesystem::remove(files[0]);
  enginetest::InstallPump([](int round) {
    if (round == 5) ORVLYXIO_UserAction(USERACTION_STOP);
  });
  setup = Record(file);
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2002u);
  EXPECT_TRUE(ProtocolFiles().empty());
}

// The values a printed row shows after its label, one per file in order.
std::vector<std::string> RowValues(const std::string& text, const std::string& label) {
  std::vector<std::string> values;
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const size_t end = text.find('\n', at);
    std::string value = text.substr(at + label.size(), end - at - label.size());
    value.erase(0, value.find_first_not_of(' '));
    values.push_back(value.substr(0, value.find("  ")));
  }
  return values;
}

// The material thickness enlarges the circumference once per run, not for
// every file; each file's head steps are its rows' advances, each rounded to
// a whole step with the rest carried to the next row.
TEST_F(EngraverProtocolRunTest, EveryFileShowsTheOneCircumferenceAndItsRoundedSteps) {
  // 25 rows at 7 per mm: a row is no whole number of steps, nor are all 25.
  const double width = 25.0 / 7.0;
  CEngraveSetup setup = Record(Pattern("first.sep"));
  setup.wFileCount = 2;
  setup.ahFiles[1] = Pattern("second.sep");
  for (int f = 0; f < 2; ++f) {
    ORVFILE_SetParameter(setup.ahFiles[f], KGV_ENG_RES_X, 7.0, WORD{1});
    ORVFILE_SetParameter(setup.ahFiles[f], KGV_ENG_WIDTH, width, WORD{1});
  }
  setup.dbThickness = 0.5;
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << ORVERROR_GetLastError();
  const auto files = ProtocolFiles();
  ASSERT_EQ(files.size(), 1u);
  const auto text = orvtest::PdfText(files[0]);
  ASSERT_TRUE(text);
  char repeat[64];
  std::snprintf(repeat, sizeof repeat, "%3.3f / %3.3f", 640.0, 640.0 + 2.0 * 3.14159265358979 * 0.5);
  EXPECT_EQ(RowValues(*text, "Repeat:"), (std::vector<std::string>{repeat, repeat})) << *text;

  const double ascent = ORVDEVIC_GetSpindleAscent();
  ASSERT_GT(ascent, 0.0);
  double rest = 0.0;
  unsigned rounded = 0;
  for (int row = 0; row < 25; ++row) {
    rest += 1.0 / 7.0;
    const auto steps = static_cast<unsigned>(rest / ascent + 0.5);
    rest -= steps * ascent;
    rounded += steps;
  }
  const auto truncated = static_cast<unsigned>(width / ascent);
  ASSERT_NE(rounded, truncated) << "the ascent must tell the two apart";
  const std::string steps = std::to_string(rounded);
  EXPECT_EQ(RowValues(*text, "Engraving width real:"), (std::vector<std::string>{steps, steps})) << *text;
}

}  // namespace
