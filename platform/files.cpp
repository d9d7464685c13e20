// Data files of the current folder: read-only byte streams, zeros past the end.
//
// The notes on the files the program expects (DataFileExpectation) start
// with "torvel: " also when `rvx play` runs the program: it is the viewer
// that speaks about its own files there too. They are composed on the stack
// and written in one piece, so that reopening a file in play allocates
// nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {
namespace {

// The kinds of notes, a bit each: each is given once a run for a file.
enum NoteKind : uint32_t {
  kMissing = 1u << 0,
  kCannotOpen = 1u << 1,
  kFolder = 1u << 2,
  kNotAFile = 1u << 3,
  kEmpty = 1u << 4,
  kWrongSize = 1u << 5,
  kTooLarge = 1u << 6,
  kEndsEarly = 1u << 7,
};

int expectationOf(const Pc& pc, const char* name) {
  const DataFileNotes& notes = pc.fileNotes;
  for (int i = 0; i < notes.count; ++i)
    if (notes.files[i]->name != nullptr && std::strcmp(notes.files[i]->name, name) == 0) return i;
  return -1;
}

// One line on standard error, "torvel: " and the note. For an expected file
// each kind of note is given once a run; `alsoSaid` marks kinds that this
// one says too, so that they are not said again later.
__attribute__((format(printf, 5, 6))) void note(Pc& pc, int expected, uint32_t kind,
                                                uint32_t alsoSaid, const char* format, ...) {
  if (expected >= 0) {
    uint32_t& said = pc.fileNotes.said[expected];
    if ((said & kind) != 0) return;
    said |= kind | alsoSaid;
  }
  char line[1024] = "torvel: ";
  const size_t prefix = std::strlen(line);
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
  va_end(args);
  if (n < 0) return;
  const size_t length = std::min(prefix + static_cast<size_t>(n), sizeof line - 2);
  line[length] = '\n';
  line[length + 1] = '\0';
  std::fputs(line, stderr);
}

// " (all colours black)", or nothing, after "it reads as empty".
struct EmptyMeans {
  char text[128] = "";
};
EmptyMeans emptyMeans(const Pc& pc, int expected) {
  EmptyMeans means;
  if (expected < 0) return means;
  const char* what = pc.fileNotes.files[expected]->emptyMeans;
  if (what != nullptr && *what != '\0') std::snprintf(means.text, sizeof means.text, " (%s)", what);
  return means;
}

struct Opened {
  int fd = -1;
  int error = 0;          // why it could not be opened
  bool created = false;   // it was missing and is now an empty file
  bool creating = false;  // it was missing and could not be made
};

// Opens name read-only without waiting (a pipe with no writer, a device
// that is not ready); a missing file is created empty.
Opened openOrCreate(const char* name) {
  Opened o;
  o.fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (o.fd >= 0) return o;
  o.error = errno;
  if (o.error != ENOENT) return o;
  o.fd = ::open(name, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (o.fd >= 0) {
    o.created = true;
    return o;
  }
  o.error = errno;
  if (o.error == EEXIST) {  // made by someone else in the meantime
    o.fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    o.error = o.fd < 0 ? errno : 0;
    return o;
  }
  o.creating = true;
  return o;
}

bool isOpen(const Pc& pc, const DataFile& file) {
  return file.handle != nullptr && file.handle == pc.openFile;
}

// The open file is done: a note when it ended before the program had read
// all it asked for, unless its contents were noted at the open already.
void closeOpenFile(Pc& pc) {
  DataFileNotes& notes = pc.fileNotes;
  if (notes.open >= 0 && notes.readPastEnd && !notes.contentsNoted)
    note(pc, notes.open, kEndsEarly, 0,
         "'%s' ends at byte %llu, before its contents do; the rest reads as zeros",
         notes.files[notes.open]->name, static_cast<unsigned long long>(notes.endsAt));
  notes.open = -1;
  notes.readPastEnd = false;
  notes.contentsNoted = false;
  if (pc.openFile != nullptr) std::fclose(pc.openFile);
  pc.openFile = nullptr;
  pc.fileOpen = false;
}

// What fstat and the expectation say about an open file; false when it is
// not a regular file, which then reads as empty.
bool noteOnOpen(Pc& pc, int expected, const char* name, int fd, const Opened& o) {
  const EmptyMeans empty = emptyMeans(pc, expected);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    if (expected >= 0)
      note(pc, expected, kCannotOpen, 0, "cannot open '%s': %s; it reads as empty%s", name,
           std::strerror(errno), empty.text);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    if (expected >= 0)
      note(pc, expected, kFolder, 0, "'%s' is a folder; it reads as empty%s", name, empty.text);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    if (expected >= 0)
      note(pc, expected, kNotAFile, 0, "'%s' is %s, not a file; it reads as empty%s", name,
           S_ISFIFO(info.st_mode) ? "a named pipe" : "a device", empty.text);
    return false;
  }
  if (expected < 0 || o.created) return true;
  const DataFileExpectation& e = *pc.fileNotes.files[expected];
  const auto size = static_cast<uint64_t>(info.st_size);
  DataFileNotes& notes = pc.fileNotes;
  if (size == 0) {
    note(pc, expected, kEmpty, 0, "'%s' is empty%s", name, empty.text);
    notes.contentsNoted = true;
  } else if (e.size != 0 && size < e.size) {
    note(pc, expected, kWrongSize, 0, "'%s' has %llu bytes, not %llu: the %s past byte %llu %s",
         name, static_cast<unsigned long long>(size), static_cast<unsigned long long>(e.size),
         e.contents, static_cast<unsigned long long>(size), e.zerosMean);
    notes.contentsNoted = true;
  } else if (e.size != 0 && size > e.size) {
    note(pc, expected, kWrongSize, 0,
         "'%s' has %llu bytes, not %llu: the bytes past byte %llu are not read", name,
         static_cast<unsigned long long>(size), static_cast<unsigned long long>(e.size),
         static_cast<unsigned long long>(e.size));
    notes.contentsNoted = true;
  } else if (e.largest != 0 && size > e.largest) {
    note(pc, expected, kTooLarge, 0, "'%s' is larger than %s can be (%llu bytes)", name,
         e.largestKind != nullptr ? e.largestKind : "such a file",
         static_cast<unsigned long long>(size));
  }
  return true;
}

}  // namespace

void expectDataFiles(Pc& pc, const DataFileExpectation* files, int count) {
  DataFileNotes& notes = pc.fileNotes;
  notes.count = 0;
  for (int i = 0; i < count && i < DataFileNotes::kMaxFiles; ++i) {
    notes.files[i] = &files[i];
    notes.said[i] = 0;
    ++notes.count;
  }
}

DataFile openDataFile(Pc& pc, const char* name) {
  detail::boundary(pc, PollReason::Other);
  // One file at a time: the earlier one is done.
  if (pc.openFile != nullptr) closeOpenFile(pc);
  DataFile file;
  if (name == nullptr) return file;
  const int expected = expectationOf(pc, name);
  const Opened o = openOrCreate(name);
  if (pc.recorder != nullptr) pc.recorder->dataFileOpened(pc, name);
  const EmptyMeans empty = emptyMeans(pc, expected);
  DataFileNotes& notes = pc.fileNotes;
  notes.open = -1;
  notes.readPastEnd = false;
  notes.contentsNoted = o.created;
  if (o.created) {
    // A run from the wrong folder says why nothing shows; later it is an
    // empty file, which is the same thing, not to be said again.
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) std::strcpy(folder, ".");
    note(pc, expected, kMissing, kEmpty, "'%s' was missing; created it empty in '%s'%s", name,
         folder, empty.text);
  }
  if (o.fd < 0) {
    if (expected >= 0 && o.creating)
      note(pc, expected, kCannotOpen, 0,
           "'%s' is missing and cannot be created: %s; it reads as empty%s", name,
           std::strerror(o.error), empty.text);
    else if (expected >= 0)
      note(pc, expected, kCannotOpen, 0, "cannot open '%s': %s; it reads as empty%s", name,
           std::strerror(o.error), empty.text);
    return file;  // reads as an empty file
  }
  if (!noteOnOpen(pc, expected, name, o.fd, o)) {
    ::close(o.fd);
    return file;
  }
  const int flags = ::fcntl(o.fd, F_GETFL);
  if (flags >= 0) ::fcntl(o.fd, F_SETFL, flags & ~O_NONBLOCK);
  file.handle = ::fdopen(o.fd, "rb");
  if (file.handle == nullptr) {
    ::close(o.fd);
    return file;
  }
  pc.openFile = file.handle;
  pc.fileOpen = true;
  notes.open = expected;
  notes.readPastEnd = false;
  return file;
}

void readBytes(Pc& pc, DataFile& file, uint8_t* out, size_t count) {
  detail::boundary(pc, PollReason::Other);
  size_t got = 0;
  const bool open = isOpen(pc, file);
  if (open) got = std::fread(out, 1, count, file.handle);
  if (got < count) {
    std::memset(out + got, 0, count - got);
    DataFileNotes& notes = pc.fileNotes;
    if (open && !notes.readPastEnd) {
      notes.readPastEnd = true;
      notes.endsAt = file.position + got;
    }
  }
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
  if (isOpen(pc, file)) closeOpenFile(pc);
  file.handle = nullptr;
}

}  // namespace torvel
