// Nothing is allocated during play: the global operator new is replaced here
// by one that counts, and the main loop runs many passes on a backend that
// presses keys, moves the mouse and advances the clock so that the one-second
// event fires. After the first pass the count must not move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/program.h"
#include "controls/main_loop.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#include "tests/support/counting_new.h"
#include "tests/support/scratch_folder.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {
namespace {

constexpr int kPasses = 1500;

// Plays the user: at every mouse reading some motion (now and then a very
// large one), at every key read the next key of a cycle that holds every key
// of the main loop and a few it ignores, and 1/20 s on the clock per pass.
// Escape after kPasses passes. It records the allocation count at the key
// read of the first pass and at the Escape.
class PlayingBackend final : public Backend {
 public:
  PlayingBackend(VirtualClock& clock, const WorldModel& world) : clock_(clock), world_(world) {}

  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::MouseRead) {
      if (passes_ % 101 == 100) {
        addMouseMotion(pc, 30000, -20000);
      } else {
        addMouseMotion(pc, passes_ % 7 - 3, passes_ % 13 == 0 ? -2 : 0);
      }
    } else if (reason == PollReason::KeyRead) {
      keyRead(pc);
    }
  }
  void waitForInput(Pc&) override { throw ProgramExit{1, "the main loop waited for input"}; }

  uint64_t afterFirstPass = 0;
  uint64_t atEscape = 0;
  int passes_ = 0;
  bool reachedSecondRoom = false;
  bool usedEveryQuality[3] = {};

 private:
  void keyRead(Pc& pc) {
    ++passes_;
    clock_.advanceNanoseconds(50'000'000);
    if (world_.viewer.sector == 2) reachedSecondRoom = true;
    if (passes_ == 1) afterFirstPass = allocationCount();
    if (passes_ == kPasses) {
      atEscape = allocationCount();
      keyPressed(pc, ordinaryKey(kKeyEscape));
      return;
    }
    // Walk straight ahead first: through the opening into the second room.
    if (passes_ <= 40) {
      keyPressed(pc, extendedKey(kScanUp));
      return;
    }
    static const KeyCode cycle[] = {
        extendedKey(kScanUp),    extendedKey(kScanLeft), extendedKey(kScanUp),
        extendedKey(kScanRight), ordinaryKey('1'),       extendedKey(kScanDown),
        ordinaryKey('2'),        ordinaryKey('H'),       KeyCode{},  // Shift alone
        ordinaryKey('3'),        ordinaryKey('x'),       extendedKey(kScanUp),
    };
    const KeyCode key = cycle[passes_ % (sizeof cycle / sizeof cycle[0])];
    for (int q = 0; q < 3; ++q) {
      if (key.isChar(static_cast<uint8_t>('1' + q))) usedEveryQuality[q] = true;
    }
    keyPressed(pc, key);
  }

  VirtualClock& clock_;
  const WorldModel& world_;
};

// Sets a wall to the segment from (x1, y1) to (x2, y2).
void setWall(Wall& w, int32_t x1, float y1, int32_t x2, float y2, int16_t neighbour) {
  w.slope = (y2 - y1) / static_cast<float>(x2 - x1);
  w.intercept = y1 - w.slope * static_cast<float>(x1);
  w.xMin = x1 < x2 ? x1 : x2;
  w.xMax = x1 < x2 ? x2 : x1;
  w.neighbour = neighbour;
}

// Two diamond-shaped rooms sharing the edge (0, -100)-(100, 0); the second
// one's floor is a step higher. The viewer stands in the middle of the first,
// facing the opening.
void buildTwoRooms(WorldModel& world) {
  world.sectorCount = 2;
  world.ceilingHeight = 800;
  world.floorHeight[1] = 0;
  world.floorHeight[2] = 200;
  world.wallCount[1] = 4;
  world.wallCount[2] = 4;
  Wall* a = world.walls[1];
  setWall(a[1], 0, -100, 100, 0, 2);
  setWall(a[2], 100, 0, 1, 100, 0);
  setWall(a[3], 1, 100, -100, 0, 0);
  setWall(a[4], -100, 0, 0, -100, 0);
  Wall* b = world.walls[2];
  setWall(b[1], 0, -100, 100, 0, 1);
  setWall(b[2], 100, 0, 200, -100, 0);
  setWall(b[3], 200, -100, 99, -200, 0);
  setWall(b[4], 99, -200, 0, -100, 0);
  world.viewer.x = 10.0f;
  world.viewer.y = -10.0f;
  world.viewer.angle = 1120;  // towards -45 degrees, the middle of the opening
  world.viewer.sector = 1;
}

// Runs the test in a folder of its own that holds the palette file the main
// loop loads.
class WithPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.made());
    std::FILE* f = std::fopen("grad.pal", "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 768; ++i) std::fputc(i % 64, f);
    std::fclose(f);
  }

 private:
  testing::InScratchFolder folder_{"torvel-noalloc"};
};

TEST_F(WithPalette, MainLoopAllocatesNothingAfterTheFirstPass) {
  auto state = std::make_unique<SystemState>();
  buildTables(state->tables);
  buildTwoRooms(state->world);
  VirtualClock clock;
  PlayingBackend backend(clock, state->world);
  auto pc = std::make_unique<Pc>(clock, &backend);

  runMainLoop(*pc, state->world, state->tables, state->caster, state->quality, state->meter);
  const uint64_t atReturn = allocationCount();

  ASSERT_EQ(backend.passes_, kPasses);
  EXPECT_EQ(backend.atEscape - backend.afterFirstPass, 0u) << "operator new calls during play";
  EXPECT_EQ(atReturn - backend.afterFirstPass, 0u) << "operator new calls on leaving play";
  // The run went where it was meant to: through the opening, at every
  // quality, with the one-second event folding the counts.
  EXPECT_TRUE(backend.reachedSecondRoom);
  EXPECT_TRUE(backend.usedEveryQuality[0] && backend.usedEveryQuality[1] &&
              backend.usedEveryQuality[2]);
  EXPECT_GE(state->meter.secondsCounted, 70);
  EXPECT_EQ(pc->mode, DisplayMode::Text80x25);
}

// Recording the session to a file allocates nothing during play either: the
// recorder composes its lines in fixed buffers and writes them unbuffered.
TEST_F(WithPalette, RecordingAllocatesNothingAfterTheFirstPass) {
  auto state = std::make_unique<SystemState>();
  buildTables(state->tables);
  buildTwoRooms(state->world);
  VirtualClock clock;
  PlayingBackend backend(clock, state->world);
  auto pc = std::make_unique<Pc>(clock, &backend);
  FileRecordingSink sink("session.script", "test");
  ASSERT_TRUE(sink.ok());
  auto recorder = std::make_unique<SessionRecorder>(sink);
  pc->recorder = recorder.get();

  runMainLoop(*pc, state->world, state->tables, state->caster, state->quality, state->meter);
  const uint64_t atReturn = allocationCount();
  recorder->finish(*pc);

  ASSERT_EQ(backend.passes_, kPasses);
  EXPECT_EQ(atReturn - backend.afterFirstPass, 0u) << "operator new calls while recording";
  EXPECT_FALSE(recorder->failed());
  EXPECT_EQ(recorder->passes(), static_cast<uint64_t>(kPasses));
  EXPECT_GT(std::filesystem::file_size("session.script"), 10000u);
}

// The counter itself: a test that would pass with a counter that never moves
// proves nothing.
TEST(AllocationCounter, CountsOperatorNew) {
  const uint64_t before = allocationCount();
  auto p = std::make_unique<int[]>(4);
  auto s = std::make_unique<std::string>(100, 'x');
  EXPECT_GE(allocationCount() - before, 3u);
}

}  // namespace
}  // namespace torvel
