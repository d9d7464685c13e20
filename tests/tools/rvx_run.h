// The rvx program as a person runs it: the built binary, started by the shell
// in a scratch folder of its own, with what it prints and its exit status.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/text_lines.h"

namespace torvel::testing {

inline const std::string kRvx = std::string(TORVEL_BINARY_DIR) + "/app/rvx";
inline const std::string kDemoWorld = std::string(TORVEL_BINARY_DIR) + "/data/tsunami.rvx";
inline const std::string kDemoSource = std::string(TORVEL_SOURCE_DIR) + "/data/tsunami.world";

struct RvxRun {
  int status = -1;  // the exit status; -1 when rvx did not exit by itself
  std::string out;  // standard output, unless the run sent it elsewhere
  std::string err;
  // Standard error's lines.
  std::vector<std::string> errLines() const { return linesOf(err); }
};

inline std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fileText(const std::string& path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A fresh folder to run rvx in, removed with everything in it at the end,
// and a second one beside it for what rvx prints.
class RvxFolder {
 public:
  // Folders a test made read-only are opened again before they go.
  RvxFolder() = default;
  RvxFolder(const RvxFolder&) = delete;
  RvxFolder& operator=(const RvxFolder&) = delete;

  std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
  bool holds(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(folder_.path() / name, ignored);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_.path() / name, std::ios::binary) << text;
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string read(const std::string& name) const { return fileText(path(name)); }
  void copy(const std::string& from, const std::string& name) const {
    std::filesystem::copy_file(from, folder_.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      list.push_back(entry.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
  }

  // Runs rvx with `words` in the folder. `redirect` comes after the words
  // ("< w.rvx", "> /dev/full") and `before` before the command ("ulimit -f
  // 1;"), both as the shell takes them.
  RvxRun run(const std::vector<std::string>& words, const std::string& redirect = "",
             const std::string& before = "") const {
    const std::string out = (captured_.path() / "out").string();
    const std::string err = (captured_.path() / "err").string();
    std::string command = "cd ";
    command += shellQuoted(folder_.path().string());
    command += " && ";
    command += before;
    command += ' ';
    command += shellQuoted(kRvx);
    for (const std::string& word : words) {
      command += ' ';
      command += shellQuoted(word);
    }
    command += " >";
    command += shellQuoted(out);
    command += " 2>";
    command += shellQuoted(err);
    command += ' ';
    command += redirect;
    const int wait = std::system(command.c_str());
    RvxRun run;
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.out = fileText(out);
    run.err = fileText(err);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return run;
  }

 private:
  ScratchFolder folder_{"torvel-rvx"};
  ScratchFolder captured_{"torvel-rvx"};
};

}  // namespace torvel::testing
