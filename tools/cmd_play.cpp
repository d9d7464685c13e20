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

// Reads a script and runs it through the program, or hands its bytes to playTimedemo when
// --timedemo is given. In the plain run one ReplayCheck spans the whole run: it supplies the
// recorder, is told how the run ended, and gives the exit status.
int cmdPlay(int argc, char** argv) {
  cli::Args args =
      cli::parseArgs(argc, argv, {"--quality", "--min-seconds"}, {"--state", "--timedemo"});
  cli::expectPositional(args, "play", {"SCRIPT"});
  const bool timed = args.has("--timedemo");
  // The plain run reads neither option, so giving one without --timedemo is refused rather than
  // silently ignored.
  for (const char* option : {"--quality", "--min-seconds"})
    if (!timed && args.has(option))
      throw cli::UsageError(std::string(option) + " goes with --timedemo");
  const std::string& path = args.positional[0];
  std::vector<uint8_t> bytes = cli::readInput(path, fileio::kAnyScript);
  if (timed) return playTimedemo(path, bytes, args);

  const std::string shown = cli::shownInput(path);
  Script script;
  try {
    script = parseScript(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), shown);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }
  // Takes the same bytes the script was parsed from, and must exist before runScript because its
  // recorder goes into the options.
  ReplayCheck check(
      shown, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), stderr);

  PlayOptions options;
  options.echo = stdout;
  options.warnings = stderr;
  options.recorder = check.recorder();
  PlayResult result = runScript(script, options);
  check.acceptTheCut(result.status, result.message, result.passes);
  if (args.has("--state")) std::fputs(describeState(result).c_str(), stdout);
  std::string lost;  // what the console printed did not all reach standard output
  // Standard output is settled before the closing messages; if some of it was lost the command
  // fails here, and check.finish() is not reached.
  if (!fileio::finishStdout(lost)) throw cli::Failure(lost);
  if (!result.message.empty()) std::fprintf(stderr, "rvx: %s\n", result.message.c_str());
  if (result.unusedEvents > 0)
    std::fprintf(stderr, "rvx: %s:%d: the program ended before this event (%d unused)\n",
                 shown.c_str(), result.firstUnusedLine, result.unusedEvents);
  return check.finish(result.status);
}

}  // namespace torvel::rvx
