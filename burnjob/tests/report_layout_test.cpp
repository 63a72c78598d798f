// Layout of the report writer on the fixed-metric device: rows per page,
// headings, paragraphs, tab stops, graphs and print-job names.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_report_device.h"
#include "report/easy_report.h"
#include "rigsetup/rigsetup.h"
#include "pdf_tools.h"
#include "test_home.h"
#include "winsys/print.h"

namespace {

using reporttest::DrawnText;
using reporttest::FakeFactory;
using reporttest::FakeLog;

// Title, width in characters of the data font, and alignment. On the fake a character is 20 wide,
// so 40, 30 and 20 give columns of 800, 600 and 400 units.
const SColumnDef kCols[] = {{"Entry:", 40, 0}, {"Value:", 30, 1}, {"Unit:", 20, 2}};

class ReportTest : public orvtest::HomeTest {
 protected:
  ReportTest() { report_.SetDeviceFactory(FakeFactory(log_)); }
  // The assertion leaves only this helper, not the test that called it; the failure is recorded
  // and the test goes on.
  void Begin() { ASSERT_TRUE(report_.BeginReport()); }
  // The lines one paragraph is cut into.
  std::vector<std::string> Paragraph(const std::string& text) {
    CEasyReport report;
    report.SetDeviceFactory(FakeFactory(log_));
    EXPECT_TRUE(report.BeginReport());
    // With no columns set, a text becomes a paragraph over the full printable width, broken into
    // lines.
    report.SetDataCols(nullptr, 0);
    const size_t before = report.GetElements().size();
    report.AtTab(0, text);
    std::vector<std::string> lines;
    // Elements up to "before" were there before the paragraph, which adds one text box per line.
    // The cast to a reference throws if something other than a text box turns up, so a wrong
    // element can't pass unnoticed.
    for (size_t i = before; i < report.GetElements().size(); ++i)
      lines.push_back(dynamic_cast<const CTextBox&>(*report.GetElements()[i]).GetText());
    return lines;
  }

  // Declared before the report and so destroyed after it: the report's device writes into this
  // log.
  FakeLog log_;
  CEasyReport report_;
};

// Rows start below the top margin, the report header and the page header;
// none may reach into the page footer above the bottom margin.
constexpr int kFirstY = 127 + 200 + 100;
// Lengths are tenths of a millimetre on a sheet of 2159 x 2794. Later pages lack the 200-unit
// company line, so their rows start at 227 instead of 427.
constexpr int kNextPageY = 127 + 100;
// The page footer begins at 2567; a row may end there but not below it.
constexpr int kRowLimit = 2794 - 127 - 100;
constexpr int kRow = 40;      // data font height of the fake
constexpr int kHeading = 40;  // caption font height, one line

TEST_F(ReportTest, RowsFillAPageUpToTheFooterAndGoOnBelowTheNextPageHeaderWithoutHeadings) {
  Begin();
  report_.SetDataCols(kCols, 3);
  // (2567 - 427 - 40) / 40 is 52.5, so 52 rows fit under the headings. The next page has no
  // headings and takes 2340 / 40 = 58.5, so 58. With ten more rows the report has 120 on three
  // pages.
  const int firstPage = (kRowLimit - kFirstY - kHeading) / kRow;  // 52
  const int secondPage = (kRowLimit - kNextPageY) / kRow;         // 58
  const int rows = firstPage + secondPage + 10;
  for (int i = 0; i < rows; ++i) {
    report_.AtTab(0, "row " + std::to_string(i));
    report_.NextRow();
  }
  ASSERT_TRUE(report_.Print());
  EXPECT_EQ(log_.pagesEnded, 3);

  auto rowAt = [&](int i) { return log_.Find("row " + std::to_string(i)); };
  ASSERT_TRUE(rowAt(0) && rowAt(firstPage - 1) && rowAt(firstPage) && rowAt(rows - 1));
  EXPECT_EQ(rowAt(0)->rect, (SReportRect{127, kFirstY + kHeading, 927, kFirstY + kHeading + kRow}));
  EXPECT_EQ(rowAt(firstPage - 1)->page, 0);
  EXPECT_LE(rowAt(firstPage - 1)->rect.bottom, kRowLimit);
  EXPECT_EQ(rowAt(firstPage)->page, 1);
  // Row 52 would have ended at 2587, below the limit, so it opens the second page directly under
  // the page header.
  EXPECT_EQ(rowAt(firstPage)->rect.top, kNextPageY);
  EXPECT_EQ(rowAt(firstPage + secondPage)->page, 2);
  const auto entries = log_.TextsOn(1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Entry:"), 0);
  const auto all = log_.TextsOn();
  EXPECT_EQ(std::count(all.begin(), all.end(), "Entry:"), 1);

  const DrawnText* footer = nullptr;
  // Comparing rfind at position 0 with 0 tests for a prefix. Pages count from 0 in the log and
  // from 1 in the printed text, so page 1 carries "Page: 2 of 3".
  for (const DrawnText& t : log_.texts)
    if (t.page == 1 && t.text.rfind("Page:", 0) == 0) footer = &t;
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->text, "Page: 2 of 3");
  EXPECT_EQ(footer->rect, (SReportRect{127, kRowLimit, 2032, kRowLimit + 100}));
  EXPECT_EQ(footer->align, REPORT_ALIGN_CENTRE);
}

// The page follows the device's sheet: on A4 the footer stands lower and the
// lines reach further right.
TEST_F(ReportTest, TheLayoutFollowsTheDevicesPaper) {
  log_ = FakeLog{};
  // The paper is changed before the device is opened. On 2100 x 2970 the footer runs from 2743 to
  // 2843 and the right margin stands at 1973.
  log_.paper = {2100, 2970};
  CEasyReport report;
  report.SetDeviceFactory(FakeFactory(log_));
  ASSERT_TRUE(report.BeginReport());
  ASSERT_TRUE(report.Print());
  const DrawnText* footer = log_.Find("Page: 1 of 1");
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->rect, (SReportRect{127, 2970 - 127 - 100, 2100 - 127, 2970 - 127}));
}

TEST_F(ReportTest, HeadersCarryCompanyTitleAndDateInTheSetupLanguage) {
  rigsetup::SetLanguage(LANGUAGE_GERMAN);
  report_.SetCompanyName("Druckerei Nord");
  report_.SetReportTitle("Gravur-Protokoll");
  Begin();
  EXPECT_EQ(report_.GetDateText().rfind("Datum/Zeit: ", 0), 0u) << report_.GetDateText();
  ASSERT_TRUE(report_.Print());
  const DrawnText* company = log_.Find("Druckerei Nord");
  ASSERT_TRUE(company);
  EXPECT_EQ(company->rect, (SReportRect{127, 127, 2032, 327}));
  EXPECT_EQ(company->align, REPORT_ALIGN_CENTRE);
  EXPECT_EQ(company->font, CEasyReport::FONT_TITLE);
  const DrawnText* title = log_.Find("Gravur-Protokoll");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->rect, (SReportRect{127, 327, 2032, 427}));
  EXPECT_EQ(title->font, CEasyReport::FONT_CAPTION);
  // Title and date are separate texts at the same height, so RowOf returns them together as one
  // row.
  EXPECT_EQ(log_.RowOf("Gravur-Protokoll"), (std::vector<std::string>{"Gravur-Protokoll", report_.GetDateText()}));
  EXPECT_TRUE(std::any_of(log_.lines.begin(), log_.lines.end(), [](const reporttest::DrawnLine& l) {
    return l.y0 == 417 && l.y1 == 417 && l.x0 == 127 && l.x1 == 2032 && l.pen == 2;
  }));
  EXPECT_EQ(log_.TextsOn(0).back(), "Page: 1 of 1");

  CEasyReport english;
  english.SetDeviceFactory(FakeFactory(log_));
  // The report object was built while German was set, yet its date label must be English: the
  // language that counts is the one in force when the report begins.
  rigsetup::SetLanguage(LANGUAGE_ENGLISH);
  ASSERT_TRUE(english.BeginReport());
  EXPECT_EQ(english.GetDateText().rfind("Date/Time: ", 0), 0u);
}

TEST_F(ReportTest, ParagraphLinesBreakAtTheLastBlankAndCutLongWords) {
  // The fake's data font is 20 wide: 95 characters fill the 1905 printable units.
  const std::string a90(90, 'a'), a95(95, 'a'), x200(200, 'x');
  std::string umlauts;
  // Each umlaut is two bytes in UTF-8, so 95 of them are 190 bytes but only 95 characters.
  for (int i = 0; i < 95; ++i) umlauts += "\xc3\xa4";
  // A line holds 1905 / 20 = 95 characters. A break at a blank drops the blank, and that blank may
  // be the 96th character. A word with no blank to break at is cut at 94, so 200 characters give
  // 94, 94 and 12. The umlaut text has 96 characters and is also cut after 94, which is 188 bytes;
  // a cut counted in bytes could split a character.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"last blank", a90 + " bbbbbbbbbb", {a90, "bbbbbbbbbb"}},
      {"exact fit", a95 + " b", {a95, "b"}},
      {"long word", x200, {std::string(94, 'x'), std::string(94, 'x'), std::string(12, 'x')}},
      {"characters, not bytes", umlauts + "x", {umlauts.substr(0, 188), "\xc3\xa4x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Paragraph(c.text), c.lines) << c.name;
}

TEST_F(ReportTest, ParagraphOnADeviceThatFitsOneCharacterOrNoneStillEnds) {
  // A width of 1905 leaves room for one character and 5000 for none. Each line must still take at
  // least one, or the cutting would not advance and the loop would not end.
  for (int width : {1905, 5000}) {
    log_ = FakeLog{};
    log_.metrics[CEasyReport::FONT_DATA].averageWidth = width;
    CEasyReport report;
    report.SetDeviceFactory(FakeFactory(log_));
    ASSERT_TRUE(report.BeginReport());
    report.SetDataCols(nullptr, 0);
    report.AtTab(0, "ab c");
    ASSERT_TRUE(report.Print());
    const auto texts = log_.TextsOn(0);
    // Company, title and date are drawn first, so the paragraph starts at the fourth text. The
    // blank between "b" and "c" yields no line of its own.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.begin() + 6),
              (std::vector<std::string>{"a", "b", "c"}))
        << width;
  }
}

TEST_F(ReportTest, ParagraphEjectsAPageBeforeALineThatWouldReachTheFooter) {
  Begin();
  report_.SetDataCols(nullptr, 0);
  std::string text;
  // From line10 on, a word is 4 + 2 + 89 = 95 characters and fills a line; the shorter ones have
  // 94. No two fit together, so each word is one line.
  for (int i = 0; i < 60; ++i) text += "line" + std::to_string(i) + std::string(95 - 6, '-') + " ";
  report_.AtTab(0, text);
  // The count is of pages already ejected, not of pages begun: it is 0 on the first page and 1
  // once the paragraph has crossed to the second.
  EXPECT_EQ(report_.GetPageCount(), 1);
  ASSERT_TRUE(report_.Print());
  const DrawnText* first = log_.Find("line53" + std::string(89, '-'));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->page, 1);
  EXPECT_EQ(first->rect.top, kNextPageY);
  EXPECT_EQ(log_.Find("line52" + std::string(89, '-'))->rect.bottom, kFirstY + 53 * kRow);
}

TEST_F(ReportTest, TabStopsHeadingHeightAndCellsBeyondTheLastColumn) {
  Begin();
  const SColumnDef twoLines[] = {{"Entry:", 40, 0}, {"Value\n(mm):", 30, 1}, {"Unit:", 20, 3}};
  report_.SetDataCols(twoLines, 3);
  // There is one stop more than there are columns: the last, 1527 + 20 * 20 = 1927, is the right
  // edge of the last column.
  EXPECT_EQ(report_.GetTabStops(), (std::vector<int>{127, 927, 1527, 1927}));
  // The tallest title sets the height of the whole heading row, so one title of two lines makes it
  // 80.
  EXPECT_EQ(report_.GetHeadingHeight(), 2 * kHeading);
  const int y = kFirstY + 2 * kHeading;
  // A column number past the end falls back to the last column, keeping its left edge and
  // alignment, but the cell reaches to the right margin at 2032 instead of the column's own edge
  // at 1927.
  struct Cell {
    int column;
    const char* text;
    SReportRect rect;
    int align;
  } cells[] = {
      {1, "value", {927, y, 1527, y + kRow}, 1},
      {2, "unit", {1527, y, 1927, y + kRow}, 3},
      {7, "beyond", {1527, y, 2032, y + kRow}, 3},
  };
  for (const Cell& c : cells) report_.AtTab(c.column, c.text);
  const SColumnDef one[] = {{"Filename:", 90, 0}};
  report_.NextRow();
  report_.SetDataCols(one, 1);
  report_.AtTab(3, "only one column");
  ASSERT_TRUE(report_.Print());
  for (const Cell& c : cells) {
    const DrawnText* t = log_.Find(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->rect, c.rect) << c.text;
    EXPECT_EQ(t->align, c.align) << c.text;
  }
  const DrawnText* heading = log_.Find("Value\n(mm):");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->rect, (SReportRect{927, kFirstY, 1527, kFirstY + 2 * kHeading}));
  // NextRow leaves the row at 507 for 547, where the new one-line heading takes 40 units, so the
  // text starts at 587.
  const int y2 = y + kRow + kHeading;
  EXPECT_EQ(log_.Find("only one column")->rect, (SReportRect{127, y2, 2032, y2 + kRow}));
}

TEST_F(ReportTest, HeadingsThatWouldNotFitWithARowGoToTheNextPage) {
  Begin();
  report_.SetDataCols(nullptr, 0);
  while (report_.GetCurrentY() + kHeading + kRow <= kRowLimit - kRow) report_.NextRow();
  report_.NextRow();  // the last row that fits under the limit with nothing else
  ASSERT_EQ(report_.GetPageCount(), 0);
  // The rows above stop at y = 2507. The headings alone would end at 2547 and still fit, but with
  // one row below them they need 2587, so headings and row move together.
  report_.SetDataCols(kCols, 3);
  report_.AtTab(0, "first");
  ASSERT_TRUE(report_.Print());
  EXPECT_EQ(log_.Find("Entry:")->page, 1);
  EXPECT_EQ(log_.Find("Entry:")->rect.top, kNextPageY);
  EXPECT_EQ(log_.Find("first")->rect.top, kNextPageY + kHeading);
}

TEST_F(ReportTest, AddGraphTakesItsRectangleOrTheNextPage) {
  Begin();
  std::vector<BYTE> ramp(255);
  for (int i = 0; i < 255; ++i) ramp[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  report_.AddGraph(ramp.data(), 255);
  // As wide as the text.
  EXPECT_EQ(report_.GetElements().back()->GetRect(), (SReportRect{127, kFirstY, 2159 - 127, kFirstY + 600}));
  EXPECT_EQ(report_.GetCurrentY(), kFirstY + 600);
  // Taking the columns away lets the following rows advance the position by plain row heights,
  // without headings in between.
  report_.SetDataCols(nullptr, 0);
  // Like a row, a graph never reaches into the page footer.
  while (report_.GetCurrentY() + 600 <= kRowLimit) report_.NextRow();
  const int pages = report_.GetPageCount();
  // The loop stops at y = 1987, where a graph of 600 would end at 2587, below the limit of 2567.
  // It isn't shrunk or split but placed at the top of the next page.
  report_.AddGraph(ramp.data(), 255);
  EXPECT_EQ(report_.GetPageCount(), pages + 1);
  EXPECT_EQ(report_.GetElements().back()->GetRect().top, kNextPageY);
  const auto& graph = dynamic_cast<const CRasterGraph&>(*report_.GetElements().back());
  ASSERT_EQ(graph.GetPoints().size(), 255u);
  // Points are stored as percent of 255: 51 / 255 is 20 %.
  EXPECT_NEAR(graph.GetPoints()[51], 20.0, 1e-9);
}

TEST_F(ReportTest, RasterGraphDrawsFrameGridLabelsAndCurveAndWithoutPointsOnlyTheGrid) {
  std::vector<BYTE> ramp(255);
  for (int i = 0; i < 255; ++i) ramp[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  for (int count : {255, 0}) {
    log_ = FakeLog{};
    CEasyReport report;
    report.SetDeviceFactory(FakeFactory(log_));
    ASSERT_TRUE(report.BeginReport());
    report.AddGraph(ramp.data(), count);
    ASSERT_TRUE(report.Print());
    // Header lines come first; the graph's lines follow the page header line.
    const size_t headerLines = 1;
    // One more line is drawn after the graph and is left off at the end, so that only the graph's
    // own lines are counted.
    std::vector<reporttest::DrawnLine> lines(log_.lines.begin() + headerLines, log_.lines.end() - 1);
    std::vector<std::string> texts = log_.TextsOn(0);
    texts.erase(texts.begin(), texts.begin() + 3);  // company, title, date
    texts.pop_back();  // the page number
    // Frame 4, grid 10 + 10, curve one line per point.
    EXPECT_EQ(lines.size(), 24u + static_cast<size_t>(count)) << count;
    // The labels take four characters and a gap of 3 on the left and a row of 40 below, so the
    // plot spans x 210 to 1992 and y 427 to 987.
    const int left = 127 + 4 * 20 + 3, right = 2159 - 127 - 40, bottom = kFirstY + 600 - kRow;
    EXPECT_EQ(lines[0].x0, left);
    EXPECT_EQ(lines[0].y0, kFirstY);
    EXPECT_EQ(lines[0].x1, right);
    EXPECT_EQ(lines[2].y0, bottom);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "100%"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "10%"), 1);
    if (count == 0) {
      EXPECT_EQ(texts.size(), 10u);
      // Without points there is no curve, and lines[24] below would lie past the end.
      continue;
    }
    EXPECT_EQ(texts.size(), 21u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0.0%"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "49.8%"), 1);  // entry 127 at 50 %
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "99.6%"), 1);  // the last entry at the right edge
    const auto& curveStart = lines[24];
    EXPECT_EQ(curveStart.x0, left);
    EXPECT_EQ(curveStart.y0, bottom);
    // The axis spans 255 steps but the last index is 254, so the curve ends at 210 + 1775 = 1985,
    // short of the frame at 1992. Its height is 254 / 255 of 560, cut to 557, which gives y = 430.
    EXPECT_EQ(lines.back().x1, left + 254 * (right - left) / 255);
    EXPECT_EQ(lines.back().y1, bottom - static_cast<int>(254 * (1.0 / 255.0) * 100.0 * (bottom - kFirstY) / 100.0));
  }
}

// The whole name without its extension: the job is found by its pattern's name.
TEST_F(ReportTest, PrintJobNameIsTheWholeNameWithoutItsExtension) {
  // Only the last dot starts the extension, so TWO.DOTS keeps its first. An empty name gets the
  // default title, while "." is a name whose remaining part is empty and stays empty.
  struct Case {
    std::string name, job;
  } cases[] = {{"A.SEP", "A"},
               {"DEMO_SCREEN.SEP", "DEMO_SCREEN"},
               {"TWO.DOTS.GRT", "TWO.DOTS"},
               {"NOEXT", "NOEXT"},
               {"", "Print Report"},
               {".", ""},
               {"M\xc3\x9c.\xc3\x9c", "M\xc3\x9c"}};
  for (const Case& c : cases) {
    log_ = FakeLog{};
    CEasyReport report;
    report.SetDeviceFactory(FakeFactory(log_));
    report.SetPrintJobName(c.name);
    ASSERT_TRUE(report.BeginReport());
    ASSERT_TRUE(report.Print());
    EXPECT_EQ(log_.docName, c.job) << c.name;
    // Print also closes the report, so it has to be begun again before more can be added.
    EXPECT_FALSE(report.IsBegun());
  }
}

TEST_F(ReportTest, BeginReportFailsWithoutADeviceAndIsDoneOnlyOnce) {
  CEasyReport none;
  none.SetDeviceFactory([](std::string* error) -> std::unique_ptr<CReportDevice> {
    *error = "folder not writable";
    return nullptr;
  });
  EXPECT_FALSE(none.BeginReport());
  EXPECT_FALSE(none.IsBegun());
  EXPECT_FALSE(none.Print());

  Begin();
  Begin();
  // A second begin on an open report succeeds without asking for another device.
  EXPECT_EQ(log_.opened, 1);
  // When the document can't be finished, Print fails but still ends the report.
  log_.endDocResult = false;
  EXPECT_FALSE(report_.Print());
  EXPECT_FALSE(report_.IsBegun());
}

TEST_F(ReportTest, ThreePageReportOnThePrintTargetReadsBackFromItsPdf) {
  CEasyReport report;  // the print target, not the fake
  report.SetReportTitle("Processprotocol");
  report.SetPrintJobName("LONG.SEP");
  ASSERT_TRUE(report.BeginReport());
  report.SetDataCols(kCols, 3);
  // The row height comes from the report because real fonts differ from the fake's. The count is
  // for a later page; the first holds fewer, so twice that number plus five reaches a third page.
  const int rowsPerPage = (kRowLimit - kNextPageY) / report.GetRowHeight();
  for (int i = 0; i < 2 * rowsPerPage + 5; ++i) {
    report.AtTab(0, "row " + std::to_string(i));
    report.AtTab(2, "mm");
    report.NextRow();
  }
  ASSERT_TRUE(report.Print());
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(winsys::ProtocolFolder())) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_TRUE(orvtest::IsStampedName(pdfs[0].filename(), "-LONG.pdf")) << pdfs[0];
  EXPECT_EQ(orvtest::PdfPageCount(pdfs[0]), 3);
  auto text = orvtest::PdfText(pdfs[0]);
  ASSERT_TRUE(text);
  for (const char* expected : {"Veldmark", "Processprotocol", "Entry:", "row 0", "Page: 1 of 3", "Page: 3 of 3"})
    EXPECT_NE(text->find(expected), std::string::npos) << expected;
}

}  // namespace
