// The headless side of the window's and the page's end-to-end tests.
//
//   sdl_reference SCRIPT SCALE OUTDIR
//     Runs the program headless in the current folder with the actions of
//     SCRIPT (window_input.txt) and writes, for each "grab NAME", the image
//     the window must show at that point with square pixels at SCALE times
//     320x200: OUTDIR/NAME.expected.ppm.
//   sdl_reference compare A.ppm B.ppm
//     Exit 0 when the two images are the same; else a line naming the first
//     pixel that differs.
//   sdl_reference picture RAW PALETTE SCALE OUT.ppm
//     The image the window must show for a frame of `rvx render --format raw`
//     (RAW, 64,000 palette indices) in the colours of PALETTE (a grad.pal),
//     with square pixels at SCALE times 320x200.
//   sdl_reference fps SECONDS QUALITY
//     Plays SECONDS of real time headless at answer QUALITY without input,
//     printing the console lines (the closing screen has the frame rates).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "platform/view/view.h"

namespace {

using namespace torvel;

// The 2 it returns lets callers write `return fail(...)`, and keeps trouble with arguments or
// files apart from the 1 that compare gives for images that differ.
int fail(const std::string& message) {
  std::fprintf(stderr, "sdl_reference: %s\n", message.c_str());
  return 2;
}

// The named keys are tested before the single-character case, so "Up" is the arrow while "U" is
// the letter's own code. An empty or unknown name returns false and leaves code untouched.
bool keyFromName(const std::string& name, KeyCode& code) {
  if (name == "Return")
    code = ordinaryKey(kKeyEnter);
  else if (name == "Escape")
    code = ordinaryKey(kKeyEscape);
  else if (name == "Up")
    code = extendedKey(kScanUp);
  else if (name == "Down")
    code = extendedKey(kScanDown);
  else if (name == "Left")
    code = extendedKey(kScanLeft);
  else if (name == "Right")
    code = extendedKey(kScanRight);
  else if (name.size() == 1)
    code = ordinaryKey(uint8_t(name[0]));
  else
    return false;
  return true;
}

// Each action is followed by a few keyboard reads, so that the program has
// taken it before the next one comes, as in the window.
constexpr uint64_t kSettlePasses = 3;

// Turns each script line into an event for ScriptedBackend. On false, error holds the message and
// script may already hold the events of earlier lines, so the caller must drop it.
bool readScript(const char* path, Script& script, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = std::string("cannot read ") + path;
    return false;
  }
  script.name = path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines and comments are skipped, so the number in a message is the
    // line's place in the file.
    ++number;
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    if (verb == "release" || verb == "free-mouse" || verb == "click") continue;  // window only
    ScriptEvent e;
    e.line = number;
    if (verb == "type" || verb == "key") {
      std::string arg;
      words >> arg;
      e.kind = ScriptEventKind::Keys;
      if (verb == "type") {
        // All characters of the word go into one event, so they share the single wait appended
        // below.
        for (char c : arg) e.keys.push_back(ordinaryKey(uint8_t(c)));
      } else {
        KeyCode code;
        if (!keyFromName(arg, code)) {
          error = script.name + ":" + std::to_string(number) + ": unknown key " + arg;
          return false;
        }
        e.keys.push_back(code);
      }
    } else if (verb == "mouse") {
      e.kind = ScriptEventKind::Mouse;
      if (!(words >> e.dx >> e.dy)) {
        error = script.name + ":" + std::to_string(number) + ": mouse needs DX DY";
        return false;
      }
    } else if (verb == "grab") {
      e.kind = ScriptEventKind::Save;
      words >> e.path;
      // onGrab cuts these four characters off again, so the two must change together: "grab title"
      // becomes title.txt here and title.expected.ppm there.
      e.path += ".txt";
    } else {
      error = script.name + ":" + std::to_string(number) + ": unknown action " + verb;
      return false;
    }
    // A grab feeds the program nothing, so it needs no settling reads after it.
    bool input = e.kind != ScriptEventKind::Save;
    script.events.push_back(e);
    if (input) {
      ScriptEvent wait;
      wait.kind = ScriptEventKind::Passes;
      wait.line = number;
      wait.count = kSettlePasses;
      script.events.push_back(wait);
    }
  }
  return true;
}

// Pixels are 0xRRGGBB with the top byte ignored. Each becomes a block of scale by scale, so
// 320x200 at scale 2 gives a 640x400 image.
bool writePpm(const std::string& path, const uint32_t* pixels, int w, int h, int scale) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w * scale, h * scale);
  std::vector<uint8_t> row(size_t(w) * scale * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[y * w + x];
      for (int k = 0; k < scale; ++k) {
        // Three bytes per output pixel: x = 1, scale = 2, k = 1 gives (2 + 1) * 3, byte 9 of the
        // row.
        uint8_t* o = &row[(size_t(x) * scale + k) * 3];
        o[0] = uint8_t(p >> 16);
        o[1] = uint8_t(p >> 8);
        o[2] = uint8_t(p);
      }
    }
    // The widened row is built once and written scale times, which stretches the image downwards.
    for (int k = 0; k < scale; ++k) std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// Reaches onGrab as a bare pointer through the backend's saveContext. Once a write has failed ok
// stays false; the run still goes on to the later grabs.
struct GrabContext {
  int scale = 2;
  std::string outDir;
  bool ok = true;
};

void onGrab(void* context, const Pc& pc, const ScriptEvent& event) {
  auto& g = *static_cast<GrabContext*>(context);
  std::string name = event.path.substr(0, event.path.size() - 4);
  uint32_t colours[256];
  view::colourTableToPixels(pc.colours, colours);
  // Sized for the console but used by both branches, so the console's image must have at least as
  // many pixels as the 320x200 picture.
  auto pixels =
      std::make_unique<uint32_t[]>(size_t(view::kConsolePixelWidth) * view::kConsolePixelHeight);
  bool written;
  std::string path = g.outDir + "/" + name + ".expected.ppm";
  if (pc.mode == DisplayMode::Text80x25) {
    view::renderConsole(pc.console, colours, false, pixels.get());
    // The console image is enlarged by half of SCALE, so SCALE 2 writes it at its own size.
    written = writePpm(path, pixels.get(), view::kConsolePixelWidth, view::kConsolePixelHeight,
                       g.scale / 2);
  } else {
    uint8_t rows[kScreenWidth * kScreenHeight];
    copyScreenRows(pc, rows);
    view::renderPicture(rows, colours, pixels.get());
    written = writePpm(path, pixels.get(), kScreenWidth, kScreenHeight, g.scale);
  }
  if (!written) {
    std::fprintf(stderr, "sdl_reference: cannot write %s\n", path.c_str());
    g.ok = false;
  }
}

// Runs the script on a virtual clock; the images are written by onGrab while runProgram is still
// running.
int runReference(const char* scriptPath, const char* scaleText, const char* outDir) {
  int scale = std::atoi(scaleText);
  // Text that is no number reads as 0 and is refused here. Odd values are refused because onGrab
  // halves the scale: 3 / 2 would give 1.
  if (scale < 2 || scale % 2 != 0 || scale > 8) return fail("SCALE must be 2, 4, 6 or 8");
  Script script;
  std::string error;
  if (!readScript(scriptPath, script, error)) return fail(error);
  VirtualClock clock;
  ScriptedBackend backend(clock, script);
  // The backend keeps only a pointer to this, so it must live until runProgram has returned.
  GrabContext grab{scale, outDir, true};
  backend.saveHook = onGrab;
  backend.saveContext = &grab;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto state = std::make_unique<SystemState>();
  int status = runProgram(*pc, *state);
  if (status != 0) return fail("the headless run ended with status " + std::to_string(status));
  // A failed write was already reported by onGrab, so only the status is left to set.
  return grab.ok ? 0 : 2;
}

// Takes only the plain header that writePpm writes, with a maximum of 255. The outputs mean
// something only when it returns true.
bool readPpm(const char* path, int& w, int& h, std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int maxval = 0;
  // The fgetc takes exactly one byte after the 255. A trailing space in the format would also
  // swallow pixel bytes that look like white space, such as 10 or 32.
  bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && w > 0 &&
            h > 0 && std::fgetc(f) != EOF;
  if (ok) {
    data.resize(size_t(w) * h * 3);
    // A file with too few pixel bytes fails; bytes after the last pixel are not looked at.
    ok = std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok;
}

int compare(const char* a, const char* b) {
  int wa, ha, wb, hb;
  std::vector<uint8_t> da, db;
  if (!readPpm(a, wa, ha, da)) return fail(std::string("cannot read ") + a);
  if (!readPpm(b, wb, hb, db)) return fail(std::string("cannot read ") + b);
  // Equal sizes are settled first because the loop below uses one index for both buffers.
  if (wa != wb || ha != hb) {
    std::fprintf(stderr, "sdl_reference: %s is %dx%d, %s is %dx%d\n", a, wa, ha, b, wb, hb);
    return 1;
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < da.size(); i += 3) {
    if (da[i] != db[i] || da[i + 1] != db[i + 1] || da[i + 2] != db[i + 2]) {
      // The old count is tested, so first is set once. For i = 1926 it is pixel 642, which at
      // width 640 is reported as (2, 1).
      if (differing++ == 0) first = i / 3;
    }
  }
  if (differing == 0) return 0;
  std::fprintf(stderr, "sdl_reference: %s and %s differ in %zu pixels, first at (%zu, %zu)\n", a, b,
               differing, first % size_t(wa), first / size_t(wa));
  return 1;
}

int picture(const char* rawPath, const char* palettePath, const char* scaleText, const char* out) {
  // Unlike in runReference, 1 and odd scales are allowed, since this path draws no console image
  // and never halves the scale.
  const int scale = std::atoi(scaleText);
  if (scale < 1 || scale > 8) return fail("SCALE must be 1 to 8");
  std::ifstream raw(rawPath, std::ios::binary);
  std::vector<uint8_t> rows(size_t(kScreenWidth) * kScreenHeight);
  if (!raw.read(reinterpret_cast<char*>(rows.data()), std::streamsize(rows.size())))
    return fail(std::string("cannot read a frame from ") + rawPath);
  std::ifstream pal(palettePath, std::ios::binary);
  uint8_t bytes[768] = {};
  if (!pal.read(reinterpret_cast<char*>(bytes), sizeof bytes))
    return fail(std::string("cannot read 768 bytes from ") + palettePath);
  ColourTable table;
  // Only the low six bits of each component are kept: 255 becomes 63, and 64 becomes 0.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) table.rgb[i][c] = uint8_t(bytes[i * 3 + c] & 63);
  uint32_t colours[256];
  view::colourTableToPixels(table, colours);
  std::vector<uint32_t> pixels(rows.size());
  view::renderPicture(rows.data(), colours, pixels.data());
  if (!writePpm(out, pixels.data(), kScreenWidth, kScreenHeight, scale))
    return fail(std::string("cannot write ") + out);
  return 0;
}

// Plays for a while of real time without input, then leaves.
class TimedBackend final : public Backend {
 public:
  // answer is the character to type, not the number: quality 2 arrives as '2'.
  TimedBackend(uint64_t seconds, uint8_t answer) : seconds_(seconds), answer_(answer) {}
  void poll(Pc& pc, PollReason reason) override {
    // Acting only at a keyboard read with an empty buffer means the Enter for the start wait comes
    // after the typed answer has been taken.
    if (reason != PollReason::KeyRead || pc.keys.count != 0) return;
    if (stage_ == 1) {  // the start wait
      keyPressed(pc, ordinaryKey(kKeyEnter));
      stage_ = 2;
      // Play time is counted from this key press, so whatever the program does before its first
      // frame is included.
      start_ = std::chrono::steady_clock::now();
    } else if (stage_ == 2 && pc.mode == DisplayMode::Graphics320x200 &&
               std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(seconds_)) {
      // Sent only in graphics mode; stage 3 then keeps it from being sent again.
      keyPressed(pc, ordinaryKey(kKeyEscape));
      stage_ = 3;
    }
  }
  void waitForInput(Pc& pc) override {
    // Nobody is there to answer a second wait, so the run ends with status 1 instead of hanging.
    if (stage_ != 0) throw ProgramExit{1, "unexpected wait"};
    keyPressed(pc, ordinaryKey(answer_));
    keyPressed(pc, ordinaryKey(kKeyEnter));
    stage_ = 1;
  }
  void consoleLine(Pc&, std::string_view line) override {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::printf("%.*s\n", int(line.size()), line.data());
  }

 private:
  uint64_t seconds_;
  uint8_t answer_;
  // 0 until the quality prompt is answered, 1 until Enter is pressed at the start wait, 2 during
  // play, 3 once Escape is sent.
  int stage_ = 0;
  // Set on entering stage 2 and read only in that stage.
  std::chrono::steady_clock::time_point start_;
};

int runTimed(const char* secondsText, const char* qualityText) {
  int seconds = std::atoi(secondsText);
  int quality = std::atoi(qualityText);
  if (seconds < 1 || seconds > 600) return fail("SECONDS must be 1 to 600");
  if (quality < 1 || quality > 3) return fail("QUALITY must be 1, 2 or 3");
  // Real time, unlike runReference's virtual clock, because frame rates are what is measured.
  MonotonicClock clock;
  TimedBackend backend(uint64_t(seconds), uint8_t('0' + quality));
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto state = std::make_unique<SystemState>();
  return runProgram(*pc, *state);
}

}  // namespace

int main(int argc, char** argv) {
  // compare and fps have as many arguments as the script form, so they are tested first. A script
  // with one of these names has to be given with a path, such as ./fps.
  if (argc == 4 && std::string(argv[1]) == "compare") return compare(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "fps") return runTimed(argv[2], argv[3]);
  if (argc == 6 && std::string(argv[1]) == "picture")
    return picture(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 4) return runReference(argv[1], argv[2], argv[3]);
  return fail(
      "usage: sdl_reference SCRIPT SCALE OUTDIR | compare A.ppm B.ppm | picture RAW PALETTE "
      "SCALE OUT.ppm | fps SECONDS QUALITY");
}
