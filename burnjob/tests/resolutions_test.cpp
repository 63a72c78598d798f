// The multibeam resolution list against an independent search written from
// its rules, its bounds and its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "info_texts.h"
#include "rigstatus/rigstatus.h"
#include "run/library_state.h"
#include "test_home.h"

namespace {

struct Entry {
  double r;
  uint32_t n;
};

// The rules as stated: n = 1, 2, ...; r = n / distance; stop above 150 or at
// 254 entries; take n when some k in 1..n gives k * count = 1 modulo n, r is at
// least 10 and above the last one taken.
std::vector<Entry> Expected(int count, double distance) {
  std::vector<Entry> out;
  double last = 0.0;
  for (uint32_t n = 1; out.size() < 254; ++n) {
    double r = n * (1.0 / distance);
    if (r > 150.0) break;
    bool some = false;
    for (uint64_t k = 1; k <= n && !some; ++k) some = (k * count) % n == 1;
    if (some && r >= 10.0 && r > last) {
      out.push_back({r, n});
      last = r;
    }
  }
  return out;
}

using Resolutions = orvtest::HomeTest;

TEST_F(Resolutions, ListMatchesTheRulesAndItsBounds) {
  struct Case {
    int valves;
    double distance;
  };
  const Case cases[] = {{8, 0.5}, {3, 0.07}, {7, 0.25}, {1, 0.1}, {12, 1.3}, {1, 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.valves) + " valves at " + std::to_string(c.distance));
    std::vector<SRESOLUTIONENTRY> out(RESOLUTION_LIST_MAX + 1);
    std::memset(out.data(), 0xEE, out.size() * sizeof(SRESOLUTIONENTRY));
    const auto expected = Expected(c.valves, c.distance);
    ORVERROR_ClearError();
    const int count = ORVLYXIO_GenerateMultibeamResolutions(out.data(), c.valves, c.distance);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_FALSE(ORVERROR_IsError());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(out[i].nInterlace, expected[i].n) << i;
      EXPECT_DOUBLE_EQ(out[i].dbResolution, expected[i].r) << i;
      for (BYTE b : out[i].abUntouched) EXPECT_EQ(b, 0xEE);
    }
    EXPECT_EQ(out[count].nInterlace, 0xEEEEEEEEu);  // nothing written past the list
    EXPECT_EQ(ORVLYXIO_GenerateMultibeamResolutions(nullptr, c.valves, c.distance), count);
  }
  // 8 valves at 0.5 mm: r = 2n from n = 5 (10.0) to n = 75 (150.0), odd n only.
  std::vector<SRESOLUTIONENTRY> out(RESOLUTION_LIST_MAX);
  ASSERT_EQ(ORVLYXIO_GenerateMultibeamResolutions(out.data(), 8, 0.5), 36);
  EXPECT_EQ(out[0].nInterlace, 5u);
  EXPECT_EQ(out[0].dbResolution, 10.0);
  EXPECT_EQ(out[35].nInterlace, 75u);
  EXPECT_EQ(out[35].dbResolution, 150.0);
  // One valve at 10 mm gives 1,401 candidates: the list stops at 254.
  EXPECT_EQ(ORVLYXIO_GenerateMultibeamResolutions(nullptr, 1, 10.0), 254);
}

TEST_F(Resolutions, BadInputGivesNoEntriesAndValueOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int valves;
    double distance;
  };
  // The last two are well-formed but give no resolution between 10 and 150.
  const Case cases[] = {{8, 0.0}, {8, -0.5}, {8, nan}, {8, inf}, {0, 0.5}, {-3, 0.5}, {8, 1e-9}, {8, 1e12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.valves) + " valves at " + std::to_string(c.distance));
    SRESOLUTIONENTRY out[2];
    std::memset(out, 0xEE, sizeof out);
    ORVERROR_ClearError();
    EXPECT_EQ(ORVLYXIO_GenerateMultibeamResolutions(out, c.valves, c.distance), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), 2109u);
    EXPECT_EQ(out[0].nInterlace, 0xEEEEEEEEu);
  }
}

TEST_F(Resolutions, OperatorTextIsShownAndCutToItsBuffer) {
  InfoTexts recorder;
  rigstatus::SetStatusSink(&recorder);
  ORVLYXIO_GenerateMultibeamResolutions(nullptr, 8, 0.0);
  burnjob::ShowLogText("%s", std::string(300, 'x').c_str());
  rigstatus::SetStatusSink(nullptr);
  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_NE(recorder.texts[0].find(" ValveDistance 0.000 is wrong "), std::string::npos) << recorder.texts[0];
  EXPECT_NE(recorder.texts[1].find(std::string(119, 'x')), std::string::npos);
  EXPECT_EQ(recorder.texts[1].find(std::string(120, 'x')), std::string::npos);
}

}  // namespace
