/*
 * Plays a script into the machine whenever the program asks for input, and writes the screen to
 * files. Keyboard reads arrive through poll and blocking waits through waitForInput; both lead to
 * feed, which takes events from next_ onwards until one delivers keys or starts a count of reads.
 * A typed line that does not fit stays in typing_ and goes ahead of further events. Running out of
 * events or failing to save throws ProgramExit. finish belongs after the program's end and goes
 * through what is left.
 */
#include "platform/headless/headless.h"

#include <cerrno>
#include <cstring>

#include "platform/png_writer.h"

namespace torvel {

// Both are kept by address, and typing_ later points into the script's events, so clock and script
// must outlive the backend.
ScriptedBackend::ScriptedBackend(VirtualClock& clock, const Script& script)
    : clock_(&clock), script_(&script) {}

void ScriptedBackend::poll(Pc& pc, PollReason reason) {
  if (reason != PollReason::KeyRead) return;
  ++keyReads;
  // With delay_ at 3 the next two reads return here; the third brings it to 0 and may feed.
  if (delay_ > 0 && --delay_ > 0) return;
  // Keys typed earlier and not read yet: the program has not caught up.
  if (pc.keys.count > 0) return;
  feed(pc, false);
}

// Needs typing_ set. On false, typedSoFar_ marks the key at which a later call resumes; on true
// typing_ is null again.
bool ScriptedBackend::typeAhead(Pc& pc) {
  const std::vector<KeyCode>& keys = typing_->keys;
  while (typedSoFar_ < keys.size() && pc.keys.count < kKeyBufferSize)
    keyPressed(pc, keys[typedSoFar_++]);
  if (typedSoFar_ < keys.size()) return false;
  typing_ = nullptr;
  return true;
}

void ScriptedBackend::pressAll(Pc& pc, const ScriptEvent& event) {
  int dropped = 0;
  for (const KeyCode& key : event.keys) {
    // Room is checked before the press, while the count still shows what this key will find. An
    // empty code is not counted as dropped.
    if (!key.empty() && pc.keys.count >= kKeyBufferSize) ++dropped;
    keyPressed(pc, key);
  }
  if (dropped == 0) return;
  droppedKeys += static_cast<uint64_t>(dropped);
  if (warnings != nullptr)
    std::fprintf(warnings, "rvx: %s:%d: %d key%s dropped: the key buffer holds %d\n",
                 script_->name.c_str(), event.line, dropped, dropped == 1 ? "" : "s",
                 kKeyBufferSize);
}

void ScriptedBackend::waitForInput(Pc& pc) {
  // A program that waits makes no passes: a `passes` wait is over.
  delay_ = 0;
  feed(pc, true);
}

void ScriptedBackend::feed(Pc& pc, bool waiting) {
  // The rest of a typed line comes first; it is still the same key event.
  if (typing_ != nullptr) {
    // A program that waits for a press while the buffer is full still hears
    // the next key; its code is lost, as on the PC.
    const uint32_t pressesBefore = pc.keys.pressCount;
    // typeAhead must come first: it clears typing_ when it returns true, and the lines below still
    // read it. An unchanged pressCount means that no key went in.
    if (!typeAhead(pc) && waiting && pc.keys.pressCount == pressesBefore) {
      ++droppedKeys;
      keyPressed(pc, typing_->keys[typedSoFar_++]);
      if (typedSoFar_ == typing_->keys.size()) typing_ = nullptr;
    }
    return;
  }
  const std::vector<ScriptEvent>& events = script_->events;
  while (next_ < events.size()) {
    const ScriptEvent& event = events[next_++];
    switch (event.kind) {
      case ScriptEventKind::Keys:
        if (event.typed) {
          typing_ = &event;
          typedSoFar_ = 0;
          typeAhead(pc);
        } else {
          pressAll(pc, event);
        }
        return;
      case ScriptEventKind::Mouse:
        addMouseMotion(pc, event.dx, event.dy);
        break;
      case ScriptEventKind::Passes:
        // A blocked program makes no reads to count the delay down, so the loop goes straight on
        // to the next event.
        if (waiting || event.count == 0) break;
        delay_ = event.count;
        return;
      case ScriptEventKind::Clock:
        clock_->advanceNanoseconds(event.count);
        // Deliver a timer event that fell due here and now, so that where it
        // lands among the passes depends on the script alone.
        serviceTimer(pc);
        break;
      case ScriptEventKind::Save:
        save(pc, event);
        break;
    }
  }
  // Reached once no event is left to deliver a key. A script that ends in a save still writes that
  // file during this request, before the run ends.
  throw ProgramExit{kScriptEndedStatus, kScriptEndedMessage};
}

void ScriptedBackend::save(Pc& pc, const ScriptEvent& event) {
  if (saveHook != nullptr) saveHook(saveContext, pc, event);
  std::string error;
  if (!saveMachineScreen(pc, event.path, event.append, &error))
    throw ProgramExit{kScriptSaveFailedStatus,
                      script_->name + ":" + std::to_string(event.line) + ": " + error};
}

void ScriptedBackend::consoleLine(Pc&, std::string_view line) {
  if (echo != nullptr) {
    std::fwrite(line.data(), 1, line.size(), echo);
    std::fputc('\n', echo);
  }
  if (lineSink != nullptr) lineSink(lineContext, line);
}

void ScriptedBackend::displayModeChanged(Pc& pc) {
  // The count runs on past the array: a 17th change is counted but not stored, so whoever reads
  // modeChanges must stop at 16.
  if (modeChangeCount < 16) modeChanges[modeChangeCount] = pc.mode;
  if (modeChangeCount < 1000000) ++modeChangeCount;
}

int ScriptedBackend::finish(Pc& pc) {
  const std::vector<ScriptEvent>& events = script_->events;
  int unused = 0;
  // A typed line the program ended in the middle of was not all used.
  if (typing_ != nullptr) {
    // This line precedes whatever next_ points at, so it is the first unused one; starting at 1
    // keeps the loop from replacing its number.
    unused = 1;
    firstUnused_ = typing_->line;
    typing_ = nullptr;
  }
  for (; next_ < events.size(); ++next_) {
    const ScriptEvent& event = events[next_];
    switch (event.kind) {
      case ScriptEventKind::Keys:
      case ScriptEventKind::Passes:
        if (unused++ == 0) firstUnused_ = event.line;
        break;
      case ScriptEventKind::Mouse:
        addMouseMotion(pc, event.dx, event.dy);
        break;
      case ScriptEventKind::Clock:
        clock_->advanceNanoseconds(event.count);
        break;
      case ScriptEventKind::Save:
        save(pc, event);
        break;
    }
  }
  return unused;
}

int ScriptedBackend::firstUnusedLine() const {
  return firstUnused_;
}

namespace {
bool endsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool writeFile(const std::string& path, const char* mode, const void* data, size_t size,
               std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) {
    if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  size_t written = std::fwrite(data, 1, size, f);
  // fclose stands first so that the file is closed after a short write too. Its result counts
  // because buffered bytes may fail to be written only then.
  bool ok = std::fclose(f) == 0 && written == size;
  if (!ok && error) *error = "cannot write '" + path + "': " + std::strerror(errno);
  return ok;
}
}  // namespace

bool saveMachineScreen(const Pc& pc, const std::string& path, bool append, std::string* error) {
  if (endsWith(path, ".txt")) {
    std::string text;
    for (int row = 0; row < kTextRows; ++row) {
      std::string line = consoleRow(pc, row);
      // A blank row gives npos and is erased whole; for "AB" followed by blanks the result is 1
      // and erasing starts at 2.
      size_t end = line.find_last_not_of(' ');
      line.erase(end == std::string::npos ? 0 : end + 1);
      text += line;
      text += '\n';
    }
    return writeFile(path, "wb", text.data(), text.size(), error);
  }
  static_assert(kScreenWidth * kScreenHeight == 64000);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  copyScreenRows(pc, pixels.data());
  if (endsWith(path, ".raw"))
    return writeFile(path, append ? "ab" : "wb", pixels.data(), pixels.size(), error);
  if (endsWith(path, ".png")) {
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) palette[i][c] = expandComponent(pc.colours.rgb[i][c]);
    return writeIndexedPng(path, pixels.data(), kScreenWidth, kScreenHeight, palette, error);
  }
  if (error) *error = "cannot save " + path + ": the name must end in .txt, .png or .raw";
  return false;
}

}  // namespace torvel
