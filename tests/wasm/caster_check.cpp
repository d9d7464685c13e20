// The caster check module of the web build: the caster's paths compiled as
// the page's module compiles them, drawing the frames a test asks for, as
// `rvx render WORLD --view ... --steps ... --format raw` draws them on the
// desktop (a fresh machine: the screen and the hit record all 0). The page's
// exactness test (tests/web/caster_exact_test.js) drives it in headless
// Chromium and holds each frame against the desktop's reference caster.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "render/caster_paths.h"
#include "tests/support/projection_cases.h"
#include "world/loader.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace {

// What the last render left for the test to read.
struct Check {
  std::vector<uint8_t> input;   // what the test hands over: world, steps, path name
  std::vector<uint8_t> frames;  // 64,000 bytes a frame, row by row
  uint32_t drawn = 0;           // frames the path's lanes drew
  std::string error;
};

// One step of a list as rvx render takes it: turn:D, move:D, quality:Q
// (1 to 3) or frame.
struct Step {
  char kind;  // 't', 'm', 'q' or 'f'
  int value;
};

bool parseSteps(const char* text, std::vector<Step>& steps) {
  std::string list(text);
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma - start);
    const size_t colon = item.find(':');
    const std::string word = item.substr(0, colon);
    const int value = colon == std::string::npos ? 0 : std::atoi(item.c_str() + colon + 1);
    if (word == "frame")
      steps.push_back({'f', 0});
    else if (word == "turn")
      steps.push_back({'t', value});
    else if (word == "move")
      steps.push_back({'m', value});
    else if (word == "quality" && value >= 1 && value <= 3)
      steps.push_back({'q', value - 1});
    else
      return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Check* torvel_check_new() {
  return new Check;
}

// Room for `size` bytes of input (the world's bytes and the strings).
EMSCRIPTEN_KEEPALIVE uint8_t* torvel_check_input(Check* check, int size) {
  check->input.assign(static_cast<size_t>(size), 0);
  return check->input.data();
}

// The name of row `index` of the table of paths, or null past its end.
EMSCRIPTEN_KEEPALIVE const char* torvel_check_path_name(int index) {
  if (index < 0 || static_cast<size_t>(index) >= torvel::kCasterPathCount) return nullptr;
  return torvel::kCasterPaths[index].name;
}
EMSCRIPTEN_KEEPALIVE const char* torvel_check_default_path() {
  return torvel::defaultCasterPath().name;
}

// Loads the world's bytes, places the viewer where `hasView` says so, and
// follows the steps with the path named, keeping every frame. Returns the
// frames drawn, or -1 (the reason in torvel_check_error).
EMSCRIPTEN_KEEPALIVE int torvel_check_render(Check* check, const uint8_t* bytes, int size,
                                             int hasView, float x, float y, int angle, int sector,
                                             const char* stepList, const char* pathName) {
  using namespace torvel;
  check->frames.clear();
  check->drawn = 0;
  check->error.clear();
  const CasterPath* path = casterPathNamed(pathName);
  std::vector<Step> steps;
  if (path == nullptr || !parseSteps(stepList, steps)) {
    check->error = path == nullptr ? "no such path" : "bad steps";
    return -1;
  }
  const char* file = "/check-world.rvx";
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr ||
      std::fwrite(bytes, 1, static_cast<size_t>(size), out) != static_cast<size_t>(size)) {
    if (out != nullptr) std::fclose(out);
    check->error = "cannot write the world";
    return -1;
  }
  std::fclose(out);
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  auto world = std::make_unique<WorldModel>();
  auto tables = std::make_unique<AngleTables>();
  auto caster = std::make_unique<Caster>();
  caster->path = path;
  buildTables(*tables);
  std::string reason;
  if (readWorldFile(*pc, *world, file, &reason) != WorldLoadVerdict::Loaded) {
    check->error = "refused: " + reason;
    return -1;
  }
  if (hasView) {
    world->viewer.x = x;
    world->viewer.y = y;
    world->viewer.angle = static_cast<int16_t>(angle);
    world->viewer.sector = static_cast<int16_t>(sector);
  }
  setDisplayMode(*pc, DisplayMode::Graphics320x200);
  int16_t quality = 0;
  int frames = 0;
  for (const Step& step : steps) {
    if (step.kind == 't') turnViewer(*world, static_cast<int16_t>(step.value));
    if (step.kind == 'm') moveViewer(*world, *tables, static_cast<int16_t>(step.value));
    if (step.kind == 'q') quality = static_cast<int16_t>(step.value);
    if (step.kind != 'f') continue;
    renderFrameWide(*pc, *world, *tables, *caster, quality);
    check->frames.resize(check->frames.size() + kScreenWidth * kScreenHeight);
    copyScreenRows(*pc, check->frames.data() + check->frames.size() - kScreenWidth * kScreenHeight);
    ++frames;
  }
  check->drawn = caster->counts[casterPathIndex(*path)].drawn;
  return frames;
}

// The projection of rows of the path named on the shared cases: the number
// of cases whose rows differ from the rounded double quotient's, or -1 where
// the path has no projection of its own. `cases` gets their number.
EMSCRIPTEN_KEEPALIVE int torvel_check_projection(const char* pathName, int* cases) {
  const torvel::CasterPath* path = torvel::casterPathNamed(pathName);
  if (path == nullptr || path->projectRows == nullptr) return -1;
  const torvel::testing::ProjectionCases c = torvel::testing::projectionCases();
  const int count = static_cast<int>(c.numerators.size());
  std::vector<int32_t> rows(c.rows.size());
  path->projectRows(c.numerators.data(), c.distances.data(), rows.data(), count);
  int wrong = 0;
  for (int i = 0; i < count; ++i) wrong += rows[i] != c.rows[i];
  *cases = count;
  return wrong;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* torvel_check_frames(Check* check) {
  return check->frames.data();
}
EMSCRIPTEN_KEEPALIVE uint32_t torvel_check_drawn(Check* check) {
  return check->drawn;
}
EMSCRIPTEN_KEEPALIVE const char* torvel_check_error(Check* check) {
  return check->error.c_str();
}

}  // extern "C"
