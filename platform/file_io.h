// Reading and writing people's files safely, with one wording for every
// failure.
//
// Every message names the file in single quotes and gives the reason, with
// no program prefix (the caller adds "rvx: " or "torvel: "):
//   cannot open 'x.rvx': Permission denied
//   'maps' is a folder
//   '/dev/zero' is a device, not a file
//   'big.rvx' is larger than any world file can be (20000000 bytes)
//   cannot write 'out.png': No space left on device
//   the output 'a.world' is the input 'a.world'; give another name
// The name "-" stands for standard input or output, shown as such.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace torvel::fileio {

// 'name' in single quotes, or "standard input" / "standard output" for "-".
std::string quotedInput(const std::string& name);
std::string quotedOutput(const std::string& name);

// What a kind of file may hold at most, and how it is named in the message
// for a larger one ("a world file", "a palette"...).
struct Limit {
  size_t bytes;
  const char* kind;
};

// The largest file of each kind the tools take in.
constexpr Limit kAnyWorldFile{16u << 20, "any world file"};
constexpr Limit kAnySource{16u << 20, "any world source"};
constexpr Limit kAnyScript{256u << 20, "any script"};
constexpr Limit kAnyPalette{1u << 20, "any palette"};

// The whole of a file, or standard input for "-". Refuses a folder, a
// device (anything but a regular file, a pipe or a terminal) and a file
// larger than `limit` before reading it whole; false with `error` set.
bool readWholeFile(const std::string& name, Limit limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// The same file (same device and inode). False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// Why `output` may not be written: it is a folder, or it is one of `inputs`.
// Empty when it may. "-" (standard output) is always allowed.
std::string refuseOutput(const std::string& output, const std::vector<std::string>& inputs);

// An output file written through a temporary file in the same folder and
// renamed over `name` by commit(), so that a failed or interrupted write
// leaves any old file whole. "-" writes standard output directly, and so is
// a device or a pipe (/dev/full, /dev/stdout) written; a symbolic link keeps
// leading to the file, which is replaced. Nothing is left behind when the
// object is destroyed without commit().
class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // False with `error` set when the temporary file cannot be made.
  bool open(const std::string& name, std::string& error);
  std::FILE* stream() const { return file_; }
  // Writes bytes; false with `error` set on a write error.
  bool write(const void* data, size_t size, std::string& error);
  // Flushes, syncs and renames into place (or flushes standard output);
  // false with `error` set, the old file untouched, on any failure.
  bool commit(std::string& error);
  const std::string& name() const { return name_; }

 private:
  void discard();
  std::string name_;
  std::string temporary_;
  std::string target_;  // the file renamed over: `name`, or where its link leads
  std::FILE* file_ = nullptr;
  bool toStdout_ = false;
  bool direct_ = false;  // a device or pipe, written without a temporary file
  bool failed_ = false;
  int savedErrno_ = 0;
};

// Flushes standard output; false with `error` set ("cannot write standard
// output: No space left on device") when anything written to it was lost.
bool finishStdout(std::string& error);

}  // namespace torvel::fileio
