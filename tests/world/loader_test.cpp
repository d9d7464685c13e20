/*
 * Feeds the world loader small files built in memory and saved to a scratch folder, then compares
 * the model, the console and the number of input waits with what is expected. Some tests call
 * readWorldFile for its verdict and reason; others call loadWorld, which adds the message and the
 * wait for a key when a file is refused. Many start from a model filled with recognisable values,
 * so that both stray writes and missing ones show. Together they fix the file's rules: data past
 * the end reads as zero, indexes are range-checked, and a refused file changes nothing but the
 * ceiling.
 */
#include "world/loader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/world/world_file.h"
#include "world/world_model.h"

namespace torvel {
namespace {

using testing::InScratchFolder;
using testing::sameModel;
using testing::WorldFileBytes;

// Presses a key whenever the program blocks for input, and counts the waits.
class KeyWhenWaiting final : public Backend {
 public:
  int waits = 0;
  void poll(Pc&, PollReason) override {}
  // Queues a key so that a blocking read can finish; without it a refused load would wait forever.
  // Since poll adds nothing, a key found later must have come from a wait.
  void waitForInput(Pc& pc) override {
    ++waits;
    keyPressed(pc, ordinaryKey('k'));
  }
};

// A model with something in every table, so that a load that clears or
// overwrites too much shows.
WorldModel busyModel() {
  // Walls and floors get values derived from their indexes, so an entry written to the wrong slot
  // differs from its neighbours. Tests rely on some of them, such as floorHeight[2] = 14 and the
  // eye height of 9.
  WorldModel m;
  m.sectorCount = 3;
  m.ceilingHeight = 999;
  for (int i = 0; i < kFloorHeightSlots; ++i) m.floorHeight[i] = static_cast<int16_t>(i * 7);
  for (int s = 0; s < kSectorSlots; ++s) {
    m.wallCount[s] = static_cast<int16_t>(s % 5);
    for (int w = 0; w < kWallSlots; ++w) {
      m.walls[s][w] = Wall{s, -w, 0.5f * static_cast<float>(s), static_cast<float>(w),
                           static_cast<int16_t>(s % 3)};
    }
  }
  m.viewer = Viewer{17, 1.5f, 2.5f, 3.5f, 4.5f, 2, 9};
  return m;
}

class Loader : public ::testing::Test {
 protected:
  // Goes through readWorldFile, so a refusal comes back as a verdict without a key wait. The model
  // is not reset first: a second read in the same test starts from what the first one left.
  WorldLoadVerdict read(const WorldFileBytes& file, std::string* reason = nullptr) {
    file.save("world.rvx");
    return readWorldFile(pc, world, "world.rvx", reason);
  }
  // Compares the whole screen, so leftovers from earlier printing fail too. The text must not be
  // longer than kTextColumns, because the padding length is an unsigned difference.
  bool consoleShows(const std::string& first) {
    if (consoleRow(pc, 0) != first + std::string(kTextColumns - first.size(), ' ')) return false;
    for (int row = 1; row < kTextRows; ++row) {
      if (consoleRow(pc, row) != std::string(kTextColumns, ' ')) return false;
    }
    return true;
  }
  // The model from before a refused or skipped load: everything kept but the
  // ceiling, which every attempt resets.
  static WorldModel keptApartFromCeiling(WorldModel m) {
    m.ceilingHeight = 0;
    return m;
  }

  InScratchFolder folder{"torvel-world"};
  // The clock and backend are declared before pc because its constructor takes them; members are
  // built in this order and destroyed in reverse.
  VirtualClock clock;
  KeyWhenWaiting backend;
  Pc pc{clock, &backend};
  WorldModel world;
};

TEST_F(Loader, MagicAloneLoadsAnEmptyWorld) {
  world = busyModel();
  printLine(pc, "left over");
  WorldFileBytes().magic().save("world.rvx");
  loadWorld(pc, world, "world.rvx");
  // Everything after the magic is past the end of the file and reads as zero, which replaces the
  // busy model's sector count and viewer position.
  EXPECT_EQ(world.sectorCount, 0);
  EXPECT_EQ(world.ceilingHeight, 0);
  const Viewer& v = world.viewer;
  EXPECT_EQ(v.angle, 0);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.sector, 0);
  EXPECT_EQ(v.eyeHeight, 9);            // not in the file
  EXPECT_EQ(world.floorHeight[2], 14);  // loading clears nothing beforehand
  EXPECT_TRUE(consoleShows(""));
  EXPECT_EQ(backend.waits, 0);
}

TEST_F(Loader, WrongMagicIsRefusedWithMessageAndWait) {
  const char* const magics[] = {"rkv10", "RKV10", "RKv1", "", "RKv11tail"};
  for (const char* magic : magics) {
    SCOPED_TRACE(magic);
    world = busyModel();
    // The backend lives through the whole loop, so the count must restart for each magic.
    backend.waits = 0;
    printLine(pc, "left over");
    // A complete empty world follows the magic, with viewer values unlike the busy model's, so
    // storing any of it would show in the comparison.
    WorldFileBytes().text(magic).i16(0).i16(0).viewer(5, 1, 1, 1, 1, 1).save("world.rvx");
    loadWorld(pc, world, "world.rvx");
    EXPECT_TRUE(sameModel(world, keptApartFromCeiling(busyModel())));
    EXPECT_TRUE(consoleShows("Invalid File Format"));
    EXPECT_EQ(backend.waits, 1);
    // The key that ended the wait stays for the next read.
    EXPECT_EQ(readKeyNoWait(pc), ordinaryKey('k'));
    EXPECT_TRUE(readKeyNoWait(pc).empty());
  }
  std::string reason;
  EXPECT_EQ(read(WorldFileBytes().text("rKv10"), &reason), WorldLoadVerdict::Refused);
  EXPECT_EQ(reason, "wrong magic");
}

TEST_F(Loader, MissingFileIsRefused) {
  world = busyModel();
  loadWorld(pc, world, "absent.rvx");
  EXPECT_TRUE(sameModel(world, keptApartFromCeiling(busyModel())));
  EXPECT_TRUE(consoleShows("Invalid File Format"));
  EXPECT_EQ(backend.waits, 1);
}

TEST_F(Loader, NullNameOpensNothing) {
  for (const char* name : {"NULL", "null", "nUlL"}) {
    SCOPED_TRACE(name);
    world = busyModel();
    printLine(pc, "left over");
    // The console is already blank after this call, so the clearing belongs to readWorldFile and
    // happens even when no file is opened.
    EXPECT_EQ(readWorldFile(pc, world, name), WorldLoadVerdict::Skipped);
    EXPECT_TRUE(sameModel(world, keptApartFromCeiling(busyModel())));
    EXPECT_TRUE(consoleShows(""));
    EXPECT_FALSE(folder.holds(name));
  }
  // A skipped load counts as no error: loadWorld neither prints the message nor waits for a key.
  loadWorld(pc, world, "Null");
  EXPECT_EQ(backend.waits, 0);
  EXPECT_TRUE(consoleShows(""));
}

TEST_F(Loader, WallRecordsAndViewerBlock) {
  WorldFileBytes file;
  file.magic().i16(1).sector(3, 2);
  file.wall(100, 50, 0.25f, -3.5f, 0).wall(-7, 7, -2.0f, 1e6f, 5).i16(0);
  // Pins the record sizes: the viewer block must start at byte 133.
  ASSERT_EQ(file.bytes.size(), 133u);
  file.viewer(640, 1.5f, 2.5f, 3.5f, 4.5f, 1).fill(10, 0x55);  // trailing bytes are ignored
  ASSERT_EQ(read(file), WorldLoadVerdict::Loaded);

  EXPECT_EQ(world.sectorCount, 1);
  // Sectors and walls are numbered from 1, so the first sector lands in slot 1 and slot 0 of its
  // walls stays untouched. The stored height 3 becomes 3 * 200 = 600 for the floor and 3 * 800 =
  // 2400 for the ceiling.
  EXPECT_EQ(world.floorHeight[1], 600);
  EXPECT_EQ(world.ceilingHeight, 2400);
  EXPECT_EQ(world.wallCount[1], 2);
  EXPECT_TRUE(testing::sameWall(world.walls[1][1], Wall{100, 50, 0.25f, -3.5f, 0}));
  EXPECT_TRUE(testing::sameWall(world.walls[1][2], Wall{-7, 7, -2.0f, 1e6f, 5}));
  EXPECT_TRUE(testing::sameWall(world.walls[1][0], Wall{}));
  const Viewer& v = world.viewer;
  EXPECT_EQ(v.angle, 640);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.previousX, 2.5f);
  EXPECT_EQ(v.y, 3.5f);
  EXPECT_EQ(v.previousY, 4.5f);
  EXPECT_EQ(v.sector, 1);
}

// Floors are scaled by 200 and the ceiling by 800, both keeping the low 16
// bits; the stored height is compared with the already scaled ceiling.
TEST_F(Loader, HeightsAndCeiling) {
  struct Case {
    std::vector<int> heights;
    std::vector<int> floors;
    int ceiling;
  };
  // In the first case 2 > 0 sets the ceiling to 1600; then 5 and 3 are compared with 1600, not
  // with 2, so the higher sector does not raise it. For 41, 41 * 800 = 32800 wraps to -32736,
  // which lets the following 1 win and set 800. Negative heights never exceed the starting 0.
  const Case cases[] = {
      {{0, 2, 5, 3}, {0, 400, 1000, 600}, 1600},
      {{40}, {8000}, 32000},
      {{41}, {8200}, -32736},
      {{41, 1}, {8200, 200}, 800},  // 1 > -32736
      {{163}, {32600}, -672},
      {{164}, {-32736}, 128},
      {{-1, -164}, {-200, 32736}, 0},
      {{32767}, {-200}, -800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heights.front());
    WorldFileBytes file;
    file.magic().i16(static_cast<int>(c.heights.size()));
    for (int h : c.heights) file.sector(h, 0);
    file.i16(0).viewer(0, 0, 0, 0, 0, 1);
    ASSERT_EQ(read(file), WorldLoadVerdict::Loaded);
    for (size_t i = 0; i < c.floors.size(); ++i) EXPECT_EQ(world.floorHeight[i + 1], c.floors[i]);
    EXPECT_EQ(world.ceilingHeight, c.ceiling);
  }
}

TEST_F(Loader, CountsDecideWhatIsRead) {
  // Two item records (24 bytes) are skipped; a negative count reads no records.
  WorldFileBytes items;
  // The filler would end up in the viewer if the skip were not exactly 12 bytes per item.
  items.magic().i16(0).i16(2).fill(24, 0x7F).viewer(320, 8, 8, 9, 9, 4);
  ASSERT_EQ(read(items), WorldLoadVerdict::Loaded);
  EXPECT_EQ(world.viewer.angle, 320);
  EXPECT_EQ(world.viewer.sector, 4);

  WorldFileBytes negative;
  negative.magic().i16(2).sector(1, -4).sector(2, 1).wall(1, 2, 3, 4, 0);
  negative.i16(-3).viewer(7, 0, 0, 0, 0, 2);
  ASSERT_EQ(read(negative), WorldLoadVerdict::Loaded);
  // The negative count is stored as it stands, and the next sector's header follows directly, as
  // the wall found in sector 2 confirms. Code that walks the walls must therefore cope with counts
  // below zero.
  EXPECT_EQ(world.wallCount[1], -4);
  EXPECT_TRUE(testing::sameWall(world.walls[2][1], Wall{1, 2, 3, 4, 0}));
  EXPECT_EQ(world.viewer.angle, 7);

  WorldFileBytes noSectors;
  noSectors.magic().i16(-1).i16(0).viewer(9, 0, 0, 0, 0, 3);
  ASSERT_EQ(read(noSectors), WorldLoadVerdict::Loaded);
  EXPECT_EQ(world.sectorCount, -1);
  EXPECT_EQ(world.viewer.angle, 9);
}

TEST_F(Loader, FileCutOffInSecondSectorReadsZeros) {
  // Starting from busy values separates zeros written by the load from entries it never touched.
  world = busyModel();
  WorldFileBytes file;
  file.magic().i16(3).sector(1, 1).wall(1, 2, 3, 4, 0).sector(2, 3).wall(5, 6, 7, 8, 1);
  file.i32(-11).i32(22).fill(10, 0xEE);  // wall 2 of sector 2 stops after its bounds
  ASSERT_EQ(read(file), WorldLoadVerdict::Loaded);

  EXPECT_EQ(world.sectorCount, 3);
  EXPECT_EQ(world.wallCount[2], 3);
  EXPECT_TRUE(testing::sameWall(world.walls[2][1], Wall{5, 6, 7, 8, 1}));
  // The bounds read before the cut are kept, while slope, intercept and neighbour become 0; the
  // filler bytes leave no mark.
  EXPECT_TRUE(testing::sameWall(world.walls[2][2], Wall{-11, 22, 0, 0, 0}));
  EXPECT_TRUE(testing::sameWall(world.walls[2][3], Wall{}));
  // The header of sector 3 lies past the end, so its height and wall count read as zero. With a
  // count of 0 no wall is read, and the old walls stay in place.
  EXPECT_EQ(world.floorHeight[3], 0);
  EXPECT_EQ(world.wallCount[3], 0);
  EXPECT_TRUE(testing::sameWall(world.walls[3][1], busyModel().walls[3][1]));  // not reached
  const Viewer& v = world.viewer;
  EXPECT_EQ(v.angle, 0);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.previousY, 0.0f);
  EXPECT_EQ(v.sector, 0);
}

// A file that would index outside the tables is refused before anything
// reaches the model.
TEST_F(Loader, NumbersOutsideTheTablesAreRefused) {
  auto oneSector = [](int walls) { return WorldFileBytes().magic().i16(1).sector(1, walls); };
  struct Case {
    WorldFileBytes file;
    const char* reason;
  };
  // Limits are checked at each level: sector count, walls per sector, neighbour, viewer angle and
  // viewer sector. The viewer comes last in the file, so those refusals show that the sectors
  // before it were held back until the whole file had passed.
  const Case cases[] = {
      {WorldFileBytes().magic().i16(31), "31 sectors (at most 30)"},
      {WorldFileBytes().magic().i16(37).sector(1, 0), "37 sectors (at most 30)"},
      {WorldFileBytes().magic().i16(2).sector(1, 0).sector(2, 51),
       "sector 2 has 51 walls (at most 50)"},
      {oneSector(32767), "sector 1 has 32767 walls (at most 50)"},
      {oneSector(3).wall(0, 1, 0, 0, 2).wall(0, 1, 0, 0, 0).wall(0, 1, 0, 0, 31),
       "wall 3 of sector 1 names sector 31"},
      {oneSector(1).wall(0, 1, 0, 0, -1), "wall 1 of sector 1 names sector -1"},
      {oneSector(0).i16(0).viewer(1281, 0, 0, 0, 0, 1), "viewer angle 1281 outside 0 to 1280"},
      {oneSector(0).i16(0).viewer(-1, 0, 0, 0, 0, 1), "viewer angle -1 outside 0 to 1280"},
      {oneSector(0).i16(0).viewer(0, 0, 0, 0, 0, 31), "viewer sector 31 outside 0 to 30"},
      {oneSector(0).i16(0).viewer(0, 0, 0, 0, 0, -2), "viewer sector -2 outside 0 to 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    world = busyModel();
    std::string reason;
    EXPECT_EQ(read(c.file, &reason), WorldLoadVerdict::Refused);
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(sameModel(world, keptApartFromCeiling(busyModel())));
  }

  world = busyModel();
  // This is the file whose third wall names sector 31. The player-facing message is the same as
  // for a wrong magic; the detailed reason is not shown.
  cases[4].file.save("world.rvx");
  loadWorld(pc, world, "world.rvx");
  EXPECT_TRUE(sameModel(world, keptApartFromCeiling(busyModel())));
  EXPECT_TRUE(consoleShows("Invalid File Format"));
  // One wait in total: the refusals in the loop above went through readWorldFile and did not
  // block.
  EXPECT_EQ(backend.waits, 1);
}

TEST_F(Loader, EdgesOfTheTablesAreAccepted) {
  // The limits are inclusive: 30 sectors, 50 walls, neighbour 30, angle 1280 and viewer sector 30
  // all load. The first three files end early, so their remaining fields read as zeros, which are
  // valid too.
  const WorldFileBytes files[] = {
      WorldFileBytes().magic().i16(30),  // cut off: thirty empty sectors
      WorldFileBytes().magic().i16(1).sector(0, 50),
      WorldFileBytes().magic().i16(1).sector(0, 2).wall(0, 0, 0, 0, 30).wall(0, 0, 0, 0, 0),
      WorldFileBytes().magic().i16(0).i16(0).viewer(1280, 0, 0, 0, 0, 30),
      WorldFileBytes().magic().i16(0).i16(0).viewer(0, 0, 0, 0, 0, 0),
  };
  for (const WorldFileBytes& file : files) {
    std::string reason;
    EXPECT_EQ(read(file, &reason), WorldLoadVerdict::Loaded) << reason;
  }
  EXPECT_EQ(world.viewer.sector, 0);
}

}  // namespace
}  // namespace torvel
