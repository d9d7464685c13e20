// rvx dump WORLD|SOURCE [--spares]: prints a world file (or the one a source
// compiles to, with the source's names and lines) readably, field by field, as the viewer's
// loader would read it, with what the loader derives and whether it would
// take the file.
#include <cstdio>
#include <string>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "tools/world_input.h"

namespace torvel::rvx {
namespace {

using worldfile::showReal;

// Two uppercase digits a byte with no separators, so the bytes 0A FF give "0AFF"; a count of 0
// gives an empty string. The buffer needs room for two digits and the terminator.
std::string hexBytes(const uint8_t* bytes, size_t count) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

// Both sector and number count from 1, as dump passes them, because they are printed and also used
// to look up the wall's source line in names.
void printWall(const worldfile::RawWall& wall, size_t sector, size_t number, bool spares,
               const worldinput::WorldNames& names) {
  const int s = static_cast<int>(sector), w = static_cast<int>(number);
  std::printf("  wall %zu%s: x %d to %d, slope %s, intercept %s, ", number,
              names.at(names.wallLine(s, w)).c_str(), wall.xMin, wall.xMax,
              showReal(wall.slope).c_str(), showReal(wall.intercept).c_str());
  // A neighbour of 0 means no sector lies behind the wall, which works because sectors are
  // numbered from 1.
  if (wall.neighbour == 0)
    std::printf("solid");
  else
    std::printf("opening to %s", names.sectorShort(wall.neighbour).c_str());
  if (wall.xMin > wall.xMax) std::printf(" (xMin above xMax: never met)");
  std::printf("\n");
  if (spares)
    std::printf("    spare bytes 8-31 %s, 40-57 %s\n",
                hexBytes(wall.spareBounds, sizeof wall.spareBounds).c_str(),
                hexBytes(wall.spareLine, sizeof wall.spareLine).c_str());
}

// Prints in a fixed order: file, magic, sectors with their walls, items, viewer, then what is
// derived from them. A bad magic, a refusal or a truncated file is reported in its place and does
// not stop the rest.
void dump(const std::string& path, const worldfile::WorldFile& world, bool spares,
          const worldinput::WorldNames& names) {
  // For a source, fileSize counts the compiled bytes, not the text of the source.
  if (names.fromSource())
    std::printf("world source: %s, compiled to a world file of %zu bytes\n",
                cli::shownInput(path).c_str(), world.fileSize);
  else
    std::printf("world file: %s (%zu bytes)\n", cli::shownInput(path).c_str(), world.fileSize);
  if (world.magicOk) {
    std::printf("magic: %s\n", worldfile::showMagic(world).c_str());
  } else {
    std::printf(
        "magic: %s, not \"RKv10\": the viewer refuses this file; the rest is shown as "
        "if the magic were right\n",
        worldfile::showMagic(world).c_str());
  }

  std::printf("sectors: %d%s\n", world.sectorCount, world.sectorCount <= 0 ? " (none read)" : "");
  const size_t count = world.sectors.size();
  for (size_t s = 0; s < count; ++s) {
    const worldfile::RawSector& sector = world.sectors[s];
    // One line stands for this sector and all after it, hence the break. With 5 sectors and the
    // third starting past the end, it reads "sectors 3 to 5".
    if (sector.offset >= world.fileSize) {
      if (s + 1 == count)
        std::printf("sector %zu: past the end of the file, floor 0 and no walls\n", s + 1);
      else
        std::printf("sectors %zu to %zu: past the end of the file, floor 0 and no walls\n", s + 1,
                    count);
      break;
    }
    std::printf("%s (byte %zu): stored floor %d, scaled floor %d, %d walls\n",
                names.sector(static_cast<int>(s) + 1).c_str(), sector.offset, sector.storedFloor,
                worldfile::scaledFloor(sector.storedFloor), sector.wallCount);
    // The walls vector can be shorter than wallCount when the file ends inside the sector. With 4
    // walls held and a wallCount of 6, the lines after the loop report walls 5 to 6.
    for (size_t w = 0; w < sector.walls.size(); ++w)
      printWall(sector.walls[w], s + 1, w + 1, spares, names);
    const size_t missing = sector.missingWalls();
    if (missing == 1)
      std::printf("  wall %zu: past the end of the file, all zeros\n", sector.walls.size() + 1);
    else if (missing > 1)
      std::printf("  walls %zu to %d: past the end of the file, all zeros\n",
                  sector.walls.size() + 1, sector.wallCount);
  }

  std::printf("items: %d%s\n", world.itemCount, world.itemCount < 0 ? " (none read)" : "");
  for (size_t i = 0; i < world.items.size(); ++i) {
    const worldfile::RawItem& item = world.items[i];
    std::printf("  item %zu: %d %d %d %d 0x%08X\n", i + 1, item.values[0], item.values[1],
                item.values[2], item.values[3], item.last);
  }
  // The test for a count above 0 must come before the cast: a negative itemCount would turn into a
  // huge size_t and look like missing items.
  if (world.itemCount > 0 && world.items.size() < static_cast<size_t>(world.itemCount))
    std::printf("  items %zu to %d: past the end of the file, all zeros\n", world.items.size() + 1,
                world.itemCount);

  const worldfile::RawViewer& v = world.viewer;
  std::printf("viewer%s (byte %zu): angle %d, x %s, y %s, previousX %s, previousY %s, %s\n",
              names.at(names.viewerLine()).c_str(), v.offset, v.angle, showReal(v.x).c_str(),
              showReal(v.y).c_str(), showReal(v.previousX).c_str(), showReal(v.previousY).c_str(),
              names.sectorShort(v.sector).c_str());

  // The deriving sector is numbered from 1, and 0 means that none raised the ceiling. That case
  // has to be split off first, since sector - 1 is used as an index below.
  const worldfile::CeilingDerivation ceiling = worldfile::deriveCeiling(world);
  if (ceiling.sector == 0)
    std::printf("ceilingHeight: 0 (no stored floor above 0)\n");
  else
    std::printf("ceilingHeight: %d (set by the stored floor %d of %s)\n", ceiling.ceilingHeight,
                world.sectors[ceiling.sector - 1].storedFloor,
                names.sectorShort(ceiling.sector).c_str());

  // An empty list means the loader accepts the file; otherwise every reason is printed on one
  // line, separated by "; ".
  const std::vector<std::string> refusals = worldfile::loaderRefusals(world);
  if (refusals.empty()) {
    std::printf("loader: takes the file\n");
  } else {
    std::string joined;
    for (const std::string& r : refusals) joined += (joined.empty() ? "" : "; ") + r;
    std::printf("loader: refuses the file: %s\n", joined.c_str());
  }

  // Here endOffset is where the counts put the end of the viewer block, so it lies beyond fileSize
  // in a truncated file and before it when bytes trail.
  if (world.truncated)
    std::printf(
        "end: the file ends %s, at byte %zu of the %zu its counts call for; the rest "
        "reads as zeros\n",
        world.endedIn.c_str(), world.fileSize, world.endOffset);
  else if (world.trailingBytes > 0)
    std::printf("end: the viewer block ends at byte %zu; the %zu bytes after it are ignored\n",
                world.endOffset, world.trailingBytes);
  else
    std::printf("end: the viewer block ends at byte %zu, the end of the file\n", world.endOffset);
}

}  // namespace

// Returns 0 even for a file the loader would refuse, because the refusal is part of the printed
// answer; cmdCheck, in contrast, returns 1 when it finds problems.
int cmdDump(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {}, {"--spares"});
  // Has to run before positional[0] is read, which relies on there being a WORLD argument.
  cli::expectPositional(args, "dump", {"WORLD"});
  const std::string& path = args.positional[0];
  const worldinput::WorldInput input = worldinput::readWorldInput(path);
  const worldfile::WorldFile world = worldfile::parseWorldBytes(input.bytes);
  dump(path, world, args.has("--spares"), input.names);
  return 0;
}

}  // namespace torvel::rvx
