// The wide caster against renderFrame, on every path of kCasterPaths (a path
// this processor lacks is reported as skipped) and on the plain vectors the
// page would run: random views of the demo world and of generated worlds (convex rooms,
// open sides, openings that loop, NaN and huge numbers), every quality,
// frames in a row with the hit record carried over. Screen, hit record and
// eye height must match to the byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "tests/support/demo_views.h"
#include "tests/support/projection_cases.h"
#include "tests/support/test_names.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

#if defined(__SANITIZE_ADDRESS__)
#define TORVEL_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEL_UNDER_SANITIZER 1
#endif
#endif

namespace torvel {
namespace lanes {
// The plain vectors' variant (plain_caster.cpp).
bool castFramePlain(const FrameJob& job);
void projectRowsPlain(const float*, const float*, int32_t*, int);
}  // namespace lanes
namespace {

#if defined(TORVEL_UNDER_SANITIZER)
constexpr int kScale = 4;  // the sanitizers make every frame many times slower
#else
constexpr int kScale = 1;
#endif

// The wide caster's paths, and the plain vectors the page would run (as the
// baseline path, built without the processor's intrinsics).
struct WidePath {
  const CasterPath* path;
  bool plain;
};
void PrintTo(const WidePath& p, std::ostream* os) {
  *os << (p.plain ? "plain" : p.path->name);
}
std::vector<WidePath> widePaths() {
  std::vector<WidePath> paths;
  for (const CasterPath& p : kCasterPaths)
    if (p.cast != nullptr) paths.push_back({&p, false});
  paths.push_back({casterPathNamed("baseline"), true});
  return paths;
}
std::string widePathName(const ::testing::TestParamInfo<WidePath>& param) {
  return testnames::caseName(param.index, param.param.plain ? "plain" : param.param.path->name);
}

// Two machines side by side: the reference and the wide caster on one path.
struct Pair {
  VirtualClock clock;
  NullBackend backend;
  std::unique_ptr<Pc> refPc = std::make_unique<Pc>(clock, &backend);
  std::unique_ptr<Pc> widePc = std::make_unique<Pc>(clock, &backend);
  std::unique_ptr<WorldModel> refWorld = std::make_unique<WorldModel>();
  std::unique_ptr<WorldModel> wideWorld = std::make_unique<WorldModel>();
  Caster refCaster;
  Caster wideCaster;
  std::vector<uint8_t> refScreen = std::vector<uint8_t>(kScreenWidth * kScreenHeight);
  std::vector<uint8_t> wideScreen = std::vector<uint8_t>(kScreenWidth * kScreenHeight);
  int frames = 0;

  bool plain = false;

  explicit Pair(WidePath path) : plain(path.plain) {
    setDisplayMode(*refPc, DisplayMode::Graphics320x200);
    setDisplayMode(*widePc, DisplayMode::Graphics320x200);
    wideCaster.path = path.path;
  }

  // What the wide side counted of its path's frames.
  const CasterCounts& counts() const {
    return wideCaster.counts[casterPathIndex(*wideCaster.path)];
  }

  void setWorld(const WorldModel& world) {
    *refWorld = world;
    *wideWorld = world;
  }
  void setHits(const int16_t (&hits)[321]) {
    std::memcpy(refCaster.columnHitWall, hits, sizeof hits);
    std::memcpy(wideCaster.columnHitWall, hits, sizeof hits);
  }

  // One frame on both, over screens of index 255, which neither paints.
  ::testing::AssertionResult frame(const AngleTables& tables, int16_t quality) {
    ++frames;
    fillBox(*refPc, 0, 0, 319, 199, 255);
    fillBox(*widePc, 0, 0, 319, 199, 255);
    renderFrame(*refPc, *refWorld, tables, refCaster, quality);
    if (plain)
      renderFrameWith(*widePc, *wideWorld, tables, wideCaster, quality, lanes::castFramePlain);
    else
      renderFrameWide(*widePc, *wideWorld, tables, wideCaster, quality);
    copyScreenRows(*refPc, refScreen.data());
    copyScreenRows(*widePc, wideScreen.data());
    const Viewer& v = refWorld->viewer;
    auto where = [&] {
      return ::testing::Message() << " (" << (plain ? "plain" : wideCaster.path->name)
                                  << ", quality " << quality << ", viewer " << v.x << " " << v.y
                                  << " angle " << v.angle << " sector " << v.sector << ")";
    };
    for (size_t i = 0; i < refScreen.size(); ++i) {
      if (refScreen[i] != wideScreen[i])
        return ::testing::AssertionFailure()
               << "pixel " << i % kScreenWidth << "," << i / kScreenWidth << ": "
               << int{refScreen[i]} << " against " << int{wideScreen[i]} << where();
    }
    for (int s = 0; s < 321; ++s) {
      if (refCaster.columnHitWall[s] != wideCaster.columnHitWall[s])
        return ::testing::AssertionFailure()
               << "hit record slot " << s << ": " << refCaster.columnHitWall[s] << " against "
               << wideCaster.columnHitWall[s] << where();
    }
    if (refWorld->viewer.eyeHeight != wideWorld->viewer.eyeHeight)
      return ::testing::AssertionFailure() << "eye height" << where();
    return ::testing::AssertionSuccess();
  }

  void setViewer(const Viewer& viewer) {
    refWorld->viewer = viewer;
    wideWorld->viewer = viewer;
  }
};

struct WideCasterTest : ::testing::TestWithParam<WidePath> {
  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  std::mt19937 random{20261224};
  void SetUp() override {
    const CasterPath& path = *GetParam().path;
    if (!casterPathRuns(path))
      GTEST_SKIP() << "the " << path.name << " path needs " << path.needs
                   << ", which this processor lacks";
    buildTables(*tables);
  }

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  float real(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  }
  bool chance(int percent) { return uniform(0, 99) < percent; }
};

TEST(CasterPathsTest, EveryPathIsNamedOnceAndTheDefaultRuns) {
  ASSERT_GE(kCasterPathCount, 2u);
  EXPECT_STREQ(kCasterPaths[0].name, "reference");
  EXPECT_EQ(kCasterPaths[0].cast, nullptr);
  for (const CasterPath& path : kCasterPaths) {
    EXPECT_EQ(casterPathNamed(path.name), &path) << path.name;
    EXPECT_EQ(&kCasterPaths[casterPathIndex(path)], &path) << path.name;
  }
  EXPECT_EQ(casterPathNamed("no such path"), nullptr);
  EXPECT_TRUE(casterPathRuns(widestCasterPath()));
  EXPECT_TRUE(casterPathRuns(defaultCasterPath()));
  EXPECT_TRUE(defaultCasterPath().native);
  ASSERT_NE(casterPathNamed("baseline"), nullptr);
  EXPECT_TRUE(casterPathRuns(*casterPathNamed("baseline")));
#if defined(__x86_64__)
  // Every instruction set's path is built here; the default is the widest.
  EXPECT_NE(casterPathNamed("avx2"), nullptr);
  EXPECT_NE(casterPathNamed("avx512"), nullptr);
  EXPECT_EQ(&defaultCasterPath(), &widestCasterPath());
#else
  EXPECT_STREQ(defaultCasterPath().name, "reference");
#endif
}

// TORVEL_CASTER names a path; one the processor lacks, or a name no path
// has, gives the default.
struct ChosenPathCase {
  const char* value;  // null: the variable unset
};
void PrintTo(const ChosenPathCase& c, std::ostream* os) {
  *os << (c.value == nullptr ? "unset" : c.value);
}
struct ChosenPathTest : ::testing::TestWithParam<ChosenPathCase> {
  std::string before;
  bool wasSet = false;
  void SetUp() override {
    const char* value = std::getenv("TORVEL_CASTER");
    wasSet = value != nullptr;
    if (wasSet) before = value;
  }
  void TearDown() override {
    if (wasSet)
      ::setenv("TORVEL_CASTER", before.c_str(), 1);
    else
      ::unsetenv("TORVEL_CASTER");
  }
};
std::string chosenPathName(const ::testing::TestParamInfo<ChosenPathCase>& param) {
  return testnames::caseName(param.index,
                             param.param.value == nullptr ? "unset" : param.param.value);
}
TEST_P(ChosenPathTest, IsTheNamedPathWhereItRuns) {
  const char* value = GetParam().value;
  if (value == nullptr)
    ::unsetenv("TORVEL_CASTER");
  else
    ::setenv("TORVEL_CASTER", value, 1);
  const CasterPath* named = value == nullptr ? nullptr : casterPathNamed(value);
  const CasterPath& want =
      named != nullptr && casterPathRuns(*named) ? *named : defaultCasterPath();
  EXPECT_EQ(&chosenCasterPath(), &want);
  const auto caster = std::make_unique<Caster>();
  EXPECT_EQ(caster->path, &want);
}
INSTANTIATE_TEST_SUITE_P(Values, ChosenPathTest,
                         ::testing::Values(ChosenPathCase{nullptr}, ChosenPathCase{"reference"},
                                           ChosenPathCase{"baseline"}, ChosenPathCase{"avx2"},
                                           ChosenPathCase{"avx512"}, ChosenPathCase{"AVX2"},
                                           ChosenPathCase{""}, ChosenPathCase{"fastest"}),
                         chosenPathName);

// Views from random places inside the sectors, walks and turns as a user
// would make them, and jumps to places, headings and sectors that no walk
// reaches.
TEST_P(WideCasterTest, DemoWorldMatchesTheReference) {
  const std::unique_ptr<demo::DemoWorld> loaded =
      demo::loadDemoWorld(TORVEL_SOURCE_DIR, TORVEL_BINARY_DIR);
  ASSERT_NE(loaded, nullptr) << "the demo world does not load";
  const WorldModel* demo = loaded->world.get();
  {
    const WidePath path = GetParam();
    Pair pair(path);
    pair.setWorld(*demo);
    const int views = 3000 / kScale;
    for (int view = 0; view < views; ++view) {
      if (chance(45)) {
        pair.setViewer(demo::randomView(*loaded, random));
      } else if (chance(80)) {
        turnViewer(*pair.refWorld, static_cast<int16_t>(uniform(-200, 200)));
        moveViewer(*pair.refWorld, *tables, static_cast<int16_t>(uniform(-12, 12)));
        pair.setViewer(pair.refWorld->viewer);
      } else {
        Viewer v = pair.refWorld->viewer;
        v.x = real(-400.0f, 500.0f);
        v.y = real(-100.0f, 400.0f);
        v.angle = static_cast<int16_t>(uniform(0, kAngleSteps));
        v.sector = static_cast<int16_t>(uniform(0, demo->sectorCount));
        pair.setViewer(v);
      }
      ASSERT_TRUE(pair.frame(*tables, static_cast<int16_t>(uniform(0, 2))));
    }
    // Every one of these frames is the lanes' own: none fell back.
    EXPECT_EQ(pair.counts().drawn, static_cast<uint32_t>(pair.frames));
    EXPECT_EQ(pair.counts().outside, 0u);
    EXPECT_EQ(pair.counts().tooNear, 0u);
  }
}

// The caster keeps what it derives from a sector's walls from frame to
// frame; walls edited between frames (a field, a whole record, the count of
// walls) must be taken afresh.
TEST_P(WideCasterTest, WallsEditedBetweenFramesMatchTheReference) {
  const std::unique_ptr<demo::DemoWorld> loaded =
      demo::loadDemoWorld(TORVEL_SOURCE_DIR, TORVEL_BINARY_DIR);
  ASSERT_NE(loaded, nullptr) << "the demo world does not load";
  {
    const WidePath path = GetParam();
    Pair pair(path);
    pair.setWorld(*loaded->world);
    const Viewer start = demo::randomView(*loaded, random);
    for (int edit = 0; edit < 200 / kScale; ++edit) {
      pair.setViewer(chance(50) ? start : demo::randomView(*loaded, random));
      ASSERT_TRUE(pair.frame(*tables, 0));
      // The sector the viewer stands in, or one it sees.
      const int sector =
          chance(60) ? pair.refWorld->viewer.sector : uniform(1, pair.refWorld->sectorCount);
      const int count = pair.refWorld->wallCount[sector];
      if (count < 1) continue;
      Wall& wall = pair.wideWorld->walls[sector][uniform(1, count)];
      switch (uniform(0, 5)) {
        case 0:
          wall.slope = -wall.slope;
          break;
        case 1:
          wall.intercept += real(-50.0f, 50.0f);
          break;
        case 2:
          wall.xMin -= uniform(1, 100);
          break;
        case 3:
          wall.xMax += uniform(1, 100);
          break;
        case 4:
          wall.neighbour = static_cast<int16_t>(uniform(0, pair.refWorld->sectorCount));
          break;
        default:
          pair.wideWorld->wallCount[sector] = static_cast<int16_t>(uniform(0, count));
          break;
      }
      *pair.refWorld = *pair.wideWorld;
      ASSERT_TRUE(pair.frame(*tables, 0)) << "edit " << edit;
    }
    EXPECT_EQ(pair.counts().drawn, static_cast<uint32_t>(pair.frames));
  }
}

// A world of random convex rooms: each a polygon around its own centre,
// sides open into random sectors (also into the same room and back), with
// some numbers made hostile.
void addWall(WorldModel& world, int sector, const Wall& wall) {
  if (world.wallCount[sector] >= kMaxWalls) return;
  world.walls[sector][++world.wallCount[sector]] = wall;
}

TEST_P(WideCasterTest, GeneratedWorldsMatchTheReference) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float oddReals[] = {nan, inf, -inf, 3e38f, -3e38f, 1e-38f, 0.0f, -0.0f, 1e12f, 1e-12f};
  const int32_t oddInts[] = {INT32_MIN, INT32_MAX, 16777217, -16777217, 0, 1 << 30};
  {
    const WidePath path = GetParam();
    Pair pair(path);
    // The frames of worlds with no hostile numbers whose viewer is in the
    // tables: each the lanes' own.
    uint32_t ownFrames = 0;
    uint32_t ownDrawn = 0;
    const int worlds = 400 / kScale;
    for (int n = 0; n < worlds; ++n) {
      auto world = std::make_unique<WorldModel>();
      const int sectors = uniform(1, kMaxSectors);
      world->sectorCount = static_cast<int16_t>(sectors);
      world->ceilingHeight = static_cast<int16_t>(uniform(-400, 1200));
      const bool hostile = chance(30);
      for (int s = 1; s <= sectors; ++s) {
        world->floorHeight[s] = static_cast<int16_t>(uniform(-300, 600));
        const float cx = real(-300.0f, 300.0f);
        const float cy = real(-300.0f, 300.0f);
        const float radius = real(5.0f, 400.0f);
        const int sides = uniform(3, chance(10) ? kMaxWalls : 12);
        const float turn = real(0.0f, 6.28f);
        for (int i = 0; i < sides; ++i) {
          const float a1 = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
          const float a2 =
              turn + 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
          const float x1 = cx + radius * std::cos(a1);
          const float y1 = cy + radius * std::sin(a1);
          const float x2 = cx + radius * std::cos(a2);
          const float y2 = cy + radius * std::sin(a2);
          Wall w;
          w.slope = (y2 - y1) / (x2 - x1);
          w.intercept = y1 - w.slope * x1;
          w.xMin = static_cast<int32_t>(std::floor(std::fmin(x1, x2)));
          w.xMax = static_cast<int32_t>(std::ceil(std::fmax(x1, x2)));
          if (chance(35)) w.neighbour = static_cast<int16_t>(uniform(1, sectors));
          if (hostile && chance(10)) w.slope = oddReals[uniform(0, 9)];
          if (hostile && chance(10)) w.intercept = oddReals[uniform(0, 9)];
          if (hostile && chance(5)) w.xMin = oddInts[uniform(0, 5)];
          if (hostile && chance(5)) w.xMax = oddInts[uniform(0, 5)];
          if (hostile && chance(3)) w.neighbour = static_cast<int16_t>(uniform(-5, 40));
          addWall(*world, s, w);
        }
        if (hostile && chance(5)) world->floorHeight[s] = chance(50) ? -32768 : 32767;
        if (hostile && chance(3)) world->wallCount[s] = static_cast<int16_t>(uniform(-3, 60));
      }
      if (hostile && chance(20)) world->ceilingHeight = chance(50) ? -32768 : 32767;
      pair.setWorld(*world);
      if (chance(20)) {
        int16_t hits[321];
        for (int16_t& h : hits)
          h = static_cast<int16_t>(chance(80) ? uniform(0, 12) : uniform(-99, 999));
        pair.setHits(hits);
      }
      // Frames in a row from places in and around the rooms; the hit record
      // runs on from frame to frame and from world to world.
      for (int f = 0; f < 8; ++f) {
        Viewer v;
        v.x = real(-500.0f, 500.0f);
        v.y = real(-500.0f, 500.0f);
        if (hostile && chance(10)) v.x = oddReals[uniform(0, 9)];
        if (hostile && chance(10)) v.y = oddReals[uniform(0, 9)];
        v.angle = static_cast<int16_t>(uniform(0, kAngleSteps));
        v.sector = static_cast<int16_t>(uniform(1, sectors));
        if (hostile && chance(5)) v.sector = static_cast<int16_t>(uniform(-2, 40));
        if (hostile && chance(5)) v.angle = static_cast<int16_t>(uniform(-3000, 3000));
        pair.setViewer(v);
        const int16_t quality =
            static_cast<int16_t>(hostile && chance(5) ? uniform(-2, 5) : uniform(0, 2));
        const uint32_t drawnBefore = pair.counts().drawn;
        ASSERT_TRUE(pair.frame(*tables, quality)) << "world " << n << " frame " << f;
        if (!hostile) {
          ++ownFrames;
          ownDrawn += pair.counts().drawn - drawnBefore;
        }
      }
    }
    EXPECT_EQ(ownDrawn, ownFrames);
    EXPECT_GT(ownFrames, 0u);
    // Views and qualities outside the tables went to renderFrame.
    EXPECT_GT(pair.counts().outside, 0u);
  }
}

// Frames that the lanes hand to renderFrame, or nearly: the viewer on a steep
// wall (rows beyond 2^30), numbers outside the tables, looping openings; and
// crossings exactly at the viewer's own x or y or a unit in the last place
// beside it, where the lanes' "beyond the viewer" bounds must agree with the
// signs of the reference's differences.
TEST_P(WideCasterTest, HostileWorldsMatchTheReference) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  {
    const WidePath path = GetParam();
    // Frames the lanes give up on (walls too near) and that renderFrame
    // draws, variant by variant.
    uint32_t tooNear[10] = {};
    for (int variant = 0; variant < 10; ++variant) {
      auto world = std::make_unique<WorldModel>();
      WorldModel& w = *world;
      int16_t hits[321] = {};
      switch (variant) {
        case 0:  // the viewer all but on two steep walls
          addWall(w, 1, Wall{-1, 1, -1e12f, 1.0f, 0});
          addWall(w, 1, Wall{-1, 1, 1e12f, 1.0f, 0});
          w.floorHeight[1] = -32768;
          w.ceilingHeight = 32767;
          break;
        case 1:  // a wall a hair's breadth ahead
          addWall(w, 1, Wall{0, 1, -1e9f, 1e-6f, 0});
          break;
        case 2:  // two openings that name each other and nothing else
          w.floorHeight[2] = 200;
          addWall(w, 1, Wall{49, 51, -1000.0f, 50000.0f, 2});
          addWall(w, 2, Wall{49, 51, -1000.0f, 50000.0f, 1});
          break;
        case 3:  // counts and records outside the tables
          w.wallCount[1] = 1000;
          w.walls[1][50] = Wall{-100, 100, 0.1f, 30.0f, 31};
          w.walls[1][49] = Wall{-100, 100, -0.1f, -30.0f, -4};
          w.wallCount[2] = -7;
          hits[10] = 999;
          hits[20] = -5;
          hits[30] = 50;
          break;
        case 4:  // NaN lines and a NaN viewer
          addWall(w, 1, Wall{-100, 100, nan, 5.0f, 0});
          addWall(w, 1, Wall{-100, 100, 1.0f, nan, 0});
          w.viewer.y = nan;
          break;
        case 5:  // lines through the viewer at the origin, and a hair beside it
          w.viewer.x = 0.0f;
          w.viewer.y = -0.0f;
          addWall(w, 1, Wall{-100, 100, 0.5f, 0.0f, 0});
          addWall(w, 1, Wall{-100, 100, -2.0f, 0.0f, 0});
          addWall(w, 1, Wall{-100, 100, 3.0f, 1e-38f, 0});
          addWall(w, 1, Wall{-100, 100, -0.25f, -1e-38f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, 40.0f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, -40.0f, 0});
          break;
        case 6:  // lines through the viewer elsewhere, and one a unit beside it
          w.viewer.x = 3.0f;
          w.viewer.y = 7.0f;
          addWall(w, 1, Wall{-100, 100, 1.0f, 4.0f, 0});
          addWall(w, 1, Wall{-100, 100, -1.0f, 10.0f, 0});
          addWall(w, 1, Wall{-100, 100, 1.0f, 4.0000005f, 0});
          addWall(w, 1, Wall{-100, 100, -1.0f, 9.999999f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, 60.0f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, -60.0f, 0});
          break;
        case 7:  // the viewer a subnormal away from the origin's lines
          w.viewer.x = std::numeric_limits<float>::denorm_min();
          w.viewer.y = -std::numeric_limits<float>::denorm_min();
          addWall(w, 1, Wall{-100, 100, 1.0f, 0.0f, 0});
          addWall(w, 1, Wall{-100, 100, -1.0f, 0.0f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, 30.0f, 0});
          addWall(w, 1, Wall{-100, 100, 0.0f, -30.0f, 0});
          break;
        case 8:  // far out in x, near-upright rays cross level lines at the viewer's x
          w.viewer.x = 1e6f;
          addWall(w, 1, Wall{-2000000, 2000000, 0.0f, 1.0f, 0});
          addWall(w, 1, Wall{-2000000, 2000000, 0.0f, -1.0f, 0});
          addWall(w, 1, Wall{-2000000, 2000000, 1e-7f, 3.0f, 0});
          break;
        case 9:  // far out in y, near-level rays cross upright lines at the viewer's y
          w.viewer.x = 0.0f;
          w.viewer.y = 1e6f;
          addWall(w, 1, Wall{-3, 3, 1e3f, 999000.0f, 0});
          addWall(w, 1, Wall{-3, 3, -1e3f, 999000.0f, 0});
          break;
      }
      Pair pair(path);
      pair.setWorld(w);
      pair.setHits(hits);
      for (int16_t quality : {0, 1, 2}) {
        for (int16_t angle : {0, 1, 160, 320, 700, 1280}) {
          Viewer v = w.viewer;
          v.angle = angle;
          pair.setViewer(v);
          ASSERT_TRUE(pair.frame(*tables, quality)) << "variant " << variant;
        }
      }
      tooNear[variant] = pair.counts().tooNear;
      EXPECT_EQ(pair.counts().drawn + pair.counts().tooNear, static_cast<uint32_t>(pair.frames))
          << "variant " << variant;
    }
    // The viewer on a wall or a hair's breadth from it (variants 0, 1, 5, 6
    // and 7) needs the reference's rows; every other variant's frames are the
    // lanes' own.
    constexpr bool kWallAtTheViewer[10] = {true, true, false, false, false,
                                           true, true, true,  false, false};
    for (int variant = 0; variant < 10; ++variant) {
      if (kWallAtTheViewer[variant])
        EXPECT_GT(tooNear[variant], 0u) << "variant " << variant;
      else
        EXPECT_EQ(tooNear[variant], 0u) << "variant " << variant;
    }
  }
}

// The rows a numerator projects at a distance, as renderFrame rounds the
// double quotient, against each variant's projection, which takes the single
// quotient where that cannot round otherwise: random pairs, and pairs whose
// quotient lies at or next to an odd multiple of 1/2, small and large.
struct ProjectionVariant {
  const CasterPath* path;  // null: the plain vectors
  lanes::ProjectRows project;
};
void PrintTo(const ProjectionVariant& v, std::ostream* os) {
  *os << (v.path == nullptr ? "plain" : v.path->name);
}
struct WideProjectionTest : ::testing::TestWithParam<ProjectionVariant> {};

TEST_P(WideProjectionTest, RowsMatchTheRoundedDoubleQuotient) {
  const CasterPath* path = GetParam().path;
  if (path != nullptr && !casterPathRuns(*path))
    GTEST_SKIP() << "the " << path->name << " path needs " << path->needs
                 << ", which this processor lacks";
  const testing::ProjectionCases cases = testing::projectionCases();
  const std::vector<float>& numerators = cases.numerators;
  const std::vector<float>& distances = cases.distances;
  const std::vector<int32_t>& want = cases.rows;
  const int count = static_cast<int>(numerators.size());
  {
    const char* name = path == nullptr ? "plain" : path->name;
    std::vector<int32_t> rows(count);
    const lanes::ProjectRows project = GetParam().project;
    project(numerators.data(), distances.data(), rows.data(), count);
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
      if (rows[i] == want[i]) continue;
      if (++wrong <= 3)
        ADD_FAILURE() << name << ": " << numerators[i] << " / " << distances[i] << " gives "
                      << rows[i] << ", not " << want[i];
    }
    EXPECT_EQ(wrong, 0) << name;
  }
}

// Every wide path's variant, and the plain vectors'.
std::vector<ProjectionVariant> projectionVariants() {
  std::vector<ProjectionVariant> variants;
  for (const CasterPath& p : kCasterPaths)
    if (p.projectRows != nullptr) variants.push_back({&p, p.projectRows});
  variants.push_back({nullptr, lanes::projectRowsPlain});
  return variants;
}
std::string projectionName(const ::testing::TestParamInfo<ProjectionVariant>& param) {
  return testnames::caseName(param.index,
                             param.param.path == nullptr ? "plain" : param.param.path->name);
}
INSTANTIATE_TEST_SUITE_P(Variants, WideProjectionTest, ::testing::ValuesIn(projectionVariants()),
                         projectionName);

INSTANTIATE_TEST_SUITE_P(Paths, WideCasterTest, ::testing::ValuesIn(widePaths()), widePathName);

}  // namespace
}  // namespace torvel
