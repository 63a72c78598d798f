/*
 * Checks the string table by sample: exact UTF-8 texts, null for unknown ids, and the
 * newline-separated parts that command and document strings are made of.
 */
#include <gtest/gtest.h>

#include <string>

#include "uires/uires.h"

namespace {

using namespace uires;

TEST(uiresStrings, SpotChecks) {
  struct Case {
    int id;
    const char* text;
  };
  // Spelling mistakes in the texts are expected as they stand. The literal for 300 is broken after
  // its hex escapes because a following b or f would otherwise be read as another hex digit.
  const Case cases[] = {
      {294, "Delete pattern"},
      {32850, "Testscreen"},
      {61231, "Setting %d[%%]"},
      {61219, "QUN"},
      {57345, "."},
      {32857, "Graph Assisten"},
      {59142, "CONFIGURATION"},
      {61236, "missed %d revolutions !"},
      {300,
       "OLE-Initialisierugn fehlgeschlagen, \xC3\x9C" "berpr\xC3\xBC" "fen Sie die "
       "Versionsnummern der OLE-Bibliotheken."},
      {61232, "Temperature [1/100 \xC2\xB0]"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FindString(c.id), nullptr) << c.id;
    EXPECT_STREQ(FindString(c.id), c.text) << c.id;
  }
  EXPECT_EQ(FindString(0), nullptr);
  EXPECT_EQ(FindString(32851), nullptr);
  EXPECT_EQ(FindString(99999), nullptr);
  EXPECT_EQ(StringTable().size(), 87u);
}

// Cuts at the first newline: the prompt comes before it, the tooltip after it. Without a newline
// the whole text is the prompt and the tooltip is empty, as for ID_VIEW_LASER_HISTORY.
std::pair<std::string, std::string> Split(const char* text) {
  const std::string s = text;
  const size_t nl = s.find('\n');
  if (nl == std::string::npos) return {s, ""};
  return {s.substr(0, nl), s.substr(nl + 1)};
}

TEST(uiresStrings, CommandPromptAndTooltip) {
  struct Case {
    int id;
    const char* prompt;
    const char* tooltip;
  };
  const Case cases[] = {
      {ID_OUTPUT_START, "Start the output process", "Start Output"},
      {ID_VIEW_GRAPH, "The Graph dialog is shown", "View Rastergraph"},
      {ID_VIEW_ONLINE_FULLZOOM, "Online: Change between Full-view and Zoom-view",
       "Online Full/Zoom"},
      {ID_APP_ABOUT, "Information about Output", "About"},
      {ID_VIEW_LASER_HISTORY, "Show Power History", ""},  // prompt only
  };
  for (const Case& c : cases) {
    const auto [prompt, tooltip] = Split(FindString(c.id));
    EXPECT_EQ(prompt, c.prompt);
    EXPECT_EQ(tooltip, c.tooltip);
  }
}

TEST(uiresStrings, DocumentTemplateHasThreeParts) {
  EXPECT_STREQ(FindString(IDR_MAINFRAME), "Veldmark Vornatic\nREV 0.00\nLYX Document");
}

}  // namespace
