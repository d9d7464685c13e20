/*
 * Turns a command's words into checked values, reads its inputs and writes its outputs and
 * screens. The Args that parseArgs returns feed expectPositional and required, and the parse
 * functions then convert single texts, throwing UsageError for one they cannot take. File work
 * goes through fileio, whose error strings become Failure exceptions here, so a command needs no
 * error codes of its own. An OutputFile has to be written and then committed, and writeScreen
 * leaves that commit to its caller.
 */
#include "tools/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Looks only at the character after the minus: "-5" and "-.5" count as numbers, "-" and "-x" do
// not. A word such as "-5x" passes as well and becomes positional, to be refused later by whatever
// parses it.
bool isNumber(const std::string& word) {
  return word.size() > 1 && word[0] == '-' &&
         (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}
}  // namespace

Args parseArgs(int argc, char** argv, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags) {
  Args args;
  std::string problem;  // the first; --help anywhere still wins
  bool help = false;
  bool optionsEnded = false;
  // Starts at 0, so argv must hold just the command's own words, without a program name in front.
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-' || isNumber(word)) {
      args.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      help = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> value;
    // Splits at the first '=', so "--name=a=b" has the value "a=b". "--name=" gives an empty
    // value, which still counts as given and does not use up the next word.
    size_t eq = word.find('=');
    if (eq != std::string::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
    }
    if (contains(valued, name)) {
      if (!value) {
        if (i + 1 >= argc) {
          if (problem.empty()) problem = "option " + name + " needs a value";
          continue;
        }
        // Takes the next word whatever it looks like, so "-o --help" sets -o to "--help" and asks
        // for no help.
        value = argv[++i];
      }
      // An option given twice keeps its last value.
      args.values[name] = *value;
    } else if (contains(flags, name)) {
      if (value && problem.empty()) problem = "option " + name + " takes no value";
      args.flags[name] = true;
    } else if (problem.empty()) {
      problem = "unknown option " + name;
    }
  }
  // Thrown only after the whole line has been read, and ahead of the stored problem, so a wrong
  // option before --help does not hide the help.
  if (help) throw HelpRequest{};
  if (!problem.empty()) throw UsageError(problem);
  return args;
}

void expectPositional(const Args& args, const std::string& command,
                      const std::vector<std::string>& names) {
  // The count of words present is also the index of the first missing name: with none given for
  // {"SOURCE"}, names[0] completes "build needs SOURCE".
  if (args.positional.size() < names.size())
    throw UsageError(command + " needs " + names[args.positional.size()]);
  if (args.positional.size() > names.size()) {
    const std::string& extra = args.positional[names.size()];
    throw UsageError(names.empty()
                         ? command + " takes only options, not '" + extra + "'"
                         : command + " takes one " + names.back() + ", not also '" + extra + "'");
  }
}

std::string required(const Args& args, const std::string& command, const std::string& option,
                     const std::string& shown) {
  const std::optional<std::string> value = args.get(option);
  if (!value) throw UsageError(command + " needs " + option + " " + shown);
  return *value;
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would make
  // a good number look too large.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // An empty text ends at its terminator just like a complete number and would pass as 0, and
  // strtoll skips leading spaces, so both are tested separately.
  if (text.empty() || *end != '\0' || errno == ERANGE ||
      std::isspace(static_cast<unsigned char>(text[0])))
    throw UsageError(what + " must be a whole number, not \"" + text + "\"");
  if (v < lo || v > hi)
    throw UsageError(what + " must lie in " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not " + text);
  return v;
}

float parseReal(const std::string& text, const std::string& what) {
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
    throw UsageError(what + " must be a number, not \"" + text + "\"");
  return v;
}

int16_t parseQuality(const std::string& text, const std::string& what) {
  // "1" gives 0 and "3" gives 2; the bounds are checked on the typed number, before the
  // subtraction.
  return static_cast<int16_t>(parseInteger(text, what, 1, 3) - 1);
}

View parseView(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // At the last part comma is npos, and the huge count that results is cut by substr to the rest
    // of the text. Empty parts are kept, so "1,,0,2" has four parts and fails in parseReal on the
    // second.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) throw UsageError("a view is X,Y,ANGLE,SECTOR, not \"" + text + "\"");
  View view;
  view.x = parseReal(parts[0], "view X");
  view.y = parseReal(parts[1], "view Y");
  view.angle = static_cast<int16_t>(parseInteger(parts[2], "view ANGLE", 0, 1280));
  view.sector = static_cast<int16_t>(parseInteger(parts[3], "view SECTOR", 0, 30));
  return view;
}

std::vector<uint8_t> readInput(const std::string& name, fileio::Limit limit) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!fileio::readWholeFile(name, limit, bytes, error)) throw Failure(error);
  return bytes;
}

void checkOutput(const std::string& output, const std::vector<std::string>& inputs) {
  const std::string refusal = fileio::refuseOutput(output, inputs);
  if (!refusal.empty()) throw Failure(refusal);
}

OutputFile::OutputFile(const std::string& name) {
  std::string error;
  if (!out_.open(name, error)) throw Failure(error);
}

void OutputFile::write(const void* data, size_t size) {
  std::string error;
  if (!out_.write(data, size, error)) throw Failure(error);
}

void OutputFile::commit() {
  std::string error;
  if (!out_.commit(error)) throw Failure(error);
}

bool isStream(const std::string& output) {
  if (output == "-") return true;
  struct stat info {};
  // A name that does not exist yet makes stat fail and so counts as an ordinary file to be
  // created.
  return ::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::FILE* reportStream(const std::string& output) {
  if (output == "-") return stderr;
  // /dev/stdout, or a name of the file standard output goes to.
  struct stat named {};
  struct stat standard {};
  // Device and inode together identify a file, so this also matches when the output has a
  // different name from the one standard output was redirected to.
  if (::stat(output.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &standard) == 0 &&
      named.st_dev == standard.st_dev && named.st_ino == standard.st_ino)
    return stderr;
  return stdout;
}

std::string shownInput(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

std::string shownOutput(const std::string& name) {
  return name == "-" ? "standard output" : name;
}

std::string pngPalette(const std::optional<std::string>& path, uint8_t out[256][3],
                       std::FILE* warnings) {
  constexpr size_t kPaletteBytes = 768;
  std::vector<uint8_t> bytes;
  std::string used;
  struct stat info {};
  if (path) {
    // errno is read only when stat has failed, so it belongs to that call. Only a missing grad.pal
    // leads to the grey ramp; any other error lets readInput fail with its reason.
    used = *path;
  } else if (::stat("grad.pal", &info) == 0 || errno != ENOENT) {
    used = "grad.pal";  // there, though perhaps not readable: the reason is given
  }
  if (!used.empty()) {
    bytes = readInput(used, fileio::kAnyPalette);
    if (warnings != nullptr && bytes.size() != kPaletteBytes)
      std::fprintf(warnings, "rvx: warning: %s is %zu bytes, not the %zu of a palette; %s\n",
                   fileio::quotedInput(used).c_str(), bytes.size(), kPaletteBytes,
                   bytes.size() < kPaletteBytes ? "the colours it lacks are black"
                                                : "the bytes after the first 768 are ignored");
  } else if (warnings != nullptr) {
    std::fprintf(warnings,
                 "rvx: no --palette and no grad.pal in the current folder: drawing in a grey "
                 "ramp\n");
  }
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      // Three bytes per colour: component 1 of colour 2 is byte 7.
      size_t at = static_cast<size_t>(i) * 3 + static_cast<size_t>(c);
      // The ramp's shift brings 0 to 255 down to the 0 to 63 of a 6-bit component, so four
      // neighbouring indices share a grey: 100 to 103 all give 25.
      uint8_t v =
          !used.empty() ? (at < bytes.size() ? bytes[at] : 0) : static_cast<uint8_t>(i >> 2);
      out[i][c] = expandComponent(v);
    }
  }
  return used;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test has to come first: with a text shorter than the suffix the subtraction would
  // wrap and compare would throw.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void writeScreen(const Pc& pc, ScreenFormat format, const uint8_t palette[256][3],
                 OutputFile& out) {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  copyScreenRows(pc, pixels.data());
  if (format == ScreenFormat::Raw) {
    out.write(pixels.data(), pixels.size());
    return;
  }
  std::string error;
  // The PNG writer works on the AtomicOutput directly, past OutputFile::write, so its error has to
  // be turned into a Failure here.
  if (!writeIndexedPng(out.output(), pixels.data(), kScreenWidth, kScreenHeight, palette, &error))
    throw Failure(error);
}

}  // namespace torvel::cli
