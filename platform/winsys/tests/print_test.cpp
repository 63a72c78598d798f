/*
 * Drives printing from opening a job through drawing to the finished PDF, then reads the file back
 * with the pdf_tools helpers so that the job's own report is checked against the result. A job is
 * opened, may be drawn on, has its pages ended and is finished; the result tells separately
 * whether the file was written and whether a printer took it. Tests that open jobs share a fixture
 * with its own home folder, where the protocol folder lies. The printer is one shared backend
 * pointer, which two tests aim at a recording fake.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "pdf_tools.h"
#include "test_home.h"
#include "winsys/print.h"
#include "winsys/winsys.h"

namespace fs = std::filesystem;

namespace {

// Answers with whatever the test put into its fields and notes the jobs handed to it. An empty
// destination stands for a system with no default printer.
struct RecordingPrinter final : winsys::PrinterBackend {
  std::optional<std::string> destination;
  bool accept = true;
  std::vector<std::pair<std::string, std::string>> jobs;  // path, title
  std::optional<std::string> media;
  std::optional<std::string> DefaultDestination() override { return destination; }
  std::optional<std::string> DefaultMedia() override { return media; }
  bool PrintFile(const std::string& dest, const std::string& path, const std::string& title,
                 std::string* error) override {
    // The dereference relies on a job being handed over only after DefaultDestination gave a name.
    EXPECT_EQ(dest, *destination);
    // The job is noted before the verdict, so a refused one is counted too.
    jobs.emplace_back(path, title);
    if (!accept && error) *error = "printer is out of paper";
    return accept;
  }
};

// Gives bare file names, in whatever order the directory yields them. Because of the error_code
// argument, a folder that does not exist gives an empty list instead of an exception.
std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(winsys::ProtocolFolder(), ec)) names.push_back(e.path().filename());
  return names;
}

// As pdfinfo gives a page size.
std::string PointsText(const winsys::PrintPaper& paper) {
  // Paper is measured in tenths of a millimetre, 254 to the inch, and a PDF in points, 72 to the
  // inch. A legal sheet of 2159 by 3556 units thus becomes 612 x 1008 pts.
  auto points = [](int units) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", units * 72.0 / 254.0);
    return std::string(text);
  };
  return points(paper.width) + " x " + points(paper.height) + " pts";
}

class PrintTest : public orvtest::HomeTest {
 protected:
  // EXPECT_TRUE reports the reason but does not stop the test, so a null job can come back and
  // callers assert it before use.
  std::unique_ptr<winsys::PrintJob> Open() {
    std::string error;
    auto job = winsys::PrintJob::Open(&error);
    EXPECT_TRUE(job) << error;
    return job;
  }
};

// Other characters are dropped, not replaced: "../../etc/passwd" gives "etcpasswd", which can no
// longer lead into another folder. Both UTF-8 bytes of the umlaut go as well.
TEST(PrintFileStemTest, KeepsLettersDigitsDashAndUnderscoreUpTo64) {
  struct Case {
    std::string title, stem;
  } cases[] = {
      {"ASE", "ASE"},
      {"Print Repor", "PrintRepor"},
      {"../../etc/passwd", "etcpasswd"},
      {"a b;c|d$(e)`f`_-9", "abcdef_-9"},
      {"Materialst\xc3\xa4rke", "Materialstrke"},
      {std::string(80, 'x'), std::string(64, 'x')},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(winsys::PrintFileStem(c.title), c.stem) << c.title;
}

// A name may carry its size with a unit, or be a short name with or without a suffix after a dot.
// Legal is 8.5 x 254 = 2159 by 14 x 254 = 3556 units. A missing unit, a zero side or a size of
// thousands of inches gives no paper.
TEST(PrintPaperTest, MediaNamesGiveTheirSheetsPortrait) {
  struct Case {
    const char* media;
    std::optional<winsys::PrintPaper> paper;
  } cases[] = {
      {"iso_a4_210x297mm", winsys::kPaperA4},
      {"na_letter_8.5x11in", winsys::kPaperLetter},
      {"na_legal_8.5x14in", winsys::PrintPaper{2159, 3556}},
      {"om_small-photo_297x210mm", winsys::kPaperA4},  // landscape named: portrait sheet
      {"A4", winsys::kPaperA4},
      {"letter", winsys::kPaperLetter},
      {"A4.Borderless", winsys::kPaperA4},
      {"iso_a4_210x297", std::nullopt},
      {"custom_0x297mm", std::nullopt},
      {"custom_huge_2000x3000in", std::nullopt},
      {"Tray1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(winsys::PaperOfMedia(c.media), c.paper) << c.media;
}

// The locale says A4 where the C locale's paper is A4; a locale that cannot
// be had falls back to A4 too.
TEST(PrintPaperTest, TheLocalesPaper) {
  // LC_ALL outranks LC_PAPER, so it must be gone for the settings below to count. Its text is
  // copied first, because the pointer from getenv need not outlive unsetenv.
  const char* all = std::getenv("LC_ALL");
  const std::optional<std::string> kept = all ? std::optional<std::string>(all) : std::nullopt;
  ::unsetenv("LC_ALL");
  ::setenv("LC_PAPER", "C", 1);
  EXPECT_EQ(winsys::LocalePaper(), winsys::kPaperA4);
  ::setenv("LC_PAPER", "no_SUCH.locale", 1);
  EXPECT_EQ(winsys::LocalePaper(), winsys::kPaperA4);
  ::unsetenv("LC_PAPER");
  if (kept) ::setenv("LC_ALL", kept->c_str(), 1);
}

TEST_F(PrintTest, ThePagesAreOnThePrintersPaperElseOnTheLocales) {
  RecordingPrinter printer;
  printer.destination = "Office";
  winsys::SetPrinterBackend(&printer);
  struct Case {
    std::optional<std::string> media;
    winsys::PrintPaper paper;
  } cases[] = {
      {"na_letter_8.5x11in", winsys::kPaperLetter},
      {"iso_a4_210x297mm", winsys::kPaperA4},
      {"Tray1", winsys::LocalePaper()},
      {std::nullopt, winsys::LocalePaper()},
  };
  for (const Case& c : cases) {
    // The medium must be set before the job is opened, since the job is asked for its paper
    // straight afterwards.
    printer.media = c.media;
    auto job = Open();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Paper(), c.paper) << c.media.value_or("none");
    job->EndPage();
    const winsys::PrintResult r = job->Finish("PAPER");
    ASSERT_TRUE(r.written) << r.error;
    const auto info = orvtest::PdfInfo(r.path);
    ASSERT_TRUE(info);
    // The size is looked up in the file as well, so a job that names one paper and writes another
    // is caught.
    EXPECT_NE(info->find(PointsText(c.paper)), std::string::npos) << *info;
  }
  // The fake lives on this function's stack, so the shared pointer is taken back before it goes.
  winsys::SetPrinterBackend(nullptr);
}

TEST_F(PrintTest, FontMetricsFollowTheFontsInPrintUnits) {
  auto job = Open();
  ASSERT_TRUE(job);
  const int mono = job->AddFont({"DejaVu Sans Mono", 10.0, false, false});
  const int title = job->AddFont({"DejaVu Serif", 20.0, true, true});
  job->SelectFont(mono);
  const winsys::PrintFontMetrics m = job->Metrics();
  // 10 pt is 35.28 units; the mono face advances 0.602 em per character.
  EXPECT_EQ(m.averageWidth, 21);
  EXPECT_EQ(m.maxWidth, 21);
  EXPECT_NEAR(m.height, 41, 1);
  EXPECT_GT(m.ascent, m.height / 2);
  EXPECT_EQ(m.breakChar, ' ');
  // Widths are rounded once for the whole text: ten characters of 21.24 units make 212, where ten
  // rounded widths would make only 210.
  EXPECT_EQ(job->TextWidth("0123456789"), 212);
  job->SelectFont(title);
  // Double the point size gives about double the height; the 4 units leave room for rounding and
  // for the other typeface.
  EXPECT_GT(job->Metrics().height, 2 * m.height - 4);
  job->SelectFont(99);  // unknown: the title font stays
  EXPECT_GT(job->Metrics().height, 2 * m.height - 4);
}

TEST_F(PrintTest, FinishedJobIsANamedPdfWithItsPagesAndTexts) {
  auto job = Open();
  ASSERT_TRUE(job);
  job->SelectFont(job->AddFont({"DejaVu Sans Mono", 10.0, false, false}));
  job->DrawText(127, 127, 2032, 200, "Materialst\xc3\xa4rke: 0.023 \xc2\xb5m", winsys::PrintAlign::Left);
  job->SetPenWidth(2);
  job->Line(127, 300, 2032, 300);
  job->EndPage();
  // A byte that is not UTF-8 must not silence the rest of the document.
  job->DrawText(127, 127, 2032, 200, "bad \xff byte", winsys::PrintAlign::Right);
  job->DrawText(127, 300, 2032, 400, "second page", winsys::PrintAlign::Centre);
  job->EndPage();
  winsys::PrintResult r = job->Finish("A.SEP / x");
  ASSERT_TRUE(r.written) << r.error;
  // The title's stem follows the stamp: the dot, the blanks and the slash of "A.SEP / x" are
  // dropped.
  EXPECT_TRUE(orvtest::IsStampedName(fs::path(r.path).filename(), "-ASEPx.pdf"))
      << r.path;
  EXPECT_EQ(fs::path(r.path).parent_path(), fs::path(home_.Path()) / "protocols");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{fs::path(r.path).filename()});  // no temporary left
  // With no destination the PDF is the whole result, so written is true while printed stays false.
  EXPECT_TRUE(r.destination.empty());
  EXPECT_FALSE(r.printed);

  EXPECT_EQ(orvtest::PdfPageCount(r.path), 2);
  auto info = orvtest::PdfInfo(r.path);
  ASSERT_TRUE(info);
  // Without a printer's paper, the locale's.
  const winsys::PrintPaper paper = winsys::LocalePaper();
  EXPECT_EQ(job->Paper(), paper);
  EXPECT_NE(info->find(PointsText(paper)), std::string::npos) << *info;
  auto text = orvtest::PdfText(r.path);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Materialst\xc3\xa4rke: 0.023 \xc2\xb5m"), std::string::npos) << *text;
  // The stray byte comes out as a question mark and the text around it is kept.
  EXPECT_NE(text->find("bad ? byte"), std::string::npos) << *text;
  EXPECT_NE(text->find("second page"), std::string::npos) << *text;
}

TEST_F(PrintTest, DroppedJobLeavesNoFileAndAnEndedJobDrawsNothingMore) {
  {
    // Leaving this block destroys the job unfinished, although a page has already been ended.
    auto job = Open();
    ASSERT_TRUE(job);
    job->EndPage();
  }
  EXPECT_TRUE(FolderEntries().empty());
  auto job = Open();
  ASSERT_TRUE(job);
  ASSERT_TRUE(job->Finish("x").written);
  // After Finish the job still takes calls but ignores them: a width is 0, and a second Finish
  // reports failure without adding a file.
  job->Line(0, 0, 10, 10);
  EXPECT_EQ(job->TextWidth("abc"), 0);
  EXPECT_FALSE(job->Finish("x").written);
  EXPECT_EQ(FolderEntries().size(), 1u);
}

TEST_F(PrintTest, SameNameInTheSameSecondDoesNotReplaceTheOlderPdf) {
  // Both jobs are open together and finish back to back under one title, so their stamped names
  // would normally collide and the second has to find another path.
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first && second);
  winsys::PrintResult a = first->Finish("JOB");
  winsys::PrintResult b = second->Finish("JOB");
  ASSERT_TRUE(a.written && b.written);
  EXPECT_NE(a.path, b.path);
  EXPECT_TRUE(fs::exists(a.path) && fs::exists(b.path));
}

TEST_F(PrintTest, OpenFailsWhenTheProtocolFolderCannotBeMade) {
  // A plain file at the folder's path makes creating the folder fail, and the error has to name
  // that folder.
  orvtest::WriteFile(winsys::ProtocolFolder(), "a file where the folder belongs");
  std::string error;
  EXPECT_FALSE(winsys::PrintJob::Open(&error));
  EXPECT_NE(error.find("protocols"), std::string::npos) << error;
}

TEST_F(PrintTest, DefaultPrinterGetsThePathAndTitleAndARefusalKeepsThePdf) {
  RecordingPrinter printer;
  printer.destination = "Office";
  winsys::SetPrinterBackend(&printer);
  auto job = Open();
  ASSERT_TRUE(job);
  winsys::PrintResult r = job->Finish("ASE");
  ASSERT_TRUE(r.written);
  EXPECT_TRUE(r.printed);
  EXPECT_EQ(r.destination, "Office");
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0], std::make_pair(r.path, std::string("ASE")));

  // A refusal is reported beside the written file, not in place of it: written stays true and the
  // printer's words arrive in printerError.
  printer.accept = false;
  job = Open();
  ASSERT_TRUE(job);
  r = job->Finish("ASE");
  EXPECT_TRUE(r.written);
  EXPECT_FALSE(r.printed);
  EXPECT_EQ(r.printerError, "printer is out of paper");
  EXPECT_TRUE(fs::exists(r.path));
}

}  // namespace
