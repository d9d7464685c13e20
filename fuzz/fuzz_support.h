// Pieces shared by the fuzz targets: one scratch file that every input is
// written to, and a backend that answers every wait with a key press.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc.h"

namespace torvel::fuzz {

// A file that exists only in memory and only for this process, rewritten
// for every input: the targets read it through its /proc/self/fd name, and a
// run that crashes or is stopped leaves nothing behind.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name) {
    fd_ = memfd_create(name, 0);
    if (fd_ < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents with the given bytes.
  void write(const uint8_t* data, size_t size) const {
    if (ftruncate(fd_, 0) != 0) fail();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) fail();
      done += static_cast<size_t>(n);
    }
  }

  const char* path() const { return path_.c_str(); }

 private:
  [[noreturn]] void fail() const {
    std::perror(path_.c_str());
    std::abort();
  }
  int fd_ = -1;
  std::string path_;
};

// Answers every wait for input (the loader's "press any key") with a press of
// Space, and stops a run that keeps waiting, so that no input can hang.
class KeyPressBackend final : public Backend {
 public:
  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::Waiting) press(pc);
  }
  void waitForInput(Pc& pc) override { press(pc); }

 private:
  void press(Pc& pc) {
    if (++presses_ > 64) throw ProgramExit{1, "still waiting"};
    keyPressed(pc, ordinaryKey(' '));
  }
  int presses_ = 0;
};

}  // namespace torvel::fuzz
