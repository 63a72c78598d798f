#pragma once

// Should an open wait on a FIFO, this lets it go on after a while (a peer
// that writes a few bytes and leaves) and tells the test so, so that a fault
// fails the test instead of hanging it.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace orvtest {

class FifoWatch {
 public:
  explicit FifoWatch(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~FifoWatch() {
    done_ = true;
    thread_.join();
  }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  bool Released() const { return released_; }

 private:
  void Run() {
    for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) {
        released_ = true;
        [[maybe_unused]] const ssize_t put = ::write(fd, "1\n", 2);
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string path_;
  std::atomic<bool> done_{false}, released_{false};
  std::thread thread_;
};

}  // namespace orvtest
