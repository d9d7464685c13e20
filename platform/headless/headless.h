// The headless backends: nothing is shown; input comes from nowhere
// (NullBackend) or from a script of events (ScriptedBackend).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"

namespace torvel {

// A backend that never delivers input: waiting for input ends the run.
class NullBackend final : public Backend {
 public:
  void poll(Pc&, PollReason) override {}
  void waitForInput(Pc&) override { throw ProgramExit{1, "no input"}; }
};

enum class ScriptEventKind : uint8_t {
  Keys,    // key presses, in order, all at once
  Mouse,   // motion added to the mouse counters
  Passes,  // the rest of the script waits this many keyboard reads
  Clock,   // the virtual clock moves on
  Save,    // the screen goes to a file
};

struct ScriptEvent {
  ScriptEventKind kind = ScriptEventKind::Keys;
  int line = 0;               // line of the script, for messages
  std::vector<KeyCode> keys;  // Keys; an empty code is Shift, Ctrl or Alt alone
  bool typed = false;         // Keys of a typed line: given as the program takes them
  int32_t dx = 0;             // Mouse
  int32_t dy = 0;
  uint64_t count = 0;   // Passes: keyboard reads; Clock: nanoseconds
  std::string path;     // Save: .txt, .png or .raw
  bool append = false;  // Save of a .raw saved before in the same script
};

struct Script {
  std::string name;  // file name, for messages
  std::vector<ScriptEvent> events;
};

// The exit status of a run whose script ran out while the program still
// wanted input, and of one that could not write a file it was told to save.
constexpr int kScriptEndedStatus = 1;
constexpr int kScriptSaveFailedStatus = 2;
constexpr const char* kScriptEndedMessage = "script ended while the program waits for input";

// Plays a script into the machine. Events are fed only when the program asks
// for input: at a keyboard read that finds the key buffer empty, and whenever
// it blocks (line editor, key wait). There the backend runs events up to and
// including the next key event (or `passes` wait); mouse, clock and save
// events run as they come. A typed line goes in as a person types it: as
// much as the key buffer has room for, the rest each time the program has
// taken those. The keys of a `key` event go in all at once, and those that
// find the buffer full are dropped, as on the PC (and counted, with a
// warning when `warnings` is set). Once the script is used up, the next
// request for input throws ProgramExit with kScriptEndedStatus.
class ScriptedBackend final : public Backend {
 public:
  ScriptedBackend(VirtualClock& clock, const Script& script);

  void poll(Pc& pc, PollReason reason) override;
  void waitForInput(Pc& pc) override;
  void consoleLine(Pc& pc, std::string_view line) override;
  void displayModeChanged(Pc& pc) override;

  // After the program has ended: runs the mouse, clock and save events that
  // are left and returns the number of key and passes events never used.
  int finish(Pc& pc);
  // Line of the first event that was never used, 0 when there is none.
  int firstUnusedLine() const;

  // Where completed console lines are echoed, one a line; null for none.
  std::FILE* echo = nullptr;
  // Called with every completed console line when set.
  void (*lineSink)(void* context, std::string_view line) = nullptr;
  void* lineContext = nullptr;
  // Called at every save event, before the file is written, with the machine
  // as the script sees it there; lets a test look at any state at that point.
  void (*saveHook)(void* context, const Pc& pc, const ScriptEvent& event) = nullptr;
  void* saveContext = nullptr;

  // Where a warning about keys dropped by a full buffer goes, one line each,
  // naming the script line; null for none.
  std::FILE* warnings = nullptr;

  // What the run has done so far.
  uint64_t keyReads = 0;
  uint64_t droppedKeys = 0;  // codes of `key` events that found the buffer full
  // The display modes entered, in order (the first 16 changes).
  DisplayMode modeChanges[16] = {};
  int modeChangeCount = 0;

 private:
  void feed(Pc& pc, bool waiting);
  // Types what fits of the pending typed line; true when it is all in.
  bool typeAhead(Pc& pc);
  void pressAll(Pc& pc, const ScriptEvent& event);
  void save(Pc& pc, const ScriptEvent& event);

  VirtualClock* clock_;
  const Script* script_;
  size_t next_ = 0;
  uint64_t delay_ = 0;
  const ScriptEvent* typing_ = nullptr;  // a typed line not yet all in the buffer
  size_t typedSoFar_ = 0;
  int firstUnused_ = 0;
};

// Writes the screen as a script's save does: .txt the 25 console rows without
// their trailing blanks, .raw the 64,000 palette indices row by row (appended
// when `append`), .png an indexed picture coloured by the adapter's current
// colour table. Returns false and sets *error when the file cannot be written.
bool saveMachineScreen(const Pc& pc, const std::string& path, bool append, std::string* error);

}  // namespace torvel
