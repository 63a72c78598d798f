// What a pattern file keeps through the exports: a refused row write leaves
// a new pattern as it was, a file whose rows or parameter block are missing
// still takes the caller's writes, and an open and close without edits
// leaves every format's file byte for byte as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/handle_table.h"
#include "colour_fixture.h"
#include "engraver_home.h"
#include "faultbook/faultbook.h"
#include "image_fixture.h"
#include "layer_fixture.h"
#include "multipart_fixture.h"
#include "orv/machine_records.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "raw_fixture.h"
#include "run_program.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "tagged_fixture.h"
#include "test_home.h"

namespace {

namespace fs = std::filesystem;

std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

class KeptWritesTest : public orvtest::EngraverHomeTest {
 protected:
  static HORV Open(const std::string& path, PARAMETERSET set = PARSET_ENGRAVER) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, set), 1) << path;
    return h;
  }
  static double Param(HORV h, KGVINDEX index) {
    double value = -1.0;
    ORVFILE_GetParameter(h, index, value);
    return value;
  }
  static std::string Row(DWORD r, DWORD bytes) { return colourfix::PatternRow(r, bytes); }
  // A raw grey file of its rows, without a block.
  static pubfix::PubFile RawOfRows(DWORD rows, DWORD pixels) {
    pubfix::PubFile raw;
    raw.rows = rows;
    raw.pixels = pixels;
    for (DWORD r = 0; r < rows; ++r) raw.rowData.push_back(Row(r, pixels));
    return raw;
  }
  static int WriteRow(HORV h, DWORD r, const std::string& bytes) {
    CBuffer row(static_cast<DWORD>(bytes.size()) + 16);
    std::memcpy(row.GetData(), bytes.data(), bytes.size());
    return ORVFILE_WriteRow(h, r, row, static_cast<DWORD>(bytes.size()));
  }
  static std::string ReadRow(HORV h, DWORD r) {
    CBuffer row(4096);
    DWORD length = 0;
    if (!ORVFILE_ReadRowEx(h, r, row, length, ROW_RAW)) return "(refused)";
    return std::string(reinterpret_cast<const char*>(row.GetData()), length);
  }
};

// ---- Refused row writes ----------------------------------------------------------

struct NewFormat {
  const char* name;
  DWORD pixels, rowBytes;
  PUBTYPE type;
};
const NewFormat kNewFormats[] = {
    {"new.pub", 12, 12, PUB_GREY8}, {"new.grt", 12, 12, PUB_GREY8}, {"new.c08", 12, 12, PUB_GREY8},
    {"new.sep", 16, 2, PUB_1BIT},
};

TEST_F(KeptWritesTest, ACompleteNewPatternSurvivesRefusedRowWrites) {
  for (const NewFormat& f : kNewFormats) {
    SCOPED_TRACE(f.name);
    const std::string path = home_.File(f.name);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 5, f.pixels, 0, f.type);
    ASSERT_NE(h, 0u);
    for (DWORD r = 0; r < 5; ++r) ASSERT_EQ(WriteRow(h, r, Row(r, f.rowBytes)), 1);
    // A row beyond the pattern, a row too long, and a rewrite of a written
    // row with the wrong length, again and again: each refused, none stored.
    for (int round = 0; round < 3; ++round) {
      ORVERROR_ClearError();
      EXPECT_EQ(WriteRow(h, 5, Row(5, f.rowBytes)), 0);
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
      EXPECT_EQ(WriteRow(h, 2, Row(9, f.rowBytes) + std::string(70000, 'x')), 0);
      EXPECT_EQ(WriteRow(h, 4, Row(9, f.rowBytes + 1)), 0);
    }
    ORVERROR_ClearError();
    ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_EQ(ORVERROR_GetLastError(), 0u);
    ASSERT_TRUE(fs::exists(path));
    h = Open(path, PARSET_SCANNER);
    for (DWORD r = 0; r < 5; ++r) EXPECT_EQ(ReadRow(h, r), Row(r, f.rowBytes)) << "row " << r;
    ORVFILE_DeleteHandle(h);
  }
}

// Writes past a file-size limit fail on the disk as a full one does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  void Lift() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &previous_);
    set_ = false;
    std::signal(SIGXFSZ, previousSignal_);
  }
  bool IsSet() const { return set_; }

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
  bool set_ = false;
};

// A new pattern of five rows with row 0 written and row 1 refused by the
// disk; 0 when it cannot be had.
HORV NewPatternLosingRow1(const std::string& path, const NewFormat& f) {
  const HORV h = ORVFILE_CreateORVEx(path.c_str(), 5, f.pixels, 0, f.type);
  CBuffer row(f.rowBytes + 16);
  std::memcpy(row.GetData(), colourfix::PatternRow(0, f.rowBytes).data(), f.rowBytes);
  if (!h || ORVFILE_WriteRow(h, 0, row, f.rowBytes) != 1) return 0;
  FileSizeLimit limit(1);  // every file already passes it
  std::memcpy(row.GetData(), colourfix::PatternRow(1, f.rowBytes).data(), f.rowBytes);
  if (!limit.IsSet() || ORVFILE_WriteRow(h, 1, row, f.rowBytes) != 0) return 0;
  return h;
}

// Beside the refusals: a row the disk did not take still removes the new
// pattern, and the close says so.
TEST_F(KeptWritesTest, ANewPatternMissingARowTheDiskRefusedIsRemovedAndTheCloseFails) {
  for (const NewFormat& f : kNewFormats) {
    SCOPED_TRACE(f.name);
    const std::string path = home_.File(f.name);
    const HORV h = NewPatternLosingRow1(path, f);
    ASSERT_NE(h, 0u);
    // The rest as far as the format takes them (a separation file only in order).
    for (DWORD r = 2; r < 5; ++r) WriteRow(h, r, Row(r, f.rowBytes));
    ORVERROR_ClearError();
    const int closed = ORVFILE_CloseORVEx(h);
    ORVFILE_DeleteHandle(h);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(Log().find("The new pattern " + path + " lacks rows"), std::string::npos);
  }
}

// Beside it: the same lost row written again once the disk takes it leaves a
// whole pattern, which is kept.
TEST_F(KeptWritesTest, ALostRowWrittenAgainKeepsTheNewPattern) {
  for (const NewFormat& f : kNewFormats) {
    SCOPED_TRACE(f.name);
    const std::string path = home_.File(f.name);
    HORV h = NewPatternLosingRow1(path, f);
    ASSERT_NE(h, 0u);
    for (DWORD r = 1; r < 5; ++r) ASSERT_EQ(WriteRow(h, r, Row(r, f.rowBytes)), 1) << "row " << r;
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_EQ(ORVERROR_GetLastError(), 0u);
    ORVFILE_DeleteHandle(h);
    ASSERT_TRUE(fs::exists(path));
    h = Open(path, PARSET_SCANNER);
    for (DWORD r = 0; r < 5; ++r) EXPECT_EQ(ReadRow(h, r), Row(r, f.rowBytes)) << "row " << r;
    ORVFILE_DeleteHandle(h);
  }
}

// ---- Raw files whose rows or block are missing -------------------------------------

// What a create leaves before its rows come, and a copy cut short: the
// header claims rows the file does not hold yet. They are written as asked;
// the header waits for them and says so.
TEST_F(KeptWritesTest, ARawFileEndingBeforeItsRowsTakesRowsAndThenItsHeader) {
  const std::string path = home_.File("short.pub");
  pubfix::PubFile raw;
  raw.rows = 5;
  raw.pixels = 12;
  raw.rowData = {Row(0, 12)};
  pubfix::WriteTo(path, raw);
  HORV h = Open(path);
  EXPECT_FALSE(patternio::LookupFile(h)->IsReadOnly());
  ORVERROR_ClearError();
  EXPECT_EQ(WriteRow(h, 3, Row(3, 12)), 1);
  EXPECT_EQ(ORVERROR_GetLastError(), 0u);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.3, 1);
  ASSERT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
  const std::string rowsOnly = orvtest::ReadFile(path);
  EXPECT_EQ(ORVFILE_WriteHeaderEx(h), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_TRUE(orvtest::ReadFile(path) == rowsOnly) << "a refused header write changed the file";
  EXPECT_EQ(WriteRow(h, 4, Row(4, 12)), 1);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_WriteHeaderEx(h), 1);
  EXPECT_EQ(ORVERROR_GetLastError(), 0u);
  ORVFILE_DeleteHandle(h);

  h = Open(path);
  EXPECT_EQ(ReadRow(h, 0), Row(0, 12));
  EXPECT_EQ(ReadRow(h, 3), Row(3, 12));
  EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 3.3);
  ORVFILE_DeleteHandle(h);
}

// A block cut short keeps what survived through a close without edits; an
// edit writes a whole block with it.
TEST_F(KeptWritesTest, ARawFileWithACutBlockIsNotOverwrittenByAPlainClose) {
  pubfix::PubFile raw = RawOfRows(4, 6);
  raw.block = pubfix::DistinctBlock();
  const std::string whole = pubfix::Build(raw);
  const size_t blockAt = raw.AcceptedBlockPos();
  for (size_t kept : {size_t{0}, size_t{1}, size_t{352}, size_t{703}}) {
    SCOPED_TRACE(kept);
    const std::string path = home_.File("cut.pub");
    const std::string cut = whole.substr(0, blockAt + kept);
    orvtest::WriteFile(path, cut);
    HORV h = Open(path);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_TRUE(orvtest::ReadFile(path) == cut) << "a plain close changed the file";

    h = Open(path);
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.3, 1);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    h = Open(path);
    EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 3.3);
    ORVFILE_DeleteHandle(h);
  }
}

// The fields of a cut block that survived read as the whole block reads
// them, those behind the cut as a file without a block reads them, and an
// edit of one field keeps every other as it was.
TEST_F(KeptWritesTest, AnEditOfACutBlockKeepsTheFieldsThatSurvived) {
  pubfix::PubFile raw = RawOfRows(4, 6);
  const std::string bare = pubfix::Build(raw);
  raw.block = pubfix::DistinctBlock();
  const std::string whole = pubfix::Build(raw);
  const size_t blockAt = raw.AcceptedBlockPos();
  auto read = [this](const std::string& bytes) {
    const std::string path = home_.File("values.pub");
    orvtest::WriteFile(path, bytes);
    HORV h = Open(path);
    std::vector<double> values;
    for (const pubfix::BlockField& f : pubfix::DistinctFields())
      values.push_back(f.engraver < 0 ? 0.0 : Param(h, static_cast<KGVINDEX>(f.engraver)));
    ORVFILE_DeleteHandle(h);
    return values;
  };
  const std::vector<double> stored = read(whole), defaults = read(bare);
  ASSERT_DOUBLE_EQ(stored[15], 4.4);  // the speed
  ASSERT_NE(defaults[15], 4.4);
  constexpr double kEdited = 55.25;  // a power no field holds
  // Cut right behind the speed, inside the graph, and the whole block beside them.
  for (size_t kept : {size_t{120}, size_t{352}, size_t{704}}) {
    SCOPED_TRACE(kept);
    const std::string path = home_.File("cut.pub");
    orvtest::WriteFile(path, whole.substr(0, blockAt + kept));
    HORV h = Open(path);
    ORVFILE_SetParameter(h, KGV_ENG_LASER_POWER, kEdited, 1);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    ORVFILE_DeleteHandle(h);
    h = Open(path);
    for (size_t i = 0; i < pubfix::DistinctFields().size(); ++i) {
      const pubfix::BlockField& f = pubfix::DistinctFields()[i];
      if (f.engraver < 0) continue;
      const size_t size = f.kind == 'd' ? 8 : f.kind == 'w' ? 2 : 4;
      const double expected =
          f.engraver == KGV_ENG_LASER_POWER ? kEdited : f.offset + size <= kept ? stored[i] : defaults[i];
      EXPECT_DOUBLE_EQ(Param(h, static_cast<KGVINDEX>(f.engraver)), expected) << "field at " << f.offset;
    }
    char name[64] = {};
    ORVFILE_GetParameter(h, KGV_RASTER_FILENAME, name);
    EXPECT_STREQ(name, kept >= 190 ? pubfix::DistinctRasterName() : "");
    WORD graph = 0;
    for (int i : {0, 80, 255}) {
      ORVFILE_GetRastergraph(h, static_cast<WORD>(i), graph);
      if (190 + 2 * size_t(i) + 2 <= kept) {
        EXPECT_EQ(graph, pubfix::DistinctGraph(i)) << "graph entry " << i;
      }
    }
    ORVFILE_DeleteHandle(h);
  }
}

// A resolution of 0 would make every width endless: such a file is refused
// at its open, and says which resolution; one of 0.001 beside it opens.
TEST_F(KeptWritesTest, ARawFileOfResolution0IsRefusedByName) {
  const struct {
    DWORD resX, resY;
    const char* named;
  } cases[] = {{0, 5000, "resolution 0 x 5000"}, {5000, 0, "resolution 5000 x 0"}, {1, 1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resX + c.resY);
    const std::string path = home_.File("res.pub");
    pubfix::PubFile raw;
    raw.rows = 3;
    raw.pixels = 5;
    raw.resX = c.resX;
    raw.resY = c.resY;
    raw.rowData = {Row(0, 5), Row(1, 5), Row(2, 5)};
    pubfix::WriteTo(path, raw);
    const std::string before = orvtest::ReadFile(path);
    HORV h = ORVFILE_GetHandle(path.c_str());
    ORVERROR_ClearError();
    const int opened = ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER);
    if (c.named) {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
      EXPECT_NE(Log().find(path + " has the " + c.named + " (thousandths of a pixel per mm)"), std::string::npos);
    } else {
      EXPECT_EQ(opened, 1);
      EXPECT_DOUBLE_EQ(Param(h, KGV_RES_X), 0.001);
      EXPECT_NEAR(Param(h, KGV_WIDTH), 3000.0, 1e-9);
    }
    ORVFILE_DeleteHandle(h);
    EXPECT_TRUE(orvtest::ReadFile(path) == before);
  }
}

// A write-back that has to add a record behind the file's end and runs out
// of room fails and leaves no part of it: the file is as it was, and once
// there is room the same write-back stores the edit.
TEST_F(KeptWritesTest, AWriteBackThatCannotAppendLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
  } cases[] = {
      {"noblock.pub",
       [](const std::string& p) { pubfix::WriteTo(p, RawOfRows(4, 98)); }},
      {"noblocks.grt",
       [](const std::string& p) {
         colourfix::ColourFile grey;
         grey.rows = 4;
         grey.pixels = 12;
         for (DWORD r = 0; r < grey.rows; ++r) grey.rowData.push_back(Row(r, grey.pixels));
         colourfix::WriteTo(p, grey);
       }},
      {"noengraver.d08",
       [](const std::string& p) {
         tagfix::TaggedFile tagged;
         tagged.withEngraver = false;
         tagged.rows = tagfix::RandomPicture(6, 20, 7, 3);
         orvtest::WriteFile(p, tagfix::Build(tagged));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home_.File(c.name);
    c.write(path);
    const std::string before = orvtest::ReadFile(path);
    HORV h = Open(path);
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.3, 1);
    ASSERT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
    {
      // Room for a part of the record: the write stops inside it.
      FileSizeLimit limit(before.size() + 100);
      ASSERT_TRUE(limit.IsSet());
      ORVERROR_ClearError();
      EXPECT_EQ(ORVFILE_WriteHeader(h), 0);
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    }
    const std::string after = orvtest::ReadFile(path);
    EXPECT_TRUE(after == before) << before.size() << " bytes became " << after.size();
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_WriteHeader(h), 1);
    EXPECT_EQ(ORVERROR_GetLastError(), 0u);
    ORVFILE_DeleteHandle(h);
    h = Open(path);
    EXPECT_NEAR(Param(h, KGV_ENG_SPEED), 3.3, 1e-6);  // a colour file keeps floats
    ORVFILE_DeleteHandle(h);
  }
}

// ---- Tagged geometry ------------------------------------------------------------------

TEST_F(KeptWritesTest, ATaggedGeometryTheImageCannotHoldIsRefusedAndTheFileStaysReadable) {
  const std::string path = home_.File("fifty.d08");
  tagfix::TaggedFile tagged;
  tagged.resX = 4.0;
  tagged.width = 12.5;
  tagged.rows = tagfix::RandomPicture(50, 20, 200, 5);
  orvtest::WriteFile(path, tagfix::Build(tagged));
  const std::string before = orvtest::ReadFile(path);
  for (double resX : {5.0, 7.0, 3.95}) {
    SCOPED_TRACE(resX);
    HORV h = Open(path);
    ORVFILE_SetParameter(h, KGV_RES_X, resX, 1);
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 0);
    ORVFILE_DeleteHandle(h);
    EXPECT_TRUE(orvtest::ReadFile(path) == before) << "a refused geometry was written";
  }
  // A resolution that keeps the 50 rows (12.5 x 4.03 = 50.4) is stored.
  HORV h = Open(path);
  ORVFILE_SetParameter(h, KGV_RES_X, 4.03, 1);
  EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
  h = Open(path);
  EXPECT_NEAR(Param(h, KGV_RES_X), 4.03, 1e-9);
  EXPECT_EQ(ReadRow(h, 49).size(), 20u);
  ORVFILE_DeleteHandle(h);
}

// Tagged and layer files take no rows through the library: a row write
// says so instead of answering that it stored one.
TEST_F(KeptWritesTest, ARowWriteToAFormatThatStoresNoRowsIsRefused) {
  const std::string tagged = home_.File("rows.d08"), layer = home_.File("rows.lyr");
  tagfix::TaggedFile t;
  t.rows = tagfix::RandomPicture(6, 20, 200, 3);
  orvtest::WriteFile(tagged, tagfix::Build(t));
  layerfix::WriteLayer(layer, {layerfix::Page{"a", 20, 6, {}, 6, 1}});
  for (const std::string& path : {tagged, layer}) {
    SCOPED_TRACE(path);
    const std::string before = orvtest::ReadFile(path);
    HORV h = Open(path);
    ORVERROR_ClearError();
    EXPECT_EQ(WriteRow(h, 1, Row(1, 20)), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_TRUE(orvtest::ReadFile(path) == before);
  }
}

// ---- Plain open and close -----------------------------------------------------------

// A pattern written by the library's own create, rows and close.
std::string Made(const std::string& path, DWORD rows, DWORD pixels, DWORD rowBytes, PUBTYPE type) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, type);
  if (!h) return "not created";
  CBuffer row(rowBytes + 16);
  for (DWORD r = 0; r < rows; ++r) {
    const std::string bytes = colourfix::PatternRow(r, rowBytes);
    std::memcpy(row.GetData(), bytes.data(), rowBytes);
    if (!ORVFILE_WriteRow(h, r, row, rowBytes)) return "row not written";
  }
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 4.25, 1);
  CREATEPARAMS params;
  params.eParameterSet = PARSET_ENGRAVER;
  return ORVFILE_CloseORVStruct(h, &params) ? "" : "not closed";
}

TEST_F(KeptWritesTest, AnOpenAndCloseWithoutEditsLeavesEveryFormatByteIdentical) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> write;  // empty when written
  } cases[] = {
      {"made.sep", [](const std::string& p) { return Made(p, 6, 40, 5, PUB_1BIT); }},
      {"made.grt", [](const std::string& p) { return Made(p, 6, 8, 8, PUB_GREY8); }},
      {"made.c24", [](const std::string& p) { return Made(p, 6, 8, 32, PUB_GREY8); }},
      {"made.pub", [](const std::string& p) { return Made(p, 6, 8, 8, PUB_GREY8); }},
      {"pal.pub", [](const std::string& p) { return Made(p, 6, 8, 8, PUB_PAL8); }},
      {"block.pub",
       [](const std::string& p) {
         pubfix::PubFile raw;
         raw.rows = 3;
         raw.pixels = 5;
         raw.rowData = {Row(0, 5), Row(1, 5), Row(2, 5)};
         raw.block = pubfix::DistinctBlock();
         pubfix::WriteTo(p, raw);
         return std::string();
       }},
      {"noblock.pub",
       [](const std::string& p) {
         pubfix::PubFile raw;
         raw.rows = 3;
         raw.pixels = 5;
         raw.rowData = {Row(0, 5), Row(1, 5), Row(2, 5)};
         pubfix::WriteTo(p, raw);
         return std::string();
       }},
      {"header.pub",
       [](const std::string& p) {
         pubfix::PubFile raw;
         raw.rows = 3;
         raw.pixels = 5;
         pubfix::WriteTo(p, raw);
         return std::string();
       }},
      {"parts.mst",
       [](const std::string& p) {
         mstfix::MstFiles parts;
         parts.runs = {{3, 2}, {1, 0}};
         mstfix::WriteTo(p, parts);
         return std::string();
       }},
      {"tagged.d08",
       [](const std::string& p) {
         tagfix::TaggedFile tagged;
         tagged.rows = tagfix::RandomPicture(6, 20, 200, 3);
         orvtest::WriteFile(p, tagfix::Build(tagged));
         return std::string();
       }},
      {"records.lyr",
       [](const std::string& p) {
         layerfix::Record engraver = layerfix::InitialRecord();
         engraver.F64(16, 8.0).F64(24, 8.0).F64(48, 40.0).U32(84, 1).F64(144, 5.5);
         layerfix::WriteLayer(p, {layerfix::Page{"cyan", 20, 9,
                                                 {layerfix::InitialRecord(), engraver, layerfix::InitialRecord()}, 4, 1}});
         return std::string();
       }},
      {"bare.lyr",
       [](const std::string& p) {
         layerfix::WriteLayer(p, {layerfix::Page{"a", 16, 8, {}, 8, 1}, layerfix::Page{"b", 16, 8, {}, 8, 1},
                                  layerfix::Page{"c", 16, 8, {}, 8, 1}});
         return std::string();
       }},
      {"grey.tif",
       [](const std::string& p) {
         imagefix::WriteTiff(p, {imagefix::TiffPage{imagefix::Pattern(24, 10, 8), 1}});
         return std::string();
       }},
  };
  // As the Save command sets it: foreign pictures take their parameters.
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home_.File(c.name);
    ASSERT_EQ(c.write(path), "");
    const std::string before = orvtest::ReadFile(path);
    for (PARAMETERSET set : {PARSET_ENGRAVER, PARSET_SCANNER}) {
      HORV h = Open(path, set);
      // An engraving visits the screens; each change stores the screen left.
      for (WORD screen : {2, 1}) ORVFILE_SetSchablonenindex(h, screen);
      EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
      const std::string after = orvtest::ReadFile(path);
      size_t at = 0;
      while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
      EXPECT_TRUE(after == before) << "set " << set << ": " << before.size() << " bytes became " << after.size()
                                   << ", first difference at " << at;
    }
  }
}

// Three-page grey TIFFs of ImageMagick and of libtiff's tiffcp, named as
// layer files: an open for writing, the screens visited and a close leave
// them as the programs wrote them.
TEST_F(KeptWritesTest, LayerFilesOfOtherProgramsAreNotRewrittenByAPlainOpenAndClose) {
  const std::string pgm = home_.File("g.pgm"), page = home_.File("page.tif");
  ASSERT_TRUE(orvtest::RunProgram({"convert", "-size", "16x8", "gradient:black-white", "-depth", "8", pgm}))
      << "ImageMagick is missing: scripts/setup installs it";
  const std::string magick = home_.File("magick.lyr"), copied = home_.File("tiffcp.lyr");
  ASSERT_TRUE(orvtest::RunProgram({"convert", pgm, pgm, pgm, "-compress", "None", "-depth", "8", "-type",
                                   "Grayscale", "tiff:" + magick}));
  ASSERT_TRUE(orvtest::RunProgram(
      {"convert", pgm, "-compress", "LZW", "-depth", "8", "-type", "Grayscale", page}));
  ASSERT_TRUE(orvtest::RunProgram({"tiffcp", "-c", "zip", page, page, page, copied}));
  for (const std::string& path : {magick, copied}) {
    SCOPED_TRACE(path);
    const std::string before = orvtest::ReadFile(path);
    HORV h = Open(path);
    EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 3);
    for (WORD screen : {2, 3, 1}) ORVFILE_SetSchablonenindex(h, screen);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
    EXPECT_TRUE(orvtest::ReadFile(path) == before) << "the file was rewritten";
  }
}

}  // namespace
