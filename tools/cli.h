// Shared pieces of the rvx commands: argument parsing, failures, screen files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace torvel::cli {

// A failure of a command: rvx prints "rvx: " and the message on one line and
// exits with status 2.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits a command line into positional words and options. `valued` lists the
// options that take a value, given as "--name VALUE" or "--name=VALUE"; `flags`
// the options that take none. Anything else starting with "--" is refused.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;

  bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
  std::optional<std::string> get(const std::string& name) const;
};
Args parseArgs(int argc, char** argv, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags = {});

// Whole numbers and reals, refused with a message naming `what` when they do
// not parse completely or fall outside [lo, hi].
int64_t parseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi);
float parseReal(const std::string& text, const std::string& what);

// "X,Y,ANGLE,SECTOR": reals X and Y, ANGLE in 0 to 1280, SECTOR in 0 to 30.
struct View {
  float x = 0.0f;
  float y = 0.0f;
  int16_t angle = 0;
  int16_t sector = 0;
};
View parseView(const std::string& text);

std::vector<uint8_t> readWholeFile(const std::string& path);

// The colours used for PNG output: `path` if given (a palette file, 768 bytes
// of 6-bit components, zeros past its end), else grad.pal of the current
// folder if there is one, else a grey ramp. 8-bit components.
void pngPalette(const std::optional<std::string>& path, uint8_t out[256][3]);

bool endsWith(const std::string& text, const std::string& suffix);

// Writes the 320x200 screen: OUT ending in .raw gets the 64,000 indices row
// by row (appended when `append`), .png an indexed PNG with `palette`.
void saveScreen(const Pc& pc, const std::string& out, const uint8_t palette[256][3], bool append);

}  // namespace torvel::cli
