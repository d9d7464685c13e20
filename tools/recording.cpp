/*
 * Reads the notes a recorder left as comments in a script and uses them to judge a replay. The
 * same reader parses the recording and the replay's own recording, so the two endings can be
 * compared line by line. ReplayCheck ties this together: its constructor reports changed data
 * files and sets up a second recorder, the caller attaches that to the run, and afterwards the
 * status goes through the two closing steps. A script without the recorder's header passes through
 * with its status unchanged.
 */
#include "tools/recording.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/recorder.h"

namespace torvel {

namespace {

// Calls `each` with every line (without its end) and its number.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
  // Lines count from 1, which leaves 0 free to mean "no such line". A final newline does not start
  // another line: "a\nb\n" gives two calls.
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line, ++number);
    at = end + 1;
  }
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a short text, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

RecordingNotes readRecordingNotes(std::string_view text) {
  RecordingNotes notes;
  notes.isRecording = startsWith(text, kRecordingHeader);
  bool inEnding = false;
  forEachLine(text, [&](std::string_view line, int number) {
    if (startsWith(line, "# file ")) {
      char name[256];
      unsigned long long size = 0;
      unsigned crc = 0;
      // sscanf needs a terminated string, which a view into the script is not. The copy is
      // bounded, and a line that does not yield all three values is skipped.
      std::string copy(line.substr(0, 400));
      if (std::sscanf(copy.c_str(), "# file %255s %llu bytes crc32 %8x", name, &size, &crc) == 3)
        notes.files.push_back(
            {name, static_cast<uint64_t>(size), static_cast<uint32_t>(crc), number});
    }
    if (startsWith(line, "# end:")) {
      // A later "# end:" line throws away the ending gathered so far, so the last one in the text
      // counts.
      notes.ending.clear();
      notes.endLine = number;
      inEnding = true;
    } else if (inEnding && !startsWith(line, "# screen:")) {
      // The first line that is not a screen line closes the ending, which keeps its lines
      // consecutive in the script; compareEndings relies on that for its line numbers.
      inEnding = false;
    }
    if (inEnding) notes.ending.emplace_back(line);
  });
  return notes;
}

std::vector<std::string> checkRecordedFiles(const RecordingNotes& notes,
                                            const std::string& scriptName) {
  std::vector<std::string> messages;
  for (const RecordingNotes::File& file : notes.files) {
    uint64_t size = 0;
    uint32_t crc = 0;
    char here[96];
    // Size and checksum must both match for a file to be passed over in silence; otherwise `here`
    // says what the folder holds and goes into the message.
    if (!fileDigest(file.name.c_str(), size, crc))
      std::snprintf(here, sizeof here, "here it is missing or cannot be read");
    else if (size != file.size || crc != file.crc)
      std::snprintf(here, sizeof here, "here %" PRIu64 " bytes, crc32 %08x", size, crc);
    else
      continue;
    char message[512];
    std::snprintf(message, sizeof message,
                  "%s:%d: recorded with another '%s' (%" PRIu64
                  " bytes, crc32 %08x; %s): the replay will differ",
                  scriptName.c_str(), file.line, file.name.c_str(), file.size, file.crc, here);
    messages.emplace_back(message);
  }
  return messages;
}

std::string compareEndings(const RecordingNotes& recorded, const RecordingNotes& replayed,
                           const std::string& scriptName) {
  // Runs to the longer of the two endings, so a line that only one side has also counts as a
  // difference.
  const size_t n = std::max(recorded.ending.size(), replayed.ending.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string none = "(nothing)";
    const std::string& a = i < recorded.ending.size() ? recorded.ending[i] : none;
    const std::string& b = i < replayed.ending.size() ? replayed.ending[i] : none;
    if (a == b) continue;
    return scriptName + ":" + std::to_string(recorded.endLine + static_cast<int>(i)) +
           ": the replay differs from the recording: recorded \"" + a + "\", replayed \"" + b +
           "\"";
  }
  return {};
}

bool overrideTypedAnswer(std::string& text, const std::string& answer) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t first = at;
    while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
    std::string_view rest(text.data() + first, end - first);
    // The word must stand alone or be followed by a blank, so "typed" does not match. The whole
    // line is replaced, indentation included, but its newline stays.
    if (startsWith(rest, "type") && (rest.size() == 4 || rest[4] == ' ' || rest[4] == '\t')) {
      text.replace(at, end - at, "type " + answer);
      return true;
    }
    at = end + 1;
  }
  return false;
}

ReplayCheck::ReplayCheck(const std::string& scriptName, std::string_view text, std::FILE* messages)
    : name_(scriptName), messages_(messages), notes_(readRecordingNotes(text)) {
  // Leaves the recorder null for a plain script, which is also how `finish` knows to do nothing.
  if (!notes_.isRecording) return;
  for (const std::string& message : checkRecordedFiles(notes_, name_))
    std::fprintf(messages_, "rvx: %s\n", message.c_str());
  if (notes_.endLine == 0)
    std::fprintf(messages_,
                 "rvx: %s: the recording was cut short (it has no \"# end:\" line); it plays "
                 "up to the cut\n",
                 name_.c_str());
  recorder_ = std::make_unique<SessionRecorder>(replay_);
}

void ReplayCheck::acceptTheCut(int& status, std::string& message, uint64_t passes) {
  if (!notes_.isRecording || notes_.endLine != 0) return;
  // Both status and message must be those of a script that ran out; any other failure of a cut
  // recording is passed on.
  if (status != kScriptEndedStatus || message != kScriptEndedMessage) return;
  status = 0;
  message.clear();
  std::fprintf(messages_, "rvx: %s: replayed up to the cut, %llu passes of play\n", name_.c_str(),
               static_cast<unsigned long long>(passes));
}

// Call it once the run has finished the recorder, since the replay's ending is read from the text
// recorded so far. A run that already failed keeps its own status, and a cut recording has no
// ending to compare.
int ReplayCheck::finish(int status) {
  if (!recorder_ || notes_.endLine == 0 || status != 0) return status;
  const std::string difference = compareEndings(notes_, readRecordingNotes(replay_.text), name_);
  if (difference.empty()) return status;
  std::fprintf(messages_, "rvx: %s\n", difference.c_str());
  return kReplayDiffersStatus;
}

}  // namespace torvel
