// The start-up removes what the program's own saves left when they were cut
// off, in the folders it owns; whatever else stands there, or in a pattern
// folder, stays whatever its name.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "cylmain/app/startup_sweep.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/print.h"

namespace {

// Checks which files RemoveStartupLeftovers() deletes from a data folder filled with cut-off saves
// and with files that must stay. Listings of relative paths are taken before and after the call,
// and the expected result is the first listing without the leftovers, so a file wrongly deleted
// fails the test just as one left behind does. The log stays out of the listings because the sweep
// writes to it; it is read separately for the removed names.
std::set<std::string> Files(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() != "orv.log") names.insert(std::filesystem::relative(entry.path(), folder));
  return names;
}

// Gives a process id that belonged to a real process which has ended: the child exits at once and
// waitpid reaps it, so the id no longer names even a zombie.
std::string EndedProcess() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stream buffers that the child copied from the test process.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return std::to_string(pid);
}

class StartupSweepTest : public orvtest::HomeTest {};

TEST_F(StartupSweepTest, AUsersFilesStayBesideTheLeftoversThatGo) {
  const std::string ended = EndedProcess();
  const std::string data = home_.Path(), protocols = winsys::ProtocolFolder(), jobs = data + "/jobs";
  // The names below are relative to the data folder and only that folder is listed, so the
  // protocol folder must lie inside it.
  ASSERT_EQ(protocols.rfind(data + "/", 0), 0u) << protocols;
  std::filesystem::create_directories(protocols);
  std::filesystem::create_directories(jobs);
  rigsetup::SetDefaultPath(jobs);  // writes setup.ini
  orvtest::WriteFile(data + "/VeldmarkOrv.ini", "[Settings]\n");
  const std::string protocolsName = std::filesystem::relative(protocols, data);
  const std::set<std::string> users = {
      "holiday.jpg", "holiday.tmp.2024.jpg", "notes.txt", "notes.tmp.12345.txt", "report.pdf",
      "report.tmp.77777.pdf", protocolsName + "/job.pdf", protocolsName + "/job.tmp.88888.pdf",
      "jobs/artwork.tif", "jobs/artwork.tmp.2024.tif",
      // Of the writers' form, but in a folder other computers may save into too.
      "jobs/artwork.tif.tmp." + ended + ".aB3xYz"};
  // The form is the target's name, ".tmp.", the id of the ended process and a suffix, as in
  // setup.ini.tmp.<id>.3.
  const std::set<std::string> leftovers = {"setup.ini.tmp." + ended + ".3", "VeldmarkOrv.ini.tmp." + ended + ".0",
                                           protocolsName + "/.print.tmp." + ended + ".Ab12Cd"};
  for (const std::string& name : users) orvtest::WriteFile(data + "/" + name, "the operator's");
  for (const std::string& name : leftovers) orvtest::WriteFile(data + "/" + name, "cut off");
  // Taken after all files are written, so setup.ini and VeldmarkOrv.ini themselves are also
  // expected to stay.
  const std::set<std::string> before = Files(data);

  RemoveStartupLeftovers();

  std::set<std::string> expected = before;
  for (const std::string& name : leftovers) expected.erase(name);
  EXPECT_EQ(Files(data), expected);
  for (const std::string& name : leftovers)
    EXPECT_NE(orvtest::ReadFile(data + "/orv.log").find(data + "/" + name), std::string::npos)
        << name << " removed without a word";
}

}  // namespace
