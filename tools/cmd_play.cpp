// rvx play SCRIPT [--state]: the whole program, headless, input from SCRIPT;
// rvx play --timedemo SCRIPT: the same input, timed on the real clock.
#include <cstdio>
#include <string>

#include "platform/headless/script.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/play_script.h"
#include "tools/recording.h"
#include "tools/timedemo.h"

namespace torvel::rvx {

// Loads one script into memory, then either hands the raw bytes to the timed playback or parses
// them and runs the program headless. In the headless case the bytes are read twice, once as input
// events and once for the notes of a recording. The replay check is therefore built before the
// run, lends the run its recorder, and decides the exit status afterwards.
int cmdPlay(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"--quality"}, {"--state", "--timedemo"});
  if (args.positional.size() != 1)
    throw cli::Failure(
        "usage: rvx play SCRIPT [--state] | rvx play --timedemo SCRIPT [--quality Q]");
  const std::string& path = args.positional[0];
  std::vector<uint8_t> bytes = cli::readWholeFile(path);
  if (args.has("--timedemo")) return playTimedemo(path, bytes, args);
  if (args.has("--quality")) throw cli::Failure("--quality goes with --timedemo");

  Script script;
  try {
    script = parseScript(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }
  // The constructor prints its warnings about data files, so they come before the run. The object
  // must outlive runScript, which records through the pointer lent here.
  ReplayCheck check(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), stderr);

  PlayOptions options;
  options.echo = stdout;
  options.warnings = stderr;
  options.recorder = check.recorder();
  PlayResult result = runScript(script, options);
  if (args.has("--state")) std::fputs(describeState(result).c_str(), stdout);
  // Pushes out buffered program output before the messages that follow on stderr.
  std::fflush(stdout);
  if (!result.message.empty()) std::fprintf(stderr, "rvx play: %s\n", result.message.c_str());
  if (result.unusedEvents > 0)
    std::fprintf(stderr, "rvx play: %s:%d: the program ended before this event (%d unused)\n",
                 path.c_str(), result.firstUnusedLine, result.unusedEvents);
  // A failed run keeps its own status; a normal end can still become kReplayDiffersStatus.
  return check.finish(result.status);
}

}  // namespace torvel::rvx
