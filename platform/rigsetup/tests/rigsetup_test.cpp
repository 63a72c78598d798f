/*
 * Exercises the setup store through its public calls: values by number, array entries by name and
 * index, general settings, and the texts shown to the operator. Tests that look at the file follow
 * one path: set values or write the file by hand, call rigsetup::Reset() to drop the copy in
 * memory, then read again so that the answer comes from disk. HDWSETUP_InitDefaultList() stands
 * for a program start; it fills in missing entries, checks the file and prepares the notice that
 * TakeStartupNotice() hands out once. The checks compare up to four things: the value in force,
 * the notice, orv.log and the bytes left in the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rigsetup/rigsetup.h"
#include "child_processes.h"
#include "file_size_limit.h"
#include "test_home.h"

namespace {

// Adds nothing to its base; the setup file, its damaged copies and orv.log are all looked for
// under the base's home_ folder.
class RigsetupTest : public orvtest::HomeTest {};

TEST_F(RigsetupTest, TheDefaultListMakesTheEmulatedFlexoMachine) {
  char device[25];
  ASSERT_TRUE(HDWSETUP_GetDevice(device, sizeof device));
  EXPECT_STREQ(device, "QUN7702");
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0);
  // Values the driver divides by or builds ranges from are never 0.
  for (int id : {SETUP_DRUM_RPM_MIN, SETUP_DRUM_RPM_MAX, SETUP_FIXROL_RPM_MAX, SETUP_VALVE_COUNT,
                 SETUP_MAX_SCREEN_LENGTH_MM, SETUP_CIRCUMFERENCE_MIN_MM, SETUP_CIRCUMFERENCE_MAX_MM,
                 SETUP_CURRENT_REPEAT_MM, SETUP_DRIVE_SPEED_MAX})
    EXPECT_GT(HDWSETUP_GetSetupValue(id), 0.0) << id;
  EXPECT_LT(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MIN), HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX));
  EXPECT_LT(HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM), HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM));
  // The head has three lasers: three-plane words use channels 0 to 2 and 1-bit files are laid out for three.
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 3.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET), 0.0);
  // An id with neither an entry nor a default reads as 0, so a caller cannot tell it from a stored
  // 0.
  EXPECT_EQ(HDWSETUP_GetSetupValue(9999), 0.0) << "not set";
}

TEST_F(RigsetupTest, ValuesRoundTripThroughTheFile) {
  ASSERT_TRUE(HDWSETUP_SetSetupValue(22, 812.5));
  // 0.1 has no exact binary form, so the text in the file needs enough digits to give back the
  // same double; a short rounding would pass for 812.5 but not for every value.
  ASSERT_TRUE(HDWSETUP_SetSetupValue(500, 0.1));
  ASSERT_TRUE(HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, "1,2,3,4,5,6,7,8,9,10,11,12,13"));
  ASSERT_TRUE(HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 3, -0.25));
  // A NaN is refused at the call instead of reaching the file.
  EXPECT_FALSE(HDWSETUP_SetSetupValue(1, std::nan("")));
  rigsetup::Reset();  // read back from disk

  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 812.5);
  EXPECT_EQ(HDWSETUP_GetSetupValue(500), 0.1) << "doubles keep every bit";
  char text[64];
  ASSERT_TRUE(HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, text, sizeof text));
  EXPECT_STREQ(text, "1,2,3,4,5,6,7,8,9,10,11,12,13");
  EXPECT_EQ(HDWSETUP_GetCustomArray("ValveXYCorrectionMM", 3), -0.25);
  EXPECT_EQ(HDWSETUP_GetCustomArray("ValveXYCorrectionMM", 4), 0.0);
  // Array names are matched without regard to case, so this finds the entry stored under the
  // mixed-case name.
  EXPECT_EQ(HDWSETUP_GetCustomArray("valvexycorrectionmm", 3), -0.25);
}

// A full data folder: the file keeps what it held, the values set are in
// effect until the program ends, and each is named once as not stored.
TEST_F(RigsetupTest, AValueThatCannotBeSavedHoldsUntilTheEnd) {
  // These two saves succeed before the limit starts, which gives the file known old contents:
  // 22=900 must still be there after the failed saves.
  ASSERT_TRUE(HDWSETUP_SetSetupValue(22, 900));
  ASSERT_TRUE(HDWSETUP_SetSetupValueEx(72, "1,2,3"));
  {
    // The limit lasts as long as this block, so the reads and the file check further down run
    // without it.
    orvtest::FileSizeLimit limit;
    EXPECT_FALSE(HDWSETUP_SetSetupValue(22, 1200));
    EXPECT_FALSE(HDWSETUP_SetSetupValueEx(72, "4,5,6"));
    // A second failed save of the same id replaces the value in memory, 1200 by 1300, but must not
    // add a second name to the unsaved list.
    EXPECT_FALSE(HDWSETUP_SetSetupValue(22, 1300));
    EXPECT_FALSE(HDWSETUP_SetCustomArray("ExposeMoves", 2, 1.5));
    // A line break inside a value would split it into two lines of the file. This refusal differs
    // from a failed save: the text is not kept in memory either, so 73 reads back empty and is
    // missing from the unsaved list.
    EXPECT_FALSE(HDWSETUP_SetSetupValueEx(73, "two\nlines")) << "no file could hold it";
  }
  char other[16];
  ASSERT_TRUE(HDWSETUP_GetSetupValueEx(73, other, sizeof other));
  EXPECT_STREQ(other, "");
  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 1300.0);
  char text[16];
  ASSERT_TRUE(HDWSETUP_GetSetupValueEx(72, text, sizeof text));
  EXPECT_STREQ(text, "4,5,6");
  EXPECT_EQ(HDWSETUP_GetCustomArray("ExposeMoves", 2), 1.5);
  // The whole list is compared, so order counts and an extra name fails too. Four sets of storable
  // values failed, yet three names come back because 22 failed twice.
  EXPECT_EQ(rigsetup::TakeUnsavedValues(),
            (std::vector<std::string>{"Setup 22: highest drum rpm", "Setup 72: drum speed delays",
                                      "[Arrays] ExposeMoves.2"}));
  EXPECT_TRUE(rigsetup::TakeUnsavedValues().empty()) << "told once";
  const std::string file = orvtest::ReadFile(rigsetup::SetupFilePath());
  EXPECT_NE(file.find("22=900\n"), std::string::npos) << file;
  // Dropping the memory copy also drops the values that were never saved, so 22 goes from 1300
  // back to the 900 on disk.
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 900.0);
}

TEST_F(RigsetupTest, InitDefaultListWritesMissingValuesAndKeepsSetOnes) {
  // 600 differs from the shipped 1000, so finding it in the file shows that filling in the
  // defaults did not overwrite it.
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 600);
  HDWSETUP_InitDefaultList();
  std::string file = orvtest::ReadFile(rigsetup::SetupFilePath());
  EXPECT_NE(file.find("22=600\n"), std::string::npos);
  EXPECT_NE(file.find("119=1\n"), std::string::npos);
  EXPECT_NE(file.find("Device=QUN7702"), std::string::npos);
}

// The setup file as an operator edits it.
TEST_F(RigsetupTest, AHandEditedFileIsReadAndKeepsWhatItsEditorWrote) {
  HDWSETUP_InitDefaultList();
  std::string text = orvtest::ReadFile(rigsetup::SetupFilePath());
  // The 8 is the length of the replaced text with its line end. The new text has blanks around the
  // equals sign and a comment line below it, both of which the reader must accept.
  text.replace(text.find("19=2000\n"), 8, "19 = 1500\n; measured again in March\n");
  // Puts in a value below the allowed range and a line that is neither an entry, a header nor a
  // marked comment; a later save has to leave both alone.
  text.replace(text.find("8=3\n"), 4, "8=-5\nnote: three lasers\n");
  text = "; machine 4711\n" + text;
  orvtest::WriteFile(rigsetup::SetupFilePath(), text);
  rigsetup::Reset();

  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM), 1500.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 3.0) << "a count below 0 is refused";
  // The second read gives a repeated refusal the chance to appear; the log check below accepts one
  // only.
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 3.0);
  const std::string log = orvtest::ReadFile(home_.File("orv.log"));
  const char* const refusal = "[Values] 8=-5 in the setup file is outside 0 to 256";
  const size_t refused = log.find(refusal);
  EXPECT_NE(refused, std::string::npos) << log;
  // Searching from one past the first hit finds a second one, if there is any.
  EXPECT_EQ(log.find(refusal, refused + 1), std::string::npos) << "logged once\n" << log;

  // Each of these saves writes the file again, so the checks below show what a save does to lines
  // it was not asked to change.
  ASSERT_TRUE(HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 900));
  ASSERT_TRUE(HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM, 1600));
  const std::string saved = orvtest::ReadFile(rigsetup::SetupFilePath());
  // Calling rfind with position 0 tests only the start of the text, so the comment must still
  // stand ahead of the first section header.
  EXPECT_EQ(saved.rfind("; machine 4711\n[Values]\n", 0), 0u) << saved;
  // The entry is rewritten in the plain form, "19 = 1500" becoming "19=1600", while the comment
  // below it keeps its place.
  EXPECT_NE(saved.find("\n19=1600\n; measured again in March\n"), std::string::npos) << saved;
  // The refused -5 stays in the file although 3 is in force; saving other ids does not correct it.
  EXPECT_NE(saved.find("\n8=-5\nnote: three lasers\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\n19"), saved.rfind("\n19")) << "set in its place, not appended\n" << saved;
  EXPECT_NE(saved.find("\n22=900\n"), std::string::npos) << saved;
}

TEST_F(RigsetupTest, AValueThatIsNotANumberIsLoggedAndGivesTheShippedDefault) {
  orvtest::WriteFile(rigsetup::SetupFilePath(),
                     "[Values]\n119=abc\n22=600x\n500=junk\n21= 750 \n[ Arrays ] \nFocus.1=1e999\n"
                     "[General]\nMeasureMM=yes\nLanguage=1\n");
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0) << "the emulation stays on";
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX), rigsetup::DefaultValue(SETUP_DRUM_RPM_MAX));
  EXPECT_EQ(HDWSETUP_GetSetupValue(500), 0.0) << "no default: not set";
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_FIXROL_RPM_MAX), 750.0) << "blanks around a number are fine";
  // 1e999 is well formed but too large for a double; it counts as not a number and gives 0, the
  // same as an entry that is not set.
  EXPECT_EQ(HDWSETUP_GetCustomArray("Focus", 1), 0.0);
  // "yes" is no number, so the default, millimetres, holds.
  EXPECT_TRUE(HDWSETUP_IsMeasureMM());
  EXPECT_EQ(HDWSETUP_GetLanguage(), LANGUAGE_GERMAN) << "the section after a blank-padded header";
  // Reads the bad entry once more for its side effect alone; the count below must still be 1.
  HDWSETUP_GetSetupValue(SETUP_EMULATION);

  const std::string log = orvtest::ReadFile(home_.File("orv.log"));
  for (const char* entry : {"[Values] 119='abc'", "[Values] 22='600x'", "[Values] 500='junk'",
                            "[Arrays] Focus.1='1e999'", "[General] MeasureMM='yes'"})
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  size_t count = 0;
  for (size_t p = log.find("119='abc'"); p != std::string::npos; p = log.find("119='abc'", p + 1)) ++count;
  EXPECT_EQ(count, 1u) << "logged once, not at every read";
  EXPECT_NE(log.find("119='abc' in the setup file is not a number; 1 is used"), std::string::npos);
}

// A line as an operator writes it: a comment after the value changes
// nothing, and a value the machine cannot take is told at the start with
// what holds instead; the file stays as written for the operator to mend.
TEST_F(RigsetupTest, AHandWrittenValueIsReadAsMeantOrToldWithTheValueInForce) {
  HDWSETUP_InitDefaultList();
  const std::string whole = orvtest::ReadFile(rigsetup::SetupFilePath());
  // Each row changes two lines of a complete file and gives the values then in force, with pieces
  // of text the startup notice must contain.
  const struct Case {
    const char* line;  // replaces "119=1"
    const char* other;  // replaces "8=3"
    double emulation, valves;
    std::vector<std::string> told;  // empty: nothing to tell
  } cases[] = {
      {"119 = 0 ; real machine", "8=3", 0, 3, {}},
      {"119=0 # off", "8 = 2 ; two heads", 0, 2, {}},
      {"119=0;off", "8=3#", 0, 3, {}},
      {"119=off", "8=3", 1, 3, {"Setup 119: emulation holds 'off'", "no number", "in force: 1", "runs in emulation"}},
      {"119=0", "8=-5", 0, 3, {"Setup 8: number of valves holds '-5'", "outside 0 to 256", "in force: 3"}},
      {"119=0 ; real", "8 = 300 # too many", 0, 3, {"Setup 8: number of valves holds '300'", "in force: 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(" / ") + c.other);
    std::string text = whole;
    // The leading line end ties the match to the start of a line, and the + 1 keeps it in place. 5
    // is the length of "119=1", so the line end after it stays as well.
    text.replace(text.find("\n119=1\n") + 1, 5, c.line);
    text.replace(text.find("\n8=3\n") + 1, 3, c.other);
    orvtest::WriteFile(rigsetup::SetupFilePath(), text);
    // Reset followed by the default list acts as a fresh program start on the edited file.
    rigsetup::Reset();
    HDWSETUP_InitDefaultList();

    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), c.emulation);
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), c.valves);
    const std::string notice = rigsetup::TakeStartupNotice();
    // Works in both directions: a row with nothing to tell fails on any notice, and a row with
    // something to tell fails on silence.
    EXPECT_EQ(notice.empty(), c.told.empty()) << notice;
    for (const std::string& part : c.told) EXPECT_NE(notice.find(part), std::string::npos) << part << "\n" << notice;
    // With the emulation off, the notice must not announce it. The search text ends in a colon, so
    // a line such as "Setup 119: emulation holds" would not match.
    if (c.emulation == 0) {
      EXPECT_EQ(notice.find("emulation:"), std::string::npos) << notice;
    }
    EXPECT_EQ(orvtest::ReadFile(rigsetup::SetupFilePath()), text) << "left as written";
    if (!c.told.empty()) {
      EXPECT_NE(orvtest::ReadFile(home_.File("orv.log")).find(c.told[0]), std::string::npos);
    }
  }

  // The other sections follow the same rule.
  std::string text = whole + "[General]\nMeasureMM = 0 ; inch\nOperatorMode=two\n[Arrays]\nExposeMoves.1=1.5 # first\n";
  // Here the number before the comment mark is used for MeasureMM and the array entry, while "two"
  // gives operator mode 1 and is told.
  orvtest::WriteFile(rigsetup::SetupFilePath(), text);
  rigsetup::Reset();
  HDWSETUP_InitDefaultList();
  EXPECT_FALSE(HDWSETUP_IsMeasureMM());
  EXPECT_EQ(HDWSETUP_GetOperatorMode(), 1);
  EXPECT_EQ(HDWSETUP_GetCustomArray("ExposeMoves", 1), 1.5);
  const std::string notice = rigsetup::TakeStartupNotice();
  EXPECT_NE(notice.find("[General] OperatorMode holds 'two'"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("MeasureMM"), std::string::npos) << notice;
}

// Without a readable file every value is the shipped one, the emulation too.
TEST_F(RigsetupTest, ASetupFileThatCannotBeReadIsToldWithTheEmulationItTurnsOn) {
  // A folder at the file's path exists but cannot be read as a file, whatever rights the test runs
  // with.
  std::filesystem::create_directory(rigsetup::SetupFilePath());
  rigsetup::Reset();
  HDWSETUP_InitDefaultList();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0);
  const std::string notice = rigsetup::TakeStartupNotice();
  EXPECT_NE(notice.find(rigsetup::SetupFilePath() + " cannot be read"), std::string::npos) << notice;
  EXPECT_NE(notice.find("runs in emulation"), std::string::npos) << notice;
}

// Every start that ends in emulation while the file does not plainly say
// 119=1 says so and why; a plain 0 or 1 says nothing.
TEST_F(RigsetupTest, AnEmulationTheFileDoesNotPlainlyAskForIsToldWithWhy) {
  HDWSETUP_InitDefaultList();
  const std::string whole = orvtest::ReadFile(rigsetup::SetupFilePath());
  // Any value other than 0 counts as emulation and is returned unchanged, so 2, -1 and 1.5 come
  // back as such with a notice. Of repeated entries the last holds: "119=0" then "119=1" gives 1.
  // The final row repeats "8=3", which the rest of the file already has, so even an equal repeat
  // is told.
  const struct Case {
    const char* line;  // replaces "119=1"
    double emulation;
    std::vector<std::string> told;  // empty: nothing to tell
  } cases[] = {
      {"119=1", 1, {}},
      {"119 = 1 ; emulation", 1, {}},
      {"119=0", 0, {}},
      {"119=2", 2, {"runs in emulation", "Setup 119: emulation holds '2'", "neither 0 nor 1"}},
      {"119=-1", -1, {"runs in emulation", "holds '-1'"}},
      {"119=1.5", 1.5, {"runs in emulation", "holds '1.5'"}},
      {"119=0\n119=1", 1, {"runs in emulation", "more than once; the last, '1', holds", "[Values] 119"}},
      {"119=1\n119=0", 0, {"more than once", "[Values] 119"}},
      {"119=1\n8=3", 1, {"more than once", "[Values] 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = whole;
    text.replace(text.find("\n119=1\n") + 1, 5, c.line);
    orvtest::WriteFile(rigsetup::SetupFilePath(), text);
    rigsetup::Reset();
    HDWSETUP_InitDefaultList();
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), c.emulation);
    const std::string notice = rigsetup::TakeStartupNotice();
    EXPECT_EQ(notice.empty(), c.told.empty()) << notice;
    for (const std::string& part : c.told) EXPECT_NE(notice.find(part), std::string::npos) << part << "\n" << notice;
    if (c.emulation == 0) {
      EXPECT_EQ(notice.find("emulation:"), std::string::npos) << notice;
    }
    if (!c.told.empty()) {
      EXPECT_NE(orvtest::ReadFile(home_.File("orv.log")).find(c.told.back()), std::string::npos) << "not logged";
    }
    EXPECT_EQ(orvtest::ReadFile(rigsetup::SetupFilePath()), text) << "left as written";
  }

  // A link to a file that is not there (a share not mounted) is no first
  // start: nothing is written in its place, and the shipped emulation is told.
  const std::string path = rigsetup::SetupFilePath();
  // The regular file has to go first, because a link cannot be created over an existing path.
  std::filesystem::remove(path);
  const std::string share = home_.Path() + "/share";
  std::filesystem::create_directory(share);
  // The link's target is never created, so the path is there as a link but opening it fails.
  std::filesystem::create_symlink(share + "/setup.ini", path);
  rigsetup::Reset();
  HDWSETUP_InitDefaultList();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0);
  const std::string notice = rigsetup::TakeStartupNotice();
  for (const char* part : {"cannot be read (it is a link to a file that is not there)", "runs in emulation"})
    EXPECT_NE(notice.find(part), std::string::npos) << part << "\n" << notice;
  // A value set meanwhile holds in memory only.
  EXPECT_FALSE(HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 700.5));
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 700.5);
  // is_symlink looks at the link itself while exists follows it; together they show that the
  // failed save neither replaced the link nor created its target.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_FALSE(std::filesystem::exists(share + "/setup.ini")) << "a file was made behind the link";
}

// Looks in the folder itself, not in subfolders, and returns the paths in no fixed order; callers
// that index the result check its size first.
std::vector<std::string> DamagedCopies(const std::string& folder) {
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("setup.ini.damaged-", 0) == 0) copies.push_back(entry.path());
  return copies;
}

// A setup file that cannot be what was written (cut short, not text, entries
// missing) is kept as it is, logged and reported; what it held still counts.
TEST_F(RigsetupTest, ADamagedSetupFileIsKeptAndTheShippedValuesAreNamed) {
  HDWSETUP_InitDefaultList();
  // Both values differ from the shipped 1 and 1000, so the cases below can tell a value read from
  // the file from a default.
  HDWSETUP_SetSetupValue(SETUP_EMULATION, 0);
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 800);
  const std::string whole = orvtest::ReadFile(rigsetup::SetupFilePath());
  std::string noValveCount = whole;
  noValveCount.erase(noValveCount.find("\n8=3\n") + 1, 4);
  std::string randomBytes;
  // A fixed start value gives the same bytes at every run, so a failure can be repeated. The
  // unsigned arithmetic wraps at 32 bits by definition, and the shift takes each byte from the
  // higher bits.
  for (uint32_t x = 12345, i = 0; i < 300; ++i) randomBytes += static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  // What can still be read counts: the cut file keeps its 800 but has lost 119, so the emulation
  // falls back to 1. The random bytes yield nothing, hence 1 and 1000. Without the valve entry
  // alone, 0 and 800 remain and only 3 is filled in.
  const struct Case {
    const char* name;
    std::string text;
    double emulation, rpmMax;
    const char* named;
  } cases[] = {
      {"cut short", "[Values]\n22=800\n", 1, 800, "Setup 119: emulation = 1"},
      {"random bytes", randomBytes, 1, 1000, "Setup 22: highest drum rpm = 1000"},
      {"an entry missing", noValveCount, 0, 800, "Setup 8: number of valves = 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the copies of the previous case, without which the count of exactly one below would
    // fail.
    for (const std::string& copy : DamagedCopies(home_.Path())) std::filesystem::remove(copy);
    orvtest::WriteFile(rigsetup::SetupFilePath(), c.text);
    rigsetup::Reset();
    HDWSETUP_InitDefaultList();

    const std::vector<std::string> copies = DamagedCopies(home_.Path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(orvtest::ReadFile(copies[0]), c.text) << "kept as it was";
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), c.emulation);
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX), c.rpmMax);
    const std::string notice = rigsetup::TakeStartupNotice();
    EXPECT_NE(notice.find(copies[0]), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    // Compares two truth values, so the emulation must be mentioned when it is on and must not be
    // when it is off.
    EXPECT_EQ(notice.find("runs in emulation") != std::string::npos, c.emulation != 0) << notice;
    EXPECT_TRUE(rigsetup::TakeStartupNotice().empty()) << "told once";
    EXPECT_NE(orvtest::ReadFile(home_.File("orv.log")).find("cannot be read as it was written"), std::string::npos);
  }

  // A whole file and a first start are no damage.
  for (const std::string& copy : DamagedCopies(home_.Path())) std::filesystem::remove(copy);
  orvtest::WriteFile(rigsetup::SetupFilePath(), whole);
  rigsetup::Reset();
  HDWSETUP_InitDefaultList();
  std::filesystem::remove(rigsetup::SetupFilePath());
  rigsetup::Reset();
  // Saving before the defaults are written leaves a file with few entries, much like the cut short
  // case above; as this run started it from nothing, it must not be taken for damage.
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1);
  HDWSETUP_InitDefaultList();
  EXPECT_TRUE(DamagedCopies(home_.Path()).empty());
  EXPECT_TRUE(rigsetup::TakeStartupNotice().empty());
}

// Each process keeps the file in memory; a save that wrote that copy back
// would drop what the other process saved meanwhile.
TEST_F(RigsetupTest, TwoProcessesWritingDifferentIdsKeepAll) {
  constexpr int kWrites = 30;
  // Creates the file and loads it here before the children start, so this process holds a copy
  // that lacks everything they write.
  HDWSETUP_InitDefaultList();
  ASSERT_TRUE(orvtest::RunInChildProcesses(2, [](int p) {
    bool ok = true;
    for (int i = 0; i < kWrites; ++i) {
      // The ids do not overlap: child 0 uses 1000 to 1029 and child 1 uses 1100 to 1129, so child
      // 1 at i = 5 stores 5.5 under 1105. The &= does not stop at a failure, so every write is
      // still attempted.
      ok &= HDWSETUP_SetSetupValue(1000 + 100 * p + i, i + 0.5) != FALSE;
      ok &= HDWSETUP_SetCustomArray("ExposeMoves", 100 * p + i, i) != FALSE;
    }
    return ok;
  }));
  // The save must bring in its own entry only; writing out the whole old copy would erase the
  // children's values checked below.
  ASSERT_TRUE(HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 640)) << "with this process's stale copy";
  // Without this the checks could be answered from memory instead of from the file.
  rigsetup::Reset();
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(HDWSETUP_GetSetupValue(1000 + 100 * p + i), i + 0.5) << p << "/" << i;
      EXPECT_EQ(HDWSETUP_GetCustomArray("ExposeMoves", 100 * p + i), i) << p << "/" << i;
    }
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX), 640.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0);
}

struct ReplacedLabel {
  void* window;
  DWORD id;
  std::string label;
};
// The callback has no argument for the caller's own data, so its calls are gathered here; the test
// clears the list before each round.
std::vector<ReplacedLabel> g_replaced;
bool RecordLabel(void* window, DWORD id, const char* label) {
  g_replaced.push_back({window, id, label});
  // Reports a failure for the first row of the table, so the two rows after it show that one
  // missing control does not end the loop.
  return id != 438;  // as if the form lacked it
}

TEST_F(RigsetupTest, MeasureLabelsFollowTheUnitSystem) {
  // The rows ask for the resolution, length and speed label, in this order.
  const SMEASUREITEM table[] = {{438, 0, 0}, {431, 1, 0}, {447, 1, 1}};
  EXPECT_TRUE(HDWSETUP_ReplaceMeasureItemText(nullptr, table, 3)) << "headless: nothing to write";
  rigsetup::SetMeasureTextReplacer(&RecordLabel);
  const struct {
    bool mm, mps;
    int resolution;
    const char *resolutionLabel, *lengthLabel, *speedLabel;
  } systems[] = {{true, true, RESOLUTION_PIXEL_PER_MM, "p/mm", "mm", "m/s"},
                 {false, false, RESOLUTION_DPI, "dpi", "inch", "cm/s"},
                 {true, true, RESOLUTION_MICROMETRE, "\u00b5m", "mm", "m/s"}};
  // Only its address is used, as a window handle that is not null; the test checks that it is
  // passed through unchanged.
  int window = 0;
  for (const auto& sys : systems) {
    rigsetup::SetMeasureMM(sys.mm);
    rigsetup::SetDrumSpeedMPS(sys.mps);
    rigsetup::SetResolutionUnit(sys.resolution);
    g_replaced.clear();
    EXPECT_TRUE(HDWSETUP_ReplaceMeasureItemText(&window, table, 3)) << "a missing control is skipped";
    // Stops the test here if calls are missing, since the lines below index the list.
    ASSERT_EQ(g_replaced.size(), 3u);
    EXPECT_EQ(g_replaced[0].window, &window);
    EXPECT_EQ(g_replaced[0].id, 438u);
    EXPECT_EQ(g_replaced[0].label, sys.resolutionLabel);
    EXPECT_EQ(g_replaced[1].label, sys.lengthLabel);
    EXPECT_EQ(g_replaced[2].id, 447u);
    EXPECT_EQ(g_replaced[2].label, sys.speedLabel);
  }
  EXPECT_FALSE(HDWSETUP_ReplaceMeasureItemText(&window, nullptr, 3));
  EXPECT_FALSE(HDWSETUP_ReplaceMeasureItemText(&window, table, -1));
  // The replacer outlives this test, so it is taken out again to keep RecordLabel from being
  // called by later ones.
  rigsetup::SetMeasureTextReplacer(nullptr);
}

TEST_F(RigsetupTest, TextBuffersAreBoundedAndTerminated) {
  // Filled without a terminator, so the comparison with "QUN" holds only if the call writes one:
  // three characters and the ending zero use up the 4 bytes.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(HDWSETUP_GetDevice(small, sizeof small)) << "a cut text is reported";
  EXPECT_STREQ(small, "QUN");
  char path[260];
  ASSERT_TRUE(HDWSETUP_GetDefaultPath(path, sizeof path));
  // The path ends in a slash, so a file name can be appended directly.
  EXPECT_EQ(std::string(path), home_.Path() + "/");
}

// The entry's text is what message 4870 shows the operator: words, not a
// name from the code.
TEST_F(RigsetupTest, EntryTextsAreTheOperatorsWords) {
  char entry[255];
  ASSERT_TRUE(HDWSETUP_GetSetupEntry(SETUP_DRUM_RPM_MAX, entry, sizeof entry));
  EXPECT_STREQ(entry, "Setup 22: highest drum rpm");
  // An id without a description still succeeds and gives the bare number, with no colon after it.
  ASSERT_TRUE(HDWSETUP_GetSetupEntry(9999, entry, sizeof entry));
  EXPECT_STREQ(entry, "Setup 9999");
  for (int id : {0, 8, 10, 13, 18, 19, 20, 21, 34, 43, 46, 71, 80, 114, 119}) {
    ASSERT_TRUE(HDWSETUP_GetSetupEntry(id, entry, sizeof entry));
    const std::string text = entry;
    EXPECT_EQ(text.rfind("Setup " + std::to_string(id) + ": ", 0), 0u) << text;
    // An underscore would point to a constant's name having slipped into the text.
    EXPECT_EQ(text.find('_'), std::string::npos) << text;
  }
}

TEST_F(RigsetupTest, GeneralSettings) {
  EXPECT_EQ(HDWSETUP_GetLanguage(), LANGUAGE_ENGLISH);
  EXPECT_TRUE(HDWSETUP_IsMeasureMM());
  rigsetup::SetLanguage(LANGUAGE_GERMAN);
  rigsetup::SetMeasureMM(false);
  // The blank at the end is part of the name and must survive saving and reading, unlike blanks
  // around a number, which are ignored.
  rigsetup::SetDevice("QUN7702 ");
  rigsetup::SetOperatorMode(3);
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetLanguage(), LANGUAGE_GERMAN);
  EXPECT_FALSE(HDWSETUP_IsMeasureMM());
  EXPECT_EQ(HDWSETUP_GetOperatorMode(), 3);
  char device[25];
  HDWSETUP_GetDevice(device, sizeof device);
  EXPECT_STREQ(device, "QUN7702 ");
}

}  // namespace
