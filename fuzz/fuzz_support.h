// Pieces shared by the fuzz targets: one scratch file that every input is
// written to, and a backend that answers every wait with a key press.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc.h"

namespace torvel::fuzz {

// A private folder made once per process, holding one file that is rewritten
// for every input, so that a run leaves nothing behind but (at worst) that
// one folder. The path is absolute: the targets never change folder.
class ScratchFile {
 public:
  explicit ScratchFile(const char* fileName) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/torvel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder_ = pattern;
    path_ = folder_ + "/" + fileName;
  }
  ~ScratchFile() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents with the given bytes.
  void write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) {
      std::perror(path_.c_str());
      std::abort();
    }
    std::fclose(f);
  }

  const char* path() const { return path_.c_str(); }

 private:
  std::string folder_;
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
