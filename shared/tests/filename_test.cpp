/*
 * Checks path splitting and rebuilding on plain strings, then the file operations on real files
 * under the test's home folder, and last the fixed-size file record. The file tests write small
 * texts such as "old" and "new" and read them back, so they show which file ended up under which
 * name. Several cases concern moves, where the destination must survive as a numbered backup or
 * the move must change nothing.
 */
#include "orv/filename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "test_home.h"

namespace {

// The expected parts are those after a rebuild, not after the first split: "FILE.SEP" has the
// directory "./", which only MakePath adds.
struct SplitCase {
  const char* path;
  const char* drive;
  const char* name;
  const char* directory;
  const char* extension;
  const char* rebuilt;
};

TEST(CFileNameTest, SplitsAndRebuildsPaths) {
  const SplitCase cases[] = {
      {"D:\\DATA\\FILE.SEP", "D:", "FILE.SEP", "D:\\DATA\\", ".SEP", "D:\\DATA\\FILE.SEP"},
      {"/data/pattern/file.sep", "", "file.sep", "/data/pattern/", ".sep", "/data/pattern/file.sep"},
      {"FILE.SEP", "", "FILE.SEP", "./", ".SEP", "./FILE.SEP"},
      {"D:\\DATA\\README", "D:", "README.", "D:\\DATA\\", ".", "D:\\DATA\\README."},
      {"/data/A.B.SEP", "", "A.B.SEP", "/data/", ".SEP", "/data/A.B.SEP"},
      {"/data/", "", "", "/data/", "", "/data/"},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    CFileName f(c.path, TRUE);
    // This call must come before the check of m_strDrive, which is read as a plain field and has
    // no getter here to rebuild it.
    EXPECT_EQ(f.GetFullPath(), c.rebuilt) << c.path;
    EXPECT_EQ(f.m_strDrive, c.drive) << c.path;
    EXPECT_EQ(f.GetFileName(), c.name) << c.path;
    EXPECT_EQ(f.GetDirectory(), c.directory) << c.path;
    EXPECT_EQ(f.GetExtension(), c.extension) << c.path;
  }
}

// Upper-casing is confined to comparisons. The path itself keeps its case even with the flag set,
// because the file system tells the cases apart.
TEST(CFileNameTest, KeepsTheRealCaseButComparesUpperCased) {
  CFileName f("d:\\data\\file.sep", TRUE);
  EXPECT_STREQ(f.GetPath(), "d:\\data\\file.sep");
  EXPECT_EQ(f.GetComparablePath(), "D:\\DATA\\FILE.SEP");
  EXPECT_TRUE(f.HasExtension(".SEP"));
  EXPECT_FALSE(f.HasExtension(".GRT"));
}

TEST(CFileNameTest, AnAssignedPartRebuildsThePath) {
  CFileName f("/data/A.B.SEP", TRUE);
  // Only the extension is assigned; the name still ends in ".SEP" until the next getter rebuilds
  // it.
  f.m_strExtension = ".GRT";
  EXPECT_EQ(f.GetFullPath(), "/data/A.B.GRT");
  EXPECT_EQ(f.GetTitle(), "A");
  // The missing trailing separator is added by the rebuild, so the folder does not run into the
  // name.
  f.m_strDirectory = "/other";
  EXPECT_EQ(f.GetFullPath(), "/other/A.B.GRT");
  f.Clear();
  EXPECT_EQ(f.GetFullPath(), "");
}

// Pure string work: a single part of 300 characters is more than a Linux file system usually
// takes, but splitting must not shorten it.
TEST(CFileNameTest, LongPartsAreKeptWhole) {
  const std::string folder = "/d/" + std::string(300, 'f') + "/";
  const std::string name(300, 'n');
  CFileName f((folder + name + ".SEP").c_str(), TRUE);
  EXPECT_EQ(f.GetDirectory(), folder);
  EXPECT_EQ(f.GetFileName(), name + ".SEP");
  EXPECT_EQ(f.GetFullPath(), folder + name + ".SEP");
}

class CFileNameFilesTest : public orvtest::HomeTest {
 protected:
  std::string P(const std::string& name) { return home_.File(name); }
};

TEST_F(CFileNameFilesTest, EmptyPathsDoNothing) {
  CFileName empty(FALSE);
  EXPECT_FALSE(empty.Exists());
  EXPECT_FALSE(empty.Delete());
  // The empty source is refused before the destination is looked at, so no backup is made.
  EXPECT_FALSE(empty.Move(P("x").c_str()));
}

TEST_F(CFileNameFilesTest, ExistsDeleteAndWildcards) {
  orvtest::WriteFile(P("FILE.SEP"), "x");
  CFileName f(P("FILE.SEP").c_str(), TRUE);
  EXPECT_TRUE(f.Exists());
  EXPECT_TRUE(CFileName(P("*.SEP").c_str(), TRUE).Exists());
  EXPECT_FALSE(CFileName(P("*.GRT").c_str(), TRUE).Exists());
  EXPECT_FALSE(CFileName(P("file.sep").c_str(), TRUE).Exists()) << "names are never upper-cased on disk";
  EXPECT_TRUE(f.Delete());
  EXPECT_FALSE(f.Exists());
  EXPECT_TRUE(f.Delete()) << "nothing to delete is success";
}

// FILE.000 is taken, so its rename is refused with EEXIST and the old content goes to FILE.001.
// The older backup must keep its content.
TEST_F(CFileNameFilesTest, MoveBacksUpTheDestinationWithTheNextFreeNumber) {
  orvtest::WriteFile(P("FILE.SEP"), "old");
  orvtest::WriteFile(P("FILE.000"), "older");
  orvtest::WriteFile(P("NEW.SEP"), "new");
  CFileName f(P("NEW.SEP").c_str(), TRUE);
  ASSERT_TRUE(f.Move(P("FILE.SEP").c_str()));
  EXPECT_EQ(orvtest::ReadFile(P("FILE.SEP")), "new");
  EXPECT_EQ(orvtest::ReadFile(P("FILE.000")), "older");
  EXPECT_EQ(orvtest::ReadFile(P("FILE.001")), "old");
  EXPECT_FALSE(std::filesystem::exists(P("NEW.SEP")));
  EXPECT_EQ(f.GetFullPath(), P("NEW.SEP")) << "the object keeps its old path";
}

// Found by the fuzzer: the rebuilt path of a name without extension ends in
// its marking dot, and a name may hold "?" itself; either file went unseen,
// so a move replaced it without a backup.
TEST_F(CFileNameFilesTest, NamesWithoutExtensionOrWithWildcardsAreBackedUp) {
  // Read as a pattern, "A?[B]" matches a three-character name such as "AxB" but not itself, so it
  // is found only by the literal check that precedes the glob.
  for (const char* name : {"README", "A?[B]"}) {
    orvtest::WriteFile(P(name), "old");
    orvtest::WriteFile(P("NEW.SEP"), "new");
    EXPECT_TRUE(CFileName(P(name).c_str(), TRUE).Exists()) << name;
    ASSERT_TRUE(CFileName(P("NEW.SEP").c_str(), TRUE).Move(P(name).c_str())) << name;
    EXPECT_EQ(orvtest::ReadFile(P(name)), "new") << name;
    // Neither name has an extension to replace, so the number is simply added: "README" becomes
    // "README.000".
    EXPECT_EQ(orvtest::ReadFile(P(std::string(name) + ".000")), "old") << name;
  }
  EXPECT_TRUE(CFileName(P("README").c_str(), TRUE).Delete());
  EXPECT_FALSE(std::filesystem::exists(P("README")));
}

// 300 characters of folder in two parts, which Linux takes.
TEST_F(CFileNameFilesTest, AFileInALongFolderIsFoundAndMovedWhereItIs) {
  // Each part has 150 characters and so stays below the limit of 255 for one name; only the whole
  // path is long.
  const std::string folder = P(std::string(150, 'a') + "/" + std::string(150, 'b'));
  std::filesystem::create_directories(folder);
  orvtest::WriteFile(folder + "/FILE.SEP", "old");
  orvtest::WriteFile(folder + "/NEW.SEP", "new");
  CFileName f((folder + "/NEW.SEP").c_str(), TRUE);
  EXPECT_TRUE(f.Exists());
  ASSERT_TRUE(f.Move((folder + "/FILE.SEP").c_str()));
  EXPECT_EQ(orvtest::ReadFile(folder + "/FILE.SEP"), "new");
  EXPECT_EQ(orvtest::ReadFile(folder + "/FILE.000"), "old");
}

TEST_F(CFileNameFilesTest, AMoveWhoseBackupCannotBeMadeFailsAndChangesNothing) {
  struct Case {
    std::string destination;
    int error;
  };
  // Every number taken; a backup name one part too long for the file system.
  const Case cases[] = {{"FILE.SEP", EEXIST}, {std::string(252, 'x') + ".S", ENAMETOOLONG}};
  // The second destination has 254 characters and can be created, but with ".000" in place of ".S"
  // it would have 256, over the limit of 255. That error ends the search at the first number.
  for (const Case& c : cases) {
    orvtest::WriteFile(P(c.destination), "old");
    orvtest::WriteFile(P("NEW.SEP"), "new");
    // Fills 000 to 998, the whole range the backup tries, so that each rename is refused.
    if (c.error == EEXIST)
      for (int n = 0; n < 999; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        orvtest::WriteFile(P("FILE" + std::string(ext)), "backup");
      }
    CFileName f(P("NEW.SEP").c_str(), TRUE);
    // Cleared so that the value checked below comes from Move and not from the file calls before
    // it.
    errno = 0;
    EXPECT_FALSE(f.Move(P(c.destination).c_str())) << c.destination;
    EXPECT_EQ(errno, c.error) << c.destination;
    EXPECT_EQ(orvtest::ReadFile(P(c.destination)), "old");
    EXPECT_EQ(orvtest::ReadFile(P("NEW.SEP")), "new");
  }
  // The last number in the range must not have been overwritten to make room.
  EXPECT_EQ(orvtest::ReadFile(P("FILE.998")), "backup");
  EXPECT_NE(orvtest::ReadFile(home_.File("orv.log")).find("backup numbers 000 to 998 are all taken"),
            std::string::npos);
}

// The backup is made before the source is touched, so with a missing source the old file is left
// as FILE.000 and is not renamed back.
TEST_F(CFileNameFilesTest, AFailedMoveStillBacksUpTheDestination) {
  orvtest::WriteFile(P("FILE.SEP"), "old");
  CFileName missing(P("MISSING.SEP").c_str(), TRUE);
  EXPECT_FALSE(missing.Move(P("FILE.SEP").c_str()));
  EXPECT_EQ(orvtest::ReadFile(P("FILE.000")), "old");
}

TEST_F(CFileNameFilesTest, ReadOnlyAttributeClearsTheWriteBits) {
  orvtest::WriteFile(P("A.SEP"), "x");
  CFileName f(P("A.SEP").c_str(), FALSE);
  ASSERT_TRUE(f.SetAttributes(FILE_ATTRIBUTE_READONLY));
  auto perms = std::filesystem::status(P("A.SEP")).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  // The normal attribute lacks the read-only bit, and that absence is what gives the owner's write
  // bit back.
  ASSERT_TRUE(f.SetAttributes(FILE_ATTRIBUTE_NORMAL));
  perms = std::filesystem::status(P("A.SEP")).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  EXPECT_FALSE(CFileName(P("NONE").c_str(), FALSE).SetAttributes(0));
}

TEST(SFileRecordTest, SetFromFullPathSplitsAtTheLastSeparator) {
  SFILERECORD r;
  r.Clear();
  r.SetFromFullPath("D:\\DATA\\FILE.SEP");
  EXPECT_EQ(r.wFileID, FILEID_NOT_ASSIGNED);
  EXPECT_STREQ(r.szName, "FILE.SEP");
  EXPECT_STREQ(r.szPath, "D:\\DATA\\");
  EXPECT_EQ(r.FullPath(), "D:\\DATA\\FILE.SEP");

  // A successful call resets the id, so a 3 that survives shows that the record was not written.
  r.wFileID = 3;
  r.SetFromFullPath("FILE.SEP");
  EXPECT_EQ(r.wFileID, 3) << "a bare name leaves the record as it was";
  EXPECT_STREQ(r.szName, "FILE.SEP");

  // What does not fit is refused, never cut into another file's name.
  EXPECT_FALSE(r.SetFromFullPath(("/d/" + std::string(256, 'x')).c_str()));
  // The folder counts both of its separators: 1 + 259 + 1 = 261 characters, too many for its
  // field.
  EXPECT_FALSE(r.SetFromFullPath(("/" + std::string(259, 'd') + "/F.SEP").c_str()));
  EXPECT_STREQ(r.szName, "FILE.SEP");
  // The longest parts that fit: a folder of 1 + 257 + 1 = 259 characters and a name of 255, each
  // followed by its terminator. The copy below must carry both over whole.
  EXPECT_TRUE(r.SetFromFullPath(("/" + std::string(257, 'd') + "/" + std::string(255, 'x')).c_str()));
  SFILERECORD c;
  c.CopyFrom(r);
  EXPECT_EQ(c.FullPath(), r.FullPath());
}

}  // namespace
