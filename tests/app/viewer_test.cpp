// The viewer as a person meets it: the real `torvel` and `rvx play` binaries
// run in a scratch folder. `torvel --help` and `--version` answer before
// anything is opened or made; other arguments are named and ignored; and
// the viewer says, in one line each, what is wrong with its world or
// palette, then plays as it always did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/file_io.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_names.h"
#include "torvel_version.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;

// Each test starts a built binary as a child process in a scratch folder and judges it by exit
// status, output, error text and the files left behind. Most go through runIn, which returns these
// as an Outcome; the test of unwritable help forks by itself, since it needs a full device as
// standard output. The ViewerNotes cases copy the demo world and palette, spoil one or both, play
// a fixed script with rvx play, and compare the whole error text with the notes expected for that
// case.
const std::string kTorvel = std::string(TORVEL_BINARY_DIR) + "/app/torvel";
const std::string kRvx = std::string(TORVEL_BINARY_DIR) + "/app/rvx";
const std::string kDemoDir = std::string(TORVEL_BINARY_DIR) + "/data";

// Binary mode keeps the bytes as they are, so results can be compared exactly. A file that is
// missing or cannot be opened gives an empty string, not an error.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// mkdtemp replaces the six X characters at the end of the pattern in place, so it needs a writable
// copy. The result is an empty path when no folder could be made.
fs::path newFolder(const char* pattern) {
  std::string name = pattern;
  if (::mkdtemp(name.data()) == nullptr) return {};
  return name;
}

// The status stays -1 unless the child exited normally, so a failed fork or a death by signal
// never looks like an exit code.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The user that runs a program when the test runs as root and a file
// without read permission must stay unread.
constexpr uid_t kNobody = 65534;

// Runs `program` with `args` in `folder`, without a display (no window can
// open), with no standard input; standard output and error are kept
// outside the folder. `asNobody` runs it as the user nobody (when the test
// runs as root); status 127 when it cannot be run.
Outcome runIn(const fs::path& folder, const std::string& program,
              const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {}, bool asNobody = false) {
  const fs::path outputs = newFolder("/tmp/torvel-run-XXXXXX");
  const std::string out = (outputs / "out").string();
  const std::string err = (outputs / "err").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // execv wants a null-terminated array of writable pointers. They point into the strings of
  // words, so words must be complete before this and must not change afterwards.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The folder, the environment and the user are changed in the child alone, so the test process
  // keeps its own. The child leaves by _exit, which does not flush output buffers copied from the
  // parent.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("TORVEL_RECORD");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // putenv keeps the pointer it is given instead of copying the text, hence the strdup. This
    // comes after the unsetenv calls, so a test can still set TORVEL_RECORD.
    for (const std::string& assignment : environment) ::putenv(strdup(assignment.c_str()));
    const int in = ::open("/dev/null", O_RDONLY);
    // Both files are opened before the change of user, because mkdtemp makes a folder that only
    // its owner can enter. The paths are absolute and still hold after chdir.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // The group goes first: once the process has given up root, it may no longer change its group.
    if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = contentsOf(out);
  run.err = contentsOf(err);
  fs::remove_all(outputs);
  return run;
}

// The order of the names is whatever the file system gives, so sort them before comparing a folder
// that holds more than one entry.
std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// A scratch folder, removed with all it holds (made readable again first).
struct Scratch : testing::ScratchFolder {
  Scratch() : ScratchFolder("torvel-viewer") {}
};

// ---- torvel --help, --version and other arguments ----

TEST(Torvel, HelpSaysWhatItIsItsFilesControlsAndVariablesAndMakesNothing) {
  Scratch folder;
  // TORVEL_RECORD is set to show that help wins over recording: a session.script in the folder
  // would fail the last check.
  const Outcome run = runIn(folder.path(), kTorvel, {"--help"}, {"TORVEL_RECORD=session.script"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("usage: torvel [--help | --version]\n", 0), 0u) << run.out;
  for (const char* word :
       {"tsunami.rvx", "grad.pal", "current folder", "created empty", "mouse", "arrow keys",
        "1, 2, 3", "quality", "Escape", "TORVEL_RECORD", "TORVEL_CASTER"})
    EXPECT_NE(run.out.find(word), std::string::npos) << "no '" << word << "' in:\n" << run.out;
#ifdef TORVEL_HAVE_SDL
  for (const char* word : {"TORVEL_SQUARE_PIXELS", "TORVEL_MOUSE_SENSITIVITY", "SDL_VIDEODRIVER"})
    EXPECT_NE(run.out.find(word), std::string::npos) << "no '" << word << "' in:\n" << run.out;
#endif
  EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{});
}

TEST(Torvel, VersionIsTheProjectsAndMakesNothing) {
  Scratch folder;
  const Outcome run =
      runIn(folder.path(), kTorvel, {"--version"}, {"TORVEL_RECORD=session.script"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("torvel ") + kVersion + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{});
}

// Help that cannot be written says so and fails.
TEST(Torvel, HelpThatCannotBeWrittenFails) {
  // Writes to /dev/full fail as if the disk were full, which makes the failure repeatable. Systems
  // without the device skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Scratch folder;
  const pid_t child = ::fork();
  if (child == 0) {
    const int full = ::open("/dev/full", O_WRONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(full, 1);
    ::dup2(null, 2);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::execl(kTorvel.c_str(), kTorvel.c_str(), "--help", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{});
}

// Any other argument: one line each, and the program does what it does
// without them (here, with no display, what it does then).
TEST(Torvel, OtherArgumentsAreNamedAndIgnored) {
  Scratch folder;
  const Outcome plain = runIn(folder.path(), kTorvel, {});
  // Empties the folder so that the second run starts like the first. Files left by the plain run
  // would no longer be reported as missing, and the two error texts could differ for that reason
  // alone.
  for (const std::string& name : entriesOf(folder.path())) fs::remove_all(folder.path() / name);
  const Outcome given = runIn(folder.path(), kTorvel, {"-f", "my world.rvx"});
  EXPECT_EQ(given.status, plain.status);
  EXPECT_EQ(given.out, plain.out);
  EXPECT_EQ(given.err,
            "torvel: TORVEL takes no arguments; '-f' is ignored\n"
            "torvel: TORVEL takes no arguments; 'my world.rvx' is ignored\n" +
                plain.err);
}

// ---- The notes on the world and the palette ----

// Plays to the end whether the world loads or is refused (Shift ends the
// key wait of a refused world; in play it is a press that gives no key).
const char kScript[] = "type 1\nkey Enter\nkey Shift\npasses 5\nkey Escape\n";

// make runs on a folder that already holds the demo files, and notes gives the exact error text
// expected. Both get the folder because some messages contain its path. needsNonRoot marks the
// cases that rest on a refused read, which root would be granted.
struct FilesCase {
  const char* about;
  std::function<void(const fs::path& folder)> make;  // spoils the demo world or palette
  std::function<std::string(const fs::path& folder)> notes;
  bool needsNonRoot = false;
};

// GoogleTest finds this overload by the argument's type and prints the description instead of the
// raw bytes of the struct.
void PrintTo(const FilesCase& c, std::ostream* os) {
  *os << c.about;
}

// The leading :: matters: inside torvel, a plain testing means torvel::testing, where the
// project's own helpers are.
class ViewerNotes : public ::testing::TestWithParam<FilesCase> {};

uint64_t demoWorldSize() {
  return fs::file_size(kDemoDir + "/tsunami.rvx");
}

TEST_P(ViewerNotes, OneLineForEachFileThenPlaysAsBefore) {
  const FilesCase& c = GetParam();
  // Root reads a file without read permission: run as nobody then.
  const bool asNobody = c.needsNonRoot && ::geteuid() == 0;
  Scratch folder;
  // The scratch folder belongs to root in this case, so it is opened to everyone for the user
  // nobody to work in it.
  if (asNobody) fs::permissions(folder.path(), fs::perms::all);
  fs::copy_file(kDemoDir + "/tsunami.rvx", folder.path() / "tsunami.rvx");
  fs::copy_file(kDemoDir + "/grad.pal", folder.path() / "grad.pal");
  c.make(folder.path());
  std::ofstream(folder.path() / "run.script") << kScript;
  // A dash stands for anything but a plain file, and the checks after the run then skip it.
  // Reading it here could hang: a pipe without a writer blocks, and /dev/urandom has no end. Links
  // are tested separately because is_regular_file follows them.
  auto bytesOf = [&](const char* name) {
    const fs::path p = folder.path() / name;
    return fs::is_regular_file(p) && !fs::is_symlink(p) ? contentsOf(p) : std::string("-");
  };
  const std::string world = bytesOf("tsunami.rvx");
  const std::string palette = bytesOf("grad.pal");

  const Outcome run = runIn(folder.path(), kRvx, {"play", "run.script"}, {}, asNobody);
  // Status 127 also covers a build folder that nobody may not enter, which says nothing about the
  // viewer, so the case is skipped.
  if (asNobody && run.status == 127) GTEST_SKIP() << "the user nobody cannot run " << kRvx;
  EXPECT_EQ(run.status, 0) << run.err;
  // Equality, not a search: an extra, repeated or reordered line fails as well. The closing
  // average checked next shows that the program played on after its notes.
  EXPECT_EQ(run.err, c.notes(folder.path()));
  EXPECT_NE(run.out.find("\nAverage FPS:"), std::string::npos) << "not played to the end:\n"
                                                               << run.out;
  if (world != "-") {
    EXPECT_EQ(bytesOf("tsunami.rvx"), world) << "the world was changed";
  }
  if (palette != "-") {
    EXPECT_EQ(bytesOf("grad.pal"), palette) << "the palette was changed";
  }
}

auto noNotes = [](const fs::path&) { return std::string(); };
// Builds a notes function for messages that do not depend on the folder; the text is captured by
// value, so it outlives the call.
auto line = [](std::string text) { return [text](const fs::path&) { return text + "\n"; }; };

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerNotes,
    ::testing::Values(
        FilesCase{"the demo files", [](const fs::path&) {}, noNotes},
        FilesCase{"both missing",
                  [](const fs::path& f) {
                    fs::remove(f / "tsunami.rvx");
                    fs::remove(f / "grad.pal");
                  },
                  [](const fs::path& f) {
                    // The palette's note comes first, so the palette is handled before the world.
                    return "torvel: 'grad.pal' was missing; created it empty in '" + f.string() +
                           "' (all colours black)\n"
                           "torvel: 'tsunami.rvx' was missing; created it empty in '" +
                           f.string() + "'\n";
                  }},
        FilesCase{"palette a folder",
                  [](const fs::path& f) {
                    fs::remove(f / "grad.pal");
                    fs::create_directory(f / "grad.pal");
                  },
                  line("torvel: 'grad.pal' is a folder; it reads as empty (all colours black)")},
        FilesCase{"world a folder",
                  [](const fs::path& f) {
                    fs::remove(f / "tsunami.rvx");
                    fs::create_directory(f / "tsunami.rvx");
                  },
                  line("torvel: 'tsunami.rvx' is a folder; it reads as empty")},
        FilesCase{"palette a named pipe with no writer",
                  [](const fs::path& f) {
                    // The name has to be free before mkfifo can take it. A plain blocking open of
                    // such a pipe for reading would wait for a writer, and the run would never
                    // end.
                    fs::remove(f / "grad.pal");
                    ::mkfifo((f / "grad.pal").c_str(), 0644);
                  },
                  line("torvel: 'grad.pal' is a named pipe, not a file; it reads as empty (all "
                       "colours black)")},
        FilesCase{"world a device that never ends",
                  [](const fs::path& f) {
                    fs::remove(f / "tsunami.rvx");
                    fs::create_symlink("/dev/urandom", f / "tsunami.rvx");
                  },
                  line("torvel: 'tsunami.rvx' is a device, not a file; it reads as empty")},
        FilesCase{"palette of 700 bytes",
                  [](const fs::path& f) { fs::resize_file(f / "grad.pal", 700); },
                  line("torvel: 'grad.pal' has 700 bytes, not 768: the colours past byte 700 are "
                       "black")},
        FilesCase{"palette of 769 bytes",
                  [](const fs::path& f) { fs::resize_file(f / "grad.pal", 769); },
                  line("torvel: 'grad.pal' has 769 bytes, not 768: the bytes past byte 768 are "
                       "not read")},
        FilesCase{"empty world", [](const fs::path& f) { fs::resize_file(f / "tsunami.rvx", 0); },
                  line("torvel: 'tsunami.rvx' is empty")},
        FilesCase{
            "world cut before its viewer",
            [](const fs::path& f) { fs::resize_file(f / "tsunami.rvx", demoWorldSize() - 18); },
            [](const fs::path&) {
              // The size is computed from the demo file, so the case still holds when the demo
              // world changes; the case below has a fixed cut at 1000 bytes.
              return "torvel: 'tsunami.rvx' ends at byte " + std::to_string(demoWorldSize() - 18) +
                     ", before its contents do; the rest reads as zeros\n";
            }},
        FilesCase{"world cut in its walls",
                  [](const fs::path& f) { fs::resize_file(f / "tsunami.rvx", 1000); },
                  line("torvel: 'tsunami.rvx' ends at byte 1000, before its contents do; the "
                       "rest reads as zeros")},
        FilesCase{"world larger than any world file",
                  [](const fs::path& f) {  // zeros after the world, not stored
                    // One byte over the limit is the smallest size that must be refused. The demo
                    // world stays whole at the front, so size is the only thing wrong with it.
                    fs::resize_file(f / "tsunami.rvx", fileio::kAnyWorldFile.bytes + 1);
                  },
                  line("torvel: 'tsunami.rvx' is larger than any world file can be (" +
                       std::to_string(fileio::kAnyWorldFile.bytes + 1) + " bytes)")},
        FilesCase{"palette without read permission",
                  [](const fs::path& f) { fs::permissions(f / "grad.pal", fs::perms::none); },
                  line("torvel: cannot open 'grad.pal': Permission denied; it reads as empty (all "
                       "colours black)"),
                  true},
        FilesCase{"world without read permission",
                  [](const fs::path& f) { fs::permissions(f / "tsunami.rvx", fs::perms::none); },
                  line("torvel: cannot open 'tsunami.rvx': Permission denied; it reads as empty"),
                  true}),
    [](const ::testing::TestParamInfo<FilesCase>& caseInfo) {
      // GoogleTest wants unique test names of letters, digits and underscores, so the description
      // with its blanks cannot serve as it is.
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

}  // namespace
}  // namespace torvel
