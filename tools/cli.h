// Shared pieces of the rvx commands: argument parsing, failures, input and
// output files, screen files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/pc.h"

namespace torvel::cli {

// A command that could not do its work (a file it cannot read or write, a
// file it cannot take): rvx prints "rvx: " and the message on one line and
// exits with the command's failure status (1 for most commands).
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command line the command cannot take: rvx prints "rvx: " and the
// message, then the command's usage, on standard error and exits with 2.
struct UsageError : Failure {
  using Failure::Failure;
};

// --help or -h among a command's words: rvx prints the command's help on
// standard output and exits with 0.
struct HelpRequest {};

// Splits a command line into positional words and options. `valued` lists the
// options that take a value, given as "--name VALUE" or "--name=VALUE"; `flags`
// the options that take none. "-" alone is a positional word (standard input
// or output), and so is every word after "--". Anything else starting with
// "-" is refused with a UsageError, unless it is a number ("-5"). --help or
// -h anywhere (but as an option's value) throws HelpRequest instead.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;

  bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
  std::optional<std::string> get(const std::string& name) const;
};
Args parseArgs(int argc, char** argv, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags = {});

// Refuses (UsageError) positional words other than those `names` stand for:
// "render needs WORLD", "'b.rvx': one word too many".
void expectPositional(const Args& args, const std::string& command,
                      const std::vector<std::string>& names);
// The value of an option the command cannot do without ("build needs -o WORLD").
std::string required(const Args& args, const std::string& command, const std::string& option,
                     const std::string& shown);

// Whole numbers and reals, refused (UsageError) with a message naming `what`
// when they do not parse completely or fall outside [lo, hi].
int64_t parseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi);
float parseReal(const std::string& text, const std::string& what);

// A quality as a person types it, 1 (finest) to 3, as the quality used
// inside, 0 to 2.
int16_t parseQuality(const std::string& text, const std::string& what);

// "X,Y,ANGLE,SECTOR": reals X and Y, ANGLE in 0 to 1280, SECTOR in 0 to 30.
struct View {
  float x = 0.0f;
  float y = 0.0f;
  int16_t angle = 0;
  int16_t sector = 0;
};
View parseView(const std::string& text);

// The whole of an input file ("-": standard input) of at most `limit`;
// throws Failure with the one-line reason otherwise.
std::vector<uint8_t> readInput(const std::string& name, fileio::Limit limit);

// Refuses (Failure) an output that is a folder or one of the inputs.
void checkOutput(const std::string& output, const std::vector<std::string>& inputs);

// An output opened for writing through fileio::AtomicOutput; every failure
// throws Failure with the one-line reason. Destroyed without commit(), it
// leaves any old file as it was.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name);
  void write(const void* data, size_t size);
  void commit();
  fileio::AtomicOutput& output() { return out_; }
  const std::string& name() const { return out_.name(); }

 private:
  fileio::AtomicOutput out_;
};

// "-", or a device or pipe (/dev/stdout, /dev/full): an output that is not a
// file with a name ending that could tell its format.
bool isStream(const std::string& output);

// Where a command's report about an output goes: standard output, or
// standard error when the output itself is standard output ("-",
// /dev/stdout, or the file standard output is sent to).
std::FILE* reportStream(const std::string& output);

// A file's name as rvx shows it in a report: as given, "standard input" for
// "-".
std::string shownInput(const std::string& name);
std::string shownOutput(const std::string& name);

// The colours used for PNG output: `path` if given (a palette file of 768
// bytes of 6-bit components: a shorter one leaves the rest black, the bytes
// of a longer one past 768 are ignored), else grad.pal of the current folder
// if there is one, else a grey ramp; 8-bit components. When `warnings` is
// given, a palette of another size and the grey ramp are each said there in
// one line. Returns the file read, empty for the grey ramp.
std::string pngPalette(const std::optional<std::string>& path, uint8_t out[256][3],
                       std::FILE* warnings = nullptr);

bool endsWith(const std::string& text, const std::string& suffix);

// How the 320x200 screen is written: its 64,000 palette indices row by row,
// or an indexed PNG.
enum class ScreenFormat : uint8_t { Raw, Png };

// Writes the screen into `out` (to be committed by the caller).
void writeScreen(const Pc& pc, ScreenFormat format, const uint8_t palette[256][3], OutputFile& out);

}  // namespace torvel::cli
