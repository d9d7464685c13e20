// rvx play --timedemo SCRIPT [--quality Q] [--min-seconds S] [--state]: a
// script's input played pass by pass as fast as the machine can, on the real
// clock, and timed. A play shorter than S seconds is played again as laps of
// one session (the viewer back at its start each lap) until it lasts S, so
// that the meter completes intervals however fast the machine is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/play_script.h"

namespace torvel {

// The least time a timed playback lasts unless told otherwise: a few of the
// meter's intervals.
constexpr double kTimedemoSeconds = 5.0;

// The one line a timed playback prints: the closing screen's numbers, the
// passes per second of play, the laps, then passes, total time and the mean
// and worst pass time, as NAME=VALUE words.
std::string timedemoLine(const PlayResult& result, uint64_t laps = 1);

namespace rvx {
int playTimedemo(const std::string& path, const std::vector<uint8_t>& bytes, const cli::Args& args);
}  // namespace rvx

}  // namespace torvel
