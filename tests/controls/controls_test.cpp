// The palette loader, the frame-rate meter and the main loop, each run in a
// fresh folder on the headless backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "controls/main_loop.h"
#include "controls/meter.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "render/palette.h"
#include "tests/support/scratch_folder.h"
#include "world/tables.h"

namespace torvel {
namespace {

class InFreshFolder : public ::testing::Test {
 protected:
  static void writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

 private:
  testing::InScratchFolder folder_{"torvel-controls"};
};

// ---- Palette file ----

using PaletteFile = InFreshFolder;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb entry(const Pc& pc, int i) {
  return {pc.colours.rgb[i][0], pc.colours.rgb[i][1], pc.colours.rgb[i][2]};
}

// A machine whose colour table holds something other than black everywhere.
std::unique_ptr<Pc> paintedPc(VirtualClock& clock) {
  auto pc = std::make_unique<Pc>(clock, nullptr);
  for (auto& e : pc->colours.rgb) e[0] = e[1] = e[2] = 33;
  return pc;
}

TEST_F(PaletteFile, ShortFileBlackensEveryOtherEntry) {
  writeFile("grad.pal", {10, 20, 30});
  VirtualClock clock;
  auto pc = paintedPc(clock);
  loadPalette(*pc, "grad.pal");
  EXPECT_EQ(entry(*pc, 0), (Rgb{10, 20, 30}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(entry(*pc, i), (Rgb{0, 0, 0})) << "entry " << i;
}

TEST_F(PaletteFile, ComponentsKeepTheirLowSixBits) {
  std::vector<uint8_t> bytes(768);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  writeFile("grad.pal", bytes);
  VirtualClock clock;
  auto pc = paintedPc(clock);
  loadPalette(*pc, "grad.pal");
  EXPECT_EQ(entry(*pc, 0), (Rgb{0, 1, 2}));
  EXPECT_EQ(entry(*pc, 85), (Rgb{63, 0, 1}));  // bytes 255, 0, 1
  EXPECT_EQ(entry(*pc, 255), (Rgb{253 & 63, 254 & 63, 255 & 63}));
}

TEST_F(PaletteFile, BytesAfterTheLastEntryAreNotRead) {
  // Written, the two extra bytes would land in entry 0 once the adapter
  // advanced past entry 255.
  std::vector<uint8_t> bytes(770, 7);
  bytes[0] = 1;
  bytes[1] = 2;
  bytes[2] = 3;
  bytes[768] = 50;
  bytes[769] = 51;
  writeFile("grad.pal", bytes);
  VirtualClock clock;
  auto pc = paintedPc(clock);
  loadPalette(*pc, "grad.pal");
  EXPECT_EQ(entry(*pc, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(entry(*pc, 255), (Rgb{7, 7, 7}));
}

TEST_F(PaletteFile, MissingFileIsCreatedAndReadsBlack) {
  VirtualClock clock;
  auto pc = paintedPc(clock);
  loadPalette(*pc, "grad.pal");
  EXPECT_TRUE(std::filesystem::exists("grad.pal"));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(entry(*pc, i), (Rgb{0, 0, 0})) << "entry " << i;
}

// ---- Frame-rate meter ----

TEST(FrameRateMeter, AverageRoundsHalvesToEven) {
  const struct {
    int64_t total;
    int32_t seconds, average;
  } cases[] = {{0, 0, 0},
               {7, 2, 4},
               {5, 2, 2},
               {20, 2, 10},
               {10, 4, 2},
               {6, 4, 2},
               {7, 4, 2},
               {1, 4, 0},
               {2147483647, 1, 2147483647},
               {2147483647, 2, 1073741824},
               // Beyond what 32 bits hold: a night of play at 60,000 frames a second.
               {int64_t{60000} * 36000, 36000, 60000},
               {int64_t{5} << 40, 1 << 20, 5 << 20}};
  for (const auto& c : cases) {
    FrameRateMeter meter;
    meter.totalFrames = c.total;
    meter.secondsCounted = c.seconds;
    EXPECT_EQ(computeAverage(meter), c.average) << c.total << " / " << c.seconds;
    EXPECT_EQ(meter.averageFramesPerSecond, c.average);
  }
}

TEST(FrameRateMeter, TickFoldsTheSecondAndKeepsAnEqualMaximum) {
  FrameRateMeter meter;
  meter.framesThisSecond = 5;
  onSecondTick(meter);
  meter.framesThisSecond = 5;
  meter.maxFramesPerSecond = 5;
  onSecondTick(meter);
  EXPECT_EQ(meter.totalFrames, 10);
  EXPECT_EQ(meter.maxFramesPerSecond, 5);
  EXPECT_EQ(meter.framesThisSecond, 0);
  EXPECT_EQ(meter.secondsCounted, 2);
}

TEST(FrameRateMeter, TotalGoesOnPastTheThirtyTwoBitLimit) {
  // Just below 2^31 frames, then three more seconds of 50,000 frames each.
  FrameRateMeter meter;
  meter.totalFrames = INT32_MAX - 10;
  meter.secondsCounted = 42949;
  meter.maxFramesPerSecond = 50000;
  for (int i = 0; i < 3; ++i) {
    meter.framesThisSecond = 50000;
    onSecondTick(meter);
  }
  EXPECT_EQ(meter.totalFrames, int64_t{INT32_MAX} - 10 + 150000);
  EXPECT_EQ(meter.secondsCounted, 42952);
  // (2^31 - 11 + 150000) / 42952 = 50000.9..., rounded to 50001.
  EXPECT_EQ(computeAverage(meter), 50001);
}

// ---- Main loop ----

// One room without walls: every step succeeds.
struct Play {
  VirtualClock clock;
  Script script;
  std::unique_ptr<ScriptedBackend> backend;
  std::unique_ptr<Pc> pc;
  std::unique_ptr<WorldModel> world = std::make_unique<WorldModel>();
  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  Caster caster;
  int16_t quality = 1;
  FrameRateMeter meter;

  explicit Play(const char* text) : script(parseScript(text, "loop script")) {
    backend = std::make_unique<ScriptedBackend>(clock, script);
    pc = std::make_unique<Pc>(clock, backend.get());
    buildTables(*tables);
    world->viewer = Viewer{};
    world->viewer.x = 10.0f;
    world->viewer.y = -4.0f;
  }
  void run() { runMainLoop(*pc, *world, *tables, caster, quality, meter); }
};

using MainLoop = InFreshFolder;

TEST_F(MainLoop, EscapeInTheFirstPass) {
  Play p("key Escape\n");
  p.run();
  EXPECT_EQ(p.meter.framesThisSecond, 1);
  EXPECT_EQ(p.backend->keyReads, 1u);
  EXPECT_EQ(p.pc->mode, DisplayMode::Text80x25);
  ASSERT_EQ(p.backend->modeChangeCount, 3);
  EXPECT_EQ(p.backend->modeChanges[0], DisplayMode::Graphics320x200);
  EXPECT_EQ(p.backend->modeChanges[1], DisplayMode::Graphics640x200);
  EXPECT_EQ(p.backend->modeChanges[2], DisplayMode::Text80x25);
}

TEST_F(MainLoop, KeysActOnePerPass) {
  // Heading 0 walks along +x exactly. Each row: the key, then what it leaves.
  const struct {
    const char* keys;
    float x;
    int16_t angle;
    int16_t quality;
  } cases[] = {
      {"Up", 13.0f, 0, 1},
      {"Down", 7.0f, 0, 1},
      {"Right", 10.0f, 15, 1},
      {"Left", 10.0f, 1265, 1},
      {"1", 10.0f, 0, 0},
      {"3", 10.0f, 0, 2},
      {"2", 10.0f, 0, 1},
      {"H P M K h", 10.0f, 0, 1},     // letters are not arrows
      {"Up Up Right", 16.0f, 15, 1},  // typed ahead: one per pass, in order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string text = std::string("key ") + c.keys + "\nkey Escape\n";
    Play p(text.c_str());
    p.run();
    EXPECT_EQ(p.world->viewer.x, c.x);
    EXPECT_EQ(p.world->viewer.y, -4.0f);
    EXPECT_EQ(p.world->viewer.angle, c.angle);
    EXPECT_EQ(p.quality, c.quality);
  }
}

TEST_F(MainLoop, MouseTurnsBeforeItWalksAndTitleMotionIsDropped) {
  // Motion made before the loop is thrown away. A reading's turn sets the
  // heading its walk goes along: forward 5 at heading 640 is towards -x.
  Play p("mouse 7 7\npasses 1\nmouse 640 -5\npasses 1\nkey Escape\n");
  p.backend->poll(*p.pc, PollReason::KeyRead);  // feeds "mouse 7 7" before the loop starts
  p.run();
  EXPECT_EQ(p.world->viewer.angle, 640);
  EXPECT_NEAR(p.world->viewer.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.world->viewer.y, -4.0f, 1e-4f);
}

TEST_F(MainLoop, MeterCountsIntervalsOfTheTimer) {
  const struct {
    const char* script;
    int64_t total;
    int32_t seconds, maximum, average, uncounted;
  } cases[] = {
      // 2.9 intervals at 10 frames each: the last 9 frames are not counted.
      {"passes 9\nticks 18\npasses 10\nticks 18\npasses 8\nclock 0.89\npasses 1\nkey Escape\n", 20,
       2, 10, 10, 9},
      // 3 frames, then 4: 3.5 goes to 4.
      {"passes 2\nticks 18\npasses 4\nticks 18\nkey Escape\n", 7, 2, 4, 4, 0},
      // Half an interval is not one.
      {"passes 4\nclock 0.5\nkey Escape\n", 0, 0, 0, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Play p(c.script);
    p.run();
    EXPECT_EQ(p.meter.totalFrames, c.total);
    EXPECT_EQ(p.meter.secondsCounted, c.seconds);
    EXPECT_EQ(p.meter.maxFramesPerSecond, c.maximum);
    EXPECT_EQ(computeAverage(p.meter), c.average);
    EXPECT_EQ(p.meter.framesThisSecond, c.uncounted);
  }
}

}  // namespace
}  // namespace torvel
