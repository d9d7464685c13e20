/*
 * Plays a script at full speed and reports its timing: playTimedemo turns the bytes into text, may
 * replace a typed answer in it, parses it, runs it and prints the line that timedemoLine formats.
 * The replacement comes before the parse because it edits the text, not the parsed script.
 */
#include "tools/timedemo.h"

#include <cinttypes>
#include <cstdio>

#include "platform/headless/script.h"
#include "tools/recording.h"

namespace torvel {

std::string timedemoLine(const PlayResult& r) {
  const double total = static_cast<double>(r.playNanoseconds) / 1e9;
  // With no passes the mean is 0.0, not a division by zero; 3000000 ns over 2 passes gives 1.5 ms.
  const double mean =
      r.passes > 0 ? static_cast<double>(r.playNanoseconds) / static_cast<double>(r.passes) / 1e6
                   : 0.0;
  const double worst = static_cast<double>(r.worstPassNanoseconds) / 1e6;
  char line[320];
  std::snprintf(line, sizeof line,
                "timedemo average_fps=%ld maximum_fps=%ld intervals=%ld passes=%" PRIu64
                " total_s=%.3f mean_pass_ms=%.4f worst_pass_ms=%.3f\n",
                static_cast<long>(r.meter.averageFramesPerSecond),
                static_cast<long>(r.meter.maxFramesPerSecond),
                static_cast<long>(r.meter.secondsCounted), r.passes, total, mean, worst);
  return line;
}

namespace rvx {

int playTimedemo(const std::string& path, const std::vector<uint8_t>& bytes,
                 const cli::Args& args) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (std::optional<std::string> quality = args.get("--quality")) {
    const int64_t answer = cli::parseInteger(*quality, "--quality", 1, 3);
    if (!overrideTypedAnswer(text, std::to_string(answer)))
      throw cli::Failure(path + ": no typed answer for --quality to replace");
  }
  Script script;
  try {
    script = parseScript(text, path);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }
  // Messages about the recorded files are only printed; the playback goes on.
  for (const std::string& message : checkRecordedFiles(readRecordingNotes(text), path))
    std::fprintf(stderr, "rvx play: %s\n", message.c_str());

  PlayOptions options;
  options.warnings = stderr;
  options.realClock = true;
  PlayResult result = runScript(script, options);
  std::fputs(timedemoLine(result).c_str(), stdout);
  if (args.has("--state")) std::fputs(describeState(result).c_str(), stdout);
  // Flushed before the closing message goes to stderr, so that the two keep their order on a
  // shared terminal.
  std::fflush(stdout);
  if (!result.message.empty()) std::fprintf(stderr, "rvx play: %s\n", result.message.c_str());
  return result.status;
}

}  // namespace rvx
}  // namespace torvel
