#pragma once

// Runs work(0) .. work(count - 1) at the same time, each in a child process of
// its own, and waits for all. True when every child's work returned true.
// For what several processes share: files written by more than one program.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace orvtest {

inline bool RunInChildProcesses(int count, const std::function<bool(int)>& work) {
  std::vector<pid_t> children;
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(work(i) ? 0 : 1);
    if (pid < 0) ok = false;
    else children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ok &= ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace orvtest
