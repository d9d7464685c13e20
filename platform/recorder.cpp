// The session recorder: what the program takes from the machine, written as
// an `rvx play` script.
#include "platform/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace torvel {

namespace {

constexpr auto makeCrcTable() {
  struct Table {
    uint32_t entries[256];
  } table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table.entries[i] = c;
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

struct NamedCode {
  const char* name;
  KeyCode code;
};

// The key names of the script format, for the codes the program can read.
constexpr NamedCode kKeyNames[] = {
    {"Enter", KeyCode{1, {kKeyEnter, 0}}},
    {"Escape", KeyCode{1, {kKeyEscape, 0}}},
    {"Backspace", KeyCode{1, {kKeyBackspace, 0}}},
    {"Tab", KeyCode{1, {9, 0}}},
    {"Space", KeyCode{1, {' ', 0}}},
    {"Up", KeyCode{2, {0, kScanUp}}},
    {"Down", KeyCode{2, {0, kScanDown}}},
    {"Left", KeyCode{2, {0, kScanLeft}}},
    {"Right", KeyCode{2, {0, kScanRight}}},
    {"Home", KeyCode{2, {0, 71}}},
    {"End", KeyCode{2, {0, 79}}},
    {"PageUp", KeyCode{2, {0, 73}}},
    {"PageDown", KeyCode{2, {0, 81}}},
    {"Insert", KeyCode{2, {0, 82}}},
    {"Delete", KeyCode{2, {0, 83}}},
    {"F1", KeyCode{2, {0, 59}}},
    {"F2", KeyCode{2, {0, 60}}},
    {"F3", KeyCode{2, {0, 61}}},
    {"F4", KeyCode{2, {0, 62}}},
    {"F5", KeyCode{2, {0, 63}}},
    {"F6", KeyCode{2, {0, 64}}},
    {"F7", KeyCode{2, {0, 65}}},
    {"F8", KeyCode{2, {0, 66}}},
    {"F9", KeyCode{2, {0, 67}}},
    {"F10", KeyCode{2, {0, 68}}},
    {"F11", KeyCode{2, {0, 133}}},
    {"F12", KeyCode{2, {0, 134}}},
};

constexpr uint64_t kMaxPassesLine = 1'000'000'000;

// Room kept free in the buffer: more than the longest feed or comment.
constexpr size_t kFlushMargin = 1536;

uint32_t nameHash(const char* name) {
  return crc32(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kCrcTable.entries[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

const char* scriptKeyName(KeyCode code, char (&single)[2]) {
  for (const NamedCode& named : kKeyNames)
    if (named.code == code) return named.name;
  // A printable character types itself, but for '#', which starts a comment.
  if (code.length == 1 && code.bytes[0] > ' ' && code.bytes[0] < 127 && code.bytes[0] != '#') {
    single[0] = static_cast<char>(code.bytes[0]);
    single[1] = '\0';
    return single;
  }
  return nullptr;
}

SessionRecorder::SessionRecorder(RecordingSink& sink) : sink_(&sink) {
  append("%.*s: play it with \"rvx play FILE\" in the folder of the world\n",
         static_cast<int>(kRecordingHeader.size()), kRecordingHeader.data());
  // At once: the file says what it is from the start.
  flush();
}

// ---- Feeds ----
//
// The player feeds lines at a keyboard read that finds no key waiting, and
// whenever the program waits; a feed runs mouse and ticks lines as they come
// and ends with a key or typed line (the player then goes on at the next
// read) or with a `passes N` line (it goes on N passes later). The lines of
// one feed arrive out of order: the key of pass p is read before the timer
// events that follow it in pass p and before the motion that the mouse
// reading of pass p + 1 takes, all of which the player must be given at the
// read of pass p. So the newest feed is held back until the next mouse
// reading has been made.

SessionRecorder::Feed& SessionRecorder::feedAt(uint64_t position) {
  // What cannot be fed where it happened goes in at the first read that can
  // take it (a motion or a timer event before the first pass).
  if (position < resume_) position = resume_;
  if (feed_.open && feed_.position == position) return feed_;
  closeFeed();
  feed_ = Feed{};
  feed_.open = true;
  feed_.position = position;
  return feed_;
}

void SessionRecorder::startTextFeed() {
  closeFeed();
  feed_ = Feed{};
  feed_.open = true;
  feed_.position = 0;
}

void SessionRecorder::closeFeed() {
  if (!feed_.open) return;
  writeFeed(feed_);
  feed_.open = false;
}

void SessionRecorder::writeFeed(const Feed& feed) {
  const bool hasMotion = feed.hasMouse && (feed.dx != 0 || feed.dy != 0);
  if (!hasMotion && feed.tickCount == 0 && feed.closingLength == 0) return;
  // A script counts at most kMaxPassesLine passes a line; a longer wait is
  // several lines, which the player runs one after the other.
  while (feed.position > resume_) {
    const uint64_t n = std::min(feed.position - resume_, kMaxPassesLine);
    append("passes %llu\n", static_cast<unsigned long long>(n));
    resume_ += n;
    flushIfFull();
  }
  if (hasMotion) append("mouse %ld %ld\n", static_cast<long>(feed.dx), static_cast<long>(feed.dy));
  for (int i = 0; i < feed.tickCount; ++i)
    append("ticks %lu\n", static_cast<unsigned long>(feed.ticks[i]));
  if (feed.closingLength > 0) {
    appendRaw(feed.closing, feed.closingLength);
    // After a key the player goes on at the next read: the next pass.
    if (feed.position > 0 || resume_ == 0) resume_ = feed.position + 1;
  }
  flushIfFull();
}

void SessionRecorder::setClosing(Feed& feed, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(feed.closing, sizeof feed.closing, format, args);
  va_end(args);
  feed.closingLength = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof feed.closing - 1);
}

// ---- What the program takes ----

void SessionRecorder::typedLine(const Pc&, std::string_view line) {
  if (finished_) return;
  startTextFeed();
  setClosing(feed_, line.empty() ? "type\n" : "type %.*s\n", static_cast<int>(line.size()),
             line.data());
}

void SessionRecorder::keyRead(const Pc& pc, KeyCode code) {
  if (finished_) return;
  mouseBegun_ = false;
  const bool inPlay = pc.mode == DisplayMode::Graphics320x200;
  if (inPlay) ++passes_;
  if (code.empty()) return;
  Feed& feed = inPlay ? feedAt(passes_) : (startTextFeed(), feed_);
  char single[2];
  if (const char* name = scriptKeyName(code, single)) {
    setClosing(feed, "key %s\n", name);
  } else {
    // No name in scripts; the program takes no action on such a code in
    // play or at the start, so the pass reads no key in its place.
    setClosing(feed, "# key code %u %u read here (no name in scripts)\n", code.bytes[0],
               code.length == 2 ? code.bytes[1] : 0u);
    feed.closingLength = 0;
    append("%s", feed.closing);
  }
}

void SessionRecorder::keyWaitEnded(const Pc&) {
  if (finished_) return;
  // Any press ends the wait; a code it gave is recorded where it is read.
  startTextFeed();
  setClosing(feed_, "key Shift   # any key ends the wait\n");
}

void SessionRecorder::mouseReadBegins(const Pc&) {
  mouseBegun_ = true;
}

void SessionRecorder::mouseRead(const Pc&, MouseMotion motion) {
  if (finished_) return;
  // The motion must be there before this reading: at the read of the pass
  // before, which closes that pass's feed.
  Feed& feed = feedAt(passes_);
  if (motion.horizontal != 0 || motion.vertical != 0) {
    feed.hasMouse = true;
    feed.dx += motion.horizontal;
    feed.dy += motion.vertical;
  }
  closeFeed();
}

void SessionRecorder::timerDelivered(const Pc& pc, uint64_t expiries) {
  if (finished_) return;
  if (ticksOver_) {
    flush();
    return;
  }
  // Periods merged into this delivery go in as one `ticks` line, which the
  // player delivers as one event too.
  const uint64_t periods = expiries > expiriesWritten_ ? expiries - expiriesWritten_ : 1;
  expiriesWritten_ = expiries;
  // After the mouse reading of a pass, the frame of that pass has been
  // counted: the event belongs to that pass's read. Before it, to the read
  // of the pass before.
  Feed& feed = feedAt(mouseBegun_ ? passes_ + 1 : passes_);
  const uint64_t ticks = periods * pc.timer.periodTicks;
  if (feed.tickCount < Feed::kMaxTicks) {
    feed.ticks[feed.tickCount++] = static_cast<uint32_t>(std::min<uint64_t>(ticks, 1000000000u));
  } else {
    feed.ticks[Feed::kMaxTicks - 1] += static_cast<uint32_t>(std::min<uint64_t>(ticks, 1000000u));
  }
  // Once a second, what is complete goes to the sink: the feeds closed so
  // far. The open one is held back (its lines are not all known yet), so
  // the sink always holds a script that plays up to its last line.
  flush();
}

void SessionRecorder::consoleLineBegins(const Pc&) {
  // After play the closing screen takes the meter's numbers when it prints;
  // later timer events change nothing that is shown.
  if (passes_ > 0) ticksOver_ = true;
}

bool fileDigest(const char* name, uint64_t& size, uint32_t& crc) {
  size = 0;
  crc = 0;
  // Without waiting on a pipe or a device; only a regular file is read.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    crc = crc32(chunk, static_cast<size_t>(got), crc);
    size += static_cast<uint64_t>(got);
  }
  ::close(fd);
  return true;
}

void SessionRecorder::dataFileOpened(const Pc&, const char* name) {
  if (finished_ || name == nullptr) return;
  const uint32_t hash = nameHash(name);
  for (int i = 0; i < filesNotedCount_; ++i)
    if (filesNoted_[i] == hash) return;
  if (filesNotedCount_ < 8) filesNoted_[filesNotedCount_++] = hash;
  uint64_t size = 0;
  uint32_t crc = 0;
  fileDigest(name, size, crc);
  append("# file %.200s %llu bytes crc32 %08x\n", name, static_cast<unsigned long long>(size), crc);
  flushIfFull();
}

void SessionRecorder::leavingPicture(const Pc& pc) {
  lastPicture_ = crc32(pc.screenStore, sizeof pc.screenStore);
  hasPicture_ = true;
}

void SessionRecorder::finish(const Pc& pc) {
  if (finished_) return;
  closeFeed();
  finished_ = true;
  if (hasPicture_)
    append("# end: %llu passes, last picture crc32 %08x\n",
           static_cast<unsigned long long>(passes_), lastPicture_);
  else
    append("# end: %llu passes\n", static_cast<unsigned long long>(passes_));
  // The first rows of the final text screen: the closing numbers.
  if (pc.mode == DisplayMode::Text80x25) {
    for (int row = 0; row < kTextRows; ++row) {
      const auto* cells = reinterpret_cast<const char*>(pc.console.cells[row]);
      int end = kTextColumns;
      while (end > 0 && cells[end - 1] == ' ') --end;
      if (end == 0) break;
      append("# screen: %.*s\n", end, cells);
    }
  }
  flush();
}

// ---- The buffer ----

void SessionRecorder::append(const char* format, ...) {
  if (failed_) return;
  va_list args;
  va_start(args, format);
  const size_t room = sizeof buffer_ - length_;
  const int n = std::vsnprintf(buffer_ + length_, room, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) >= room) {  // cannot happen with the margin kept; be safe
    buffer_[length_] = '\0';
    flush();
    va_start(args, format);
    const int again = std::vsnprintf(buffer_, sizeof buffer_, format, args);
    va_end(args);
    if (again > 0) length_ = std::min(static_cast<size_t>(again), sizeof buffer_ - 1);
    return;
  }
  length_ += static_cast<size_t>(n);
}

void SessionRecorder::appendRaw(const char* data, size_t size) {
  if (failed_) return;
  if (size > sizeof buffer_ - length_) flush();
  size = std::min(size, sizeof buffer_ - length_);
  std::memcpy(buffer_ + length_, data, size);
  length_ += size;
}

void SessionRecorder::flushIfFull() {
  if (sizeof buffer_ - length_ < kFlushMargin) flush();
}

void SessionRecorder::flush() {
  if (!failed_ && length_ > 0 && !sink_->write(buffer_, length_)) failed_ = true;
  length_ = 0;
}

// ---- Sinks ----

FileRecordingSink::FileRecordingSink(const char* path, const char* program,
                                     const std::vector<KeptFile>& kept)
    : path_(path != nullptr ? path : ""), program_(program) {
  const std::string why = open(kept);
  if (!why.empty()) report(why.c_str());
}

std::string FileRecordingSink::open(const std::vector<KeptFile>& kept) {
  if (path_.empty()) return "no file named";
  // What is there decides how it is opened: nothing but a regular file is
  // opened at all, and nothing with truncation.
  struct stat there {};
  const bool existed = ::stat(path_.c_str(), &there) == 0;
  if (existed && S_ISDIR(there.st_mode)) return "it is a folder";
  if (existed && S_ISFIFO(there.st_mode)) return "it is a named pipe, not a file";
  if (existed && !S_ISREG(there.st_mode)) return "it is a device, not a file";
  bool created = false;
  int fd = -1;
  if (!existed) {
    fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    created = fd >= 0;
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EISDIR ? "it is a folder" : std::strerror(errno);

  std::string refusal;
  struct stat info {};
  if (::fstat(fd, &info) != 0) refusal = std::strerror(errno);
  if (refusal.empty() && !S_ISREG(info.st_mode)) refusal = "it is not a regular file";
  for (const KeptFile& file : kept) {
    struct stat keptInfo {};
    if (!refusal.empty() || file.name == nullptr || ::stat(file.name, &keptInfo) != 0) continue;
    if (keptInfo.st_dev == info.st_dev && keptInfo.st_ino == info.st_ino)
      refusal = std::string("it is ") + (file.what != nullptr ? file.what : "the file") + " '" +
                file.name + "'";
  }
  if (refusal.empty() && !created && info.st_size > 0) {
    // Only a recording may be replaced: its first line is the header. An
    // empty file holds nothing to lose.
    char first[kRecordingHeader.size()];
    size_t got = 0;
    while (got < sizeof first) {
      const ssize_t n = ::pread(fd, first + got, sizeof first - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got < sizeof first || std::string_view(first, sizeof first) != kRecordingHeader)
      refusal = "it exists and is not a recording";
  }
  if (refusal.empty() && !created && ::ftruncate(fd, 0) != 0) refusal = std::strerror(errno);
  if (!refusal.empty()) {
    ::close(fd);
    if (created) ::unlink(path_.c_str());  // made here a moment ago, and empty
    return refusal;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return {};
}

FileRecordingSink::~FileRecordingSink() {
  if (fd_ >= 0 && ::close(fd_) != 0) report(std::strerror(errno));
}

bool FileRecordingSink::write(const char* data, size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      report(std::strerror(n < 0 ? errno : EIO));
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void FileRecordingSink::report(const char* why) {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "%s: cannot record the session to '%s': %s; playing on without it\n",
               program_, path_.c_str(), why);
}

}  // namespace torvel
