// rvx play --timedemo SCRIPT [--quality Q] [--state]: a script's input played
// pass by pass as fast as the machine can, on the real clock, and timed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/play_script.h"

namespace torvel {

// The one line a timed playback prints: the closing screen's numbers, then
// passes, total time and the mean and worst pass time, as NAME=VALUE words.
std::string timedemoLine(const PlayResult& result);

namespace rvx {
int playTimedemo(const std::string& path, const std::vector<uint8_t>& bytes, const cli::Args& args);
}  // namespace rvx

}  // namespace torvel
