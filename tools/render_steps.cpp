/*
 * Turns command-line text into steps and frame names, and brings a world file into a machine with
 * readable reasons for refusal. Bad input is thrown as a Failure, so callers can use the results
 * without checking them again. The view is applied separately, after the load, on the same world.
 */
#include "tools/render_steps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "world/loader.h"

namespace torvel::cli {

std::vector<Step> parseSteps(const std::string& list, bool withFrames) {
  std::vector<Step> steps;
  // Without this, an empty list would be split into one empty item and refused.
  if (list.empty()) return steps;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // For the last item comma is npos, and substr cuts the huge length at the end of the string.
    // "turn:5,frame" gives "turn:5" and then "frame".
    const std::string item = list.substr(start, comma - start);
    const size_t colon = item.find(':');
    const std::string word = item.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    Step step;
    // A frame takes no value, so "frame:1" falls through to the failure, as does the empty item
    // after a trailing comma.
    if (word == "frame" && colon == std::string::npos && withFrames) {
      step.kind = Step::Kind::Frame;
    } else if (word == "turn" && colon != std::string::npos) {
      step.kind = Step::Kind::Turn;
      // The limits passed to parseInteger make the narrowing cast lossless.
      step.value = static_cast<int16_t>(parseInteger(value, "turn", INT16_MIN, INT16_MAX));
    } else if (word == "move" && colon != std::string::npos) {
      step.kind = Step::Kind::Move;
      step.value = static_cast<int16_t>(parseInteger(value, "move", INT16_MIN, INT16_MAX));
    } else if (word == "quality" && colon != std::string::npos && withFrames) {
      step.kind = Step::Kind::Quality;
      step.value = static_cast<int16_t>(parseInteger(value, "quality", 0, 2));
    } else {
      throw Failure("unknown step \"" + item + "\" (steps are " +
                    (withFrames ? "turn:D, move:D, quality:Q and frame" : "turn:D and move:D") +
                    ")");
    }
    steps.push_back(step);
    // Tested after the push so that the last item is kept.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return steps;
}

FrameNames parseFrameNames(const std::string& out) {
  FrameNames names;
  names.pattern = out;
  const size_t percent = out.find('%');
  if (percent == std::string::npos) return names;
  // "a%d.png" passes; "a%03d.png", "100%.png" and "a%d%d.png" are refused.
  if (out.compare(percent, 2, "%d") != 0 || out.find('%', percent + 1) != std::string::npos)
    throw Failure("output " + out + " may hold one %d for the frame number and no other %");
  names.numbered = true;
  return names;
}

std::string FrameNames::name(int frame) const {
  if (!numbered) return pattern;
  const size_t percent = pattern.find("%d");
  // The number is spliced in rather than formatted through the pattern: "shot%d.png" with frame 3
  // gives "shot3.png".
  return pattern.substr(0, percent) + std::to_string(frame) + pattern.substr(percent + 2);
}

void loadWorldFile(Pc& pc, WorldModel& world, const std::string& path) {
  std::error_code error;
  // This overload reports trouble through its result instead of throwing a filesystem error.
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw Failure("cannot read " + path + ": no such file");
  if (!std::filesystem::is_regular_file(status)) throw Failure(path + " is not a file");
  // A trial open for reading, so that a file without read permission is reported with the system's
  // own reason.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    throw Failure("cannot read " + path + ": " + std::strerror(errno));
  }
  // The loader takes the name "NULL" as no file at all; a path to a file of
  // that name is still that file.
  const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  std::string reason;
  if (readWorldFile(pc, world, name.c_str(), &reason) != WorldLoadVerdict::Loaded)
    throw Failure(path + " refused: " + (reason.empty() ? "not a world file" : reason));
}

// Overwrites these four viewer fields and leaves the rest of the world as it was loaded.
void applyView(WorldModel& world, const View& view) {
  world.viewer.x = view.x;
  world.viewer.y = view.y;
  world.viewer.angle = view.angle;
  world.viewer.sector = view.sector;
}

}  // namespace torvel::cli
