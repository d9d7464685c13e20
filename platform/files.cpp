// Data files of the current folder: read-only byte streams, zeros past the end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {
namespace {

// Opens name read-only; a missing file is created empty and reported once on
// standard error, so a run from the wrong folder says why nothing shows.
int openOrCreate(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = ::open(name, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) std::strcpy(folder, ".");
    std::fprintf(stderr, "torvel: \"%s\" was missing; created it empty in %s\n", name, folder);
  }
  return fd;
}

bool isOpen(const Pc& pc, const DataFile& file) {
  return file.handle != nullptr && file.handle == pc.openFile;
}

}  // namespace

DataFile openDataFile(Pc& pc, const char* name) {
  detail::boundary(pc, PollReason::Other);
  if (pc.openFile != nullptr) {  // one file at a time: the earlier one is done
    std::fclose(pc.openFile);
    pc.openFile = nullptr;
    pc.fileOpen = false;
  }
  DataFile file;
  if (name == nullptr) return file;
  const int fd = openOrCreate(name);
  if (pc.recorder != nullptr) pc.recorder->dataFileOpened(pc, name);
  if (fd < 0) return file;  // reads as an empty file
  file.handle = ::fdopen(fd, "rb");
  if (file.handle == nullptr) {
    ::close(fd);
    return file;
  }
  pc.openFile = file.handle;
  pc.fileOpen = true;
  return file;
}

void readBytes(Pc& pc, DataFile& file, uint8_t* out, size_t count) {
  detail::boundary(pc, PollReason::Other);
  size_t got = 0;
  if (isOpen(pc, file)) got = std::fread(out, 1, count, file.handle);
  if (got < count) std::memset(out + got, 0, count - got);
  file.position += got;
}

int16_t readInt16(Pc& pc, DataFile& file) {
  uint8_t b[2];
  readBytes(pc, file, b, sizeof b);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t readInt32(Pc& pc, DataFile& file) {
  uint8_t b[4];
  readBytes(pc, file, b, sizeof b);
  const uint32_t bits = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(bits);
}

float readSingle(Pc& pc, DataFile& file) {
  const auto bits = static_cast<uint32_t>(readInt32(pc, file));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint8_t readByte(Pc& pc, DataFile& file) {
  uint8_t b = 0;
  readBytes(pc, file, &b, 1);
  return b;
}

std::string readText(Pc& pc, DataFile& file, size_t n) {
  std::string text(n, '\0');
  readBytes(pc, file, reinterpret_cast<uint8_t*>(text.data()), n);
  return text;
}

void closeDataFile(Pc& pc, DataFile& file) {
  detail::boundary(pc, PollReason::Other);
  if (isOpen(pc, file)) {
    std::fclose(file.handle);
    pc.openFile = nullptr;
    pc.fileOpen = false;
  }
  file.handle = nullptr;
}

}  // namespace torvel
