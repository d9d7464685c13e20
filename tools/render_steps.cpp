/*
 * Turns command-line text into step lists and frame names, and brings world files into a machine
 * through the viewer's own loader. That loader takes a file name, so bytes already in memory are
 * first written to an in-memory or temporary file and loaded by that name. Both ways of loading
 * end in one check that turns any verdict but Loaded into a Failure naming the path the user gave.
 * Malformed step lists and output names are UsageErrors instead.
 */
#include "tools/render_steps.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/loader.h"

namespace torvel::cli {

// "turn:5,frame" gives a Turn of 5 and then a Frame. An empty item is an unknown step, so a
// trailing comma is refused, while a wholly empty list is fine.
std::vector<Step> parseSteps(const std::string& list, bool withFrames) {
  std::vector<Step> steps;
  if (list.empty()) return steps;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // For the last item `comma` is npos, and the huge length that results makes substr run to the
    // end of the list.
    const std::string item = list.substr(start, comma - start);
    const size_t colon = item.find(':');
    const std::string word = item.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    Step step;
    if (word == "frame" && colon == std::string::npos && withFrames) {
      step.kind = Step::Kind::Frame;
    } else if (word == "turn" && colon != std::string::npos) {
      step.kind = Step::Kind::Turn;
      // The limits passed are those of int16_t, so a value within them survives the cast
      // unchanged.
      step.value = static_cast<int16_t>(parseInteger(value, "turn", INT16_MIN, INT16_MAX));
    } else if (word == "move" && colon != std::string::npos) {
      step.kind = Step::Kind::Move;
      step.value = static_cast<int16_t>(parseInteger(value, "move", INT16_MIN, INT16_MAX));
    } else if (word == "quality" && colon != std::string::npos && withFrames) {
      step.kind = Step::Kind::Quality;
      step.value = parseQuality(value, "quality");
    } else {
      throw UsageError("unknown step \"" + item + "\" (steps are " +
                       (withFrames ? "turn:D, move:D, quality:Q and frame" : "turn:D and move:D") +
                       ")");
    }
    steps.push_back(step);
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
  // "f%d.png" is accepted; "50%.png", "a%d_%d" and a name ending in a bare % are refused.
  if (out.compare(percent, 2, "%d") != 0 || out.find('%', percent + 1) != std::string::npos)
    throw UsageError("the output '" + out +
                     "' may hold one %d for the frame number and no other %");
  names.numbered = true;
  return names;
}

// The name is pieced together, not used as a printf format. "f%d.png" with frame 7 gives "f7.png",
// without padding; an unnumbered name is the same for every frame. `numbered` may be true only
// when the pattern holds "%d".
std::string FrameNames::name(int frame) const {
  if (!numbered) return pattern;
  const size_t percent = pattern.find("%d");
  return pattern.substr(0, percent) + std::to_string(frame) + pattern.substr(percent + 2);
}

namespace {

// The loader reads files by name; standard input, already read, is handed
// to it as a file in memory, or else as a temporary file.
WorldLoadVerdict readThroughLoader(Pc& pc, WorldModel& world, const std::vector<uint8_t>& bytes,
                                   std::string& reason) {
  std::string name;
  std::string temporary;
  int fd = ::memfd_create("rvx-world", MFD_CLOEXEC);
  if (fd >= 0) {
    name = "/proc/self/fd/" + std::to_string(fd);
    struct stat info {};
    // The file in memory has no name of its own and can be reached only through /proc; if that
    // fails, the descriptor is given up and the temporary file is used.
    if (::stat(name.c_str(), &info) != 0) {  // no /proc to reach it by
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder != nullptr && *folder ? folder : "/tmp") + "/rvx-world-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd = ::mkstemp(buffer.data());
    if (fd < 0)
      throw Failure(std::string("cannot make a temporary file for the world: ") +
                    std::strerror(errno));
    // `temporary` is set only here; being empty is what tells the later steps that there is no
    // file to unlink.
    name = temporary = buffer.data();
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write may be interrupted or take only part of the bytes, so the loop carries on from
    // `done`. A result of 0 counts as a failure, which keeps the loop from spinning.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // Saved first, because close and unlink may change errno before the message is built.
      const int why = errno;
      ::close(fd);
      if (!temporary.empty()) ::unlink(temporary.c_str());
      throw Failure(std::string("cannot make a temporary file for the world: ") +
                    std::strerror(why));
    }
    done += static_cast<size_t>(put);
  }
  // The descriptor stays open during the load: the /proc name exists only as long as it does.
  // Opening that name starts at offset 0, although the writes left this descriptor at the end.
  const WorldLoadVerdict verdict = readWorldFile(pc, world, name.c_str(), &reason);
  ::close(fd);
  if (!temporary.empty()) ::unlink(temporary.c_str());
  return verdict;
}

}  // namespace

namespace {

void refuseUnlessLoaded(WorldLoadVerdict verdict, const std::string& path,
                        const std::string& reason) {
  if (verdict != WorldLoadVerdict::Loaded)
    throw Failure(fileio::quotedInput(path) + " is refused by the viewer's loader: " +
                  (reason.empty() ? "not a world file" : reason));
}

}  // namespace

void loadWorldFile(Pc& pc, WorldModel& world, const std::string& path) {
  // Read first, so that what cannot be read (a folder, a device, a file too
  // large, a missing file, which the loader would create) is refused.
  const std::vector<uint8_t> bytes = readInput(path, fileio::kAnyWorldFile);
  // Standard input has been used up by the read above, so the bytes are passed on instead of a
  // name.
  if (path == "-") return loadWorldBytes(pc, world, bytes, path);
  // The loader takes the name "NULL" as no file at all; a path to a file of
  // that name is still that file.
  const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  std::string reason;
  // `reason` is passed by reference, so the check sees the text the loader put there while the
  // first argument was evaluated. The message uses the path as given, without the added "./".
  refuseUnlessLoaded(readWorldFile(pc, world, name.c_str(), &reason), path, reason);
}

void loadWorldBytes(Pc& pc, WorldModel& world, const std::vector<uint8_t>& bytes,
                    const std::string& path) {
  std::string reason;
  refuseUnlessLoaded(readThroughLoader(pc, world, bytes, reason), path, reason);
}

// Copies the values as given. The sector is not worked out from x and y, so the view must name the
// one that fits them.
void applyView(WorldModel& world, const View& view) {
  world.viewer.x = view.x;
  world.viewer.y = view.y;
  world.viewer.angle = view.angle;
  world.viewer.sector = view.sector;
}

}  // namespace torvel::cli
