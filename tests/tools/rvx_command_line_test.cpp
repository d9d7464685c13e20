// rvx's command line as a person meets it: --version, --help for rvx and
// for each command, the usage after a command line it cannot take, "-" for
// standard input and output, and a source with a byte-order mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/tools/rvx_run.h"
#include "tools/commands.h"
#include "torvel_version.h"

namespace torvel {
namespace {

using testing::RvxFolder;
using testing::RvxRun;

// Puts one space before each word and quotes nothing: {} gives "rvx", and {"draw", "w.rvx"} gives
// "rvx draw w.rvx". The text is for failure messages and case names; the runs themselves get the
// separate words.
std::string joined(const std::vector<std::string>& words) {
  std::string line = "rvx";
  for (const std::string& w : words) line += " " + w;
  return line;
}

// rfind with position 0 can match at index 0 alone, so a mismatch ends there instead of searching
// the rest of a long output. An empty start matches any text.
bool startsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// Both streams are compared whole, so an extra line on either one fails, even with the version
// itself right.
TEST(RvxCommandLine, VersionIsPrintedAlone) {
  RvxFolder folder;
  const RvxRun run = folder.run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("rvx ") + kVersion + "\n");
  EXPECT_EQ(run.err, "");
}

// rvx --help shows every form of every command, and so every option.
TEST(RvxCommandLine, HelpListsEveryCommandAndOption) {
  RvxFolder folder;
  const RvxRun run = folder.run({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The usage lines come from rvx's own table, so a command added there is checked here without a
  // change to this test.
  for (const rvx::Command& command : rvx::commands())
    for (const char* line : command.usage) EXPECT_NE(run.out.find(line), std::string::npos) << line;
  // This list is kept by hand, unlike the usage lines above: an option missing from the table's
  // usage is noticed here.
  for (const char* option : {"--view", "--quality 1|2|3", "--steps", "--palette", "--format",
                             "--state", "--timedemo", "--min-seconds", "--spares", "-o"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// The parameter is the command's name as typed after rvx.
class CommandHelp : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandHelp, GoesToStandardOutput) {
  const std::string& name = GetParam();
  RvxFolder folder;
  for (const char* flag : {"--help", "-h"}) {
    // Names the flag in a failure, since both flags run through the same checks under one case
    // name.
    SCOPED_TRACE(flag);
    const RvxRun run = folder.run({name, flag});
    EXPECT_EQ(run.status, 0);
    // The space after the name matters: without it, the usage of a longer command with the same
    // beginning would pass too.
    EXPECT_TRUE(startsWith(run.out, "usage: rvx " + name + " ")) << run.out;
    EXPECT_EQ(run.err, "");
    // Wherever it stands, and before anything is read.
    EXPECT_EQ(folder.run({name, "absent", flag}).out, run.out);
    // The help command must give the same bytes as the flag, so the three ways of asking share one
    // text.
    EXPECT_EQ(folder.run({"help", name}).out, run.out);
  }
}

// The names are written out, not taken from rvx::commands(), so a new command gets this test once
// it is added here.
INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp,
                         ::testing::Values("render", "walk", "view", "play", "build", "dump",
                                           "check", "map", "palette"),
                         [](const ::testing::TestParamInfo<std::string>& caseInfo) {
                           return testnames::caseName(caseInfo.index, caseInfo.param);
                         });

// These texts are matched literally, so a change to the wording or the order of play's options has
// to be made here as well.
TEST(RvxCommandLine, PlayHelpTellsTheTimedemoOptions) {
  RvxFolder folder;
  const std::string help = folder.run({"play", "--help"}).out;
  EXPECT_NE(help.find("--timedemo SCRIPT [--quality 1|2|3] [--min-seconds S] [--state]"),
            std::string::npos)
      << help;
  // The match runs across a line break and the indent after it, so wrapping this help text anew
  // fails the test even if no word changes. What follows "(default 5" is left open.
  EXPECT_NE(help.find("the viewer's start, until it has run at least S seconds\n"
                      "                   (default 5"),
            std::string::npos)
      << help;
}

// ---- Command lines rvx cannot take ----

struct BadLine {
  // The arguments after rvx, handed to the run as they stand; empty for rvx alone.
  std::vector<std::string> words;
  // Without the "rvx: " in front, which the test adds.
  std::string message;
  std::string usage;  // the first line of the usage that follows it
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside BadLine.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << joined(c.words);
}

class BadCommandLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLines, AreOneLineThenTheUsage) {
  const BadLine& c = GetParam();
  RvxFolder folder;
  // The world is real, so a line that names w.rvx is refused for its form and not because the file
  // is missing.
  folder.copy(testing::kDemoWorld, "w.rvx");
  const RvxRun run = folder.run(c.words);
  // Status 2 marks a line that cannot be taken. A well-formed render or build that fails on its
  // files gives 1 instead.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = run.errLines();
  // An ASSERT, because lines[1] below would be out of range with fewer lines. In effect three
  // lines are needed: the second starts with "usage:" and the last with "Run", so one line cannot
  // be both.
  ASSERT_GE(lines.size(), 2u) << run.err;
  EXPECT_EQ(lines[0], "rvx: " + c.message);
  EXPECT_TRUE(startsWith(lines[1], c.usage)) << run.err;
  EXPECT_TRUE(startsWith(lines.back(), "Run 'rvx ")) << run.err;
  EXPECT_EQ(folder.names(), std::vector<std::string>{"w.rvx"});  // nothing written
}

// The general usage, expected where no known command was given: an empty line, an unknown command,
// or an unknown option in the command's place. The other cases expect the usage of their own
// command.
const std::string kRvxUsage = "usage: rvx COMMAND [ARGUMENTS]";

// Several cases name files the folder lacks, such as s.script and a.world, and still expect a
// complaint about the line: it is judged before those files are opened. A quality of 0 is reported
// as "--quality" from the option but as plain "quality" from a step, so the message tells where
// the value stood. Naming w.rvx twice for check still counts as two worlds.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLines,
    ::testing::Values(
        BadLine{{}, "no command given", kRvxUsage},
        BadLine{{"draw", "w.rvx"}, "unknown command 'draw'", kRvxUsage},
        BadLine{{"--frob"}, "unknown option --frob", kRvxUsage},
        BadLine{{"render", "w.rvx", "-o", "a.png", "--frob"},
                "unknown option --frob",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx"}, "render needs -o OUT", "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "x.rvx", "-o", "a.png"},
                "render takes one WORLD, not also 'x.rvx'",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "--quality", "0", "-o", "a.png"},
                "--quality must lie in 1 to 3, not 0",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "--quality", "4", "-o", "a.png"},
                "--quality must lie in 1 to 3, not 4",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "--steps", "quality:0,frame", "-o", "a.png"},
                "quality must lie in 1 to 3, not 0",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "--format", "bmp", "-o", "a.png"},
                "--format is raw or png, not \"bmp\"",
                "usage: rvx render WORLD"},
        BadLine{{"render", "w.rvx", "-o"}, "option -o needs a value", "usage: rvx render WORLD"},
        BadLine{{"walk", "w.rvx", "--steps", "move:1"},
                "walk needs --view X,Y,ANGLE,SECTOR",
                "usage: rvx walk WORLD"},
        BadLine{{"view"}, "view needs WORLD", "usage: rvx view WORLD"},
        BadLine{{"view", "-"},
                "view watches a file; standard input cannot be watched",
                "usage: rvx view WORLD"},
        BadLine{{"view", "w.rvx", "--quality", "4"},
                "--quality must lie in 1 to 3, not 4",
                "usage: rvx view WORLD"},
        BadLine{{"view", "w.rvx", "--view", "1,2,3"},
                "a view is X,Y,ANGLE,SECTOR, not \"1,2,3\"",
                "usage: rvx view WORLD"},
        BadLine{{"play"}, "play needs SCRIPT", "usage: rvx play SCRIPT"},
        BadLine{{"play", "s.script", "--quality", "2"},
                "--quality goes with --timedemo",
                "usage: rvx play SCRIPT"},
        BadLine{{"build", "a.world"}, "build needs -o WORLD", "usage: rvx build SOURCE"},
        BadLine{{"dump"}, "dump needs WORLD", "usage: rvx dump WORLD"},
        BadLine{{"dump", "w.rvx", "--spares=yes"},
                "option --spares takes no value",
                "usage: rvx dump WORLD"},
        BadLine{{"check", "w.rvx", "w.rvx"},
                "check takes one WORLD, not also 'w.rvx'",
                "usage: rvx check WORLD"},
        BadLine{{"map", "w.rvx", "-o", "map.gif"},
                "the map 'map.gif' must end in .png (or be \"-\")",
                "usage: rvx map WORLD"},
        BadLine{{"palette", "grad.pal"},
                "palette takes only options, not 'grad.pal'",
                "usage: rvx palette -o FILE"}),
    [](const ::testing::TestParamInfo<BadLine>& caseInfo) {
      // GoogleTest wants names unique in a suite and made of letters, digits and underscores,
      // while these texts hold spaces, dots and dashes; hence the way through caseName, with the
      // index.
      return testnames::caseName(caseInfo.index, joined(caseInfo.param.words));
    });

// ---- "-" ----

struct Dash {
  // Serves both as the case's name and as its text in a failure.
  const char* about;
  std::vector<std::string> piped;  // reads its input from standard input
  // Empty for a command that reads no input, as palette here; the run then gets no redirection.
  std::string input;               // the file given to it there
  std::vector<std::string> named;  // the same with files: writes `output` or prints
  std::string output;              // empty: what the named run prints
};

void PrintTo(const Dash& c, std::ostream* os) {
  *os << c.about;
}

class DashIsStandardInputOrOutput : public ::testing::TestWithParam<Dash> {};

// Runs the command twice, with named files and then with "-", and holds the second run's standard
// output against the first run's file or printed text. Standard error is not compared, because
// reports there name the file, and the two runs name it differently.
TEST_P(DashIsStandardInputOrOutput, GivesWhatTheNamedFilesGive) {
  const Dash& c = GetParam();
  RvxFolder folder;
  folder.copy(testing::kDemoSource, "a.world");
  folder.copy(testing::kDemoWorld, "w.rvx");
  folder.copy(testing::kDemoWorld, "tsunami.rvx");
  // With grad.pal in the folder, the render cases draw with a palette and not with the grey ramp
  // used when there is none.
  ASSERT_EQ(folder.run({"palette", "-o", "grad.pal"}).status, 0);
  folder.write("s.script", std::string("type 2\nkey Enter\nkey Up\nkey Escape\n"));
  // The first 300 of the world's 9245 bytes, so check has problems to print and ends with 1.
  folder.write("cut.rvx", folder.read("w.rvx").substr(0, 300));

  const RvxRun named = folder.run(c.named);
  ASSERT_LE(named.status, 1) << named.err;  // check: 1 for the problems it found
  // For check, walk and play there is no output file, so what the named run printed is the
  // measure.
  const std::string want = c.output.empty() ? named.out : folder.read(c.output);
  // Two runs that both gave nothing would agree, and the comparison would prove nothing.
  ASSERT_FALSE(want.empty());
  const RvxRun piped = folder.run(c.piped, c.input.empty() ? "" : "< " + c.input);
  EXPECT_EQ(piped.status, named.status) << piped.err;
  // Compared inside EXPECT_TRUE so that a failure shows two sizes and not the bytes of a picture
  // or world file.
  EXPECT_TRUE(piped.out == want) << piped.out.size() << " bytes against " << want.size();
}

// The piped raw render has to say --format raw, while the named one leaves it out and writes
// r.raw; both must give the same bytes. Without --format, "-" must match r.png, so PNG is what
// standard output gets by default.
INSTANTIATE_TEST_SUITE_P(
    Commands, DashIsStandardInputOrOutput,
    ::testing::Values(
        Dash{"build",
             {"build", "-", "-o", "-"},
             "a.world",
             {"build", "a.world", "-o", "b.rvx"},
             "b.rvx"},
        Dash{"check", {"check", "-"}, "cut.rvx", {"check", "cut.rvx"}, ""},
        Dash{"map", {"map", "-", "-o", "-"}, "w.rvx", {"map", "w.rvx", "-o", "m.png"}, "m.png"},
        Dash{"render png",
             {"render", "-", "-o", "-"},
             "w.rvx",
             {"render", "w.rvx", "-o", "r.png"},
             "r.png"},
        Dash{"render raw",
             {"render", "-", "--steps", "frame,turn:20,frame", "--format", "raw", "-o", "-"},
             "w.rvx",
             {"render", "w.rvx", "--steps", "frame,turn:20,frame", "-o", "r.raw"},
             "r.raw"},
        Dash{"walk",
             {"walk", "-", "--view", "10,0,0,1", "--steps", "move:-5,turn:7"},
             "w.rvx",
             {"walk", "w.rvx", "--view", "10,0,0,1", "--steps", "move:-5,turn:7"},
             ""},
        Dash{"play", {"play", "-", "--state"}, "s.script", {"play", "s.script", "--state"}, ""},
        Dash{"palette", {"palette", "-o", "-"}, "", {"palette", "-o", "p.pal"}, "p.pal"}),
    [](const ::testing::TestParamInfo<Dash>& caseInfo) {
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

TEST(RvxCommandLine, DumpShowsStandardInputByThatName) {
  RvxFolder folder;
  folder.copy(testing::kDemoWorld, "w.rvx");
  const RvxRun run = folder.run({"dump", "-"}, "< w.rvx");
  EXPECT_EQ(run.status, 0);
  // 9245 is the size of the demo world file, so a change to the demo world changes this number
  // too.
  EXPECT_TRUE(startsWith(run.out, "world file: standard input (9245 bytes)\n")) << run.out;
  EXPECT_EQ(folder.run({"check", "-"}, "< w.rvx").err, "rvx: standard input has no problems\n");
}

// What a command reports about a file it writes to standard output goes to
// standard error, so that the output holds the file alone.
TEST(RvxCommandLine, ReportsOfAnOutputOnStandardOutputGoToStandardError) {
  RvxFolder folder;
  folder.copy(testing::kDemoSource, "a.world");
  const RvxRun run = folder.run({"build", "a.world", "-o", "-"});
  EXPECT_EQ(run.status, 0);
  // The world file's first five bytes. A report printed ahead of the file would stand here
  // instead.
  EXPECT_EQ(run.out.substr(0, 5), "RKv10");
  // The line break in front means the summary starts a line of its own and is not the first one on
  // standard error. The 24 sectors are those of the demo world.
  EXPECT_NE(run.err.find("\nstandard output: 24 sectors, "), std::string::npos) << run.err;

  // Standard output by another name: written in place, the report beside it.
  ASSERT_EQ(folder.run({"palette", "-o", "p.pal"}).status, 0);
  // This is not "-", so the report names the path as given and does not say "standard output".
  const RvxRun named = folder.run({"palette", "-o", "/dev/stdout"});
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(named.out == folder.read("p.pal")) << named.out.size() << " bytes";
  // 256 entries of three bytes make the 768.
  EXPECT_EQ(named.err, "/dev/stdout: 768 bytes, 256 entries of 6-bit red, green, blue\n");
}

// ---- Sources ----

TEST(RvxCommandLine, ASourceWithAByteOrderMarkBuilds) {
  RvxFolder folder;
  folder.copy(testing::kDemoSource, "a.world");
  // The mark is the three bytes EF BB BF, put before the unchanged source, so the two builds
  // differ in nothing else.
  folder.write("bom.world", "\xEF\xBB\xBF" + folder.read("a.world"));
  ASSERT_EQ(folder.run({"build", "a.world", "-o", "a.rvx"}).status, 0);
  const RvxRun run = folder.run({"build", "bom.world", "-o", "bom.rvx"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The world files must match byte for byte: the mark leaves no trace in the output.
  EXPECT_TRUE(folder.read("bom.rvx") == folder.read("a.rvx"));

  // Only at the very start: elsewhere it is an unknown record, on its line.
  folder.write("late.world", "# first line\n\xEF\xBB\xBF" + folder.read("a.world"));
  const RvxRun late = folder.run({"build", "late.world", "-o", "late.rvx"});
  EXPECT_EQ(late.status, 1);
  EXPECT_TRUE(startsWith(late.err, "rvx: late.world:2: unknown record")) << late.err;
  EXPECT_FALSE(folder.holds("late.rvx"));
}

// ---- Palettes ----

struct PaletteCase {
  const char* about;
  size_t bytes;  // of --palette, or 0 for none and no grad.pal
  // Empty means that nothing at all may appear on standard error. Otherwise the text stands
  // without its "rvx: " and line end.
  std::string warning;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
  *os << c.about;
}

class RenderPalettes : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(RenderPalettes, OfAnotherSizeAreSaidInOneLineAndUsed) {
  const PaletteCase& c = GetParam();
  RvxFolder folder;
  folder.copy(testing::kDemoWorld, "w.rvx");
  std::vector<std::string> words = {"render", "w.rvx", "-o", "r.png"};
  if (c.bytes > 0) {
    // Filled with 63, the highest value of a 6-bit colour. 700 bytes make 233 whole entries and
    // one byte of the next; 800 bytes are 32 more than a palette holds.
    folder.write("x.pal", std::string(c.bytes, '\x3f'));
    words.insert(words.end(), {"--palette", "x.pal"});
  }
  const RvxRun run = folder.run(words);
  // An odd or absent palette is a warning and not a failure, so the picture is still written and
  // the status stays 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, c.warning.empty() ? "" : "rvx: " + c.warning + "\n");
  // A PNG file begins with a byte that is not text, and the letters follow from index 1.
  EXPECT_EQ(folder.read("r.png").substr(1, 3), "PNG");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderPalettes,
    ::testing::Values(
        PaletteCase{"whole", 768, ""},
        PaletteCase{"short", 700,
                    "warning: 'x.pal' is 700 bytes, not the 768 of a palette; the colours it "
                    "lacks are black"},
        PaletteCase{"long", 800,
                    "warning: 'x.pal' is 800 bytes, not the 768 of a palette; the bytes after "
                    "the first 768 are ignored"},
        PaletteCase{"none", 0,
                    "no --palette and no grad.pal in the current folder: drawing in a grey "
                    "ramp"}),
    [](const ::testing::TestParamInfo<PaletteCase>& caseInfo) {
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

}  // namespace
}  // namespace torvel
