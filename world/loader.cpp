// The world file loader. The file is read front to back into a staged copy of
// the model; the copy replaces the model only when every count and index in
// the file lies within the model's tables, so a refused file changes nothing
// (ceilingHeight aside, which every load attempt resets to 0).
#include "world/loader.h"

#include <cstring>

#include "world/world_format.h"

namespace torvel {
namespace {

namespace format = worldformat;

// Keeps the low 16 bits of a product as a signed value, the way the file's
// heights are scaled.
int16_t wrappingProduct(int16_t value, uint16_t factor) {
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(value)) * factor;
  return static_cast<int16_t>(static_cast<uint16_t>(product));
}

bool isNullName(const char* name) {
  const char* const null = "NULL";
  for (int i = 0; i < 4; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != null[i]) return false;
  }
  return name[4] == '\0';
}

void skipBytes(Pc& pc, DataFile& file, int count) {
  uint8_t scratch[32];
  while (count > 0) {
    const int n =
        count < static_cast<int>(sizeof scratch) ? count : static_cast<int>(sizeof scratch);
    readBytes(pc, file, scratch, static_cast<size_t>(n));
    count -= n;
  }
}

void setReason(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

void readWall(Pc& pc, DataFile& file, Wall& wall) {
  wall.xMin = readInt32(pc, file);
  wall.xMax = readInt32(pc, file);
  skipBytes(pc, file, static_cast<int>(format::kWallSpareAfterBounds));
  wall.slope = readSingle(pc, file);
  wall.intercept = readSingle(pc, file);
  skipBytes(pc, file, static_cast<int>(format::kWallSpareAfterLine));
  wall.neighbour = readInt16(pc, file);
}

// Reads the sectors, items and viewer that follow the magic into `staged`.
// Returns false, with a reason, at the first number outside the tables.
bool readBody(Pc& pc, DataFile& file, WorldModel& staged, std::string* reason) {
  const int16_t sectors = readInt16(pc, file);
  if (sectors > kMaxSectors) {
    setReason(reason,
              std::to_string(sectors) + " sectors (at most " + std::to_string(kMaxSectors) + ")");
    return false;
  }
  staged.sectorCount = sectors;
  for (int s = 1; s <= sectors; ++s) {
    const int16_t height = readInt16(pc, file);
    // The stored height is compared with the already scaled ceiling value.
    if (height > staged.ceilingHeight)
      staged.ceilingHeight = wrappingProduct(height, format::kCeilingScale);
    staged.floorHeight[s] = wrappingProduct(height, format::kFloorScale);
    const int16_t walls = readInt16(pc, file);
    if (walls > kMaxWalls) {
      setReason(reason, "sector " + std::to_string(s) + " has " + std::to_string(walls) +
                            " walls (at most " + std::to_string(kMaxWalls) + ")");
      return false;
    }
    staged.wallCount[s] = walls;
    for (int w = 1; w <= walls; ++w) {
      Wall& wall = staged.walls[s][w];
      readWall(pc, file, wall);
      if (wall.neighbour < 0 || wall.neighbour > kMaxSectors) {
        setReason(reason, "wall " + std::to_string(w) + " of sector " + std::to_string(s) +
                              " names sector " + std::to_string(wall.neighbour));
        return false;
      }
    }
  }

  const int16_t items = readInt16(pc, file);
  for (int i = 0; i < items; ++i) skipBytes(pc, file, static_cast<int>(format::kItemRecordBytes));

  Viewer& viewer = staged.viewer;
  viewer.angle = readInt16(pc, file);
  viewer.x = readSingle(pc, file);
  viewer.previousX = readSingle(pc, file);
  viewer.y = readSingle(pc, file);
  viewer.previousY = readSingle(pc, file);
  viewer.sector = readInt16(pc, file);
  if (viewer.angle < 0 || viewer.angle > format::kMaxAngle) {
    setReason(reason, "viewer angle " + std::to_string(viewer.angle) + " outside 0 to " +
                          std::to_string(format::kMaxAngle));
    return false;
  }
  if (viewer.sector < 0 || viewer.sector > kMaxSectors) {
    setReason(reason, "viewer sector " + std::to_string(viewer.sector) + " outside 0 to " +
                          std::to_string(kMaxSectors));
    return false;
  }
  return true;
}

// Everything up to the refusal's message: leaves `file` open (opened is set)
// so that the caller decides when to close it.
WorldLoadVerdict readWorld(Pc& pc, WorldModel& world, const char* name, std::string* reason,
                           DataFile& file, bool& opened) {
  opened = false;
  clearScreen(pc);
  world.ceilingHeight = 0;
  if (name == nullptr) {
    setReason(reason, "no file name");
    return WorldLoadVerdict::Refused;
  }
  if (isNullName(name)) return WorldLoadVerdict::Skipped;

  file = openDataFile(pc, name);
  opened = true;
  uint8_t magic[format::kMagicBytes];
  readBytes(pc, file, magic, sizeof magic);
  if (std::memcmp(magic, format::kMagic, format::kMagicBytes) != 0) {
    setReason(reason, "wrong magic");
    return WorldLoadVerdict::Refused;
  }

  // Loading overwrites in place and clears nothing, so the staged copy starts
  // as the current model.
  WorldModel staged = world;
  if (!readBody(pc, file, staged, reason)) return WorldLoadVerdict::Refused;
  world = staged;
  return WorldLoadVerdict::Loaded;
}

}  // namespace

WorldLoadVerdict readWorldFile(Pc& pc, WorldModel& world, const char* name, std::string* reason) {
  DataFile file;
  bool opened = false;
  const WorldLoadVerdict verdict = readWorld(pc, world, name, reason, file, opened);
  if (opened) closeDataFile(pc, file);
  return verdict;
}

void loadWorld(Pc& pc, WorldModel& world, const char* name) {
  DataFile file;
  bool opened = false;
  const WorldLoadVerdict verdict = readWorld(pc, world, name, nullptr, file, opened);
  if (verdict == WorldLoadVerdict::Refused) printLine(pc, "Invalid File Format");
  if (opened) closeDataFile(pc, file);
  if (verdict == WorldLoadVerdict::Refused) waitForKeyPress(pc);
}

}  // namespace torvel
