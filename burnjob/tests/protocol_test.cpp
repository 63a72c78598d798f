// The engraving protocol: its rows on the fixed-metric device, its units and
// languages, its blocks per file type, and the run that prints it as a PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_report_device.h"
#include "faultbook/faultbook.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "report/easy_report.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "pdf_tools.h"
#include "winsys/print.h"
#include "winsys/winsys.h"

namespace fs = std::filesystem;

namespace {

using enginetest::EngineTest;
using enginetest::TheScript;
using reporttest::FakeFactory;
using reporttest::DrawnText;
using reporttest::FakeLog;
using Row = std::vector<std::string>;

// The file values an engine holds when a file ends.
struct FileValues {
  WORD fileType = FT_GRT;
  bool threePlane = false;
  double repeatWidth = 320.0;
  double repeatHeight = 640.0;
  double resX = 40.0;
  double resY = 40.0;
  double engBegin = 12.5;
  double engWidth = 254.0;
  WORD repeats = 2;
  DWORD totalSteps = 5080;
  std::string remark;
  std::string longRemark;
  std::string rasterPath = "/data/raster/tile.pgm";
};

class ProtocolEngine : public enginetest::TestEngine {
 public:
  // The values go straight into the engine's members, so no engraving has to run before the
  // protocol calls. A null log leaves the report's own device factory in place: the test then
  // installs one itself or gets a real PDF. A log that is passed in must outlive the engine,
  // because the device made by the factory writes into it.
  ProtocolEngine(FakeLog* log, HORV file, const FileValues& v) : m_threePlane(v.threePlane) {
    if (log) GetReport().SetDeviceFactory(FakeFactory(*log));
    m_hCurrentFile = file;
    m_wFileType = v.fileType;
    m_dbRepeatWidth = v.repeatWidth;
    m_dbRepeatHeight = v.repeatHeight;
    m_dbResX = v.resX;
    m_dbResY = v.resY;
    m_dbEngBegin = v.engBegin;
    m_dbEngWidth = v.engWidth;
    m_wRepeats = v.repeats;
    m_dwTotalSteps = v.totalSteps;
    orv::CopyText(m_szRemark, v.remark);
    orv::CopyText(m_szLongRemark, v.longRemark);
    orv::CopyText(m_OnFlyData.szRasterPath, v.rasterPath);
  }
  // Answers from the test's values, so the three-plane case needs no file that really holds three
  // planes.
  BOOL IsThreePlaneFile() override { return m_threePlane; }

 private:
  BOOL m_threePlane;
};

// Records each message and replies with the request's own default answer, so no test waits for an
// operator. The sink is registered by address and lives on the test's stack, so it has to be
// unregistered before the test returns.
struct ShownCodes : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override {
    codes.push_back(r.code);
    texts.push_back(r.text);
    return r.defaultAnswer;
  }
  std::vector<DWORD> codes;
  std::vector<std::string> texts;
};

class ProtocolTest : public EngineTest {
 protected:
  ProtocolTest() {
    // With this value at 0 the three protocol calls succeed without doing anything, so the fixture
    // switches it on. The test of the switched-off case sets it back to 0.0 in its body.
    HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1.0);
    CEngraveSetup& s = *burnjob::EngineSetup();
    s.dbStartPosX = 20.0;
    s.dbThickness = 0.0225;
    // The circumference grows by 2 * pi * thickness: 2 * 3.14159 * 0.0225 is 0.141, which gives
    // the 640.141 printed beside the plain repeat of 640.000.
    s.dbUmfang = 640.0 + 2.0 * 3.14159265359 * s.dbThickness;  // as the run leaves it
    burnjob::CurrentSpeedMS() = 1.5;
  }
  HORV File(const char* name = "/jobs/a.grt") {
    HORV h = MakeFile(254.0, 40.0);
    ORVFILE_SetParameter(h, KGV_FILENAME, name, WORD{1});
    return h;
  }
  // Header, one entry and the print of one file on the fake device.
  FakeLog Protocol(const FileValues& v, HORV h = 0) {
    // The log is returned by value and Find gives pointers into it, so a caller that keeps such a
    // pointer must also keep the log in a variable.
    FakeLog log;
    // A handle of 0 stands for "no file given" and makes a new one under the default name.
    ProtocolEngine engine(&log, h ? h : File(), v);
    EXPECT_EQ(engine.ProtocolHeader(), TRUE);
    EXPECT_EQ(engine.ProtocolEntry(), TRUE);
    EXPECT_EQ(engine.ProtocolPrint(), TRUE);
    return log;
  }
};

TEST_F(ProtocolTest, GermanRowsShowTheRepeatWithAndWithoutTheThickness) {
  rigsetup::SetLanguage(LANGUAGE_GERMAN);
  FakeLog log = Protocol({});
  EXPECT_NE(log.Find("Gravur-Protokoll"), nullptr);
  EXPECT_NE(log.Find("Veldmark"), nullptr);
  EXPECT_EQ(log.RowOf("Startposition:"), (Row{"Startposition:", "20.000", "mm"}));
  // The file name's heading and the path are two rows of one cell, not a label and a value side by
  // side, hence the separate checks.
  EXPECT_EQ(log.RowOf("Dateiname:"), (Row{"Dateiname:"}));
  EXPECT_EQ(log.RowOf("/jobs/a.grt"), (Row{"/jobs/a.grt"}));
  EXPECT_EQ(log.RowOf("Rapport:"), (Row{"Rapport:", "640.000 / 640.141", "mm"}));
  // 0.0225 has no exact binary form and lies just under the half, so three decimals give 0.022 and
  // not 0.023.
  EXPECT_EQ(log.RowOf("Materialst\xc3\xa4rke:"), (Row{"Materialst\xc3\xa4rke:", "0.022", "mm"}));
  EXPECT_EQ(log.RowOf("Rapporth\xc3\xb6he:"), (Row{"Rapporth\xc3\xb6he:", "640.000", "mm"}));
  EXPECT_EQ(log.RowOf("Geschwindigkeit:"), (Row{"Geschwindigkeit:", "1.500", "m/s"}));
  EXPECT_EQ(log.RowOf("Rapp./Umfang:"), (Row{"Rapp./Umfang:", "2", "x"}));
  // The literal is split because a hex escape takes as many hex digits as follow: without the
  // break, the "e" of "erung" would become part of \x9f.
  EXPECT_NE(log.Find("Vergr\xc3\xb6\xc3\x9f" "erung:"), nullptr);
  EXPECT_NE(log.Find("Bemerkungen:"), nullptr);
  EXPECT_NE(log.Find("Wert:"), nullptr);
  EXPECT_EQ(log.Find("Endlos"), nullptr);
  EXPECT_EQ(log.docName, "A");  // "A.GRT" without its extension
  EXPECT_EQ(log.RowOf("Gravur Ist-Breite:"), (Row{"Gravur Ist-Breite:", "5080", "steps"}));
  const double ascent = ORVDEVIC_GetSpindleAscent();
  // The ascent is the divisor of the expected step count below. The cast there drops the fraction,
  // so the row must show truncated steps, not rounded ones.
  ASSERT_GT(ascent, 0.0);
  EXPECT_EQ(log.RowOf("Gravur Soll-Breite:"),
            (Row{"Gravur Soll-Breite:", std::to_string(static_cast<unsigned>(254.0 / ascent)), "steps"}));
}

TEST_F(ProtocolTest, UnitsFollowTheSetup) {
  // The same file values appear in three unit sets. 254 mm / 25.4 is 10 inch, 40 p/mm * 25.4 is
  // 1016 dpi, 1000 / 40 is 25 micrometres, and 1.5 m/s is 150 cm/s, which is padded to four places
  // and so starts with a blank.
  struct Case {
    bool mm;
    int resolution;
    bool mps;
    Row width, hres, speed;
  } cases[] = {
      {true, RESOLUTION_PIXEL_PER_MM, true, {"254.000", "mm"}, {"40.000", "p/mm"}, {"1.500", "m/s"}},
      {false, RESOLUTION_DPI, false, {"10.000", "inch"}, {"1016.000", "dpi"}, {" 150", "cm/s"}},
      {true, RESOLUTION_MICROMETRE, true, {"254.000", "mm"}, {"25.000", "\xc2\xb5m"}, {"1.500", "m/s"}},
  };
  for (const Case& c : cases) {
    rigsetup::SetMeasureMM(c.mm);
    rigsetup::SetResolutionUnit(c.resolution);
    rigsetup::SetDrumSpeedMPS(c.mps);
    FakeLog log = Protocol({});
    // Drops the label and keeps value and unit. A row that doesn't have three cells is returned
    // whole, so a failed comparison shows what was really printed.
    auto tail = [&](const char* label) {
      Row r = log.RowOf(label);
      return r.size() == 3 ? Row{r[1], r[2]} : r;
    };
    EXPECT_EQ(tail("Engraving width:"), c.width) << c.resolution;
    EXPECT_EQ(tail("H-res:"), c.hres) << c.resolution;
    EXPECT_EQ(tail("Engraving speed:"), c.speed) << c.resolution;
  }
  // No pixel size for a resolution of 0.
  FileValues zero;
  // The micrometre unit is still set from the last case of the loop. There the value is 1000 /
  // resolution, so a 0 must be caught before the division; the row then shows 0.000.
  zero.resY = 0.0;
  EXPECT_EQ(Protocol(zero).RowOf("V-res:"), (Row{"V-res:", "0.000", "\xc2\xb5m"}));
}

TEST_F(ProtocolTest, RasterBlockAndGraphDependOnTheFileType) {
  // A separation gets neither block, and a three-plane file gets the graph without the raster
  // rows. Otherwise both appear, and the raster type picks the extra row: 0 prints the threshold,
  // 7 the raster's path. A null extraRow means there is no such row to look for.
  struct Case {
    const char* name;
    WORD type;
    bool threePlane;
    WORD rasterType;
    bool rasterBlock, graph;
    const char* extraRow;
  } cases[] = {
      {"separation", FT_SEP, false, 0, false, false, nullptr},
      {"three-plane", FT_GRT, true, 0, false, true, nullptr},
      {"two-level grey", FT_GRT, false, 0, true, true, "TwoLevel value:"},
      {"user raster", FT_G08, false, 7, true, true, "Raster filename:"},
  };
  for (const Case& c : cases) {
    HORV h = File();
    ORVFILE_SetParameter(h, KGV_RASTER_TYPE, c.rasterType, WORD{1});
    ORVFILE_SetParameter(h, KGV_RASTER_THRESHOLD, WORD{128}, WORD{1});
    // Each entry equals its index, so a printed label reveals which entry it came from: entry 254
    // reads 254 / 255 = 99.6%.
    for (WORD i = 0; i < 256; ++i) ORVFILE_SetRastergraph(h, i, i, WORD{1});
    FileValues v;
    v.fileType = c.type;
    v.threePlane = c.threePlane;
    FakeLog log = Protocol(v, h);
    EXPECT_EQ(log.Find("Raster width:") != nullptr, c.rasterBlock) << c.name;
    EXPECT_EQ(log.Find("Graph:") != nullptr, c.graph) << c.name;
    // The graph's last value label: entry 254 of the file's graph.
    EXPECT_EQ(log.Find("99.6%") != nullptr, c.graph) << c.name;
    if (c.extraRow) {
      EXPECT_NE(log.Find(c.extraRow), nullptr) << c.name;
    }
    // The three-plane case has raster type 0 too, so the type alone doesn't tell whether the
    // raster rows are expected.
    if (c.rasterType == 0 && c.rasterBlock) {
      EXPECT_EQ(log.RowOf("Raster mode:"), (Row{"Raster mode:", "2Level", "shape"}));
    }
    if (c.rasterType == 7) {
      // The unit of a path is an empty cell that is still drawn, so the row has three cells.
      EXPECT_EQ(log.RowOf("Raster filename:"), (Row{"Raster filename:", "/data/raster/tile.pgm", ""}));
      EXPECT_EQ(log.Find("TwoLevel value:"), nullptr);
    }
  }
}

// Wherever the file's block starts on a page, a label is printed on the
// page of what it names: the file's heading, the graph, the first line of the
// remarks.
TEST_F(ProtocolTest, ALabelStaysOnThePageOfWhatItNames) {
  FileValues v;
  v.fileType = FT_GRT;
  v.remark = "short note";
  HORV h = File();
  for (WORD i = 0; i < 256; ++i) ORVFILE_SetRastergraph(h, i, i, WORD{1});
  std::set<int> graphPages;
  // From y = 427 to the footer at 2567 a first page has room for at most 53 rows of 40. Seventy
  // starting points therefore move the file's block past the end of that page, and its labels meet
  // the page break at different places.
  for (int before = 0; before < 70; ++before) {
    SCOPED_TRACE(std::to_string(before) + " rows before the file");
    FakeLog log;
    ProtocolEngine engine(&log, h, v);
    ASSERT_EQ(engine.ProtocolHeader(), TRUE);
    for (int r = 0; r < before; ++r) engine.GetReport().NextRow();
    ASSERT_EQ(engine.ProtocolEntry(), TRUE);
    ASSERT_EQ(engine.ProtocolPrint(), TRUE);
    const DrawnText *graph = log.Find("Graph:"), *lastValue = log.Find("99.6%");
    const DrawnText *remarks = log.Find("Remarks:"), *note = log.Find("short note");
    const DrawnText *heading = log.Find("Filename:"), *path = log.Find("/jobs/a.grt"), *repeat = log.Find("Repeat:");
    // The pages are read through these pointers below, so a text that wasn't found has to end the
    // test here.
    ASSERT_TRUE(graph && lastValue && remarks && note && heading && path && repeat);
    EXPECT_EQ(heading->page, path->page);
    EXPECT_EQ(heading->page, repeat->page) << "the file's heading with its first value";
    EXPECT_EQ(graph->page, lastValue->page);
    EXPECT_EQ(remarks->page, note->page);
    graphPages.insert(graph->page);
  }
  // Guards the test itself: if the graph stayed on one page for all 70 starts, the checks above
  // would hold without a page break having been tried.
  EXPECT_GT(graphPages.size(), 1u) << "the graph moves to the next page somewhere in between";
}

TEST_F(ProtocolTest, LongRemarkIsPrintedLineByLineOnlyForLayerFiles) {
  FileValues v;
  v.remark = "short note";
  // The breaks are one CR LF and one lone CR. The pair must count as a single break, since the
  // second line is expected exactly one font height below the first.
  v.longRemark = "first line\r\n   second line\rthird";
  for (WORD type : {WORD{FT_LYR}, WORD{FT_GRT}}) {
    v.fileType = type;
    FakeLog log = Protocol(v);
    const bool layer = type == FT_LYR;
    EXPECT_NE(log.Find("short note"), nullptr) << type;
    EXPECT_EQ(log.Find("first line") != nullptr, layer) << type;
    EXPECT_EQ(log.Find("second line") != nullptr, layer) << type;
    EXPECT_EQ(log.Find("third") != nullptr, layer) << type;
    if (layer) {
      EXPECT_EQ(log.Find("second line")->rect.top, log.Find("first line")->rect.top + log.metrics[2].height);
    }
  }
}

TEST_F(ProtocolTest, WithoutTheSetupValueNothingIsPrintedOrOpened) {
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 0.0);
  FakeLog log;
  ProtocolEngine engine(&log, File(), {});
  // Switched off is not a failure: the calls return TRUE, so a caller that stops on FALSE carries
  // on.
  EXPECT_EQ(engine.ProtocolHeader(), TRUE);
  EXPECT_EQ(engine.ProtocolEntry(), TRUE);
  EXPECT_EQ(engine.ProtocolPrint(), TRUE);
  EXPECT_EQ(log.opened, 0);
  EXPECT_FALSE(fs::exists(winsys::ProtocolFolder()));
}

TEST_F(ProtocolTest, HeaderThatCannotStartTheReportShows4924) {
  ShownCodes shown;
  faultbook::SetMessageSink(&shown);
  ProtocolEngine engine(nullptr, File(), {});
  // A factory that yields no device makes the report's start fail, which is the failure the header
  // has to turn into an error and a message.
  engine.GetReport().SetDeviceFactory([](std::string*) { return std::unique_ptr<CReportDevice>(); });
  EXPECT_EQ(engine.ProtocolHeader(), FALSE);
  // Unregistered before the checks, so the engine library holds no pointer to the sink once the
  // test ends.
  faultbook::SetMessageSink(nullptr);
  EXPECT_EQ(ORVERROR_GetLastError(), 4924u);
  EXPECT_EQ(shown.codes, (std::vector<DWORD>{4924}));
}

TEST_F(ProtocolTest, ProtocolReadsBackFromItsPdf) {
  rigsetup::SetLanguage(LANGUAGE_GERMAN);
  rigsetup::SetResolutionUnit(RESOLUTION_MICROMETRE);
  ProtocolEngine engine(nullptr, File(), {});
  ASSERT_EQ(engine.ProtocolHeader(), TRUE);
  ASSERT_EQ(engine.ProtocolEntry(), TRUE);
  ASSERT_EQ(engine.ProtocolPrint(), TRUE);
  std::vector<fs::path> pdfs;
  for (const auto& e : fs::directory_iterator(winsys::ProtocolFolder())) pdfs.push_back(e.path());
  // The folder must hold exactly this run's file; the assertion also protects the access to
  // pdfs[0].
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].extension(), ".pdf");
  EXPECT_TRUE(orvtest::IsStampedName(pdfs[0].filename(), "-A.pdf")) << pdfs[0];
  EXPECT_EQ(orvtest::PdfPageCount(pdfs[0]), 1);
  auto text = orvtest::PdfText(pdfs[0]);
  ASSERT_TRUE(text);
  for (const char* expected : {"Gravur-Protokoll", "Rapport:", "640.000 / 640.141", "Materialst\xc3\xa4rke",
                               "\xc2\xb5m", "Page: 1 of 1", "/jobs/a.grt", "Datum/Zeit:"})
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  EXPECT_NE(ORVERROR_GetLastError(), 4924u);
}

TEST_F(ProtocolTest, APrinterThatRefusesKeepsThePdfAndOnlyWarns) {
  struct Refusing : winsys::PrinterBackend {
    // Naming a destination makes the print step go ahead and call PrintFile, whose refusal is what
    // the test is after.
    std::optional<std::string> DefaultDestination() override { return "Office"; }
    bool PrintFile(const std::string&, const std::string& path, const std::string& title,
                   std::string* error) override {
      seen.emplace_back(path, title);
      *error = "paper jam";
      return false;
    }
    std::vector<std::pair<std::string, std::string>> seen;
  } printer;
  winsys::SetPrinterBackend(&printer);
  ShownCodes shown;
  faultbook::SetMessageSink(&shown);
  ProtocolEngine engine(nullptr, File("/jobs/A.SEP"), {});
  ASSERT_EQ(engine.ProtocolHeader(), TRUE);
  ASSERT_EQ(engine.ProtocolEntry(), TRUE);
  // The PDF is already written when the printer refuses, so the call still succeeds. The refusal
  // appears as a message carrying the printer's own text and leaves no error set.
  EXPECT_EQ(engine.ProtocolPrint(), TRUE);
  faultbook::SetMessageSink(nullptr);
  ASSERT_EQ(printer.seen.size(), 1u);
  EXPECT_EQ(printer.seen[0].second, "A");
  EXPECT_TRUE(fs::exists(printer.seen[0].first));
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_NE(shown.texts[0].find("written but not printed"), std::string::npos) << shown.texts[0];
  EXPECT_NE(shown.texts[0].find("paper jam"), std::string::npos) << shown.texts[0];
  EXPECT_FALSE(ORVERROR_IsError());
}

}  // namespace
