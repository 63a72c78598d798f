// Settings objects over the profile store.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "cylmain/settings/ini_data.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// Exercises CINIData objects, which hold one profile value as text, against the profile store in
// the test's home folder. A setter changes the text in the object; the store gets it from Write()
// or, with autosave left on, when the object is destroyed. Tests of persistence call
// winsys::ResetProfile() before they read back, so a value counts only if it survives a reload.
class SettingsTest : public orvtest::HomeTest {
 protected:
  std::string Stored(const std::string& file) { return orvtest::ReadFile(home_.File(file)); }
};

TEST_F(SettingsTest, MissingKeyTakesTheDefault) {
  CINIData number("Laser", "Power1", uint16_t{2300});
  EXPECT_EQ(number.GetString(), "2300");
  EXPECT_DOUBLE_EQ(number.GetDouble(), 2300.0);
  number.SetAutoSave(false);

  CINIData empty("Laser", "Name", "");
  EXPECT_EQ(empty.GetString(), "");
  empty.SetAutoSave(false);
}

TEST_F(SettingsTest, SettersFormatAndValuesSurviveAReload) {
  {
    CINIData a("Laser", "Gain", "");
    a.SetDouble(0.9);
    EXPECT_EQ(a.GetString(), "0.90000");
    EXPECT_DOUBLE_EQ(a.GetDouble(), 0.9);
    CINIData b("Laser", "Short", "");
    // The largest unsigned 16-bit value has to come out as 65535, not as -1.
    b.SetShort(65535);
    CINIData c("Laser", "Int", "");
    // Since C++17 SetInt(-7) runs before the argument of SetString is evaluated, so GetString()
    // already gives "-7" here and not the earlier empty text.
    c.SetInt(-7).SetString(c.GetString() + "");
    CINIData d("Laser", "Long", "");
    // Written as a subtraction because 2147483648 does not fit a 32-bit integer, so the lowest
    // value has no plain literal of that type.
    d.SetLong(-2147483647 - 1);
    EXPECT_EQ(b.GetString(), "65535");
    EXPECT_EQ(c.GetString(), "-7");
    EXPECT_EQ(d.GetString(), "-2147483648");
  }  // autosave writes all four
  winsys::ResetProfile();
  // Section and key differ in case from the ones written, so the lookup must ignore case; "x"
  // would come back if the key were not found.
  EXPECT_EQ(CINIData("laser", "GAIN", "x").GetString(), "0.90000");
  EXPECT_EQ(CINIData("LASER", "short", "x").GetString(), "65535");
  EXPECT_EQ(CINIData("Laser", "Int", "x").GetString(), "-7");
  EXPECT_EQ(CINIData("Laser", "Long", "x").GetString(), "-2147483648");
}

TEST_F(SettingsTest, DoubleReadsTheWholeTextInTheCLocale) {
  struct Case {
    const char* text;
    double value;
  };
  // The long number needs double precision, text without a number reads as 0, and leading spaces
  // and an exponent are accepted: "  -3.25e2" gives -325.
  const Case cases[] = {
      {"0.9", 0.9}, {"12345678901234.5678", 12345678901234.5678}, {"abc", 0.0}, {"  -3.25e2", -325.0}};
  for (const Case& c : cases) {
    CINIData data("S", "K", "");
    data.SetString(c.text).SetAutoSave(false);
    EXPECT_DOUBLE_EQ(data.GetDouble(), c.value) << c.text;
  }
}

TEST_F(SettingsTest, AutosaveOffWritesNothingAndWriteStillDoes) {
  {
    CINIData data("Window", "Left", "0");
    data.SetAutoSave(false);
    data.SetInt(17);
  }
  // "none" is the fallback of this read, so getting it back shows that the object above stored
  // nothing.
  EXPECT_EQ(winsys::GetProfileString("Window", "Left", "none"), "none");
  CINIData data("Window", "Left", "0");
  data.SetAutoSave(false);
  ASSERT_TRUE(data.SetInt(17).Write());
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileString("Window", "Left", "none"), "17");
}

TEST_F(SettingsTest, NamedProfileWriteLandsThereOnly) {
  winsys::SetRegistryKey("VeldmarkOrv");
  {
    CINIData data("Service", "Port", "");
    data.SetProfileName("Service");
    data.SetString("COM2");
    EXPECT_TRUE(data.Write());
  }
  EXPECT_EQ(winsys::GetRegistryKey(), "VeldmarkOrv");
  EXPECT_EQ(Stored("VeldmarkOrv.ini"), "");
  // The profile name goes between the registry key and the extension, and the main file stays
  // empty.
  EXPECT_EQ(Stored("VeldmarkOrv.Service.ini"), "[Service]\nPort=COM2\n\n");
  EXPECT_EQ(winsys::GetProfileString("Service", "Port", "none"), "none");

  CINIData bad("Service", "Port", "");
  bad.SetAutoSave(false);
  // A name with a slash, a backslash or a step to the parent folder could lead out of the profile
  // folder, so Write() must return false.
  for (const char* name : {"../x", "a/b", "a\\b"}) {
    bad.SetProfileName(name);
    EXPECT_FALSE(bad.SetString("v").Write()) << name;
  }
}

TEST_F(SettingsTest, ThreadsMakeAndDropObjectsTogether) {
  const size_t before = CINIManager::LiveCount();
  auto work = [](int thread) {
    for (int i = 0; i < 200; ++i) {
      // Each pass destroys its object at the end, which autosaves i; after the last pass the
      // thread's own key holds 199.
      auto data = std::make_unique<CINIData>("Threads", "T" + std::to_string(thread), uint16_t(i));
      EXPECT_TRUE(CINIManager::IsLive(data.get()));
      data->SetInt(i);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) threads.emplace_back(work, t);
  for (auto& t : threads) t.join();
  EXPECT_EQ(CINIManager::LiveCount(), before);
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileString("Threads", "T0", ""), "199");
  EXPECT_EQ(winsys::GetProfileString("Threads", "T1", ""), "199");
}

}  // namespace
