#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "cylmain/lasers/laser_port.h"
#include "winsys/winsys.h"

namespace {

using Clock = std::chrono::steady_clock;

class SerialLaserPort : public ILaserPort {
 public:
  explicit SerialLaserPort(int fd) : fd_(fd) {}
  ~SerialLaserPort() override { ::close(fd_); }

  // The line is set to VMIN 0 and VTIME 0: an empty read() only says that
  // nothing is there yet, unless poll reports a hang-up with it (a pulled
  // adapter reads as empty for ever). Gone is the line then, or when poll
  // reports an error, or read() fails.
  int Read(void* buffer, int count) override {
    if (count <= 0) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(count + 10);
    int got = 0;
    bool hungUp = false;
    int pacedAt = 0;
    while (got < count) {
      const ssize_t n = ::read(fd_, out + got, static_cast<size_t>(count - got));
      if (n > 0) {
        got += static_cast<int>(n);
        hungUp = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return got ? got : -1;
      if (hungUp) return got ? got : -1;
      // The rest of a frame begun is on its way: a wake-up after its time
      // on the line instead of one for each byte.
      if (got > pacedAt) {
        pacedAt = got;
        WaitLineTime(count - got, deadline);
        continue;
      }
      switch (WaitFor(POLLIN, deadline, &hungUp)) {
        case Wait::kReady:
          continue;
        case Wait::kTimeUp:
          return got;
        case Wait::kLineGone:
          return got ? got : -1;
      }
    }
    return got;
  }

  int ReadWaiting(void* buffer, int count) override {
    auto* out = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < count) {
      const ssize_t n = ::read(fd_, out + got, static_cast<size_t>(count - got));
      if (n > 0) {
        got += static_cast<int>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return got ? got : -1;
      pollfd p{fd_, POLLIN, 0};
      if (got == 0 && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
      break;
    }
    return got;
  }

  bool WriteByte(unsigned char byte) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(11);
    for (;;) {
      const ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      bool hungUp = false;
      if (WaitFor(POLLOUT, deadline, &hungUp) != Wait::kReady) return false;
    }
  }

  void Purge() override { ::tcflush(fd_, TCIOFLUSH); }

 private:
  enum class Wait { kReady, kTimeUp, kLineGone };

  // *hungUp tells of a hang-up that came with readiness: the next empty
  // read then is no "nothing yet".
  Wait WaitFor(short events, Clock::time_point deadline, bool* hungUp) {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return Wait::kTimeUp;
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Wait::kLineGone;
      if (r == 0) return Wait::kTimeUp;
      *hungUp = (p.revents & POLLHUP) != 0;
      // Bytes still waiting are read before a hang-up counts.
      if (p.revents & events) return Wait::kReady;
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return Wait::kLineGone;
    }
  }

  // 115200 baud, 8N1: a byte each 87 microseconds.
  static void WaitLineTime(int bytes, Clock::time_point deadline) {
    const auto until = std::min(deadline, Clock::now() + std::chrono::microseconds(87) * bytes);
    std::this_thread::sleep_until(until);
  }

  int fd_;
};

}  // namespace

std::string LaserPortPath() { return winsys::GetProfileString("Settings", "LaserPort", "/dev/ttyS0"); }

std::unique_ptr<ILaserPort> OpenSerialLaserPort(const std::string& path, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<ILaserPort> {
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
    return nullptr;
  };
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot open");
  auto port = std::make_unique<SerialLaserPort>(fd);
  if (::ioctl(fd, TIOCEXCL) != 0) return fail("cannot lock");
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail("cannot read the line settings of");
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, B115200);
  ::cfsetospeed(&tio, B115200);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail("cannot set up");
  // A pseudo-terminal has no DTR; that is no reason to give up the line.
  int dtr = TIOCM_DTR;
  (void)::ioctl(fd, TIOCMBIC, &dtr);
  return port;
}
