/*
 * Turns a text into the list of places a viewer passes, either by applying walk steps to a loaded
 * world or by running the program on an input script; isWalk tells the two apart. walkTrace starts
 * where the world's viewer stands and leaves it at the end of the walk, while playTrace gathers
 * places through a hook. Both record through add, which drops repeats and thins long runs.
 */
#include "tools/map_trace.h"

#include <algorithm>
#include <memory>

#include "app/program.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "tools/cli.h"
#include "tools/play_script.h"
#include "tools/render_steps.h"
#include "world/movement.h"
#include "world/tables.h"

namespace torvel::maptrace {
namespace {

// More places than a map can show apart; a longer run is thinned.
constexpr size_t kMostPoints = 1u << 20;

// The words of a text, # comments left out.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool comment = false;
  for (char c : text) {
    if (c == '\n') comment = false;
    // A '#' also ends the word it touches, so "move:5#x" yields "move:5".
    if (c == '#') comment = true;
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
    if (comment || blank) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// positions counts each call, even when the place repeats the last one and no point is stored, so
// it can exceed the number of points.
void add(Trace& trace, float x, float y, int16_t sector) {
  ++trace.positions;
  std::vector<Point>& points = trace.points;
  if (!points.empty() && points.back().x == x && points.back().y == y &&
      points.back().sector == sector)
    return;
  // At 1048576 points the even indices stay, leaving 524288 with the first place among them. Later
  // places are added unthinned, so older stretches become sparser than newer ones.
  if (points.size() >= kMostPoints) {  // keep every second place, and go on
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); i += 2) points[kept++] = points[i];
    points.resize(kept);
  }
  points.push_back({x, y, sector});
}

// The context is the Trace that playTrace passes in its options.
void notePass(void* context, const Pc&, const SystemState& state) {
  const Viewer& v = state.world.viewer;
  add(*static_cast<Trace*>(context), v.x, v.y, v.sector);
}

}  // namespace

// The first word alone decides; a text that is empty or all comments is not a walk.
bool isWalk(std::string_view text) {
  const std::vector<std::string> words = wordsOf(text);
  return !words.empty() && (words[0].rfind("turn:", 0) == 0 || words[0].rfind("move:", 0) == 0);
}

void loadModel(const std::vector<uint8_t>& bytes, const std::string& path, WorldModel& world) {
  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  // Clears what an earlier load or walk left in the model.
  world = WorldModel{};
  cli::loadWorldBytes(*pc, world, bytes, path);
}

Trace walkTrace(std::string_view text, const std::string& shown, WorldModel& world) {
  // Rebuilds the text as one comma-separated list for parseSteps, so steps may stand on separate
  // lines with comments between them.
  std::string list;
  for (const std::string& word : wordsOf(text)) {
    if (!list.empty()) list += ',';
    list += word;
  }
  std::vector<cli::Step> steps;
  try {
    steps = cli::parseSteps(list, false);
  } catch (const cli::Failure& error) {
    throw cli::Failure(shown + ": " + error.what());
  }
  auto tables = std::make_unique<AngleTables>();
  buildTables(*tables);
  Trace trace;
  trace.walk = true;
  Viewer& v = world.viewer;
  // The starting place is recorded too; v is a reference, so later calls see the moved viewer.
  add(trace, v.x, v.y, v.sector);
  for (const cli::Step& step : steps) {
    if (step.kind == cli::Step::Kind::Turn) turnViewer(world, step.value);
    if (step.kind == cli::Step::Kind::Move) moveViewer(world, *tables, step.value);
    add(trace, v.x, v.y, v.sector);
  }
  return trace;
}

Trace playTrace(std::string_view text, const std::string& shown) {
  Script script;
  try {
    script = parseScript(text, shown);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }
  // A trace writes nothing: the script's saves are left out.
  std::erase_if(script.events,
                [](const ScriptEvent& e) { return e.kind == ScriptEventKind::Save; });
  // The hook writes here through a raw pointer, so the trace must outlive runScript.
  Trace trace;
  PlayOptions options;
  options.passHook = notePass;
  options.passContext = &trace;
  runScript(script, options);
  return trace;
}

}  // namespace torvel::maptrace
