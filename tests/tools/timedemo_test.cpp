// Timed playback: a tour repeated as laps of one session, each lap drawing
// the first lap's frames, until the meter has completed intervals.
#include "tools/timedemo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/recorder.h"
#include "tests/app/app_support.h"
#include "tools/play_script.h"

namespace torvel {
namespace {

using testing::FreshFolder;

const std::string kDemoDir = std::string(TORVEL_BINARY_DIR) + "/data";
const std::string kTour = std::string(TORVEL_SOURCE_DIR) + "/data/tour.script";

void copyDemoWorld() {
  std::filesystem::copy_file(kDemoDir + "/tsunami.rvx", "tsunami.rvx");
  std::filesystem::copy_file(kDemoDir + "/grad.pal", "grad.pal");
}

void collectFrame(void* context, const Pc& pc, const SystemState&) {
  static_cast<std::vector<uint32_t>*>(context)->push_back(
      crc32(pc.screenStore, sizeof pc.screenStore));
}

// A short walk through the demo world's hall and down its stairs, turning,
// at two qualities.
constexpr char kWalk[] =
    "type 2\nkey Enter\npasses 40\nmouse 160 0\npasses 30\nkey Up\nkey Up\npasses 20\n"
    "mouse -75 -12\npasses 25\nkey 3\nkey Down\npasses 20\nmouse 0 30\nkey 1\npasses 15\n"
    "key Escape\n";

TEST(Laps, EveryLapDrawsTheFirstLapsFramesAndEndsWhereItDid) {
  FreshFolder folder;
  copyDemoWorld();
  const Script tour = parseScript(kWalk, "walk.script");
  std::vector<uint32_t> once;
  PlayOptions options;
  options.passHook = collectFrame;
  options.passContext = &once;
  const PlayResult single = runScript(tour, options);
  ASSERT_EQ(single.status, 0) << single.message;
  ASSERT_GT(single.passes, 100u);

  Script lapped;
  ASSERT_TRUE(lapScript(tour, 3, lapped));
  std::vector<uint32_t> thrice;
  options.passContext = &thrice;
  options.lapPasses = single.passes - 1;
  options.laps = 3;
  const PlayResult laps = runScript(lapped, options);
  ASSERT_EQ(laps.status, 0) << laps.message;
  const uint64_t lap = single.passes - 1;
  ASSERT_EQ(laps.passes, 3 * lap + 1);
  ASSERT_EQ(thrice.size(), laps.passes);
  // A lap's first frame is the last of the lap before; from its second on,
  // every frame is the first lap's.
  size_t differ = 0;
  for (uint64_t k = 1; k < 3; ++k)
    for (uint64_t p = 1; p < single.passes; ++p) differ += thrice[k * lap + p] != once[p];
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(laps.viewer.x, single.viewer.x);
  EXPECT_EQ(laps.viewer.y, single.viewer.y);
  EXPECT_EQ(laps.viewer.angle, single.viewer.angle);
  EXPECT_EQ(laps.viewer.sector, single.viewer.sector);
  EXPECT_EQ(laps.quality, single.quality);
}

TEST(Laps, NeedAPlayBetweenAnEnterAndAnEscape) {
  struct Case {
    const char* text;
    bool laps;
    size_t events;  // of two laps
  } cases[] = {
      {"type 2\nkey Enter\npasses 3\nkey Up\npasses 2\nkey Escape\n", true, 2 + 3 + 3 + 1},
      {"type 2\nkey Escape\n", false, 0},                // leaves at the title
      {"type 2\nkey Enter\npasses 9\n", false, 0},       // never leaves
      {"type 2\nkey Enter Up\nkey Escape\n", false, 0},  // the start key not alone
      {"type 2\nkey Enter\nkey Escape\nsave end.txt\n", true, 2 + 0 + 0 + 1 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Script out;
    EXPECT_EQ(lapScript(parseScript(c.text, "s"), 2, out), c.laps);
    EXPECT_EQ(out.events.size(), c.events);
  }
}

// The words of the one line rvx prints, as NAME=VALUE.
double word(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return -1.0;
  return std::atof(line.c_str() + at + name.size() + 2);
}

std::string runRvx(const std::string& arguments) {
  const std::string command =
      std::string(TORVEL_BINARY_DIR) + "/app/rvx " + arguments + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char chunk[512];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  ::pclose(pipe);
  return out;
}

TEST(Timedemo, TheTourMeasuresOverSeveralIntervalsOnTheDefaultCaster) {
  FreshFolder folder;
  copyDemoWorld();
  ::unsetenv("TORVEL_CASTER");
  const std::string line = runRvx("play --timedemo " + kTour);
  ASSERT_EQ(line.rfind("timedemo average_fps=", 0), 0u) << line;
  EXPECT_GE(word(line, "intervals"), 3.0) << line;
  EXPECT_GT(word(line, "average_fps"), 0.0) << line;
  EXPECT_GE(word(line, "maximum_fps"), word(line, "average_fps")) << line;
  EXPECT_GT(word(line, "passes_per_s"), 0.0) << line;
  EXPECT_GE(word(line, "total_s"), kTimedemoSeconds) << line;
  EXPECT_GE(word(line, "laps"), 1.0) << line;
}

}  // namespace
}  // namespace torvel
