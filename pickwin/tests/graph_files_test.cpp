#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graph_files.h"
#include "pickwin/pickwin.h"
#include "pickwin_fixture.h"

namespace {

using pickwin::CurveFromDepth;
using pickwin::InvertDepthList;
using pickwin::ReadDepthList;

class GraphFiles : public pwtest::PickwinTest {
 protected:
  std::string Lines(int from, int to) {  // "%03d\r\n" lines for values from..to
    std::string s;
    char line[8];
    for (int v = from; v <= to; ++v) {
      std::snprintf(line, sizeof line, "%03d\r\n", v & 0xFF);
      s += line;
    }
    return s;
  }
};

TEST_F(GraphFiles, WritesAlways256CrLfLines) {
  BYTE graph[256] = {};
  for (int i = 0; i < 256; ++i) graph[i] = static_cast<BYTE>(i);
  const std::string path = home_.File("g.gph");
  ASSERT_EQ(ORVDLG_WriteGraphData(path.c_str(), graph, 10), TRUE);
  const std::string text = orvtest::ReadFile(path);
  EXPECT_EQ(text, Lines(0, 255));
  EXPECT_EQ(text.substr(0, 5), "000\r\n");
  EXPECT_EQ(text.substr(7 * 5, 5), "007\r\n");
  EXPECT_EQ(text.substr(255 * 5), "255\r\n");
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(GraphFiles, WriteFailureReports65AndKeepsTheOldFile) {
  BYTE graph[256] = {};
  const std::string missingDir = home_.File("no/such/g.gph");
  EXPECT_EQ(ORVDLG_WriteGraphData(missingDir.c_str(), graph, 256), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_GRAPH_FILE);
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_GRAPH_FILE});
  EXPECT_NE(sink_.texts[0].find(missingDir), std::string::npos);
  EXPECT_EQ(ORVDLG_WriteGraphData(home_.File("g.gph").c_str(), nullptr, 256), FALSE);
}

TEST_F(GraphFiles, ReadsLfOrCrLfShortFilesAndLowBits) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::pair<int, int>> expect;  // index, value
  } cases[] = {
      {"crlf", Lines(0, 255), {{0, 0}, {7, 7}, {255, 255}}},
      {"lf", "010\n020\n300\n", {{0, 10}, {1, 20}, {2, 44}, {3, 0}, {255, 0}}},
      {"200 lines", Lines(1, 200), {{0, 1}, {199, 200}, {200, 0}, {255, 0}}},
      {"no final newline", "5\r\n6", {{0, 5}, {1, 6}, {2, 0}}},
      {"empty", "", {{0, 0}, {255, 0}}},
  };
  for (const Case& c : cases) {
    const std::string path = home_.File("r.gph");
    orvtest::WriteFile(path, c.content);
    BYTE graph[256];
    std::fill(graph, graph + 256, 0xAA);
    ASSERT_EQ(ORVDLG_ReadGraphData(path.c_str(), graph, 256), TRUE) << c.what;
    for (auto [i, v] : c.expect) EXPECT_EQ(graph[i], v) << c.what << " entry " << i;
  }
}

TEST_F(GraphFiles, ReadHonoursCountAndReportsMissingFile) {
  const std::string path = home_.File("r.gph");
  orvtest::WriteFile(path, Lines(1, 256));
  BYTE graph[256];
  std::fill(graph, graph + 256, 0xAA);
  ASSERT_EQ(ORVDLG_ReadGraphData(path.c_str(), graph, 3), TRUE);
  EXPECT_EQ(graph[2], 3);
  EXPECT_EQ(graph[3], 0xAA);
  EXPECT_EQ(ORVDLG_ReadGraphData(path.c_str(), graph, -5), TRUE);
  EXPECT_EQ(graph[0], 1);

  const std::string missing = home_.File("none.gph");
  EXPECT_EQ(ORVDLG_ReadGraphData(missing.c_str(), graph, 256), FALSE);
  EXPECT_EQ(graph[0], 1);  // unchanged
  ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_GRAPH_FILE});
  EXPECT_NE(sink_.texts[0].find(missing), std::string::npos);
}

// Only a regular file is a graph: a folder or a FIFO is refused at once with
// 65 and the graph stays as it was (a FIFO without a writer would block).
TEST_F(GraphFiles, ReadRefusesWhatIsNoRegularFile) {
  const std::string folder = home_.File("folder.gph");
  std::filesystem::create_directory(folder);
  const std::string fifo = home_.File("fifo.gph");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
    sink_.codes.clear();
    sink_.texts.clear();
    BYTE graph[256];
    std::fill(graph, graph + 256, 0xAA);
    EXPECT_EQ(ORVDLG_ReadGraphData(path.c_str(), graph, 256), FALSE) << path;
    EXPECT_EQ(graph[0], 0xAA) << path;
    EXPECT_EQ(graph[255], 0xAA) << path;
    ASSERT_EQ(sink_.codes, std::vector<DWORD>{ERR_GRAPH_FILE}) << path;
    EXPECT_NE(sink_.texts[0].find(path), std::string::npos) << path;
    EXPECT_TRUE(ReadDepthList(path.c_str()).empty()) << path;
  }
}

// The device graph may be a link to a shared file: the link stays and its
// target gets the graph, written through a copy in the target's own folder;
// the file keeps its mode.
TEST_F(GraphFiles, WriteKeepsALinkAndTheFilesMode) {
  std::filesystem::create_directory(home_.File("shared"));
  const std::string target = home_.File("shared/device.gph");
  orvtest::WriteFile(target, Lines(1, 256));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = home_.File("device.gph");
  std::filesystem::create_symlink("shared/device.gph", link);
  BYTE graph[256] = {};
  for (int i = 0; i < 256; ++i) graph[i] = static_cast<BYTE>(255 - i);
  ASSERT_EQ(ORVDLG_WriteGraphData(link.c_str(), graph, 256), TRUE);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "shared/device.gph");
  EXPECT_EQ(orvtest::ReadFile(target).substr(0, 5), "255\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing left beside either name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.File("shared")), {}), 1);
  EXPECT_TRUE(sink_.codes.empty());

  // A link to a file not there yet gets it made where it points.
  std::filesystem::remove(target);
  ASSERT_EQ(ORVDLG_WriteGraphData(link.c_str(), graph, 256), TRUE);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(orvtest::ReadFile(target).size(), 256u * 5);
}

TEST_F(GraphFiles, DepthListReadsNumbersAsWordsAndStopsAtTheLastStep) {
  const std::string path = home_.File("d.gpm");
  std::string many;
  for (int k = 0; k < 5000; ++k) many += std::to_string(k) + "\n";
  orvtest::WriteFile(path, "0\r\n10\r\n70000\r\n");
  EXPECT_EQ(ReadDepthList(path.c_str()), (std::vector<WORD>{0, 10, 70000 & 0xFFFF}));
  orvtest::WriteFile(path, many);
  EXPECT_EQ(ReadDepthList(path.c_str()).size(), pickwin::kMaxDepthSteps);
  orvtest::WriteFile(path, "");
  EXPECT_TRUE(ReadDepthList(path.c_str()).empty());
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_TRUE(ReadDepthList(home_.File("none.gpm").c_str()).empty());
  EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_GRAPH_FILE});
}

TEST(DepthInversion, NearestStepTiesToTheLower) {
  const std::vector<WORD> table = InvertDepthList({0, 10, 30});
  ASSERT_EQ(table.size(), 30001u);
  struct Case {
    int depth, step;
  } cases[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {19, 1}, {20, 1}, {21, 2}, {30, 2}, {40, 2}, {30000, 2}};
  for (const Case& c : cases) EXPECT_EQ(table[c.depth], c.step) << c.depth;
  // A falling step counts as the depth before it: 21 µm never lands on 5 µm.
  const std::vector<WORD> falling = InvertDepthList({0, 20, 5, 40});
  EXPECT_EQ(falling[20], 1);
  EXPECT_EQ(falling[21], 2);
  EXPECT_EQ(falling[30], 2);
  EXPECT_EQ(falling[31], 3);
  EXPECT_TRUE(InvertDepthList({}).empty());
}

TEST(DepthCurve, FormulasAndLimits) {
  const std::vector<WORD> ten = InvertDepthList({0, 10, 30});
  // Relief depth 0: every tone gets the step of depth 0.
  auto flat = CurveFromDepth(ten, 100, 0.0);
  ASSERT_TRUE(flat);
  for (BYTE v : *flat) EXPECT_EQ(v, 0);
  // Far beyond 30 mm the table is still read at 30000 at most.
  auto deep = CurveFromDepth(ten, 100, 1e6);
  ASSERT_TRUE(deep);
  EXPECT_EQ((*deep)[255], 0);  // step 2 of 4095 scales to 0
  EXPECT_FALSE(CurveFromDepth(ten, 100, -0.001));
  EXPECT_FALSE(CurveFromDepth(ten, 100, std::nan("")));
  EXPECT_FALSE(CurveFromDepth(ten, 100, INFINITY));

  // Depth k µm at step k up to 4.095 mm: the identity curve.
  std::vector<WORD> linear(4096);
  for (int k = 0; k < 4096; ++k) linear[k] = static_cast<WORD>(k);
  auto identity = CurveFromDepth(InvertDepthList(linear), 100, 4.095);
  ASSERT_TRUE(identity);
  for (int t = 0; t < 256; ++t) EXPECT_EQ((*identity)[t], t) << t;
  // Half power caps the step at 2048, i.e. level 128.
  auto half = CurveFromDepth(InvertDepthList(linear), 50, 4.095);
  EXPECT_EQ((*half)[255], 128);
  EXPECT_EQ((*half)[100], 100);
}

TEST_F(GraphFiles, ExtendedFileThroughTheListToACurve) {
  const std::string path = home_.File("machine.GPM");
  std::string text;
  for (int k = 0; k < 4096; ++k) text += std::to_string(k) + "\r\n";
  orvtest::WriteFile(path, text);
  auto curve = CurveFromDepth(InvertDepthList(ReadDepthList(path.c_str())), 100, 4.095);
  ASSERT_TRUE(curve);
  EXPECT_EQ((*curve)[128], 128);
}

}  // namespace
