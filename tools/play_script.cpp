/*
 * Replays a script through the whole program without a window and collects what is left when it
 * ends. The machine talks to a watch wrapped round the scripted backend, so every keyboard read in
 * graphics mode can be counted, timed, put back to the start of a lap and shown to the pass hook
 * before the backend answers it. The program runs first, then the recorder is finished, then the
 * script's leftovers are counted, and the screen, viewer and meter are copied out last. Building a
 * lapped script and printing the end state are separate helpers working on plain data.
 */
#include "tools/play_script.h"

#include <algorithm>
#include <memory>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/recorder.h"

namespace torvel {

namespace {
void keepLine(void* context, std::string_view line) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

// Stands between the machine and the script's backend: counts and times the
// passes and shows each one to the pass hook.
class PassWatch final : public Backend {
 public:
  // `inner` and `options` are held by reference and must outlive the watch. A null `timing` means
  // the passes are counted but not timed.
  PassWatch(ScriptedBackend& inner, const PlayOptions& options, Clock* timing)
      : inner_(inner), options_(options), timing_(timing) {}

  // Must be set before the program runs: every pass dereferences it for the hook, and laps read
  // and write through it.
  SystemState* state = nullptr;
  uint64_t passes = 0;
  uint64_t start = 0;
  uint64_t last = 0;
  uint64_t worst = 0;

  // The backend is polled last, so a key it delivers acts on the viewer as the lap step left it.
  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::KeyRead && pc.mode == DisplayMode::Graphics320x200) {
      ++passes;
      lap();
      if (timing_ != nullptr) {
        const uint64_t now = timing_->nowNanoseconds();
        worst = std::max(worst, now - last);
        last = now;
      }
      if (options_.passHook != nullptr) options_.passHook(options_.passContext, pc, *state);
    }
    inner_.poll(pc, reason);
  }
  void waitForInput(Pc& pc) override { inner_.waitForInput(pc); }
  void consoleLine(Pc& pc, std::string_view line) override { inner_.consoleLine(pc, line); }
  void displayModeChanged(Pc& pc) override {
    // Timing starts when the picture comes up, so the first pass has a length too. Once a pass has
    // been counted, a return to graphics mode no longer moves the start.
    if (timing_ != nullptr && pc.mode == DisplayMode::Graphics320x200 && passes == 0)
      start = last = timing_->nowNanoseconds();
    inner_.displayModeChanged(pc);
  }

 private:
  // The first pass is where every lap starts from.
  void lap() {
    // With lapPasses 10 and laps 3, the viewer and quality are saved in pass 1 and put back in
    // passes 11 and 21. Pass 31 gives 30 / 10 = 3, which is not below 3, so the last lap runs on
    // to the script's end.
    if (options_.lapPasses == 0) return;
    if (passes == 1) {
      lapViewer_ = state->world.viewer;
      lapQuality_ = state->quality;
    } else if ((passes - 1) % options_.lapPasses == 0 &&
               (passes - 1) / options_.lapPasses < options_.laps) {
      state->world.viewer = lapViewer_;
      state->quality = lapQuality_;
    }
  }

  Viewer lapViewer_;
  int16_t lapQuality_ = 0;
  ScriptedBackend& inner_;
  const PlayOptions& options_;
  Clock* timing_;
};
}  // namespace

PlayResult runScript(const Script& script, const PlayOptions& options) {
  PlayResult result;
  // On the real clock the script's clock lines move a clock nobody reads.
  VirtualClock clock;
  MonotonicClock realClock;
  ScriptedBackend backend(clock, script);
  backend.echo = options.echo;
  backend.warnings = options.warnings;
  if (options.keepLines) {
    backend.lineSink = keepLine;
    backend.lineContext = &result.lines;
  }
  backend.saveHook = options.saveHook;
  backend.saveContext = options.saveContext;
  PassWatch watch(backend, options, options.realClock ? &realClock : nullptr);
  // The cast gives both arms of the choice the type Clock; the two clock classes would not
  // otherwise convert to a common one.
  auto pc =
      std::make_unique<Pc>(options.realClock ? static_cast<Clock&>(realClock) : clock, &watch);
  auto state = std::make_unique<SystemState>();
  watch.state = state.get();
  pc->recorder = options.recorder;

  result.status = runProgram(*pc, *state, result.message);
  if (options.recorder != nullptr) options.recorder->finish(*pc);
  pc->recorder = nullptr;
  result.passes = watch.passes;
  // Without the real clock both times stay 0, and so does the difference.
  result.playNanoseconds = watch.last - watch.start;
  result.worstPassNanoseconds = watch.worst;
  // Leftover events are counted only after a normal end; after any other end the counts stay 0 and
  // the status tells why.
  if (result.status == 0) {
    try {
      result.unusedEvents = backend.finish(*pc);
      result.firstUnusedLine = backend.firstUnusedLine();
    } catch (const ProgramExit& exit) {  // a save that failed
      result.status = exit.status;
      result.message = exit.message;
    }
  }

  for (int row = 0; row < kTextRows; ++row) {
    std::string text = consoleRow(*pc, row);
    size_t end = text.find_last_not_of(' ');
    // A row of blanks becomes an empty string but is still pushed, so an index into `screen` is
    // always the row number.
    text.erase(end == std::string::npos ? 0 : end + 1);
    result.screen.push_back(std::move(text));
  }
  for (int i = 0; i < backend.modeChangeCount && i < 16; ++i)
    result.modeChanges.push_back(backend.modeChanges[i]);
  result.mode = pc->mode;
  result.colours = pc->colours;
  result.viewer = state->world.viewer;
  result.quality = state->quality;
  result.meter = state->meter;
  result.keyReads = backend.keyReads;
  result.droppedKeys = backend.droppedKeys;
  return result;
}

// For the events type, Enter, A, B, Escape, X and two laps, start is 1 and end is 4, which gives
// type, Enter, A, B, A, B, Escape, X. `out` must not be `script` itself, because the events are
// read while `out` is filled.
bool lapScript(const Script& script, uint64_t laps, Script& out) {
  const std::vector<ScriptEvent>& events = script.events;
  auto has = [](const ScriptEvent& e, uint8_t key) {
    if (e.kind != ScriptEventKind::Keys || e.typed) return false;
    for (const KeyCode& code : e.keys)
      if (code.length == 1 && code.bytes[0] == key) return true;
    return false;
  };
  size_t start = events.size();
  for (size_t i = 0; i < events.size() && start == events.size(); ++i)
    if (has(events[i], kKeyEnter)) start = i;
  size_t end = events.size();
  // Searches backwards and stops short of the Enter, so an Escape before play is not taken. With
  // no Enter found the loop does not run, and the test below returns before it indexes the events.
  for (size_t i = events.size(); i > start + 1 && end == events.size(); --i)
    if (has(events[i - 1], kKeyEscape)) end = i - 1;
  // The key that starts play, and the Escape that ends it, each stand alone.
  if (start == events.size() || end == events.size() || events[start].keys.size() != 1 ||
      events[end].keys.size() != 1 || laps == 0)
    return false;
  out.name = script.name;
  out.events.assign(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start) + 1);
  for (uint64_t lap = 0; lap < laps; ++lap)
    out.events.insert(out.events.end(), events.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                      events.begin() + static_cast<std::ptrdiff_t>(end));
  out.events.insert(out.events.end(), events.begin() + static_cast<std::ptrdiff_t>(end),
                    events.end());
  return true;
}

std::string describeState(const PlayResult& r) {
  char text[256];
  // Nine significant digits tell any two different single-precision values apart, so equal text
  // means an equal place. The quality is kept from 0 and printed from 1.
  std::snprintf(
      text, sizeof text, "viewer %.9g %.9g %d %d\nquality %d\nmeter %ld %lld %ld %ld %ld\n",
      static_cast<double>(r.viewer.x), static_cast<double>(r.viewer.y), r.viewer.angle,
      r.viewer.sector, r.quality + 1, static_cast<long>(r.meter.framesThisSecond),
      static_cast<long long>(r.meter.totalFrames), static_cast<long>(r.meter.maxFramesPerSecond),
      static_cast<long>(r.meter.secondsCounted), static_cast<long>(r.meter.averageFramesPerSecond));
  return text;
}

}  // namespace torvel
