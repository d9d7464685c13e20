// Fuzz target: a script of input events for rvx play. The text goes through
// the script parser; a refusal must name a line of the text. A script that
// parses is then played through the whole program on the headless backend, in
// a private folder where the world and palette files are empty (the loader's
// refusal and its key wait, then play on the empty world). To keep
// every input quick, saves are left out and the passes the script asks for
// are capped.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/script.h"
#include "tools/play_script.h"

namespace {

constexpr uint64_t kMostPasses = 64;
constexpr size_t kMostEvents = 256;

char scratchFolder[] = "/tmp/torvel-fuzz-script-XXXXXX";

void removeScratchFolder() {
  const std::string folder = scratchFolder;
  unlink((folder + "/tsunami.rvx").c_str());
  unlink((folder + "/grad.pal").c_str());
  rmdir(scratchFolder);
}

// A folder of our own for the files the program opens, made once, with both
// files present and empty; it goes when the process ends normally.
void makeScratchFolder() {
  static bool made = false;
  if (made) return;
  if (!mkdtemp(scratchFolder)) std::abort();
  std::atexit(removeScratchFolder);
  const std::string folder = scratchFolder;
  for (const char* name : {"/tsunami.rvx", "/grad.pal"}) {
    std::FILE* file = std::fopen((folder + name).c_str(), "wb");
    if (!file) std::abort();
    std::fclose(file);
  }
  made = true;
}

// The program runs in the current folder: run it in the scratch folder and
// come back, so that the caller's relative paths keep working.
torvel::PlayResult runInScratchFolder(const torvel::Script& script) {
  makeScratchFolder();
  const int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || chdir(scratchFolder) != 0) std::abort();
  torvel::PlayResult result = torvel::runScript(script);
  if (fchdir(home) != 0) std::abort();
  close(home);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  try {
    script = parseScript(text, "fuzz.script");
  } catch (const ScriptError& error) {
    const std::string message = error.what();
    const std::string prefix = "fuzz.script:";
    if (message.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    const int line = std::atoi(message.c_str() + prefix.size());
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (line < 1 || line > lines) __builtin_trap();
    return 0;
  }

  Script bounded;
  bounded.name = script.name;
  uint64_t passes = 0;
  for (const ScriptEvent& event : script.events) {
    if (bounded.events.size() == kMostEvents) break;
    if (event.kind == ScriptEventKind::Save) continue;
    ScriptEvent kept = event;
    if (kept.kind == ScriptEventKind::Passes) {
      kept.count = std::min(kept.count, kMostPasses - std::min(passes, kMostPasses));
      passes += kept.count;
    }
    bounded.events.push_back(kept);
  }

  const PlayResult result = runInScratchFolder(bounded);
  if (result.status != 0 && result.status != kScriptEndedStatus) __builtin_trap();
  if (result.viewer.angle < 0 || result.viewer.angle > 1280) __builtin_trap();
  if (result.quality < 0 || result.quality > 2) __builtin_trap();
  return 0;
}
