// torvel-demo: the launcher of the menu entry. It makes the person's own
// TORVEL folder ($XDG_DATA_HOME/torvel, by default ~/.local/share/torvel),
// copies the demo world and its palette into it from the installed data when
// they are not there yet, never replacing a file of that name, then starts
// the viewer installed beside it in that folder, with the environment as it
// is.
//
// The installed data is found from this program's own place: the folder
// TORVEL_DEMO_DATA_FROM_BIN (set by the build, "../share/torvel") taken from
// the folder that holds this program, so that any prefix, and a copy of the
// installed tree elsewhere, works. TORVEL_DATA_DIR names another.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "torvel_version.h"

extern char** environ;

namespace {

constexpr const char kUsage[] =
    "usage: torvel-demo [--help | --version]\n"
    "\n"
    "Starts the TORVEL viewer in a folder of your own, $XDG_DATA_HOME/torvel\n"
    "(~/.local/share/torvel when XDG_DATA_HOME is not set). When the folder has no\n"
    "world 'tsunami.rvx' or no palette 'grad.pal' yet, the demo world's is copied\n"
    "there; a file of that name already in the folder is never replaced, so a\n"
    "world or palette of your own put there is the one played.\n"
    "\n"
    "Environment:\n"
    "  XDG_DATA_HOME=FOLDER    the folder that holds the TORVEL folder\n"
    "                          (default ~/.local/share)\n"
    "  TORVEL_DATA_DIR=FOLDER  where the demo world and palette are copied from\n"
    "                          (default ../share/torvel from this program's folder)\n"
    "  Every variable, TORVEL_RECORD and TORVEL_CASTER among them, is passed on\n"
    "  to the viewer as it is (torvel --help).\n"
    "\n"
    "Exit status: the viewer's; 1 when the folder cannot be made, a file cannot\n"
    "be copied or the viewer cannot be started; 2 for a command line it cannot\n"
    "take.\n";

constexpr const char kProgram[] = "torvel-demo";

struct DemoFile {
  const char* name;
  torvel::fileio::Limit limit;
};
constexpr DemoFile kDemoFiles[] = {{"tsunami.rvx", torvel::fileio::kAnyWorldFile},
                                   {"grad.pal", torvel::fileio::kAnyPalette}};

std::string reasonOf(int error) {
  return std::strerror(error);
}

std::string quoted(const std::string& name) {
  return "'" + name + "'";
}

// Prints one line and gives the failure status.
int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

// Answers --help and --version; refuses any other argument. Returns -1 to go
// on, else the exit status to end with.
int takeArguments(int argc, char** argv) {
  if (argc == 1) return -1;
  const std::string word = argv[1];
  if (argc == 2 && (word == "--help" || word == "-h")) {
    std::fputs(kUsage, stdout);
  } else if (argc == 2 && word == "--version") {
    std::printf("%s %s\n", kProgram, torvel::kVersion);
  } else {
    const std::string extra =
        word == "--help" || word == "-h" || word == "--version" ? argv[2] : word;
    std::fprintf(stderr,
                 "%s: '%s' is not an option of torvel-demo\n"
                 "usage: torvel-demo [--help | --version]\n",
                 kProgram, extra.c_str());
    return 2;
  }
  std::string error;
  if (torvel::fileio::finishStdout(error)) return 0;
  return fail(error);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder that holds this program, resolved through /proc/self/exe.
bool ownFolder(std::string& folder, std::string& error) {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      error = "cannot find its own program file through '/proc/self/exe': " + reasonOf(errno);
      return false;
    }
    if (static_cast<size_t>(n) < buffer.size()) {
      folder = folderOf(std::string(buffer.data(), static_cast<size_t>(n)));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The folder the demo files are copied from.
std::string dataFolder(const std::string& binFolder) {
  const char* given = std::getenv("TORVEL_DATA_DIR");
  if (given != nullptr && *given != '\0') return given;
  return binFolder + "/" + TORVEL_DEMO_DATA_FROM_BIN;
}

// The person's TORVEL folder: $XDG_DATA_HOME/torvel when XDG_DATA_HOME is an
// absolute path (a relative one is ignored, as the base directory
// convention says), else $HOME/.local/share/torvel, HOME taken from the
// password database when it is not set.
bool playFolder(std::string& folder, std::string& error) {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    folder = std::string(data) + "/torvel";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const struct passwd* entry = ::getpwuid(::getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0')
      home = entry->pw_dir;
  }
  if (home == nullptr || *home == '\0') {
    error = "neither XDG_DATA_HOME nor HOME is set, and the user has no home folder";
    return false;
  }
  folder = std::string(home) + "/.local/share/torvel";
  return true;
}

// Makes `folder` and the folders above it that are missing, each readable
// by its owner alone, as the base directory convention asks.
bool makeFolders(const std::string& folder, std::string& error) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    // A part that cannot be made but exists (a read-only mount above the
    // folder) is fine; the checks below name what is wrong.
    struct stat info {};
    if (::stat(part.c_str(), &info) == 0) continue;
    error = "cannot make the folder " + quoted(part) + ": " + reasonOf(errno);
    return false;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    error = "cannot make the folder " + quoted(folder) + ": " + reasonOf(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = quoted(folder) + " is not a folder";
    return false;
  }
  return true;
}

// Puts the temporary file `temporary` in place as `target` unless `target`
// exists; true as well when it appeared meanwhile, which is then kept.
bool placeWithoutReplacing(const std::string& temporary, const std::string& target, int& reason) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  reason = errno;
  if (reason == EEXIST) return true;
  if (reason != EINVAL && reason != ENOSYS && reason != EOPNOTSUPP) return false;
  // A file system without the no-replace rename: a hard link is made only
  // where no name is.
  if (::link(temporary.c_str(), target.c_str()) == 0 || errno == EEXIST) return true;
  reason = errno;
  return false;
}

// Copies `source` to `target` through a temporary file beside `target`,
// when no file of that name is there; a file there (or a link, even to
// nothing) is left as it is.
bool copyWhenMissing(const std::string& source, const std::string& target,
                     torvel::fileio::Limit limit, std::string& error) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) return true;
  if (errno != ENOENT) {
    error = "cannot look at " + quoted(target) + ": " + reasonOf(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!torvel::fileio::readWholeFile(source, limit, bytes, error)) return false;

  std::string temporary = folderOf(target) + "/.torvel-demo-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + quoted(target) + ": " + reasonOf(errno);
    return false;
  }
  // The mode a new file of the person's gets (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  int reason = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok) ok = placeWithoutReplacing(temporary, target, reason);
  ::unlink(temporary.c_str());
  if (!ok) error = "cannot write " + quoted(target) + ": " + reasonOf(reason);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = takeArguments(argc, argv); status >= 0) return status;

  std::string error, binFolder, folder;
  if (!ownFolder(binFolder, error) || !playFolder(folder, error) || !makeFolders(folder, error))
    return fail(error);
  const std::string data = dataFolder(binFolder);
  for (const DemoFile& file : kDemoFiles) {
    if (!copyWhenMissing(data + "/" + file.name, folder + "/" + file.name, file.limit, error))
      return fail(error);
  }
  if (::chdir(folder.c_str()) != 0)
    return fail("cannot enter the folder " + quoted(folder) + ": " + reasonOf(errno));

  std::fprintf(stderr, "%s: playing in %s (put your own tsunami.rvx and grad.pal there)\n",
               kProgram, folder.c_str());
  const std::string viewer = binFolder + "/torvel";
  char* const viewerArgs[] = {const_cast<char*>(viewer.c_str()), nullptr};
  ::execve(viewer.c_str(), viewerArgs, environ);
  return fail("cannot start " + quoted(viewer) + ": " + reasonOf(errno));
}
