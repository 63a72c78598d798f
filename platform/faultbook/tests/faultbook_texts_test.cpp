#include <gtest/gtest.h>

#include <string>

#include "faultbook/faultbook.h"

namespace {

// Every code the system records or shows through the error library.
constexpr DWORD kShownCodes[] = {
    5,    6,    9,    22,   24,   25,   28,   51,   52,   65,   68,   71,   80,   85,   87,
    1020, 1021, 1022, 1023, 1024, 1028, 1061, 2001, 2002, 2003, 2005, 2007, 2008, 2100, 2101,
    2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110, 2114, 2118, 2119, 2120, 2122, 2123, 2124,
    2125, 2126, 2127, 2128, 2129, 2130, 2131, 2132, 2135, 2140, 2150, 2155, 4002, 4004, 4511,
    4512, 4519, 4520, 4524, 4526, 4527, 4528, 4532, 4547, 4638, 4792, 4793, 4807, 4808, 4864, 4865,
    4870, 4914, 4924, 4940, 4941, 4942,
};

bool EndsAsSentence(const std::string& text) {
  return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == ':');
}

TEST(FaultbookTexts, EveryShownCodeHasItsOwnTextInBothLanguages) {
  // Found through the binary search, so a code out of order would fail here too.
  for (DWORD code : kShownCodes) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(ORVERROR_HasMessageText(code));
    std::string en = ORVERROR_GetMessageTextIn(code, 0);
    std::string de = ORVERROR_GetMessageTextIn(code, 1);
    EXPECT_NE(en, "Error " + std::to_string(code));
    EXPECT_NE(de, "Fehler " + std::to_string(code));
    EXPECT_NE(en, de);
    // The caller's extra text goes on the next line, so the text must end as a sentence.
    EXPECT_TRUE(EndsAsSentence(en)) << en;
    EXPECT_TRUE(EndsAsSentence(de)) << de;
  }
}

TEST(FaultbookTexts, QuestionsAreAskedAsQuestions) {
  EXPECT_EQ(ORVERROR_GetMessageTextIn(24, 0).back(), '?');
  EXPECT_EQ(ORVERROR_GetMessageTextIn(24, 1).back(), '?');
}

TEST(FaultbookTexts, LanguagesOtherThanGermanGetEnglish) {
  EXPECT_EQ(ORVERROR_GetMessageTextIn(1021, 7), ORVERROR_GetMessageTextIn(1021, 0));
  EXPECT_EQ(ORVERROR_GetMessageTextIn(1021, -1), ORVERROR_GetMessageTextIn(1021, 0));
}

TEST(FaultbookTexts, CodesWithoutTextFallBackToTheirNumber) {
  // Table ends, gaps between neighbouring codes and the 32-bit extremes.
  for (DWORD code : {0u, 4u, 1025u, 2121u, 4513u, 4943u, 999999u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(ORVERROR_HasMessageText(code));
    EXPECT_EQ(ORVERROR_GetMessageTextIn(code, 0), "Error " + std::to_string(code));
    EXPECT_EQ(ORVERROR_GetMessageTextIn(code, 1), "Fehler " + std::to_string(code));
  }
}

}  // namespace
