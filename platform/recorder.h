// Recording a session as an `rvx play` script.
//
// The core tells the recorder what the program takes from the machine: the
// lines typed at the prompt, every key code a keyboard read hands over, the
// motion of every mouse reading, every delivery of the timer event, and the
// end of a key wait. The recorder writes them as script lines placed so that
// the headless player feeds each one at the very read that took it in the
// session: a key in the pass that read it, the motion before the pass whose
// mouse reading took it, a timer event (as `ticks`) in the pass where it was
// delivered. The frames depend only on what each pass read, so playing the
// script gives the session's frames, final state and closing numbers again.
//
// A pass is a keyboard read made while the picture is shown (one per pass of
// the main loop); keyboard reads on text screens only take keys, so no pass
// counts are written between them.
//
// Nothing is allocated while recording: lines are composed in fixed buffers
// and handed to the sink, one write each time, when the recording starts
// (its header), when the buffer fills, at every delivery of the timer event
// (the meter's one-second tick, so that a session that is killed loses at
// most about its last second) and when the recording ends. Each write ends
// at the end of a line and holds only whole feeds, so a recording cut after
// any write is a script that plays the session up to there.
// Comments record the data files the program opened (size and CRC-32) and, at
// the end, the number of passes, a CRC-32 of the last picture of play and the
// first rows of the final text screen, so that a player can tell a recording
// made from another world, cut short or edited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace torvel {

// Where the text of a recording goes (a file, or memory for a download).
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // Takes the next piece of the script; false when it could not be kept,
  // after which nothing more is written.
  virtual bool write(const char* data, size_t size) = 0;
};

// The first line of every recording.
constexpr std::string_view kRecordingHeader = "# TORVEL session recording";

class SessionRecorder {
 public:
  explicit SessionRecorder(RecordingSink& sink);
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // ---- Called by the core ----
  void typedLine(const Pc& pc, std::string_view line);  // the line editor's answer
  void keyRead(const Pc& pc, KeyCode code);             // every readKeyNoWait, empty or not
  void keyWaitEnded(const Pc& pc);                      // waitForKeyPress returns
  void mouseReadBegins(const Pc& pc);
  void mouseRead(const Pc& pc, MouseMotion motion);
  // A delivery of the timer event; `expiries` is the count of periods since
  // the event was started, as noted for this delivery.
  void timerDelivered(const Pc& pc, uint64_t expiries);
  void consoleLineBegins(const Pc& pc);
  void dataFileOpened(const Pc& pc, const char* name);
  void leavingPicture(const Pc& pc);  // the display leaves the 320x200 mode

  // Writes what is held back and the closing comments, and hands everything
  // to the sink. Nothing is recorded afterwards.
  void finish(const Pc& pc);
  // Hands the lines composed so far to the sink, e.g. before offering a
  // download in the middle of a session (the newest pass's lines are held
  // back until the next mouse reading). One write, or none when nothing is
  // waiting.
  void flush();

  uint64_t passes() const { return passes_; }
  bool failed() const { return failed_; }

 private:
  struct Feed {
    bool open = false;
    uint64_t position = 0;  // the pass it is fed in; 0 on text screens
    bool hasMouse = false;
    int32_t dx = 0;
    int32_t dy = 0;
    static constexpr int kMaxTicks = 16;
    uint32_t ticks[kMaxTicks] = {};
    int tickCount = 0;
    size_t closingLength = 0;  // the key or type line that ends it, "" for none
    char closing[kAnswerMaxLength + 64] = {};
  };

  Feed& feedAt(uint64_t position);
  void startTextFeed();
  void closeFeed();
  void writeFeed(const Feed& feed);
  void setClosing(Feed& feed, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void append(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void appendRaw(const char* data, size_t size);
  void flushIfFull();

  RecordingSink* sink_;
  bool failed_ = false;
  bool finished_ = false;
  uint64_t passes_ = 0;      // keyboard reads made while the picture is shown
  uint64_t resume_ = 0;      // the pass at which the player feeds the next lines
  bool mouseBegun_ = false;  // a mouse reading has begun since the last keyboard read
  bool ticksOver_ = false;   // the program has printed after play: its numbers are taken
  uint64_t expiriesWritten_ = 0;
  uint32_t lastPicture_ = 0;
  bool hasPicture_ = false;
  uint32_t filesNoted_[8] = {};  // CRC-32 of the names of files noted already
  int filesNotedCount_ = 0;
  Feed feed_;
  size_t length_ = 0;
  char buffer_[8192];
};

// The name of a key code in a script (`Up`, `Enter`, `a`...), or null for a
// code that has no name there.
const char* scriptKeyName(KeyCode code, char (&single)[2]);

// CRC-32 (the common polynomial 0xEDB88320) of bytes, continuing from `crc`.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// Size and CRC-32 of a whole file; false, with both 0, when it cannot be read.
bool fileDigest(const char* name, uint64_t& size, uint32_t& crc);

// A file that a recording must never be written over, and what it is for
// the message that refuses it ("the world").
struct KeptFile {
  const char* name;
  const char* what;
};

// A recording written to a file. The file is looked at before anything is
// written to it: nothing of the person's is written over. Refused, and left
// exactly as it was, are a folder, anything but a regular file, a file that
// is one of `kept` (the same device and inode, so under any name, a hard
// link too), and a file that exists and is not a recording (its first line
// is not kRecordingHeader); an existing recording is replaced. A refused
// file, or one that cannot be made or written, is named once on standard
// error (with `program` as the prefix) and the session goes on unrecorded.
// The file is written straight through, so that it allocates nothing while
// the session runs.
class FileRecordingSink final : public RecordingSink {
 public:
  FileRecordingSink(const char* path, const char* program, const std::vector<KeptFile>& kept = {});
  ~FileRecordingSink() override;
  FileRecordingSink(const FileRecordingSink&) = delete;
  FileRecordingSink& operator=(const FileRecordingSink&) = delete;
  bool write(const char* data, size_t size) override;
  bool ok() const { return fd_ >= 0; }

 private:
  // Opens the file once every check has passed; else why not.
  std::string open(const std::vector<KeptFile>& kept);
  void report(const char* why);
  std::string path_;
  const char* program_;
  int fd_ = -1;
  bool reported_ = false;
};

// Keeps a recording in memory (for a download, or to compare a replay).
class StringRecordingSink final : public RecordingSink {
 public:
  bool write(const char* data, size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

}  // namespace torvel
