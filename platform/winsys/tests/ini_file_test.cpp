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

}  // namespace
