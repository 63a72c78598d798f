// Every file the program opens by name, with a FIFO, a folder or a dangling
// link in its place: each open gives a clear error at once, nothing waits on
// it, and what stands there stays as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cylmain/job/data_manager.h"
#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/views/repeat_table.h"
#include "fifo_watch.h"
#include "job_fixture.h"
#include "patternio/patternio.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "screener/screener.h"
#include "winsys/print.h"
#include "winsys/winsys.h"

namespace {

enum class Kind { kFifo, kFolder, kDanglingLink };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kFifo: return "a FIFO";
    case Kind::kFolder: return "a folder";
    case Kind::kDanglingLink: return "a dangling link";
  }
  return "";
}

class NonRegularFilesTest : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    // A writer let go by the watch writes into a FIFO nobody reads any more.
    previous_ = ::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    ::signal(SIGPIPE, previous_);
    JobTest::TearDown();
  }

  // What the log gained since `from` bytes.
  static std::string LogSince(size_t from) {
    const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
    return log.size() > from ? log.substr(from) : std::string();
  }
  static size_t LogSize() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()).size(); }

  std::string Shown(size_t from) const {
    std::string text;
    for (size_t i = from; i < sink_.texts.size(); ++i)
      text += "[" + std::to_string(sink_.codes[i]) + "] " + sink_.texts[i] + "\n";
    return text;
  }

  static void Make(Kind kind, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);  // what the program wrote there before
    switch (kind) {
      case Kind::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; break;
      case Kind::kFolder: ASSERT_TRUE(std::filesystem::create_directory(path)) << path; break;
      case Kind::kDanglingLink:
        ASSERT_EQ(::symlink((path + ".gone/file").c_str(), path.c_str()), 0) << path;
        break;
    }
  }
  // What stands there is what was made: nothing replaced or filled it.
  static void ExpectKept(Kind kind, const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path << " is gone";
    switch (kind) {
      case Kind::kFifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)) << path; break;
      case Kind::kFolder:
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
        EXPECT_TRUE(std::filesystem::is_empty(path)) << path;
        break;
      case Kind::kDanglingLink:
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << path;
        EXPECT_FALSE(std::filesystem::exists(path + ".gone")) << "written through the link";
        break;
    }
  }

  void (*previous_)(int) = SIG_DFL;
};

TEST_F(NonRegularFilesTest, EveryNameTheProgramOpensRefusesWhatIsNoRegularFileAtOnce) {
  const std::string data = winsys::DataFolder();
  std::time_t now = std::time(nullptr);
  SDataPacket packet;
  packet.tTime = now;
  BYTE graph[256] = {};
  struct Row {
    const char* what;
    std::string path;
    // Makes the program open the name; the error it gave (log, box or result).
    std::function<std::string()> open;
    // A folder is what the protocol folder ought to be.
    bool folderIsRight = false;
  };
  const std::vector<Row> rows = {
      {"the log", ORVERROR_GetLogFilePath(),
       [&] {
         ORVERROR_CleanUpDLL();  // the log is opened anew, and its failure told anew
         const size_t shown = sink_.texts.size();
         ORVERROR_WriteToLOGFile("a line\n");
         return Shown(shown);
       }},
      {"the repeat list", CRepeatTable::DefaultPath(),
       [&] {
         const size_t from = LogSize();
         const CRepeatTable table;
         EXPECT_EQ(table.Count(), 2) << "640 mm and the slot for a typed value";
         return LogSince(from);
       }},
      {"the laser data log", lasers::DataLogPath(now),
       [&] {
         std::string error;
         EXPECT_FALSE(lasers::AppendDataLog(lasers::DataLogPath(now), {packet}, &error));
         return error;
       }},
      {"the setup file", rigsetup::SetupFilePath(),
       [&] {
         const size_t from = LogSize();
         HDWSETUP_InitDefaultList();
         EXPECT_FALSE(HDWSETUP_SetSetupValue(71, 700.0));
         return LogSince(from);
       }},
      {"the profile", data + "/VeldmarkOrv.ini",
       [&] {
         const size_t from = LogSize();
         EXPECT_FALSE(winsys::WriteProfileString("Settings", "Probe", "1"));
         return LogSince(from);
       }},
      {"the profile's lock", data + "/VeldmarkOrv.ini.lock",
       [&] {
         const size_t from = LogSize();
         EXPECT_FALSE(winsys::WriteProfileString("Settings", "Probe", "1"));
         return LogSince(from);
       }},
      {"a pattern", data + "/P.SEP",
       [&] {
         const std::string path = data + "/P.SEP";
         HORV h = ORVFILE_GetHandle(path.c_str());
         ORVERROR_ClearError();
         const BOOL opened = ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER);
         const DWORD code = ORVERROR_GetLastError();
         ORVFILE_DeleteHandle(h);
         EXPECT_NE(code, 0u);
         return opened ? std::string() : "error " + std::to_string(code) + " opening " + path;
       }},
      {"the user raster tile", data + "/raster/user.pgm",
       [&] {
         const size_t from = LogSize();
         tagSONFLYDATA record;
         record.dwInputPixels = record.dwOutputPixels = 16;
         record.wRasterType = ORVRST_TYPE_USER;
         std::snprintf(record.szRasterPath, sizeof record.szRasterPath, "%s/raster/user.pgm", data.c_str());
         EXPECT_FALSE(ORVRST_OpenRasterEngine(&record));
         ORVRST_CloseRasterEngine();
         return LogSince(from);
       }},
      {"a graph file read", data + "/device.gph",
       [&] {
         const size_t shown = sink_.texts.size();
         EXPECT_FALSE(ORVDLG_ReadGraphData((data + "/device.gph").c_str(), graph, 256));
         return Shown(shown);
       }},
      {"a graph file written", data + "/device.gph",
       [&] {
         const size_t shown = sink_.texts.size();
         EXPECT_FALSE(ORVDLG_WriteGraphData((data + "/device.gph").c_str(), graph, 256));
         return Shown(shown);
       }},
      {"the protocol folder", winsys::ProtocolFolder(),
       [&] {
         std::string error;
         EXPECT_EQ(winsys::PrintJob::Open(&error), nullptr);
         return error;
       },
       true},
  };
  for (const Row& row : rows) {
    for (Kind kind : {Kind::kFifo, Kind::kFolder, Kind::kDanglingLink}) {
      if (kind == Kind::kFolder && row.folderIsRight) continue;
      SCOPED_TRACE(std::string(row.what) + " as " + KindName(kind) + ": " + row.path);
      Make(kind, row.path);
      std::string error;
      bool waited = false;
      {
        orvtest::FifoWatch watch(kind == Kind::kFifo ? row.path : std::string("/nonexistent"));
        error = row.open();
        waited = watch.Released();
      }
      EXPECT_FALSE(waited) << "the open waited on the FIFO";
      EXPECT_NE(error.find(std::filesystem::path(row.path).filename().string()), std::string::npos)
          << "no error naming the file: " << error;
      if (std::getenv("ORV_SHOW_ERRORS")) std::printf("%s as %s:\n  %s\n", row.what, KindName(kind), error.c_str());
      ExpectKept(kind, row.path);
      std::filesystem::remove(row.path);
      ORVERROR_ClearError();
    }
  }
}

// A job's pattern replaced on disk: the save names it and waits on nothing.
TEST_F(NonRegularFilesTest, SaveNamesAPatternThatIsNoLongerAFile) {
  struct Case {
    Kind kind;
    DWORD code;
  } const cases[] = {{Kind::kFifo, ERR_FILE_OPEN}, {Kind::kFolder, ERR_FILE_OPEN},
                     {Kind::kDanglingLink, ERR_FILE_MISSING}};
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const std::string path = MakePattern("A.GRT");
    CEngrDataManager manager(PARSET_ENGRAVER);
    SFILERECORD record;
    record.Clear();
    std::snprintf(record.szName, sizeof record.szName, "A.GRT");
    std::snprintf(record.szPath, sizeof record.szPath, "%s", Folder().c_str());
    CEngrDataTrans* file = manager.OpenFile(&record);
    ASSERT_NE(file, nullptr);
    file->SetParameter(301, file->GetParameterDouble(301) - 1.0);
    manager.SetModified(TRUE);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    Make(c.kind, path);
    sink_.codes.clear();
    sink_.texts.clear();
    bool waited = false;
    {
      orvtest::FifoWatch watch(c.kind == Kind::kFifo ? path : std::string("/nonexistent"));
      manager.SaveAllHeaders(FALSE);
      waited = watch.Released();
    }
    EXPECT_FALSE(waited) << "the save waited on the FIFO";
    ASSERT_EQ(sink_.codes, std::vector<DWORD>{c.code});
    EXPECT_NE(sink_.texts[0].find(path), std::string::npos) << sink_.texts[0];
    EXPECT_TRUE(manager.IsModified()) << "the edits are kept to be saved again";
    ExpectKept(c.kind, path);
    manager.SetModified(FALSE);
    std::filesystem::remove(path);
  }
}

}  // namespace
