/*
 * Turns the words of an rvx command line into checked values and moves palettes and screens
 * between files and memory. parseArgs sorts words into an Args, whose text values can then go
 * through parseInteger, parseReal or parseView. For pictures, pngPalette fills the colour table
 * that saveScreen hands to the PNG writer. Bad input and failed file access are reported by
 * throwing Failure, so callers get no error codes to test.
 */
#include "tools/cli.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/png_writer.h"

namespace torvel::cli {

std::optional<std::string> Args::get(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

namespace {
bool contains(const std::vector<std::string>& list, const std::string& word) {
  for (const auto& item : list)
    if (item == word) return true;
  return false;
}
}  // namespace

// Parsing starts at argv[0], so the caller must pass the words after the command name. A repeated
// option keeps its last value.
Args parseArgs(int argc, char** argv, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags) {
  Args args;
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    // A dash before a digit or a point is a negative number, so "-5" and "-.5" are positional, as
    // is a lone "-".
    bool isOption = word.size() > 1 && word[0] == '-' &&
                    !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
    if (!isOption) {
      args.positional.push_back(word);
      continue;
    }
    std::string name = word;
    std::optional<std::string> value;
    // Only the first '=' splits, so "--name=a=b" gives the value "a=b", and "--name=" gives an
    // empty value rather than a missing one.
    size_t eq = word.find('=');
    if (eq != std::string::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
    }
    if (contains(valued, name)) {
      if (!value) {
        if (i + 1 >= argc) throw Failure("option " + name + " needs a value");
        // The next word is taken whatever it looks like, even with a leading dash.
        value = argv[++i];
      }
      args.values[name] = *value;
    } else if (contains(flags, name)) {
      if (value) throw Failure("option " + name + " takes no value");
      args.flags[name] = true;
    } else {
      throw Failure("unknown option " + name);
    }
  }
  return args;
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // Empty text leaves *end at '\0' and strtoll skips leading blanks, so both need a test of their
  // own.
  if (text.empty() || *end != '\0' || errno == ERANGE ||
      std::isspace(static_cast<unsigned char>(text[0])))
    throw Failure(what + " must be a whole number, not \"" + text + "\"");
  if (v < lo || v > hi)
    throw Failure(what + " must lie in " + std::to_string(lo) + " to " + std::to_string(hi) +
                  ", not " + text);
  return v;
}

float parseReal(const std::string& text, const std::string& what) {
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
    throw Failure(what + " must be a number, not \"" + text + "\"");
  return v;
}

View parseView(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // At the last part comma is npos, and substr cuts the oversized count to the end of the text.
    // A trailing comma adds an empty part, so "1,2,3,4," has five and is refused.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) throw Failure("a view is X,Y,ANGLE,SECTOR, not \"" + text + "\"");
  View view;
  view.x = parseReal(parts[0], "view X");
  view.y = parseReal(parts[1], "view Y");
  // The ranges checked here keep both casts to int16_t lossless.
  view.angle = static_cast<int16_t>(parseInteger(parts[2], "view ANGLE", 0, 1280));
  view.sector = static_cast<int16_t>(parseInteger(parts[3], "view SECTOR", 0, 30));
  return view;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path + ": " + std::strerror(errno));
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void pngPalette(const std::optional<std::string>& path, uint8_t out[256][3]) {
  std::vector<uint8_t> bytes;
  bool have = false;
  // A named palette that cannot be opened is a Failure, while a missing grad.pal just leaves the
  // grey ramp.
  if (path) {
    bytes = readWholeFile(*path);
    have = true;
  } else if (std::FILE* f = std::fopen("grad.pal", "rb")) {
    std::fclose(f);
    bytes = readWholeFile("grad.pal");
    have = true;
  }
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      size_t at = static_cast<size_t>(i) * 3 + static_cast<size_t>(c);
      // The ramp is made in 6 bits like the file data, 255 >> 2 being 63, so expandComponent suits
      // both.
      uint8_t v = have ? (at < bytes.size() ? bytes[at] : 0) : static_cast<uint8_t>(i >> 2);
      out[i][c] = expandComponent(v);
    }
  }
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void saveScreen(const Pc& pc, const std::string& out, const uint8_t palette[256][3], bool append) {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  copyScreenRows(pc, pixels.data());
  if (endsWith(out, ".raw")) {
    std::FILE* f = std::fopen(out.c_str(), append ? "ab" : "wb");
    if (!f) throw Failure("cannot write " + out + ": " + std::strerror(errno));
    size_t written = std::fwrite(pixels.data(), 1, pixels.size(), f);
    // fclose flushes buffered bytes and can fail itself. It stands first so that the file is
    // closed even after a short write.
    if (std::fclose(f) != 0 || written != pixels.size())
      throw Failure("cannot write " + out + ": " + std::strerror(errno));
  } else if (endsWith(out, ".png")) {
    std::string error;
    if (!writeIndexedPng(out, pixels.data(), kScreenWidth, kScreenHeight, palette, &error))
      throw Failure(error);
  } else {
    throw Failure("output " + out + " must end in .raw or .png");
  }
}

}  // namespace torvel::cli
