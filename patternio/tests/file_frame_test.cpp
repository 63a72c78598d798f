// The handle table, the file object base and the composite flows, through
// the exports, with the tests' raw-row format standing in for the formats.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>
#include <vector>

#include "faultbook/faultbook.h"
#include "orv/endian.h"
#include "orv/text.h"
#include "patternio/patternio.h"
#include "raw_row_test_format.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

using rawrow::CRawRowFile;

// Number of the class whose factory ran last, written by MakeRecording. The value -1 means that no
// factory has run since the last reset.
int g_lastClass = -1;
// The class number is a template argument, not a captured value, so every instantiation is a plain
// function of the same signature and can be registered as a factory. The object it makes is the
// ordinary raw-row one; only the recorded number tells the classes apart.
template <int C>
CFileIO* MakeRecording(const char* name) {
  g_lastClass = C;
  return new CRawRowFile(name);
}

class FrameTest : public orvtest::HomeTest {
 protected:
  rawrow::ScopedTestClasses classes_;

  // Writes `rows` rows of `length` pattern bytes each and returns the path. With the defaults, row
  // r starts 50 * r bytes behind the header, and the tests below work out their offsets and
  // positions from that.
  std::string Fixture(const std::string& name, DWORD rows = 20, DWORD length = 50) {
    std::vector<std::string> data;
    for (DWORD i = 0; i < rows; ++i) data.push_back(rawrow::PatternRow(i, length));
    std::string path = home_.File(name);
    rawrow::WriteFixture(path, data, false);
    return path;
  }
  // Gives null for an unknown handle or for an object of another class. The tests use the result
  // unchecked, so call it only for a live handle made while the raw-row classes are registered.
  // The object belongs to the handle and must not be used once the handle is deleted.
  static CRawRowFile* Raw(HORV h) { return dynamic_cast<CRawRowFile*>(patternio::LookupFile(h)); }
  std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

// What one file name must lead to. `valid` stands for two results at once: the answer of
// ORVFILE_IsValid and whether the object has an overview buffer.
struct NameCase {
  const char* name;
  int type;
  WORD bits;
  patternio::FileClass fileClass;
  bool valid;
};

TEST_F(FrameTest, TheNameChoosesTypeBitsAndClass) {
  using FC = patternio::FileClass;
  // The odd names mark the edges of the rule: letter case is ignored, ".SEP" counts although
  // nothing stands before the dot, "SEP" without a dot does not, and "a.sepx" shows that the whole
  // extension must match, not just its beginning.
  const NameCase cases[] = {
      {"a.sep", FT_SEP, 1, FC::Separation, true},     {"B.SEP", FT_SEP, 1, FC::Separation, true},
      {"x.Grt", FT_GRT, 8, FC::Colour, true},         {"x.c08", FT_C08, 8, FC::Colour, true},
      {"x.C15", FT_C15, 16, FC::Colour, true},        {"x.C24", FT_C24, 32, FC::Colour, true},
      {"m.mst", FT_MST, 1, FC::MultiPart, true},      {"x.X24", FT_X24, 32, FC::Colour, true},
      {"t.D08", FT_D08, 8, FC::Tagged, true},         {"t.d16", FT_D16, 16, FC::Tagged, true},
      {"t.G08", FT_G08, 8, FC::Tagged, true},         {"t.G16", FT_G16, 16, FC::Tagged, true},
      {"l.lyr", FT_LYR, 8, FC::Layer, true},          {"r.pub", 15, 1, FC::Raw, true},
      {"/d/noext", FT_UNKNOWN, 0, FC::Foreign, false}, {"pic.tif", FT_UNKNOWN, 0, FC::Foreign, false},
      {"SEP", FT_UNKNOWN, 0, FC::Foreign, false},      {".SEP", FT_SEP, 1, FC::Separation, true},
      {"a.sepx", FT_UNKNOWN, 0, FC::Foreign, false},   {"", FT_UNKNOWN, 0, FC::Foreign, false},
  };
  rawrow::ScopedTestClasses none(nullptr);
  // The numbers must equal the enumerator values of FileClass, because the loop compares
  // g_lastClass with the cast enumerator. For "x.Grt" the Colour factory records 5, so FC::Colour
  // has to be 5. Whoever reorders the enum must renumber these lines.
  patternio::OverrideFileClassForTests(FC::Separation, MakeRecording<0>);
  patternio::OverrideFileClassForTests(FC::MultiPart, MakeRecording<1>);
  patternio::OverrideFileClassForTests(FC::Layer, MakeRecording<2>);
  patternio::OverrideFileClassForTests(FC::Raw, MakeRecording<3>);
  patternio::OverrideFileClassForTests(FC::Tagged, MakeRecording<4>);
  patternio::OverrideFileClassForTests(FC::Colour, MakeRecording<5>);
  patternio::OverrideFileClassForTests(FC::Foreign, MakeRecording<6>);
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, a name for which no factory ran would pass on the number left by the
    // case before it.
    g_lastClass = -1;
    // None of these files exists: making a handle only looks at the name, and even an empty or
    // foreign name gets one.
    HORV h = ORVFILE_GetHandle(c.name);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(g_lastClass, static_cast<int>(c.fileClass));
    EXPECT_EQ(ORVFILE_GetFiletype(h), c.type);
    CFileIO* f = patternio::LookupFile(h);
    EXPECT_EQ(f->GetBitsPerPixel(), c.bits);
    EXPECT_EQ(ORVFILE_IsValid(h), c.valid ? 1 : 0);
    EXPECT_NE(f->GetKGV(), nullptr);  // kept even without an overview
    EXPECT_EQ(f->GetOverviewBuffer() != nullptr, c.valid);
    if (c.valid) {
      // The size does not depend on the type: a 1-bit separation gets the same buffer as a 32-bit
      // colour file.
      EXPECT_EQ(f->GetOverviewBuffer()->GetSize(), 90000u);
    }
    EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 2);
    EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 1u);
    EXPECT_FALSE(f->IsOpenFlag());
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(FrameTest, AFileObjectThatCannotBeMadeGivesNoHandleAndSaysWhy) {
  using FC = patternio::FileClass;
  // The override call hands back the factory it replaces. It is kept so that the last line of the
  // test can put it back. The replacement returns null, as if the object could not be allocated.
  const patternio::FileFactory previous =
      patternio::OverrideFileClassForTests(FC::Separation, [](const char*) -> CFileIO* { return nullptr; });
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_GetHandle("a.sep"), 0u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_OUT_OF_MEMORY);
  EXPECT_EQ(ORVERROR_GetLastErrorSource(), "Orvfile");
  EXPECT_NE(Log().find("no memory for the file object of a.sep"), std::string::npos);
  patternio::OverrideFileClassForTests(FC::Separation, previous);
}

// Runs the exports with handles that lead to no file object. Each must return its neutral value,
// write nothing through its output arguments where that is checked, and record no error, so a
// caller learns of a bad handle from the return value alone.
TEST_F(FrameTest, UnknownHandlesGiveTheTabledResultsAndChangeNothing) {
  // The first handle is deleted before the second is made. As the counter moves on instead of
  // reusing the freed number, `deleted` stays unknown and does not turn into an alias of `alive`.
  HORV deleted = ORVFILE_GetHandle(Fixture("gone.sep").c_str());
  ORVFILE_DeleteHandle(deleted);
  HORV alive = ORVFILE_GetHandle(Fixture("alive.sep").c_str());
  CBuffer buffer(1000);
  // A marker value: it is passed to the row reads in the loop and must still be 77 afterwards,
  // which shows that a refused read leaves the caller's length alone.
  DWORD length = 77;
  CREATEPARAMS params;
  char row[8] = {};
  BYTE table[256] = {};
  // Four ways to be unknown: zero, a number that was not given out here, a deleted handle, and the
  // same deleted handle with a bit set above the low 16, which the lookup drops, so it must end at
  // the same missing entry.
  for (HORV h : {HORV{0}, HORV{54321}, deleted, HORV{deleted | 0x10000u} }) {
    SCOPED_TRACE(h);
    ORVERROR_ClearError();
    // Deleting an unknown handle counts as done and gives 1. ORVFILE_ReadRowMax further down also
    // answers 1; callers cannot use either result to tell whether the handle exists.
    EXPECT_EQ(ORVFILE_DeleteHandle(h), 1);
    EXPECT_EQ(ORVFILE_CompareHandle(h, alive), 0);
    EXPECT_EQ(ORVFILE_GetFiletype(h), FT_UNKNOWN);
    EXPECT_EQ(ORVFILE_CreateORV(h, 1, 1, 0, PUB_GREY8), 0);
    EXPECT_EQ(ORVFILE_OpenORV(h, 0), 0);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 0);
    EXPECT_EQ(ORVFILE_CloseORV(h), 0);
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 0);
    EXPECT_EQ(ORVFILE_CloseORVStruct(h, &params), 0);
    EXPECT_EQ(ORVFILE_TempClose(h), 0);
    EXPECT_EQ(ORVFILE_TempOpen(h), 0);
    EXPECT_EQ(ORVFILE_IsValid(h), 0);
    EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 0);
    EXPECT_EQ(ORVFILE_FreeImage(h), 0);
    EXPECT_EQ(ORVFILE_ReadHeader(h, PARSET_SCANNER), 0);
    EXPECT_EQ(ORVFILE_ReadHeaderEx(h, PARSET_SCANNER), 0);
    EXPECT_EQ(ORVFILE_WriteHeader(h), 0);
    EXPECT_EQ(ORVFILE_WriteHeaderEx(h), 0);
    EXPECT_EQ(ORVFILE_ReadRowlenInfo(h), 0);
    EXPECT_EQ(ORVFILE_WriteRowlenInfo(h), 0);
    EXPECT_EQ(ORVFILE_HeaderToKGV(h, PARSET_SCANNER), 0);
    EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_SCANNER), 0);
    EXPECT_EQ(ORVFILE_GetRowlen(h, 0), 0u);
    EXPECT_EQ(ORVFILE_GetRowpos(h, 0), 0u);
    EXPECT_EQ(ORVFILE_ReadRow(h, 0, buffer, length), 0);
    EXPECT_EQ(ORVFILE_ReadRowEx(h, 0, buffer, length, ROW_RAW), 0);
    EXPECT_EQ(ORVFILE_ReadRowMax(h, 0, buffer, length, 5), 1);
    EXPECT_EQ(ORVFILE_WriteRow(h, 0, buffer, 10), 0);
    EXPECT_EQ(ORVFILE_ReadFullInformationRow(h, 0, buffer, length), 0);
    EXPECT_EQ(ORVFILE_WriteFullInformationRow(h, 0, buffer, length), 0);
    ORVFILE_UseMask(h, 1);
    EXPECT_EQ(ORVFILE_MaskRow(h, row, 0, 0), 0);
    EXPECT_EQ(ORVFILE_GetRealPatternLength(h), 0u);
    EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 0);
    ORVFILE_SetSchablonenindex(h, 3);
    ORVFILE_SetSchablonenindexEx(h, 3);
    EXPECT_EQ(ORVFILE_GetSchablonenindex(h), 0);
    EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 0u);
    // The name is an empty string and not null, so a caller may print or compare it without a
    // check.
    ASSERT_NE(ORVFILE_GetScreenName(h, 0), nullptr);
    EXPECT_STREQ(ORVFILE_GetScreenName(h, 0), "");
    EXPECT_EQ(ORVFILE_GetOverviewBuffer(h), nullptr);
    DWORD w = 5, hh = 5;
    EXPECT_EQ(ORVFILE_GetOverviewBufferEx(h, &w, &hh), nullptr);
    EXPECT_EQ(ORVFILE_GenerateOverview(h), 0);
    Srgb entry = ORVFILE_GetPalettenEintrag(h, 3);
    EXPECT_EQ(entry.red + entry.green + entry.blue, 0);
    ORVFILE_SetPalettenEintrag(h, 3, Srgb{1, 2, 3});
    EXPECT_EQ(ORVFILE_Recalculate2LVGraph(h, 1, table), 0);
    EXPECT_EQ(ORVFILE_SetGraphValues(h), 0);
    EXPECT_EQ(ORVFILE_GenerateGraphTranslationTable(h), 0);
    EXPECT_EQ(ORVFILE_GetPubFileType(h), 0);
    EXPECT_EQ(ORVFILE_EnableReadCache(h, 1000, 1), 0u);
    EXPECT_EQ(ORVFILE_EnableWriteCache(h, 1000, 1), 0u);
    EXPECT_EQ(ORVFILE_RefreshCache(h), 0);
    EXPECT_EQ(ORVFILE_RefreshCache(h, 1), 0);
    EXPECT_EQ(ORVFILE_GetActReadCachePos(h), 0u);
    EXPECT_EQ(ORVFILE_GetFirstRowNrInCache(h), 0u);
    EXPECT_EQ(ORVFILE_GetLastRowNrInCache(h), 0u);
    EXPECT_FALSE(ORVERROR_IsError());
  }
  EXPECT_EQ(length, 77u);
  // The handle that lives was not touched by any of it.
  EXPECT_EQ(ORVFILE_GetFiletype(alive), FT_SEP);
  // Opening and reading a row proves more than the type query does: the closes, writes and index
  // changes made with the bad handles did not reach this object either.
  EXPECT_EQ(ORVFILE_OpenORVEx(alive, 0, PARSET_SCANNER), 1);
  EXPECT_EQ(ORVFILE_ReadRow(alive, 3, buffer, length), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), length), rawrow::PatternRow(3, 50));
  ORVFILE_DeleteHandle(alive);
}

TEST_F(FrameTest, OnlyTheLow16BitsOfAHandleAreLookedUp) {
  HORV h = ORVFILE_GetHandle(Fixture("a.sep").c_str());
  // The upper half is filled with a pattern that must be masked off: h | 0xABCD0000 finds the same
  // entry as h.
  EXPECT_EQ(ORVFILE_GetFiletype(h | 0xABCD0000u), FT_SEP);
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, HandlesCountUpAndCompareByUpperCasedName) {
  std::string path = Fixture("Mixed.sep");
  HORV a = ORVFILE_GetHandle(path.c_str());
  HORV b = ORVFILE_GetHandle(path.c_str());
  std::string upper = path;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold for bytes above 0x7F.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HORV c = ORVFILE_GetHandle(upper.c_str());
  HORV d = ORVFILE_GetHandle(Fixture("other.sep").c_str());
  // Holds because nothing else asks for a handle between the two calls.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(ORVFILE_CompareHandle(a, b), 1);
  EXPECT_EQ(ORVFILE_CompareHandle(a, c), 1);
  EXPECT_EQ(ORVFILE_CompareHandle(a, d), 0);
  // The upper-cased name compares, but the file is opened by its real name.
  EXPECT_EQ(ORVFILE_OpenORV(a, 0), 1);
  // The upper-cased path, folders included, names no existing file on a file system that tells
  // case apart, so this open fails although the handle compares equal to `a`.
  EXPECT_EQ(ORVFILE_OpenORV(c, 0), 0);
  for (HORV h : {a, b, c, d}) ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, ReadOnlyIsDecidedFromModeBitsRequestAndFolder) {
  std::string path = Fixture("ro.sep");
  std::string before = orvtest::ReadFile(path);
  CBuffer buffer(100);
  buffer.Fill(50, 0xEE);

  struct Case {
    const char* what;
    int request;
    mode_t fileMode;
    bool readOnlyFolder;
    bool expectReadOnly;
  };
  // Each case after the first changes a single condition. In the last one the file itself is 0644
  // and no read-only request is made, so the folder's mode alone has to make the handle read-only.
  const Case cases[] = {
      {"writable file", 0, 0644, false, false},
      {"0444 file", 0, 0444, false, true},
      {"read-only request", 1, 0644, false, true},
      {"read-only folder", 0, 0644, true, true},
  };
  std::string folder = home_.File("rodir");
  std::filesystem::create_directory(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = c.readOnlyFolder ? folder + "/ro.sep" : path;
    // The folder has to be writable for a moment so that the file can be put into it; the 0555
    // mode is set only afterwards, before the file is opened.
    if (c.readOnlyFolder) {
      ::chmod(folder.c_str(), 0755);
      orvtest::WriteFile(file, before);
      ::chmod(folder.c_str(), 0555);
    }
    ::chmod(file.c_str(), c.fileMode);
    HORV h = ORVFILE_GetHandle(file.c_str());
    // The open succeeds in all four cases. A write-protected file is no open error: the handle
    // silently becomes read-only, and the caller finds out from IsReadOnly or from the first
    // refused write.
    ASSERT_EQ(ORVFILE_OpenORV(h, c.request), 1);
    CRawRowFile* f = Raw(h);
    EXPECT_EQ(f->IsReadOnly() != 0, c.expectReadOnly);
    ASSERT_EQ(ORVFILE_ReadHeader(h, PARSET_SCANNER), 1);
    // A read-only handle refuses every write with a code; a writable one takes them.
    const int expected = c.expectReadOnly ? 0 : 1;
    const std::pair<const char*, std::function<int()>> writes[] = {
        {"WriteHeader", [&] { return ORVFILE_WriteHeader(h); }},
        {"WriteHeaderEx", [&] { return ORVFILE_WriteHeaderEx(h); }},
        {"WriteRowlenInfo", [&] { return ORVFILE_WriteRowlenInfo(h); }},
        {"WriteRow", [&] { return ORVFILE_WriteRow(h, 2, buffer, 50); }},
    };
    for (const auto& [name, write] : writes) {
      // Cleared before each call, so that the code checked below comes from this write and not
      // from the one before it.
      ORVERROR_ClearError();
      EXPECT_EQ(write(), expected) << name;
      EXPECT_EQ(ORVERROR_GetLastError(), c.expectReadOnly ? ERR_FILE_WRITE : 0u) << name;
    }
    // The counters live in the raw-row class. On the writable handle the four calls add up to two
    // header writes and one row write; on a read-only one both stay at 0, so the refusal comes
    // before the format's counted writes.
    EXPECT_EQ(f->m_nHeaderWrites, c.expectReadOnly ? 0 : 2);
    EXPECT_EQ(f->m_nRowWrites, c.expectReadOnly ? 0 : 1);
    // Deleted before the bytes are compared, so that anything written on closing would show up as
    // well.
    ORVFILE_DeleteHandle(h);
    if (c.expectReadOnly) {
      EXPECT_EQ(orvtest::ReadFile(file), before);
    } else {
      // The next case uses the same path, so the original bytes are put back after the writes of
      // this one.
      orvtest::WriteFile(file, before);
    }
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
  }
}

TEST_F(FrameTest, AWritableFileTakesItsWrites) {
  std::string path = Fixture("rw.sep");
  HORV h = ORVFILE_GetHandle(path.c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 1);
  CBuffer buffer(100);
  buffer.Fill(50, 0xEE);
  EXPECT_EQ(ORVFILE_WriteRow(h, 2, buffer, 50), 1);
  ORVFILE_DeleteHandle(h);
  // Row 2 starts at 2 * 50 = 100 bytes behind the header, and the 50 bytes from there must all be
  // the fill value.
  EXPECT_EQ(orvtest::ReadFile(path).substr(rawrow::kHeader + 100, 50), std::string(50, '\xEE'));
}

// The query may open a closed file by itself, and does so read-only. If it did that to a file
// already open for writing, the caller's next write would be refused; the header write after the
// query guards against this.
TEST_F(FrameTest, TheOverviewQueryKeepsTheModeOfAnOpenFile) {
  HORV h = ORVFILE_GetHandle(Fixture("ov.sep").c_str());
  ASSERT_EQ(ORVFILE_OpenORV(h, 0), 1);
  // Preset to 9, so that the 0 expected in w can only have been written by the call.
  DWORD w = 9, hh = 9;
  EXPECT_EQ(ORVFILE_GetOverviewBufferEx(h, &w, &hh), nullptr);  // the base has none
  EXPECT_EQ(w, 0u);
  EXPECT_FALSE(Raw(h)->IsReadOnly());
  ASSERT_EQ(ORVFILE_ReadHeader(h, PARSET_SCANNER), 1);
  EXPECT_EQ(ORVFILE_WriteHeader(h), 1);
  EXPECT_EQ(Raw(h)->m_nHeaderWrites, 1);
  // A closed file is opened read-only for the query and stays open.
  ORVFILE_CloseORV(h);
  ORVFILE_GetOverviewBufferEx(h, &w, &hh);
  EXPECT_TRUE(Raw(h)->IsOpenFlag());
  EXPECT_TRUE(Raw(h)->IsReadOnly());
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, TemporaryCloseAndReopenKeepThePosition) {
  HORV h = ORVFILE_GetHandle(Fixture("tmp.sep").c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 1);
  CBuffer buffer(100);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRow(h, 5, buffer, length), 1);
  CRawRowFile* f = Raw(h);
  uint64_t position = f->GetPosition();
  // Reading row 5 leaves the position at the start of row 6, which is 6 * 50 = 300 bytes behind
  // the header. This is the position the reopen has to restore.
  EXPECT_EQ(position, rawrow::kHeader + 6 * 50u);

  EXPECT_EQ(ORVFILE_TempClose(h), 1);
  EXPECT_FALSE(f->IsOpenFlag());
  // The counter tells a temporary close from a normal one: TempClose raises it to 1, TempOpen
  // takes it back to 0, and repeating either call changes nothing.
  EXPECT_EQ(f->m_wTempClosedCounter, 1);
  EXPECT_EQ(ORVFILE_TempClose(h), 1);  // closed: nothing more
  EXPECT_EQ(f->m_wTempClosedCounter, 1);
  EXPECT_EQ(ORVFILE_TempOpen(h), 1);
  EXPECT_TRUE(f->IsOpenFlag());
  EXPECT_EQ(f->m_wTempClosedCounter, 0);
  EXPECT_EQ(f->GetPosition(), position);
  EXPECT_EQ(ORVFILE_TempOpen(h), 1);  // open: nothing more

  // A reopen without a temporary close still opens and positions, but says so.
  ORVFILE_CloseORV(h);
  // Here 0 does not mean that the file is closed. The counter was 0 because ORVFILE_CloseORV does
  // not raise it, so the reopen reports the mismatch but still leaves the file open at the old
  // position.
  EXPECT_EQ(ORVFILE_TempOpen(h), 0);
  EXPECT_TRUE(f->IsOpenFlag());
  EXPECT_EQ(f->GetPosition(), position);
  std::string log = Log();
  EXPECT_NE(log.find("TempClose with OK"), std::string::npos);
  EXPECT_NE(log.find("Error in TempOpen, m_wTempClosedCounter isn't closed"), std::string::npos);
  EXPECT_NE(log.find("TempOpen with ERROR"), std::string::npos);
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, CloseTwiceAndDestroyOpenObject) {
  HORV h = ORVFILE_GetHandle(Fixture("c.sep").c_str());
  ASSERT_EQ(ORVFILE_OpenORV(h, 0), 1);
  EXPECT_EQ(ORVFILE_CloseORV(h), 1);
  EXPECT_EQ(ORVFILE_CloseORV(h), 1);
  EXPECT_EQ(ORVFILE_OpenORV(h, 0), 1);  // the handle stays valid after a close
  {
    // Made without the handle table and left open at the end of the block, so its destructor has
    // to close the file and log that it did.
    CRawRowFile direct(home_.File("c.sep").c_str());
    ASSERT_EQ(direct.OpenORV(0), 1);
  }
  // The log is read while `h` is still open. Deleting that handle first could add a second
  // destructor entry, and the check for exactly one would no longer speak for `direct` alone.
  std::string log = Log();
  size_t first = log.find("File closed in CFileIO with destructor");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("File closed in CFileIO with destructor", first + 1), std::string::npos);
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, OpenFailureRecordsTheOpenError) {
  HORV h = ORVFILE_GetHandle(home_.File("missing.sep").c_str());
  EXPECT_EQ(ORVFILE_OpenORV(h, 0), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_OPEN);
  EXPECT_EQ(ORVERROR_GetLastErrorSource(), "Cfileio");
  EXPECT_NE(Log().find("Error in OpenORV File: " + home_.File("missing.sep")), std::string::npos);
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
  // A FIFO would block the open until a writer came; a device may act on it.
  const std::string fifo = home_.File("fifo.sep"), folder = home_.File("folder.sep"),
                    device = home_.File("device.sep");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink("/dev/zero", device);
  // Both open modes are tried for every name, because opening for reading and opening for writing
  // behave differently on a FIFO or a device.
  for (const std::string& name : {fifo, folder, device}) {
    SCOPED_TRACE(name);
    HORV h = ORVFILE_GetHandle(name.c_str());
    for (int readOnly : {0, 1}) {
      ORVERROR_ClearError();
      EXPECT_EQ(ORVFILE_OpenORV(h, readOnly), 0);
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_OPEN);
      EXPECT_FALSE(Raw(h)->IsOpenFlag());
    }
    ORVFILE_DeleteHandle(h);
    // The type query has no handle to return a failure through, so it throws the error code as a
    // plain uint32_t.
    uint32_t thrown = 0;
    try {
      ORVFILE_GetFiletypeEx(name.c_str(), PARSET_SCANNER);
    } catch (uint32_t code) {
      thrown = code;
    }
    EXPECT_EQ(thrown, ERR_FILE_OPEN);
    EXPECT_EQ(ORVFILE_CreateORVEx(name.c_str(), 2, 2, 0, PUB_GREY8), 0u);
  }
  struct stat st {};
  // Checks that the failed create call did not replace the FIFO with a regular file.
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FrameTest, AFileBeyond4GiBIsRefused) {
  std::string path = Fixture("big.sep");
  // The shift is done in 64 bits, since 1 << 32 does not fit an int. Extending by truncate
  // normally leaves a hole, so the test does not have to write 4 GiB of data.
  ASSERT_EQ(::truncate(path.c_str(), (int64_t{1} << 32) + 1), 0);
  HORV h = ORVFILE_GetHandle(path.c_str());
  EXPECT_EQ(ORVFILE_OpenORV(h, 0), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_OPEN);
  EXPECT_FALSE(Raw(h)->IsOpenFlag());
  ORVFILE_DeleteHandle(h);
  ASSERT_EQ(::truncate(path.c_str(), int64_t{1} << 32), 0);  // exactly 4 GiB - 1 + 1 bytes is too large too
  // 4294967295 bytes is the largest size a 32-bit value can hold, and a file of that length still
  // opens.
  ASSERT_EQ(::truncate(path.c_str(), (int64_t{1} << 32) - 1), 0);
  h = ORVFILE_GetHandle(path.c_str());
  EXPECT_EQ(ORVFILE_OpenORV(h, 0), 1);
  ORVFILE_DeleteHandle(h);
}

// All 300 handles are open on the same file at once. After every second one is deleted, the others
// must still read their rows, so neither the table entry nor the open file may be shared between
// handles.
TEST_F(FrameTest, ManyHandlesLiveAndDieIndependently) {
  std::string path = Fixture("many.sep");
  std::vector<HORV> handles;
  for (int i = 0; i < 300; ++i) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u);
    if (!handles.empty()) {
      EXPECT_EQ(h, handles.back() + 1);
    }
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 1);
    handles.push_back(h);
  }
  for (size_t i = 0; i < handles.size(); i += 2) EXPECT_EQ(ORVFILE_DeleteHandle(handles[i]), 1);
  CBuffer buffer(100);
  for (size_t i = 0; i < handles.size(); ++i) {
    DWORD length = 0;
    if (i % 2 == 0) {
      EXPECT_EQ(ORVFILE_GetFiletype(handles[i]), FT_UNKNOWN);
    } else {
      // The fixture has 20 rows, so the row number is taken modulo 20: handle 37 reads row 17.
      ASSERT_EQ(ORVFILE_ReadRow(handles[i], static_cast<DWORD>(i % 20), buffer, length), 1);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), length),
                rawrow::PatternRow(static_cast<DWORD>(i % 20), 50));
    }
  }
  for (size_t i = 1; i < handles.size(); i += 2) ORVFILE_DeleteHandle(handles[i]);
}

TEST_F(FrameTest, TheCounterComesRoundWithoutReusingALiveHandle) {
  std::string path = Fixture("wrap.sep");
  std::set<HORV> held;
  for (int i = 0; i < 3; ++i) held.insert(ORVFILE_GetHandle(path.c_str()));
  // 70000 is more than the 65536 values of a 16-bit handle, so the counter passes its end at least
  // once. It must then step over 0 and over the three handles still held. Each new handle is
  // deleted at once, so the table never fills up.
  for (int i = 0; i < 70000; ++i) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(held.count(h), 0u) << "handle " << h << " given twice";
    ORVFILE_DeleteHandle(h);
  }
  for (HORV h : held) {
    EXPECT_EQ(ORVFILE_GetFiletype(h), FT_SEP);
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(FrameTest, TheMachineGroupIsTakenWhenTheObjectIsMade) {
  for (int group : {3, 4, 6, 7}) {
    SMASCHINENTYPE type{2, 0, group, 37};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    HORV h = ORVFILE_GetHandle("g.sep");
    // The group is changed to 2 only after the object exists. An object that asked for the machine
    // on each call would now answer 2 instead of the group of its making.
    type.nGruppe = 2;
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    EXPECT_EQ(patternio::LookupFile(h)->GetMachineGroup(), group);
    EXPECT_EQ(patternio::LookupFile(h)->GetKGVContext().machineGroup, group);
    ORVFILE_DeleteHandle(h);
  }
  ORVDEVIC_OverrideMaschinenTypeForTests(nullptr);
}

TEST_F(FrameTest, TypeQueriesUseATemporaryHandleAndThrowTheirFailure) {
  std::string good = Fixture("q.sep");
  std::string bad = home_.File("bad.sep");
  // This file opens, but its contents are no header, so the query fails one step later than for a
  // missing file: ERR_FILE_READ instead of ERR_FILE_OPEN.
  orvtest::WriteFile(bad, "not a header");
  // Taken before the queries. Together with `after` it encloses the numbers that the temporary
  // handles used, and the loop at the end looks each of them up.
  HORV before = ORVFILE_GetHandle(good.c_str());
  EXPECT_EQ(ORVFILE_GetFiletypeEx(good.c_str(), PARSET_SCANNER), FT_SEP);
  EXPECT_EQ(ORVFILE_GetPubFileTypeEx(good.c_str()), 0);

  // Returns the thrown code, or 0 when the call throws nothing, so a missing exception shows up as
  // a failed comparison.
  auto thrown = [](auto call) -> uint32_t {
    try {
      call();
    } catch (uint32_t code) {
      return code;
    }
    return 0;
  };
  EXPECT_EQ(thrown([&] { ORVFILE_GetFiletypeEx(home_.File("missing.sep").c_str(), PARSET_SCANNER); }),
            ERR_FILE_OPEN);
  EXPECT_EQ(thrown([&] { ORVFILE_GetFiletypeEx(bad.c_str(), PARSET_SCANNER); }), ERR_FILE_READ);
  EXPECT_EQ(thrown([&] { ORVFILE_GetPubFileTypeEx(home_.File("missing.pub").c_str()); }), ERR_FILE_OPEN);
  EXPECT_EQ(thrown([&] { ORVFILE_GetPubFileTypeEx(bad.c_str()); }), ERR_FILE_READ);
  {
    rawrow::ScopedTestClasses none(nullptr);
    EXPECT_EQ(thrown([&] { ORVFILE_GetPubFileTypeEx("x.pub"); }), ERR_FILE_OPEN);
  }
  // None of the temporary handles is left behind.
  HORV after = ORVFILE_GetHandle(good.c_str());
  for (HORV h = before + 1; h < after; ++h) EXPECT_EQ(patternio::LookupFile(h), nullptr) << h;
  ORVFILE_DeleteHandle(before);
  ORVFILE_DeleteHandle(after);
}

// The write-back runs in steps: parameters into the header, header to disk, close. When the first
// step fails, nothing is written and the handle survives, so the caller can remove the cause and
// close again.
TEST_F(FrameTest, CloseWithWriteBackStopsAtAFailingStepAndKeepsTheHandle) {
  HORV h = ORVFILE_GetHandle(Fixture("cb.sep").c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER), 1);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 5.5, 1);  // something to write back
  Raw(h)->m_bFailKGVToHeader = true;
  CREATEPARAMS params;
  EXPECT_EQ(ORVFILE_CloseORVStruct(h, &params), 0);
  EXPECT_EQ(Raw(h)->m_nHeaderWrites, 0);
  EXPECT_EQ(ORVFILE_GetFiletype(h), FT_SEP);
  Raw(h)->m_bFailKGVToHeader = false;
  CRawRowFile* f = Raw(h);
  (void)f;
  EXPECT_EQ(ORVFILE_CloseORVEx(h), 1);
  // A successful ORVFILE_CloseORVEx also removes the handle, unlike ORVFILE_CloseORV, after which
  // it can be opened again. For this reason no delete call follows.
  EXPECT_EQ(patternio::LookupFile(h), nullptr);
}

TEST_F(FrameTest, CreateGivesAFreshOpenHandleOnTheNewFile) {
  // A resolution of zero and a given one must both lead to the same kind of open, writable handle.
  for (double resX : {0.0, 10.0}) {
    SCOPED_TRACE(resX);
    std::string path = home_.File(resX == 0.0 ? "new0.sep" : "new1.sep");
    CREATEPARAMS params;
    orv::CopyText(params.szPath, path);
    params.dwRows = 4;
    params.dwPixels = 30;
    params.dResX = resX;
    params.dResY = 12.0;
    HORV h = ORVFILE_CreateORVStruct(&params);
    ASSERT_NE(h, 0u);
    CRawRowFile* f = Raw(h);
    EXPECT_TRUE(f->IsOpenFlag());
    EXPECT_FALSE(f->IsReadOnly());
    EXPECT_EQ(f->m_nHeaderReads, 1);
    EXPECT_EQ(f->m_eHeaderSet, PARSET_SCANNER);
    DWORD rows = 0;
    // The row count given as dwRows comes back under KGV_PIXEL_X.
    EXPECT_EQ(ORVFILE_GetParameter(h, KGV_PIXEL_X, rows), 1);
    EXPECT_EQ(rows, 4u);
    // Read while the handle is still open: the header and all 4 * 30 = 120 row bytes must be in
    // the file when the create call returns, not only after a close.
    std::string bytes = orvtest::ReadFile(path);
    ASSERT_EQ(bytes.size(), rawrow::kHeader + 4 * 30);
    EXPECT_EQ(bytes.substr(0, 4), "RRT1");
    EXPECT_EQ(orv::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 4u);
    ORVFILE_DeleteHandle(h);
  }
  // A name too long for the record is refused before anything is made.
  std::string longName(300, 'a');
  longName += ".sep";
  EXPECT_EQ(ORVFILE_CreateORVEx(longName.c_str(), 1, 1, 0, PUB_GREY8), 0u);
  EXPECT_EQ(ORVFILE_CreateORVEx(home_.File("nodir/x.sep").c_str(), 1, 1, 0, PUB_GREY8), 0u);
}

// Reports more screens than the export lets through, to make its limit visible.
class FortyScreens : public CRawRowFile {
 public:
  using CRawRowFile::CRawRowFile;
  WORD GetSchablonenanzahl() override { return 40; }
};

TEST_F(FrameTest, ScreenCountIsLimitedTo32AndTheIndexIsLogged) {
  rawrow::ScopedTestClasses forty([](const char* name) -> CFileIO* { return new FortyScreens(name); });
  HORV h = ORVFILE_GetHandle("s.sep");
  EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 32);
  ORVFILE_SetSchablonenindex(h, 7);
  EXPECT_EQ(ORVFILE_GetSchablonenindex(h), 7);
  ORVFILE_SetSchablonenindexEx(h, 0x12345);
  // The short getter returns only the low 16 bits, 0x12345 & 0xFFFF = 0x2345, while the Ex form
  // keeps the whole index.
  EXPECT_EQ(ORVFILE_GetSchablonenindex(h), 0x2345);
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 0x12345u);
  EXPECT_NE(Log().find("Screenindex set to 7 from 1"), std::string::npos);
  ORVFILE_DeleteHandle(h);
}

TEST_F(FrameTest, DropFraction) {
  EXPECT_TRUE(CFileIO::IsDropFraction(1000, 500, 0.5));
  EXPECT_FALSE(CFileIO::IsDropFraction(1000, 501, 0.5));
  // A third of 1000 is 333.33, so 333 misses the fraction by about 0.0003 and is accepted, while
  // 499 and 501 miss one half by 0.001 and are refused. The tolerance must stay between these two.
  EXPECT_TRUE(CFileIO::IsDropFraction(1000, 333, 1.0 / 3.0));
  EXPECT_FALSE(CFileIO::IsDropFraction(1000, 499, 0.5));
}

TEST_F(FrameTest, LoadImageFailureRecordsTheImagingErrorOnlyWhenNoneIsPending) {
  class FailingImage : public CRawRowFile {
   public:
    using CRawRowFile::CRawRowFile;
    // Fails without recording an error, which leaves it to the export to add one.
    int LoadImage(int, bool, bool) override { return 0; }
  };
  rawrow::ScopedTestClasses failing([](const char* name) -> CFileIO* { return new FailingImage(name); });
  HORV h = ORVFILE_GetHandle("i.tif");
  EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
  ORVERROR_ClearError();
  // An error recorded before the call stands for the more exact cause, and the general imaging
  // error must not overwrite it.
  ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, "test", 1);
  EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  ORVFILE_DeleteHandle(h);
}

}  // namespace
