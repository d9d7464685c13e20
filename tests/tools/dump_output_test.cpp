/*
 * Builds world files in memory, runs the dump command on each from a scratch folder and looks for
 * expected lines in the printed text. The byte offsets in those lines follow from the record
 * sizes: 7 bytes of header, 4 a sector, 60 a wall, 2 for the item count, 12 an item and 20 for the
 * viewer. Cut or malformed worlds must still dump with status 0; a missing file must fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/world_bytes.h"
#include "tools/commands.h"

namespace torvel {
namespace {

using testing::runCommand;
using testing::Scratch;
using testing::twoRooms;
using testing::WorldSpec;

// Demands status 0 for each world passed in, even one the loader would refuse, since the dump
// reports such faults in its text.
std::string dumpOf(const std::vector<uint8_t>& bytes) {
  Scratch scratch;
  const testing::CommandResult r = runCommand(rvx::cmdDump, {scratch.write("w.rvx", bytes)});
  EXPECT_EQ(r.status, 0) << r.failure;
  return r.out;
}

// The newlines on both sides make each entry match a whole line, so a longer line containing it
// does not count. Order is not checked.
void expectLines(const std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << line << "\nin:\n" << out;
}

TEST(DumpOutput, ShowsEveryRecordAndWhatTheLoaderDerives) {
  WorldSpec w = twoRooms();
  w.sectors[0].walls[0].slope = 0.1f;  // shown with enough digits to tell singles apart
  // One item takes 12 bytes, which moves the viewer from byte 377 to 389.
  w.items.push_back({{1, -2, 3, 4}, 0xDEADBEEF});
  w.angle = 1280;
  expectLines(dumpOf(testing::worldBytes(w)),
              {
                  "magic: \"RKv10\"",
                  "sectors: 2",
                  "sector 1 (byte 7): stored floor 0, scaled floor 0, 3 walls",
                  "  wall 1: x 0 to 100, slope 0.100000001, intercept 0, solid",
                  "  wall 3: x 0 to 200, slope 0, intercept 0, opening to sector 2",
                  "sector 2 (byte 191): stored floor 2, scaled floor 400, 3 walls",
                  "  wall 1: x 100 to 200, slope 0.5, intercept -100, solid",
                  "items: 1",
                  "  item 1: 1 -2 3 4 0xDEADBEEF",
                  "viewer (byte 389): angle 1280, x 100, y 20, previousX 100, previousY 20, "
                  "sector 1",
                  "ceilingHeight: 1600 (set by the stored floor 2 of sector 2)",
                  "loader: takes the file",
                  "end: the viewer block ends at byte 409, the end of the file",
              });
}

// Only the first positive stored floor sets the ceiling, and later ones only
// when they exceed the already scaled value; heights wrap in 16 bits.
TEST(DumpOutput, CeilingAndScalingFollowTheLoader) {
  WorldSpec w;
  // Without walls a sector is 4 bytes, so sector 3 starts at 7 + 2 * 4 = 15.
  for (int16_t h : {0, 2, 5, 3, 164}) w.sectors.push_back({h, {}, {}});
  const std::string out = dumpOf(testing::worldBytes(w));
  // Floors scale by 200: 164 gives 32800, which wraps to -32736. The ceiling is 2 * 800 = 1600,
  // and neither 5 nor 164 exceeds that.
  expectLines(out, {"sector 3 (byte 15): stored floor 5, scaled floor 1000, 0 walls",
                    "sector 5 (byte 23): stored floor 164, scaled floor -32736, 0 walls",
                    "ceilingHeight: 1600 (set by the stored floor 2 of sector 2)"});
}

TEST(DumpOutput, CutOffFileShowsWhereItEnded) {
  std::vector<uint8_t> bytes = testing::worldBytes(twoRooms());
  // Leaves 5 of the 60 bytes of the wall at byte 195: the whole first x (100) and the low byte of
  // the second, which is enough for 200. Slope and intercept, 0.5 and -100 in the full file, read
  // as 0.
  bytes.resize(200);
  expectLines(dumpOf(bytes),
              {"  wall 1: x 100 to 200, slope 0, intercept 0, solid",
               "  walls 2 to 3: past the end of the file, all zeros",
               "viewer (byte 377): angle 0, x 0, y 0, previousX 0, previousY 0, sector 0",
               "end: the file ends inside wall 1 of sector 2 (bytes 195 to 254), at byte 200 of "
               "the 397 its counts call for; the rest reads as zeros"});
}

TEST(DumpOutput, HostileFilesAreStillShown) {
  WorldSpec w = twoRooms();
  // Still five bytes, so every later offset stays the same.
  w.magic = "RKv1\x01";
  w.sectorCount = 32767;  // the file holds two; the item count and viewer read as sectors 3, 4
  w.sectors[1].walls[0].neighbour = -3;
  const std::string out = dumpOf(testing::worldBytes(w));
  // Sector 4 starts at byte 379, on the viewer's x: 100.0f is the bytes 00 00 C8 42, read as floor
  // 0 and 0x42C8 = 17096 walls.
  expectLines(out, {"sector 2 (byte 191): stored floor 2, scaled floor 400, 3 walls",
                    "sector 4 (byte 379): stored floor 0, scaled floor 0, 17096 walls",
                    "  walls 2 to 17096: past the end of the file, all zeros",
                    "sectors 5 to 32767: past the end of the file, floor 0 and no walls"});
  EXPECT_NE(out.find("magic: \"RKv1\\x01\", not \"RKv10\": the viewer refuses this file"),
            std::string::npos)
      << out;

  // With the magic valid again, the loader line must list the count, neighbour and wall faults
  // together.
  w.magic = "RKv10";
  EXPECT_NE(dumpOf(testing::worldBytes(w))
                .find("\nloader: refuses the file: 32767 sectors (at most 30); wall 1 of sector 2 "
                      "names sector -3 (0 to 30); sector 4 has 17096 walls (at most 50)\n"),
            std::string::npos);

  // Nothing but a part of the magic.
  expectLines(dumpOf({'R', 'K'}), {"sectors: 0 (none read)"});
}

TEST(DumpOutput, MissingFileFailsWithoutCreatingIt) {
  Scratch scratch;
  const std::string path = scratch.path("absent.rvx");
  const testing::CommandResult r = runCommand(rvx::cmdDump, {path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.failure.find("absent.rvx"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace torvel
