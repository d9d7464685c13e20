// What rvx does with a person's files: it never writes over one of its
// inputs or into a folder, a failed write leaves the old file whole, every
// write error and every unreadable input is one line naming the file, and
// the status says it failed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/tools/rvx_run.h"

namespace torvel {
namespace {

using testing::RvxFolder;
using testing::RvxRun;

// Every folder of these tests holds the demo source a.world, its world file
// w.rvx, a palette p.pal and the folder's grad.pal.
void prepare(const RvxFolder& folder) {
  // Checked first so that a world file not yet built is reported with the target that makes it,
  // and not as a failed copy. The ASSERT macros need a function that returns void, so prepare
  // cannot hand back a value.
  ASSERT_TRUE(std::filesystem::exists(testing::kDemoWorld))
      << testing::kDemoWorld << " is missing: it is made by the torvel_data target";
  folder.copy(testing::kDemoSource, "a.world");
  folder.copy(testing::kDemoWorld, "w.rvx");
  ASSERT_EQ(folder.run({"palette", "-o", "p.pal"}).status, 0);
  // With grad.pal present, render without --palette has no grey-ramp line to print. The tests
  // below compare the whole of standard error with one message and would fail on that extra line.
  folder.copy(folder.path("p.pal"), "grad.pal");
}

// The unnamed namespace keeps this apart from the function of the same name in
// rvx_command_line_test.cpp, should both be linked into one program.
std::string joined(const std::vector<std::string>& words) {
  std::string line = "rvx";
  for (const std::string& w : words) line += " " + w;
  return line;
}

// ---- An output that is one of the inputs ----

struct SameFile {
  // The arguments after rvx; the output among them may be the input's own name or the link's.
  std::vector<std::string> words;
  std::string link;    // made a hard link of `target` first, if not empty
  std::string target;  // the input that must stay as it was
  // Without "rvx: " and the line end, which the test adds.
  std::string message;
};

void PrintTo(const SameFile& c, std::ostream* os) {
  *os << joined(c.words);
}

class OutputIsAnInput : public ::testing::TestWithParam<SameFile> {};

// The state is taken after the link is made and before the run, so the link counts as part of what
// must stay as it was.
TEST_P(OutputIsAnInput, IsRefusedAndTheInputKept) {
  const SameFile& c = GetParam();
  RvxFolder folder;
  prepare(folder);
  if (!c.link.empty()) {
    // A hard link is a second name for the same file, so the two paths differ and comparing names
    // would miss the clash. Writing through either name would change the input.
    ASSERT_EQ(::link(folder.path(c.target).c_str(), folder.path(c.link).c_str()), 0);
  }
  const std::string before = folder.read(c.target);
  const std::vector<std::string> names = folder.names();
  const RvxRun run = folder.run(c.words);
  // The command line itself is well formed, so this is a failure of the run, status 1, and no
  // usage follows the message.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "rvx: " + c.message + "\n");
  // Read through the input's own name, which would show damage done through the link as well.
  EXPECT_EQ(folder.read(c.target), before);
  EXPECT_EQ(folder.names(), names);  // nothing new, nothing left behind
}

// Inputs count even when the line does not name them: g.png is refused as grad.pal, which render
// picks up by itself. In the "v%d.rvx" case the clash appears only once the number is filled in:
// frame 1 goes to v1.rvx, the world being read. The refusal must come before frame 2 is written,
// or the list of names would have grown by v2.rvx.
INSTANTIATE_TEST_SUITE_P(
    Commands, OutputIsAnInput,
    ::testing::Values(SameFile{{"build", "a.world", "-o", "a.world"},
                               "",
                               "a.world",
                               "the output 'a.world' is the input 'a.world'; give another name"},
                      SameFile{{"build", "a.world", "-o", "b.world"},
                               "b.world",
                               "a.world",
                               "the output 'b.world' is the input 'a.world'; give another name"},
                      SameFile{{"render", "w.rvx", "--format", "raw", "-o", "w.rvx"},
                               "",
                               "w.rvx",
                               "the output 'w.rvx' is the input 'w.rvx'; give another name"},
                      SameFile{{"render", "w.rvx", "--palette", "p.pal", "-o", "q.png"},
                               "q.png",
                               "p.pal",
                               "the output 'q.png' is the input 'p.pal'; give another name"},
                      SameFile{{"render", "w.rvx", "-o", "g.png"},
                               "g.png",
                               "grad.pal",
                               "the output 'g.png' is the input 'grad.pal'; give another name"},
                      SameFile{{"render", "v1.rvx", "--steps", "frame,frame", "-o", "v%d.rvx",
                                "--format", "raw"},
                               "v1.rvx",
                               "w.rvx",
                               "the output 'v1.rvx' is the input 'v1.rvx'; give another name"},
                      SameFile{{"map", "w.rvx", "-o", "m.png"},
                               "m.png",
                               "w.rvx",
                               "the output 'm.png' is the input 'w.rvx'; give another name"}),
    [](const ::testing::TestParamInfo<SameFile>& caseInfo) {
      return testnames::caseName(caseInfo.index, joined(caseInfo.param.words));
    });

// ---- A folder as the output ----

class FolderAsOutput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FolderAsOutput, IsRefusedWithItsReason) {
  RvxFolder folder;
  prepare(folder);
  // The folder's name ends in .png because map refuses an output with another ending; this way all
  // four commands get as far as finding a folder there.
  std::filesystem::create_directory(folder.path("out.png"));
  const RvxRun run = folder.run(GetParam());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "rvx: cannot write 'out.png': it is a folder\n");
  // Guards against writing inside the folder, which a look at the folder's name alone would not
  // show.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FolderAsOutput,
    ::testing::Values(std::vector<std::string>{"build", "a.world", "-o", "out.png"},
                      std::vector<std::string>{"render", "w.rvx", "-o", "out.png"},
                      std::vector<std::string>{"map", "w.rvx", "-o", "out.png"},
                      std::vector<std::string>{"palette", "-o", "out.png"}),
    [](const ::testing::TestParamInfo<std::vector<std::string>>& caseInfo) {
      // The command alone tells the cases apart, as each one here uses a different command.
      return testnames::caseName(caseInfo.index, caseInfo.param[0]);
    });

// ---- Write errors ----

struct WriteError {
  std::vector<std::string> words;
  // Added to the command line for the shell; empty leaves standard output to the test, and the
  // error then comes from the output named in words.
  std::string redirect;
  // 1 for most commands, 2 for check and play.
  int status;
  std::string message;
};

void PrintTo(const WriteError& c, std::ostream* os) {
  *os << joined(c.words) << " " << c.redirect;
}

class WriteErrors : public ::testing::TestWithParam<WriteError> {};

// All the files that some case needs are made for each one, so a case can be added by its line
// alone. The error text is compared whole: a long output whose writes fail again and again must
// still be reported once.
TEST_P(WriteErrors, AreOneLineAndAFailure) {
  const WriteError& c = GetParam();
  RvxFolder folder;
  prepare(folder);
  folder.copy(testing::kDemoWorld, "tsunami.rvx");
  folder.write("s.script", std::string("type 1\nkey Enter\nkey Escape\n"));
  // Cut to 300 bytes so that check has problems to print; the write error is then met while it
  // prints them.
  folder.write("cut.rvx", folder.read("w.rvx").substr(0, 300));
  const RvxRun run = folder.run(c.words, c.redirect);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "rvx: " + c.message + "\n");
}

// /dev/full refuses each write with the "No space left on device" error, so a full disk can be
// tried without filling one. This message is for the device opened by name as the output.
const std::string kFullDevice = "cannot write '/dev/full': No space left on device";
// The same error met through the redirection below: rvx sees only standard output and cannot name
// the device.
const std::string kFullOutput = "cannot write standard output: No space left on device";
const std::string kFull = "> /dev/full";

// In the cases marked as the summary, the file named by -o can be written and the text about it
// cannot; that still counts as a failure. For check, 1 already means that problems were found, and
// cut.rvx has some, so the 2 shows that the write error outweighs them. Help and version text are
// held to the same rule.
INSTANTIATE_TEST_SUITE_P(
    Commands, WriteErrors,
    ::testing::Values(
        WriteError{{"build", "a.world", "-o", "/dev/full"}, "", 1, kFullDevice},
        WriteError{{"build", "a.world", "-o", "-"}, kFull, 1, kFullOutput},
        WriteError{{"build", "a.world", "-o", "b.rvx"}, kFull, 1, kFullOutput},  // the summary
        WriteError{{"render", "w.rvx", "-o", "/dev/full"}, "", 1, kFullDevice},
        WriteError{{"render", "w.rvx", "-o", "-"}, kFull, 1, kFullOutput},
        WriteError{{"render", "w.rvx", "--format", "raw", "-o", "/dev/full"}, "", 1, kFullDevice},
        WriteError{{"render", "w.rvx", "--steps", "frame,frame", "--format", "raw", "-o", "-"},
                   kFull,
                   1,
                   kFullOutput},
        WriteError{{"map", "w.rvx", "-o", "/dev/full"}, "", 1, kFullDevice},
        WriteError{{"map", "w.rvx", "-o", "-"}, kFull, 1, kFullOutput},
        WriteError{{"map", "w.rvx", "-o", "m.png"}, kFull, 1, kFullOutput},  // the summary
        WriteError{{"palette", "-o", "/dev/full"}, "", 1, kFullDevice},
        WriteError{{"palette", "-o", "-"}, kFull, 1, kFullOutput},
        WriteError{{"palette", "-o", "q.pal"}, kFull, 1, kFullOutput},  // the summary
        WriteError{{"dump", "w.rvx"}, kFull, 1, kFullOutput},
        WriteError{
            {"walk", "w.rvx", "--view", "10,30,0,1", "--steps", "move:-1"}, kFull, 1, kFullOutput},
        WriteError{{"check", "cut.rvx"}, kFull, 2, kFullOutput},
        WriteError{{"play", "s.script"}, kFull, 2, kFullOutput},
        WriteError{{"--help"}, kFull, 1, kFullOutput},
        WriteError{{"--version"}, kFull, 1, kFullOutput},
        WriteError{{"dump", "--help"}, kFull, 1, kFullOutput}),
    [](const ::testing::TestParamInfo<WriteError>& caseInfo) {
      // The redirection goes into the name, so it shows whether the device was named or stood
      // behind standard output.
      return testnames::caseName(caseInfo.index,
                                 joined(caseInfo.param.words) + " " + caseInfo.param.redirect);
    });

// ---- A failed write ----

struct OldOutput {
  std::vector<std::string> words;
  // For a numbered output this is the name with its number filled in, not the pattern.
  std::string output;  // holds "old" before the run
};

void PrintTo(const OldOutput& c, std::ostream* os) {
  *os << joined(c.words);
}

class FailedWrite : public ::testing::TestWithParam<OldOutput> {};

// Files may grow to 512 bytes only, so the new output cannot be written.
TEST_P(FailedWrite, LeavesTheOldOutputWhole) {
  const OldOutput& c = GetParam();
  RvxFolder folder;
  prepare(folder);
  folder.write(c.output, std::string("old"));
  // Taken after the old output is written, so the list already holds it, and a clean failure
  // leaves the list equal.
  const std::vector<std::string> names = folder.names();
  // The shell runs this text before rvx. Going over the file size limit sends a signal that kills
  // the process by default; with the signal ignored, which a started program inherits, the write
  // fails with "File too large" and rvx can report it. The limit holds for this run alone, not for
  // the files prepared above.
  const RvxRun run = folder.run(c.words, "", "trap '' XFSZ; ulimit -f 1;");
  EXPECT_EQ(run.status, 1);
  // The message has to name the output the person asked for, even if the bytes were going to a
  // temporary file when the write failed.
  EXPECT_EQ(run.err, "rvx: cannot write '" + c.output + "': File too large\n");
  EXPECT_EQ(folder.read(c.output), "old");
  EXPECT_EQ(folder.names(), names);  // no temporary file left behind
}

// The outputs must be larger than 512 bytes to fail: the palette has 768 and the world file 9245.
// With "f%d.png" the first frame already fails, so f1.png keeps its old text and no f2.png may
// appear.
INSTANTIATE_TEST_SUITE_P(
    Commands, FailedWrite,
    ::testing::Values(
        OldOutput{{"build", "a.world", "-o", "old.rvx"}, "old.rvx"},
        OldOutput{{"render", "w.rvx", "-o", "old.png"}, "old.png"},
        OldOutput{{"render", "w.rvx", "--steps", "frame,turn:9,frame", "-o", "old.raw"}, "old.raw"},
        OldOutput{{"render", "w.rvx", "--steps", "frame,frame", "-o", "f%d.png"}, "f1.png"},
        OldOutput{{"map", "w.rvx", "-o", "old.png"}, "old.png"},
        OldOutput{{"palette", "-o", "old.pal"}, "old.pal"}),
    [](const ::testing::TestParamInfo<OldOutput>& caseInfo) {
      return testnames::caseName(caseInfo.index, joined(caseInfo.param.words));
    });

// A symbolic link to an output stays a link to the new file.
TEST(Outputs, ALinkToTheOutputStaysALink) {
  RvxFolder folder;
  prepare(folder);
  std::filesystem::create_directory(folder.path("maps"));
  folder.write("maps/plan.png", std::string("old"));
  // The link's target is relative and is resolved from the link's own folder, so it leads to the
  // plan.png inside maps.
  std::filesystem::create_symlink("maps/plan.png", folder.path("plan.png"));
  ASSERT_EQ(folder.run({"map", "w.rvx", "-o", "plan.png"}).status, 0);
  // Moving a finished file onto the link's name would put a plain file in its place and leave the
  // old picture in maps.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("plan.png")));
  // The new picture must have arrived behind the link: "old" is gone and the PNG letters stand at
  // index 1.
  EXPECT_EQ(folder.read("maps/plan.png").substr(1, 3), "PNG");
}

// ---- Inputs that are not files ----

struct BadInput {
  const char* about;
  // The first word also decides the expected status.
  std::vector<std::string> words;  // "IN" stands for the input
  std::string kind;                // "any world file", ... for the size limit
  // In bytes, the largest size the command takes for this input. The test makes a file one byte
  // larger.
  unsigned long long limit;
};

void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.about;
}

struct InputKind {
  const char* about;
  std::string name;
  // Not all the messages hold these words; one without them is used as it stands.
  std::string message;  // "LIMIT" and "KIND" stand for the command's limit and kind
};

void PrintTo(const InputKind& c, std::ostream* os) {
  *os << c.about;
}

// Combine pairs each command with each kind of input: 8 commands and 4 kinds make 32 cases.
class BadInputs : public ::testing::TestWithParam<std::tuple<BadInput, InputKind>> {};

TEST_P(BadInputs, AreOneLineNamingTheFile) {
  const auto& [command, input] = GetParam();
  RvxFolder folder;
  prepare(folder);
  std::filesystem::create_directory(folder.path("maps"));
  // Larger than the limit, without taking the room: the size is refused first.
  std::ofstream(folder.path("big")).close();
  // One byte over is the smallest size to be refused. For a world file that is 16777216 + 1 =
  // 16777217 bytes.
  std::filesystem::resize_file(folder.path("big"), command.limit + 1);
  std::vector<std::string> words = command.words;
  // Replaces whole words only, so the input can be the world, the script or the palette, depending
  // on where the command has "IN".
  for (std::string& w : words)
    if (w == "IN") w = input.name;
  std::string message = input.message;
  // For dump and "big" the text becomes "'big' is larger than any world file can be (16777217
  // bytes)". The number put in is the size of the file made above, one more than the limit.
  if (const size_t at = message.find("KIND"); at != std::string::npos)
    message.replace(at, 4, command.kind);
  if (const size_t at = message.find("LIMIT"); at != std::string::npos)
    message.replace(at, 5, std::to_string(command.limit + 1));
  const std::vector<std::string> names = folder.names();
  // Standard input is empty, so a command that wrongly turned to it would end at once and not wait
  // for typing.
  const RvxRun run = folder.run(words, "< /dev/null");
  // The || binds before the ?:, so check and play expect 2 and the other commands 1. For check, 1
  // is kept for problems found in a world it could read.
  EXPECT_EQ(run.status, command.words[0] == "check" || command.words[0] == "play" ? 2 : 1);
  EXPECT_EQ(run.err, "rvx: " + message + "\n");
  EXPECT_EQ(folder.names(), names);  // no output, and the missing file not made
}

// 16777216 bytes. It has to agree with rvx's own limit: were that raised, the file one byte over
// this one would no longer be refused for its size.
const unsigned long long kWorldLimit = 16ull << 20;
// "render palette" gives a good world and puts the bad input in the palette's place, so the
// palette's own kind and limit of 1048576 bytes appear in the message. /dev/zero has no end and no
// size to compare with a limit, so it must be refused for being a device.
INSTANTIATE_TEST_SUITE_P(
    Commands, BadInputs,
    ::testing::Combine(
        ::testing::Values(
            BadInput{"build", {"build", "IN", "-o", "out.rvx"}, "any world source", 16ull << 20},
            BadInput{"dump", {"dump", "IN"}, "any world file", kWorldLimit},
            BadInput{"check", {"check", "IN"}, "any world file", kWorldLimit},
            BadInput{"map", {"map", "IN", "-o", "out.png"}, "any world file", kWorldLimit},
            BadInput{"render", {"render", "IN", "-o", "out.png"}, "any world file", kWorldLimit},
            BadInput{"render palette",
                     {"render", "w.rvx", "--palette", "IN", "-o", "out.png"},
                     "any palette",
                     1ull << 20},
            BadInput{"walk",
                     {"walk", "IN", "--view", "0,0,0,1", "--steps", "move:1"},
                     "any world file",
                     kWorldLimit},
            BadInput{"play", {"play", "IN"}, "any script", 256ull << 20}),
        ::testing::Values(
            InputKind{"folder", "maps", "'maps' is a folder"},
            InputKind{"device", "/dev/zero", "'/dev/zero' is a device, not a file"},
            InputKind{"over long", "big", "'big' is larger than KIND can be (LIMIT bytes)"},
            InputKind{"missing", "absent", "cannot open 'absent': No such file or directory"})),
    [](const ::testing::TestParamInfo<std::tuple<BadInput, InputKind>>& caseInfo) {
      // Both labels are needed, since each command appears with four inputs and each input with
      // eight commands.
      return testnames::caseName(caseInfo.index, std::string(std::get<0>(caseInfo.param).about) +
                                                     " " + std::get<1>(caseInfo.param).about);
    });

}  // namespace
}  // namespace torvel
