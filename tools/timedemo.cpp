#include "tools/timedemo.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "platform/headless/script.h"
#include "tools/recording.h"

namespace torvel {

namespace {

// Laps are capped so that a script of a handful of passes cannot ask for a
// script of billions of events.
constexpr uint64_t kMostLaps = 100000;
constexpr size_t kMostLappedEvents = 4'000'000;

// Laps enough for the play to last `seconds` at the pace of `once`, with a
// tenth to spare.
uint64_t lapsFor(const PlayResult& once, double seconds, size_t eventsPerLap) {
  const double played = static_cast<double>(once.playNanoseconds) / 1e9;
  if (once.passes < 2 || !(seconds > played)) return 1;
  double laps = std::ceil(seconds * 1.1 / std::max(played, 1e-6));
  laps = std::min(laps, static_cast<double>(kMostLaps));
  if (eventsPerLap > 0)
    laps = std::min(laps, static_cast<double>(kMostLappedEvents / eventsPerLap));
  return laps < 1.0 ? 1 : static_cast<uint64_t>(laps);
}

}  // namespace

std::string timedemoLine(const PlayResult& r, uint64_t laps) {
  const double total = static_cast<double>(r.playNanoseconds) / 1e9;
  const double mean =
      r.passes > 0 ? static_cast<double>(r.playNanoseconds) / static_cast<double>(r.passes) / 1e6
                   : 0.0;
  const double rate = total > 0.0 ? static_cast<double>(r.passes) / total : 0.0;
  const double worst = static_cast<double>(r.worstPassNanoseconds) / 1e6;
  char line[400];
  std::snprintf(
      line, sizeof line,
      "timedemo average_fps=%ld maximum_fps=%ld intervals=%ld passes_per_s=%.1f "
      "laps=%" PRIu64 " passes=%" PRIu64 " total_s=%.3f mean_pass_ms=%.4f worst_pass_ms=%.3f\n",
      static_cast<long>(r.meter.averageFramesPerSecond),
      static_cast<long>(r.meter.maxFramesPerSecond), static_cast<long>(r.meter.secondsCounted),
      rate, laps, r.passes, total, mean, worst);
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
  double minSeconds = kTimedemoSeconds;
  if (std::optional<std::string> seconds = args.get("--min-seconds")) {
    minSeconds = cli::parseReal(*seconds, "--min-seconds");
    if (!(minSeconds >= 0.0 && minSeconds <= 3600.0))
      throw cli::UsageError("--min-seconds must lie in 0 to 3600, not " + *seconds);
  }
  Script script;
  try {
    script = parseScript(text, path);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }
  for (const std::string& message : checkRecordedFiles(readRecordingNotes(text), path))
    std::fprintf(stderr, "rvx: %s\n", message.c_str());

  PlayOptions options;
  options.warnings = stderr;
  options.realClock = true;
  // Once as it stands, which also warms the machine up; then, when that was
  // shorter than asked, as many laps of its play as fill the time at the
  // pace seen, again with more if the machine ran slower than it did.
  PlayResult result = runScript(script, options);
  uint64_t laps = 1;
  const uint64_t lapPasses = result.passes > 0 ? result.passes - 1 : 0;
  for (int attempt = 0; attempt < 4 && result.status == 0; ++attempt) {
    if (static_cast<double>(result.playNanoseconds) >= minSeconds * 1e9) break;
    const double perLap = static_cast<double>(result.playNanoseconds) / static_cast<double>(laps);
    PlayResult pace = result;
    pace.playNanoseconds = static_cast<uint64_t>(perLap);
    pace.passes = lapPasses + 1;
    const uint64_t wanted = lapsFor(pace, minSeconds, script.events.size());
    if (wanted <= laps) break;
    Script lapped;
    if (!lapScript(script, wanted, lapped)) {
      std::fprintf(stderr,
                   "rvx: %s: no play between an Enter and an Escape to repeat; timed once\n",
                   path.c_str());
      break;
    }
    options.warnings = nullptr;  // said once already, if at all
    options.lapPasses = lapPasses;
    options.laps = wanted;
    result = runScript(lapped, options);
    laps = wanted;
  }
  std::fputs(timedemoLine(result, laps).c_str(), stdout);
  if (args.has("--state")) std::fputs(describeState(result).c_str(), stdout);
  std::fflush(stdout);
  if (!result.message.empty()) std::fprintf(stderr, "rvx: %s\n", result.message.c_str());
  return result.status;
}

}  // namespace rvx
}  // namespace torvel
