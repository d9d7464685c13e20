#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace torvel::fileio {
namespace {

std::string reasonOf(int error) {
  return std::strerror(error);
}

// Why a file of this type cannot be read as a whole, or empty if it can.
std::string refuseType(const std::string& name, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return quotedInput(name) + " is a folder";
  if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) return "";
  if (name == "-") return "";  // whatever feeds standard input; the limit still holds
  return quotedInput(name) + " is a device, not a file";
}

std::string tooLarge(const std::string& name, Limit limit, uint64_t size, bool atLeast) {
  return quotedInput(name) + " is larger than " + limit.kind + " can be (" +
         (atLeast ? "more than " : "") + std::to_string(size) + " bytes)";
}

// The folder part of a path, "." when there is none.
std::string folderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

// Outputs that are not replaced through a temporary file: anything that
// exists and is neither a regular file nor a folder, and the names of open
// descriptors (/dev/stdout, /dev/fd/N), whatever they lead to.
bool writtenInPlace(const std::string& name) {
  if (name == "/dev/stdout" || name == "/dev/stderr" || name.rfind("/dev/fd/", 0) == 0 ||
      name.rfind("/proc/", 0) == 0)
    return true;
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

}  // namespace

std::string quotedInput(const std::string& name) {
  return name == "-" ? "standard input" : "'" + name + "'";
}

std::string quotedOutput(const std::string& name) {
  return name == "-" ? "standard output" : "'" + name + "'";
}

bool readWholeFile(const std::string& name, Limit limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  bytes.clear();
  const bool standardInput = name == "-";
  int fd = STDIN_FILENO;
  if (!standardInput) {
    // Non-blocking, so that a named pipe with no writer cannot hang the open.
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = "cannot open " + quotedInput(name) + ": " + reasonOf(errno);
      return false;
    }
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = "cannot open " + quotedInput(name) + ": " + reasonOf(errno);
    if (!standardInput) ::close(fd);
    return false;
  }
  error = refuseType(name, info);
  if (error.empty() && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limit.bytes)
    error = tooLarge(name, limit, static_cast<uint64_t>(info.st_size), false);
  if (!error.empty()) {
    if (!standardInput) ::close(fd);
    return false;
  }
  if (!standardInput) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = (errno == EISDIR ? quotedInput(name) + " is a folder"
                               : "cannot read " + quotedInput(name) + ": " + reasonOf(errno));
      break;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<size_t>(got) > limit.bytes) {
      error = tooLarge(name, limit, limit.bytes, true);
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (!standardInput) ::close(fd);
  if (!error.empty()) bytes.clear();
  return error.empty();
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return false;
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string refuseOutput(const std::string& output, const std::vector<std::string>& inputs) {
  if (output == "-") return "";
  struct stat info {};
  if (::stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return "cannot write " + quotedOutput(output) + ": it is a folder";
  for (const std::string& input : inputs)
    if (sameFile(output, input))
      return "the output " + quotedOutput(output) + " is the input " + quotedInput(input) +
             "; give another name";
  return "";
}

AtomicOutput::~AtomicOutput() {
  discard();
}

void AtomicOutput::discard() {
  if (file_ != nullptr && !toStdout_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool AtomicOutput::open(const std::string& name, std::string& error) {
  discard();
  name_ = name;
  failed_ = false;
  direct_ = false;
  if (name == "-") {
    toStdout_ = true;
    file_ = stdout;
    return true;
  }
  toStdout_ = false;
  const std::string refusal = refuseOutput(name, {});
  if (!refusal.empty()) {
    error = refusal;
    return false;
  }
  if (writtenInPlace(name)) {
    // A device, a pipe or a name for an open descriptor (/dev/stdout): there
    // is nothing to rename over, so it is written as it stands, appended to
    // so that a file the shell opened for appending stays whole.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || (file_ = ::fdopen(fd, "ab")) == nullptr) {
      error = "cannot write " + quotedOutput(name) + ": " + reasonOf(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    direct_ = true;
    return true;
  }
  // A symbolic link stays a link: the file it leads to is replaced.
  target_ = name;
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(name.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  std::string pattern =
      folderOf(target_) + "/." + target_.substr(target_.rfind('/') + 1) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    error = "cannot write " + quotedOutput(name) + ": " + reasonOf(errno);
    return false;
  }
  temporary_ = buffer.data();
  // A new file gets the usual permissions, an existing one keeps its own.
  struct stat info {};
  mode_t mode = 0666;
  if (::stat(target_.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    error = "cannot write " + quotedOutput(name) + ": " + reasonOf(errno);
    ::close(fd);
    discard();
    return false;
  }
  return true;
}

bool AtomicOutput::write(const void* data, size_t size, std::string& error) {
  if (file_ == nullptr) {
    error = "cannot write " + quotedOutput(name_) + ": it is not open";
    return false;
  }
  if (failed_) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
    failed_ = true;
    savedErrno_ = errno;
    error = "cannot write " + quotedOutput(name_) + ": " + reasonOf(savedErrno_);
    return false;
  }
  return true;
}

bool AtomicOutput::commit(std::string& error) {
  if (file_ == nullptr) {
    error = "cannot write " + quotedOutput(name_) + ": it is not open";
    return false;
  }
  if (toStdout_) {
    file_ = nullptr;
    if (failed_) {
      error = "cannot write standard output: " + reasonOf(savedErrno_);
      return false;
    }
    return finishStdout(error);
  }
  int why = failed_ ? savedErrno_ : 0;
  if (why == 0 && std::fflush(file_) != 0) why = errno;
  if (why == 0 && ::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) why = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (why == 0 && closed != 0) why = errno;
  if (why == 0 && !direct_ && ::rename(temporary_.c_str(), target_.c_str()) != 0) why = errno;
  if (why != 0) {
    error = "cannot write " + quotedOutput(name_) + ": " + reasonOf(why);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

bool finishStdout(std::string& error) {
  errno = 0;  // so that the reason is this flush's, not an earlier call's
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    error = "cannot write standard output: " + reasonOf(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace torvel::fileio
