// Scripted runs of the whole program on the headless backend with the
// virtual clock: what `rvx play` does, and what the end-to-end tests drive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/meter.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "world/world_model.h"

namespace torvel {

class SessionRecorder;
struct SystemState;

struct PlayOptions {
  std::FILE* echo = nullptr;      // every console line is printed here as it completes
  bool keepLines = false;         // collect the console lines in PlayResult::lines
  std::FILE* warnings = nullptr;  // a line here for every `key` event that lost keys
  // Called at every save event of the script, before the file is written.
  void (*saveHook)(void* context, const Pc& pc, const ScriptEvent& event) = nullptr;
  void* saveContext = nullptr;
  // Called in every pass (a keyboard read while the picture is shown), with
  // that pass's frame on the screen, before the pass reads its key.
  void (*passHook)(void* context, const Pc& pc, const SystemState& state) = nullptr;
  void* passContext = nullptr;
  // Records the replay as the viewer records a session; finished when the
  // run ends.
  SessionRecorder* recorder = nullptr;
  // Timed playback: the machine runs on the real clock, so the one-second
  // event runs the meter as in the window, and the script's clock and ticks
  // lines move nothing the program sees. The passes are timed.
  bool realClock = false;
  // Laps of a repeated tour (see lapScript): every `lapPasses` passes after
  // the first, until `laps` laps have begun, the viewer and the quality go
  // back to what they were at the first pass, so that each lap draws the
  // frames of the first. 0: no laps.
  uint64_t lapPasses = 0;
  uint64_t laps = 0;
};

// The state of the machine and of the program when the run has ended.
struct PlayResult {
  int status = 0;
  std::string message;                   // why the run ended, empty after a normal end
  std::vector<std::string> lines;        // console lines, when asked for
  std::vector<std::string> screen;       // the 25 text rows at the end, trailing blanks removed
  std::vector<DisplayMode> modeChanges;  // the display modes entered, in order (first 16)
  DisplayMode mode = DisplayMode::Text80x25;
  ColourTable colours;
  Viewer viewer;
  int16_t quality = 0;
  FrameRateMeter meter;
  uint64_t keyReads = 0;
  uint64_t droppedKeys = 0;  // key codes dropped by a full key buffer
  int unusedEvents = 0;      // key and passes events the program never asked for
  int firstUnusedLine = 0;
  // Passes (keyboard reads while the picture is shown) and, on the real
  // clock, their times: from the start of play to the last pass, and the
  // longest from one pass to the next (the first counted from the start).
  uint64_t passes = 0;
  uint64_t playNanoseconds = 0;
  uint64_t worstPassNanoseconds = 0;
};

// Runs the program in the current folder, exactly as the viewer does, with
// input from `script`.
PlayResult runScript(const Script& script, const PlayOptions& options = {});

// The script with its play repeated `laps` times in one session: the events
// between the key that starts play (the first untyped Enter) and the last
// Escape, the Escape itself once at the end. False, with `out` untouched,
// when the script has no such play. A lap takes as many passes as the whole
// play of `script` less one: its first wait begins in the pass where the lap
// before would have ended (PlayOptions::lapPasses).
bool lapScript(const Script& script, uint64_t laps, Script& out);

// "viewer X Y ANGLE SECTOR", "quality Q" (1 = best, 3 = worst, as the prompt
// numbers them) and "meter FRAMES TOTAL MAX SECONDS AVERAGE", one a line.
std::string describeState(const PlayResult& result);

}  // namespace torvel
