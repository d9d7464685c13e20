// Scratch folders for the tests: a new folder under the
// system's temporary folder, removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace torvel::testing {

class ScratchFolder {
 public:
  // The folder's name starts with `prefix`; path() is empty when it cannot
  // be made, which fails the test.
  explicit ScratchFolder(const std::string& prefix = "torvel") {
    std::error_code failed;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
    std::string pattern =
        ((failed ? std::filesystem::path("/tmp") : temp) / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
    else
      ADD_FAILURE() << "cannot make a scratch folder";
  }
  // Folders and files a test made unreadable or read-only are opened again
  // first.
  ~ScratchFolder() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(path_, ignored)) {
      if (!entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  // The name of a file in the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  bool holds(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(path_ / name, ignored);
  }

 private:
  std::filesystem::path path_;
};

// A scratch folder that is the current folder for the life of the object.
class InScratchFolder : public ScratchFolder {
 public:
  explicit InScratchFolder(const std::string& prefix = "torvel") : ScratchFolder(prefix) {
    if (!made()) return;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path());
  }
  ~InScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace torvel::testing
