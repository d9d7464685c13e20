/*
 * Reads the bytes of a world file into plain records, works out what follows from them, and tests
 * points against a sector's outline. parseWorldBytes refuses nothing: a Cursor walks the bytes
 * once, front to back, supplies zeros past the end and notes where the file ran out.
 * loaderRefusals then judges the parsed result separately, so that even a damaged file can be
 * shown. Fields must be read in the order in which they are stored, because the Cursor's position
 * is the only thing that says which field comes next.
 */
#include "tools/world_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "tools/cli.h"
#include "world/world_model.h"

namespace torvel::worldfile {
namespace {

// "wall 3 of sector 2 (bytes 191 to 250)": a record and where it lies.
std::string describeRecord(const std::string& what, size_t start, size_t size) {
  return what + " (bytes " + std::to_string(start) + " to " + std::to_string(start + size - 1) +
         ")";
}

// Reads little-endian fields front to back, record by record; past the end
// every byte is zero. The first read that comes up short records where the
// file ended: inside the record being read, or before it when the file ends
// at or before its first byte.
class Cursor {
 public:
  Cursor(const std::vector<uint8_t>& bytes, WorldFile& world) : bytes_(bytes), world_(world) {}

  size_t position() const { return pos_; }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  // Moves on without reading, so the position may lie far past the end. Offsets of later records
  // then come out as if the skipped ones were there.
  void skipVirtually(size_t count) { pos_ += count; }

  // The fields read next make up the record `what` of `size` bytes.
  void beginRecord(const std::string& what, size_t size) {
    // Must be called before the fields of a record are read: the start is taken from the current
    // position, and read() uses name, start and size to say where a short file ended.
    recordName_ = what;
    recordStart_ = pos_;
    recordSize_ = size;
  }

  void read(uint8_t* out, size_t count) {
    // Only the first short read is noted; later ones would merely repeat that the file is over and
    // overwrite the useful place.
    if (pos_ + count > bytes_.size() && !world_.truncated) {
      world_.truncated = true;
      world_.endedIn = (bytes_.size() > recordStart_ ? "inside " : "before ") +
                       describeRecord(recordName_, recordStart_, recordSize_);
    }
    for (size_t i = 0; i < count; ++i) {
      size_t at = pos_ + i;
      out[i] = at < bytes_.size() ? bytes_[at] : 0;
    }
    pos_ += count;
  }
  // Takes at most 4 bytes, the size of the buffer, lowest first: 34 12 in hexadecimal gives
  // 0x1234.
  uint32_t little(size_t count) {
    uint8_t b[4] = {};
    read(b, count);
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(static_cast<uint16_t>(little(2))); }
  int32_t i32() { return static_cast<int32_t>(little(4)); }
  float f32() {
    // The four bytes are the float's bit pattern, so they are copied over, not converted as a
    // number.
    uint32_t bits = little(4);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  WorldFile& world_;
  size_t pos_ = 0;
  std::string recordName_;
  size_t recordStart_ = 0;
  size_t recordSize_ = 0;
};

// Keeps the low 16 bits of the product, as 16-bit arithmetic does. Working unsigned avoids signed
// overflow and gives the same bits: -3 times 4 is 65533 * 4 = 262132, whose low 16 bits are 65524,
// read back as -12. A product too large wraps: 20000 times 2 gives -25536.
int16_t wrappingProduct(int16_t value, uint16_t factor) {
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(value)) * factor;
  return static_cast<int16_t>(static_cast<uint16_t>(product));
}

std::string n(long long v) {
  return std::to_string(v);
}

}  // namespace

WorldFile parseWorldBytes(const std::vector<uint8_t>& bytes) {
  WorldFile world;
  world.fileSize = bytes.size();
  Cursor in(bytes, world);

  in.beginRecord("the magic", kMagicBytes);
  in.read(world.magic, kMagicBytes);
  world.magicBytesRead = bytes.size() < kMagicBytes ? bytes.size() : kMagicBytes;
  // A file too short for the magic fails here whatever its zero-filled rest compares to.
  world.magicOk = std::memcmp(world.magic, kMagic, kMagicBytes) == 0 && !world.truncated;

  in.beginRecord("the sector count", 2);
  world.sectorCount = in.i16();
  // A count of zero or less leaves no sectors, and reading goes straight on to the item count.
  if (world.sectorCount > 0) world.sectors.resize(static_cast<size_t>(world.sectorCount));
  for (size_t s = 0; s < world.sectors.size(); ++s) {
    RawSector& sector = world.sectors[s];
    const std::string name = "sector " + n(static_cast<long long>(s) + 1);
    sector.offset = in.position();
    in.beginRecord("the floor and wall count of " + name, 4);
    sector.storedFloor = in.i16();
    sector.wallCount = in.i16();
    for (int w = 1; w <= sector.wallCount; ++w) {
      const std::string what = "wall " + n(w) + " of " + name;
      // Stops at the end of the file, so that a large count in a short file does not fill memory
      // with zero records. wallCount keeps the stored number, so walls.size() can be smaller;
      // loops over the walls must use the latter.
      if (in.atEnd()) {
        // The rest of this sector's walls read as zeros; they are not kept.
        if (!world.truncated) {
          world.truncated = true;
          world.endedIn = "before " + describeRecord(what, in.position(), kWallRecordBytes);
        }
        // The position must still pass the walls that were not read. With 5 walls and the end met
        // at w = 3, it moves 5 - 3 + 1 = 3 records on.
        in.skipVirtually(static_cast<size_t>(sector.wallCount - w + 1) * kWallRecordBytes);
        break;
      }
      RawWall wall;
      wall.offset = in.position();
      in.beginRecord(what, kWallRecordBytes);
      wall.xMin = in.i32();
      wall.xMax = in.i32();
      in.read(wall.spareBounds, sizeof wall.spareBounds);
      wall.slope = in.f32();
      wall.intercept = in.f32();
      in.read(wall.spareLine, sizeof wall.spareLine);
      wall.neighbour = in.i16();
      sector.walls.push_back(wall);
    }
  }

  in.beginRecord("the item count", 2);
  world.itemCount = in.i16();
  for (int i = 1; i <= world.itemCount; ++i) {
    const std::string what = "item " + n(i);
    if (in.atEnd()) {
      if (!world.truncated) {
        world.truncated = true;
        world.endedIn = "before " + describeRecord(what, in.position(), kItemRecordBytes);
      }
      // Same rule as for the walls: the viewer block's offset has to count the items that were not
      // read.
      in.skipVirtually(static_cast<size_t>(world.itemCount - i + 1) * kItemRecordBytes);
      break;
    }
    RawItem item;
    item.offset = in.position();
    in.beginRecord(what, kItemRecordBytes);
    for (int16_t& v : item.values) v = in.i16();
    item.last = in.little(4);
    world.items.push_back(item);
  }

  RawViewer& viewer = world.viewer;
  viewer.offset = in.position();
  in.beginRecord("the viewer block", kViewerBytes);
  viewer.angle = in.i16();
  viewer.x = in.f32();
  viewer.previousX = in.f32();
  viewer.y = in.f32();
  viewer.previousY = in.f32();
  viewer.sector = in.i16();
  world.endOffset = in.position();
  // endOffset can exceed the file's size when the file is cut short; the comparison keeps the
  // unsigned subtraction from wrapping to a huge number.
  world.trailingBytes = bytes.size() > world.endOffset ? bytes.size() - world.endOffset : 0;
  return world;
}

WorldFile readWorldFile(const std::string& path) {
  return parseWorldBytes(cli::readInput(path, fileio::kAnyWorldFile));
}

int16_t scaledFloor(int16_t stored) {
  return wrappingProduct(stored, worldformat::kFloorScale);
}

CeilingDerivation deriveCeiling(const WorldFile& world) {
  CeilingDerivation result;
  for (size_t s = 0; s < world.sectors.size(); ++s) {
    const int16_t h = world.sectors[s].storedFloor;
    // Compares a stored floor with a height that is already scaled, so the result depends on the
    // order of the sectors and need not come from the highest floor. Once the height is 20, a
    // later floor of 15 changes nothing; a floor of 21 would replace it with 21 times the scale.
    if (h > result.ceilingHeight) {
      result.ceilingHeight = wrappingProduct(h, worldformat::kCeilingScale);
      result.sector = static_cast<int>(s) + 1;
    }
  }
  return result;
}

// Lists every reason found, not just the first; an empty list means that none of these tests
// failed. The one early return is for the magic.
std::vector<std::string> loaderRefusals(const WorldFile& world) {
  std::vector<std::string> out;
  if (!world.magicOk) {
    out.push_back("the magic is " + showMagic(world) + ", not \"RKv10\"");
    return out;  // the loader reads nothing after a wrong magic
  }
  if (world.sectorCount > kMaxSectors)
    out.push_back(n(world.sectorCount) + " sectors (at most " + n(kMaxSectors) + ")");
  for (size_t s = 0; s < world.sectors.size(); ++s) {
    const RawSector& sector = world.sectors[s];
    const long long number = static_cast<long long>(s) + 1;
    if (sector.wallCount > kMaxWalls)
      out.push_back("sector " + n(number) + " has " + n(sector.wallCount) + " walls (at most " +
                    n(kMaxWalls) + ")");
    for (size_t w = 0; w < sector.walls.size(); ++w) {
      const int16_t neighbour = sector.walls[w].neighbour;
      // The bound is the fixed kMaxSectors, not the file's own sectorCount, so a wall naming a
      // sector the file does not hold is not listed here. 0 is accepted.
      if (neighbour < 0 || neighbour > kMaxSectors)
        out.push_back("wall " + n(static_cast<long long>(w) + 1) + " of sector " + n(number) +
                      " names sector " + n(neighbour) + " (0 to " + n(kMaxSectors) + ")");
    }
  }
  if (world.viewer.angle < 0 || world.viewer.angle > 1280)
    out.push_back("viewer angle " + n(world.viewer.angle) + " (0 to 1280)");
  if (world.viewer.sector < 0 || world.viewer.sector > kMaxSectors)
    out.push_back("viewer sector " + n(world.viewer.sector) + " (0 to " + n(kMaxSectors) + ")");
  return out;
}

// Shows only the bytes the file really had. Quotes, backslashes and unprintable bytes become \x
// and two digits, a newline for instance \x0A, so the quoted text can be read in one way only.
std::string showMagic(const WorldFile& world) {
  std::string out = "\"";
  for (size_t i = 0; i < world.magicBytesRead; ++i) {
    const uint8_t c = world.magic[i];
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Nine significant digits are enough to get the same float back when the text is read: the float
// nearest 0.1 shows as 0.100000001.
std::string showReal(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  return buf;
}

// A wall is stored as a line and its range of x, so the ends are computed: slope 0.5 and intercept
// 10 over x 0 to 20 give (0, 10) and (20, 20). A slope or intercept that is not finite carries
// through; callers must test for it.
WallEnds wallEnds(const RawWall& wall) {
  const double m = wall.slope;
  const double b = wall.intercept;
  const double x1 = wall.xMin;
  const double x2 = wall.xMax;
  return {x1, m * x1 + b, x2, m * x2 + b};
}

bool outlineHolds(const std::vector<WallEnds>& walls, double x, double y) {
  // Even-odd count of the walls crossed by a ray from (x, y). Where two walls
  // meet, their ends computed from single-precision lines differ by a hair, so
  // a ray through the corner could cross both or neither; the ray is sent in
  // the direction, of a few dozen, that passes farthest from every wall end.
  constexpr int kDirections = 64;
  double bestClearance = -1.0;
  double dirX = 1.0, dirY = 0.0;
  for (int k = 0; k < kDirections; ++k) {
    // The fraction added to k keeps the directions off the axes; the first points at about 2.1
    // degrees.
    const double angle = (k + 0.3819660113) * 6.283185307179586 / kDirections;
    const double cx = std::cos(angle), cy = std::sin(angle);
    double clearance = HUGE_VAL;
    for (const WallEnds& e : walls) {
      for (const auto& [ex, ey] : {std::pair{e.x1, e.y1}, std::pair{e.x2, e.y2}}) {
        const double ahead = (ex - x) * cx + (ey - y) * cy;
        // An end behind the point cannot be met by the ray, so it does not count against the
        // direction.
        if (ahead <= 0.0) continue;
        // With a direction of length 1, this cross product is the distance of the wall end from
        // the ray's line.
        clearance = std::min(clearance, std::fabs((ex - x) * cy - (ey - y) * cx));
      }
    }
    if (clearance > bestClearance) {
      bestClearance = clearance;
      dirX = cx;
      dirY = cy;
    }
  }
  bool inside = false;
  for (const WallEnds& e : walls) {
    // Where the wall's segment crosses the ray's line: s along the segment,
    // t along the ray.
    const double sx = e.x2 - e.x1, sy = e.y2 - e.y1;
    const double denom = sx * dirY - sy * dirX;
    // The wall runs along the ray's direction or has no length, so there is no single crossing to
    // solve for.
    if (denom == 0.0) continue;
    const double s = ((x - e.x1) * dirY - (y - e.y1) * dirX) / denom;
    const double t = ((x - e.x1) * sy - (y - e.y1) * sx) / denom;
    // One end of the segment counts and the other does not. For a diamond with corners 10 from the
    // origin, the ray from (0, 0) crosses one wall and gives true; from (20, 0) it crosses none or
    // two and gives false.
    if (s >= 0.0 && s < 1.0 && t > 0.0) inside = !inside;
  }
  return inside;
}

bool insideSector(const RawSector& sector, double x, double y) {
  std::vector<WallEnds> walls;
  for (const RawWall& wall : sector.walls) {
    const WallEnds e = wallEnds(wall);
    if (!std::isfinite(e.y1) || !std::isfinite(e.y2)) continue;
    walls.push_back(e);
  }
  return outlineHolds(walls, x, y);
}

}  // namespace torvel::worldfile
