// What `rvx play` makes of a recorded session: the notes the recorder left in
// its comments (the data files it was made with, and how it ended), checked
// against the current folder before the replay and against the replay's own
// recording after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recorder.h"

namespace torvel {

// The exit status of `rvx play` when a recording's replay ends otherwise
// than the session did.
constexpr int kReplayDiffersStatus = 3;

struct RecordingNotes {
  bool isRecording = false;  // the text starts with the recorder's header
  struct File {
    std::string name;
    uint64_t size = 0;
    uint32_t crc = 0;
    int line = 0;
  };
  std::vector<File> files;          // "# file NAME SIZE bytes crc32 HEX"
  std::vector<std::string> ending;  // the "# end:" line and the "# screen:" lines after it
  int endLine = 0;                  // line of "# end:", 0 when there is none
};

RecordingNotes readRecordingNotes(std::string_view text);

// One message for every recorded data file that the current folder holds
// with other contents (or not at all), naming the script line.
std::vector<std::string> checkRecordedFiles(const RecordingNotes& notes,
                                            const std::string& scriptName);

// Empty when the replay ended as the recording did; else a message naming
// the first line that differs.
std::string compareEndings(const RecordingNotes& recorded, const RecordingNotes& replayed,
                           const std::string& scriptName);

// Replaces the first typed line (the answer to the quality prompt) by
// `type ANSWER`; false when the script types nothing.
bool overrideTypedAnswer(std::string& text, const std::string& answer);

// The checks of one replay of a script. For a recording: a message for each
// data file that differs from the recorded one, and for a recording without
// its end (cut short); the replay is recorded too, and `finish` compares how
// it ended with the recording. For any other script it does nothing.
class ReplayCheck {
 public:
  ReplayCheck(const std::string& scriptName, std::string_view text, std::FILE* messages);
  // To attach to the replay (PlayOptions::recorder); null for a plain script.
  SessionRecorder* recorder() { return recorder_.get(); }
  // After the run, before its message is shown. A recording that was cut
  // short (a session that was killed, say) plays all it holds and then runs
  // out of script where the program asks for more: that is where the
  // session was cut, and the replay has ended as it should. It then ends
  // normally (status 0, no message) with a line saying how many passes it
  // replayed. Any other end is left as it is.
  void acceptTheCut(int& status, std::string& message, uint64_t passes);
  // After the run: the status to end with, kReplayDiffersStatus (with a
  // message) when the run ended normally but not as the recording did.
  int finish(int status);

 private:
  std::string name_;
  std::FILE* messages_;
  RecordingNotes notes_;
  StringRecordingSink replay_;
  std::unique_ptr<SessionRecorder> recorder_;
};

}  // namespace torvel
