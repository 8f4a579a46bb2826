#pragma once
// Caps the size of the files this process may write while it lives: a write reaching the cap is cut
// short by the kernel and the next one fails (SIGXFSZ is ignored meanwhile). Lets a test provoke a
// short write without a hook in the code under test.
#include <sys/resource.h>

#include <csignal>

namespace pendulum::testing {

class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace pendulum::testing
