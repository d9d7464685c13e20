#include "tools/play_script.h"

#include <memory>

#include "app/program.h"
#include "platform/clock.h"

namespace torvel {

namespace {
void keepLine(void* context, std::string_view line) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}
}  // namespace

PlayResult runScript(const Script& script, const PlayOptions& options) {
  PlayResult result;
  VirtualClock clock;
  ScriptedBackend backend(clock, script);
  backend.echo = options.echo;
  backend.warnings = options.warnings;
  if (options.keepLines) {
    backend.lineSink = keepLine;
    backend.lineContext = &result.lines;
  }
  backend.saveHook = options.saveHook;
  backend.saveContext = options.saveContext;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto state = std::make_unique<SystemState>();

  result.status = runProgram(*pc, *state, result.message);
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

std::string describeState(const PlayResult& r) {
  char text[256];
  std::snprintf(
      text, sizeof text, "viewer %.9g %.9g %d %d\nquality %d\nmeter %ld %lld %ld %ld %ld\n",
      static_cast<double>(r.viewer.x), static_cast<double>(r.viewer.y), r.viewer.angle,
      r.viewer.sector, r.quality, static_cast<long>(r.meter.framesThisSecond),
      static_cast<long long>(r.meter.totalFrames), static_cast<long>(r.meter.maxFramesPerSecond),
      static_cast<long>(r.meter.secondsCounted), static_cast<long>(r.meter.averageFramesPerSecond));
  return text;
}

}  // namespace torvel
