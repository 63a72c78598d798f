// IniFile on texts it did not write: what loads is what a save writes and a
// second load reads again.

#include <gtest/gtest.h>

#include <string>

#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class IniFileTest : public orvtest::HomeTest {
 protected:
  // Loads the text, saves it and loads the result again.
  std::string RoundTrip(const std::string& text, winsys::IniFile& first) {
    const std::string path = home_.File("round.ini");
    orvtest::WriteFile(path, text);
    first.Load(path);
    EXPECT_TRUE(first.Save());
    winsys::IniFile second;
    second.Load(path);
    EXPECT_EQ(second.Serialise(), first.Serialise()) << "text: " << text;
    return second.Serialise();
  }
};

TEST_F(IniFileTest, SavedTextReadsBackAsItWasLoaded) {
  const std::string texts[] = {
      // a line ending in several carriage returns (found by the fuzzer)
      std::string("; co[xmment\r\n[SO \x19\0@z\0\0s]\r\nDefauings]\r\nkey=asettings]\r\nkey=a\r\r\n", 63),
      "[S]\nk=v\r\r\r\n",
      "[S]\n[k=v\n",
      "[a]b]\nk]=x\n",
      "k=before any section\n[S]\n=no key\nno value\n",
  };
  for (const std::string& text : texts) {
    winsys::IniFile file;
    RoundTrip(text, file);
  }
}

TEST_F(IniFileTest, TrailingCarriageReturnsAreNotPartOfTheValue) {
  winsys::IniFile file;
  RoundTrip("[S]\r\nk=a\r\r\nm=b\r\n", file);
  ASSERT_NE(file.Get("s", "K"), nullptr);
  EXPECT_EQ(*file.Get("S", "k"), "a");
  EXPECT_EQ(*file.Get("S", "m"), "b");
}

TEST_F(IniFileTest, BlanksAroundASectionHeaderKeepItsKeysInIt) {
  winsys::IniFile file;
  RoundTrip("[Values]\n1=a\n  [ Texts ]  \n72=1,2\n[General] \r\nDevice=X\n", file);
  EXPECT_EQ(file.Get("Values", "72"), nullptr);
  ASSERT_NE(file.Get("Texts", "72"), nullptr);
  EXPECT_EQ(*file.Get("Texts", "72"), "1,2");
  ASSERT_NE(file.Get("General", "Device"), nullptr);
  EXPECT_FALSE(file.Set(" Texts", "k", "v")) << "would not read back as written";
}

// A section or key named again, in any case, is the one named first: the
// later value wins and the first spelling and place are kept. (A long file
// used to compare each name with all before it and took seconds to load.)
TEST_F(IniFileTest, ANameGivenAgainInAnyCaseIsTheFirstOne) {
  winsys::IniFile file;
  const std::string saved = RoundTrip("[Values]\nA=1\nb=2\n[Texts]\nt=x\n[VALUES]\na=3\nB=4\nc=5\n", file);
  EXPECT_EQ(saved, "[Values]\nA=3\nb=4\nc=5\n\n[Texts]\nt=x\n\n");
}

// A file as people edit it: blanks around "=", comments, notes the program
// does not understand. A save changes the line it sets and nothing else.
TEST_F(IniFileTest, AHandEditedFileKeepsWhatItsEditorWrote) {
  const std::string path = home_.File("edited.ini");
  const std::string original =
      "; machine 4711, set up in March\n"
      "[Values]\n"
      "19 = 1500\n"
      "# circumference measured again\n"
      "8=3\n"
      "a note without an equals sign\n"
      "[General]\n"
      "  Device\t=  QUN7702\n"
      "Path= two blanks  \n";
  orvtest::WriteFile(path, original);
  winsys::IniFile file;
  ASSERT_TRUE(file.Load(path));
  ASSERT_NE(file.Get("Values", "19"), nullptr);
  EXPECT_EQ(*file.Get("Values", "19"), "1500");
  ASSERT_NE(file.Get("General", "Device"), nullptr);
  EXPECT_EQ(*file.Get("General", "Device"), "QUN7702");
  EXPECT_EQ(*file.Get("General", "Path"), " two blanks  ") << "a blank after a bare '=' is the value's";

  ASSERT_TRUE(file.SetAndSave("Values", "8", "4"));
  EXPECT_EQ(orvtest::ReadFile(path),
            "; machine 4711, set up in March\n[Values]\n19 = 1500\n# circumference measured again\n8=4\n"
            "a note without an equals sign\n\n[General]\n  Device\t=  QUN7702\nPath= two blanks  \n\n");
  ASSERT_TRUE(file.SetAndSave("VALUES", "19", "2000"));
  const std::string saved = orvtest::ReadFile(path);
  EXPECT_NE(saved.find("[Values]\n19=2000\n# circumference"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("1500"), std::string::npos) << "set in its place, not appended\n" << saved;
  EXPECT_FALSE(file.Set("Values", " 19", "1")) << "would not read back as written";
}

TEST_F(IniFileTest, UpdateAppliesItsChangeToWhatIsOnDiskNow) {
  const std::string path = home_.File("shared.ini");
  orvtest::WriteFile(path, "[S]\na=1\n");
  winsys::IniFile mine;
  mine.Load(path);
  orvtest::WriteFile(path, "[S]\na=1\nb=2\n");  // another process saved meanwhile
  ASSERT_TRUE(mine.SetAndSave("S", "c", "3"));
  EXPECT_EQ(orvtest::ReadFile(path), "[S]\na=1\nb=2\nc=3\n\n");
  ASSERT_NE(mine.Get("S", "b"), nullptr) << "memory is what is on disk";

  EXPECT_FALSE(mine.Update([](winsys::IniFile& f) { return f.Set("S", "a", "changed") && false; }));
  EXPECT_EQ(*mine.Get("S", "a"), "1") << "a refused edit writes and keeps nothing";
  EXPECT_EQ(orvtest::ReadFile(path), "[S]\na=1\nb=2\nc=3\n\n");
}

}  // namespace
