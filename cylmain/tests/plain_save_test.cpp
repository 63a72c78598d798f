// Saving a job without edits leaves every file as it was, byte for byte, in
// every format; a changed value reaches its file and leaves the rest of the
// file as it was. The files come from test-side writers of the layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "colour_fixture.h"
#include "cylmain/job/header_values.h"
#include "job_fixture.h"
#include "multipart_fixture.h"
#include "picture_files.h"
#include "raw_fixture.h"
#include "rigsetup/rigsetup.h"
#include "tagged_fixture.h"

namespace {

using jobtest::JobTest;

// A separation file: the 256-byte header with the sizes, resolutions, the
// overview flag and a valid engraver block (the plotter block not valid), the
// row table, the overview and plain rows.
std::string SeparationFile(DWORD rows, DWORD pixels) {
  const DWORD rowBytes = (pixels + 7) / 8;
  const DWORD table = 256 + 2 * rows;
  const DWORD data = table + 22500;
  std::string s(256, '\0');
  colourfix::Put32(s, 0, data);
  colourfix::PutF(s, 4, 4.0f);
  colourfix::Put32(s, 48, rows);
  colourfix::Put32(s, 52, pixels);
  colourfix::PutF(s, 60, 10.0f);
  colourfix::PutF(s, 64, 10.0f);
  colourfix::Put16(s, 72, 0x0002);
  colourfix::Put16(s, 80, 1);  // engraver block valid
  colourfix::Put32(s, 84, 1);  // repeats
  colourfix::PutF(s, 88, 640.0f);
  colourfix::PutF(s, 100, 10.0f);
  colourfix::PutF(s, 104, 4.0f);
  colourfix::PutF(s, 112, 6.4f);
  colourfix::PutF(s, 116, 65.0f);
  colourfix::PutF(s, 120, 80.0f);
  colourfix::Put16(s, 126, 3);  // engraving time
  colourfix::Put32(s, 196, table);
  s.resize(table);
  for (DWORD r = 0; r < rows; ++r) colourfix::Put16(s, 256 + 2 * r, static_cast<WORD>(rowBytes));
  s.append(22500, '\x07');
  for (DWORD r = 0; r < rows; ++r) s += colourfix::PatternRow(r, rowBytes);
  return s;
}

colourfix::ColourFile ColourWithRasterBlock(DWORD bytesPerPixel) {
  colourfix::ColourFile fx;
  fx.bytesPerPixel = bytesPerPixel;
  fx.rows = 4;
  fx.pixels = 8;
  for (DWORD r = 0; r < fx.rows; ++r) fx.rowData.push_back(colourfix::PatternRow(r, fx.pixels * bytesPerPixel));
  if (bytesPerPixel == 1) fx.palette.assign(768, '\x21');
  std::vector<WORD> graph(101);
  for (int i = 0; i < 101; ++i) graph[i] = static_cast<WORD>(i * 255 / 100);
  fx.raster.position = fx.DataStart() + fx.rows * fx.pixels * bytesPerPixel + 32;
  fx.raster.bytes = colourfix::RasterBlock(6, 40, 30.0f, 45.0f, 12.0f, 8.0f, graph, "user.pgm");
  return fx;
}

struct Format {
  const char* name;
  // Writes the file; gives every file on disk that belongs to it.
  std::function<std::vector<std::string>(const std::string& path)> write;
};

// A format whose job is the one file written.
template <typename Write>
auto OneFile(Write write) {
  return [write](const std::string& p) {
    write(p);
    return std::vector<std::string>{p};
  };
}

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"PLAIN.SEP", OneFile([](const std::string& p) { orvtest::WriteFile(p, SeparationFile(6, 40)); })},
      {"RASTER.GRT", OneFile([](const std::string& p) { colourfix::WriteTo(p, ColourWithRasterBlock(1)); })},
      {"RASTER.C08", OneFile([](const std::string& p) { colourfix::WriteTo(p, ColourWithRasterBlock(1)); })},
      {"RASTER.C24", OneFile([](const std::string& p) { colourfix::WriteTo(p, ColourWithRasterBlock(3)); })},
      {"PARTS.MST",
       [](const std::string& p) {
         mstfix::MstFiles parts;
         parts.runs = {{3, 2}, {1, 0}};
         mstfix::WriteTo(p, parts);
         return std::vector<std::string>{p, mstfix::Companion(p, ".HD1"), mstfix::Companion(p, ".HD2")};
       }},
      {"BLOCK.PUB", OneFile([](const std::string& p) {
         pubfix::PubFile raw;
         raw.block = pubfix::DistinctBlock();
         pubfix::WriteTo(p, raw);
       })},
      {"TAGGED.D08", OneFile([](const std::string& p) {
         tagfix::TaggedFile tagged;
         tagged.rows = tagfix::RandomPicture(20, 6, 200, 3);
         orvtest::WriteFile(p, tagfix::Build(tagged));
       })},
      {"PAGES.LYR",
       OneFile([](const std::string& p) { EXPECT_TRUE(jobtest::WriteGreyTiffPages(p, 16, 8, {"Red", "Green"})); })},
      {"GREY.TIF", OneFile([](const std::string& p) { EXPECT_TRUE(jobtest::WriteGreyTiff(p, 16, 8)); })},
  };
  return formats;
}

class PlainSaveTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    // As the Save command sets them.
    HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);
    HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1.0);
  }
  static std::vector<std::string> Contents(const std::vector<std::string>& files) {
    std::vector<std::string> bytes;
    for (const std::string& f : files) bytes.push_back(orvtest::ReadFile(f));
    return bytes;
  }
};

// Empty when the files hold the same bytes, else where they first differ.
std::string Difference(const std::vector<std::string>& was, const std::vector<std::string>& is) {
  for (size_t f = 0; f < was.size() && f < is.size(); ++f) {
    const std::string& a = was[f];
    const std::string& b = is[f];
    if (a == b) continue;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "file " + std::to_string(f) + ": " + std::to_string(a.size()) + " bytes became " + std::to_string(b.size()) +
           ", first difference at " + std::to_string(at);
  }
  return was.size() == is.size() ? "" : "a different number of files";
}

TEST_F(PlainSaveTest, AJobSavedWithoutEditsIsByteIdenticalInEveryFormat) {
  std::vector<std::vector<std::string>> files;
  std::vector<std::vector<std::string>> before;
  for (const Format& format : Formats()) {
    files.push_back(format.write(Folder() + format.name));
    before.push_back(Contents(files.back()));
    ASSERT_GE(Add(format.name), 0) << format.name;
  }
  doc_->SaveAll();
  EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front();
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(Difference(before[i], Contents(files[i])), "") << Formats()[i].name << " after Save";
  // Closing the job answered Yes writes nothing either.
  doc_->MarkDataModified();
  sink_.answers = {IDYES};
  doc_->CloseAllFiles();
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(Difference(before[i], Contents(files[i])), "") << Formats()[i].name << " after close";
}

// A change reaches the file and nothing else of it does: no absent block
// made valid with range minima, no derived time or validity word rewritten,
// no block of another program dropped.
TEST_F(PlainSaveTest, AChangedFileGetsOnlyItsChangedFields) {
  auto count = [](CEngrDataTrans* file) {
    return file->SetParameter(KGV_ENG_COUNT, file->GetParameterDouble(KGV_ENG_COUNT) + 1.0);
  };
  const colourfix::ColourFile c08 = ColourWithRasterBlock(1);
  struct Case {
    const char* name;
    std::function<bool(CEngrDataTrans*)> edit;
    size_t from, to;  // the bytes that may change; to 0: any eight in a row
  } cases[] = {
      // The engraver block, where a read puts the setup's circumference and
      // the default speed; the plotter block behind it stays as it is (not
      // valid), and so does the rest of the header.
      {"PLAIN.SEP", count, 72, 128},
      {"BLOCK.PUB", count, 0, 0},
      {"TAGGED.D08", count, 0, 0},
      {"RASTER.C08", [](CEngrDataTrans* file) { return file->SetPaletteEntry(5, 0x123456); }, c08.PalettePos(),
       c08.PalettePos() + 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->CloseAllFiles();
    const auto format = std::find_if(Formats().begin(), Formats().end(),
                                     [&](const Format& f) { return std::string(f.name) == c.name; });
    ASSERT_NE(format, Formats().end());
    const std::vector<std::string> files = format->write(Folder() + c.name);
    const std::string before = orvtest::ReadFile(files[0]);
    ASSERT_EQ(Add(c.name), 0);
    const CHeaderValues opened = CHeaderValues::Take(File(0)->GetHandle());
    ASSERT_TRUE(c.edit(File(0)));
    doc_->SaveAll();
    EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front() << " " << sink_.texts.front();
    sink_.codes.clear();
    sink_.texts.clear();
    const std::string after = orvtest::ReadFile(files[0]);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) changed.push_back(i);
    ASSERT_FALSE(changed.empty()) << "the change was not written";
    std::string offsets;
    for (size_t at : changed) offsets += " " + std::to_string(at);
    if (c.to == 0) {
      EXPECT_LT(changed.back() - changed.front(), 8u) << "changed bytes" << offsets;
    } else {
      EXPECT_GE(changed.front(), c.from) << "changed bytes" << offsets;
      EXPECT_LT(changed.back(), c.to) << "changed bytes" << offsets;
    }
    // What the job reads back is what it had, with the change.
    EXPECT_FALSE(CHeaderValues::Take(File(0)->GetHandle()) == opened);
  }
}

}  // namespace
