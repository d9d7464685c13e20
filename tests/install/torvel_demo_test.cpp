// torvel-demo as a person starts it: the built launcher in a scratch folder
// with a home of its own, the demo data in a folder named by
// TORVEL_DATA_DIR, and no display, so that the viewer it starts says so and
// ends at once (its one line shows the environment it got: SDL_VIDEODRIVER
// names a driver that does not exist).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/support/text_lines.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;
using testing::linesOf;

// The launcher and the viewer are taken from the same build folder. Scratch copies this path into
// its own launcher field, which a case may then point elsewhere.
const std::string kLauncher = std::string(TORVEL_BINARY_DIR) + "/app/torvel-demo";
const std::string kViewer = std::string(TORVEL_BINARY_DIR) + "/app/torvel";
const std::string kBuiltData = std::string(TORVEL_BINARY_DIR) + "/data";
const char* const kFiles[] = {"tsunami.rvx", "grad.pal"};

// A file that cannot be opened reads as an empty string, so equal text alone does not show that a
// file exists. expectDemoFiles compares the names in the folder as well.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file, but its folder must exist already. The temporary stream closes at
// the end of the statement, so the text is on disk before the launcher starts.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder: home/ (HOME), data/ (TORVEL_DATA_DIR, the built demo
// world and palette), and the environment the launcher is started with.
struct Scratch {
  fs::path root;
  fs::path home, data;
  // Entries of the form NAME=value. This is the launcher's whole environment: nothing of the
  // test's own reaches it.
  std::vector<std::string> env;
  std::string launcher = kLauncher;

  Scratch() {
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/torvel-demo-test-XXXXXX";
    root = ::mkdtemp(name);
    home = root / "home";
    data = root / "data";
    fs::create_directory(home);
    fs::create_directory(data);
    // These are copies, so a case can delete or replace its demo data without touching the built
    // files that other cases use.
    for (const char* file : kFiles) fs::copy_file(fs::path(kBuiltData) / file, data / file);
    // PATH has to stay first, because one case replaces env[0]. Leak detection is off since, in an
    // AddressSanitizer build, a leak report would add lines to stderr and change the exit status,
    // and the cases compare both.
    env = {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "TORVEL_DATA_DIR=" + data.string(),
           "SDL_VIDEODRIVER=passed_on", "ASAN_OPTIONS=detect_leaks=0"};
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the case with a dangling
  // link cleans up like the others.
  ~Scratch() { fs::remove_all(root); }
  // A copy would name the same folder, and whichever object was destroyed first would delete it
  // under the other.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The place used when XDG_DATA_HOME is unset or relative. This only builds the path; the
  // launcher or a case's prepare step has to create the folder.
  fs::path folder() const { return home / ".local/share/torvel"; }
  void unset(const std::string& name) {
    // The "=" is part of the prefix compared, so unsetting a name leaves longer names that begin
    // with it alone.
    std::erase_if(env, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
  }
};

struct Outcome {
  // Stays -1 when the fork fails or the process is ended by a signal, which keeps those apart from
  // the exit codes 0, 1 and 2 that the cases expect.
  int status = -1;
  std::string out, err;
};

// Starts the launcher in the scratch folder with exactly `s.env`.
Outcome start(const Scratch& s, const std::vector<std::string>& args) {
  // The captured output lies in the root and not in home, where it would upset the cases that
  // expect home to stay empty.
  const fs::path out = s.root / "stdout.txt", err = s.root / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which must
    // not run or be flushed a second time in the child.
    if (::chdir(s.root.c_str()) != 0) ::_exit(127);
    // The redirection outlives execve, so the launcher and the viewer it starts both write to
    // these files. That is how run.err comes to hold the lines of both.
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
      ::_exit(127);
    // execve wants pointers to non-const characters. The strings belong to s and args, which stay
    // alive until the process image is replaced.
    std::vector<char*> argv{const_cast<char*>(s.launcher.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& v : s.env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Outcome run;
  int wstatus = 0;
  // Waiting comes before the files are read, so their text is complete. Only a normal exit sets
  // the status.
  if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
    run.status = WEXITSTATUS(wstatus);
  run.out = fileText(out);
  run.err = fileText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

std::string playingLine(const fs::path& folder) {
  return "torvel-demo: playing in " + folder.string() +
         " (put your own tsunami.rvx and grad.pal there)";
}

// The files of `folder` (names of links too), sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  // The iterator throws if the folder does not exist, so a check that this list is empty also
  // requires the folder to be there. Its order is unspecified, hence the sort.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The launcher went on to the viewer: its line, then the viewer's about the
// display, whose driver came from the launcher's environment.
void expectViewerStarted(const Outcome& run, const fs::path& folder) {
  const std::vector<std::string> lines = linesOf(run.err);
  // The exact count guards the indexing below and rules out any further message. A failed ASSERT
  // leaves only this helper; the calling case goes on with its other checks.
  ASSERT_EQ(lines.size(), 2u) << run.err;
  EXPECT_EQ(lines[0], playingLine(folder));
  // The launcher's own messages begin with "torvel-demo: ", so this prefix shows that the viewer
  // wrote the line.
  EXPECT_EQ(lines[1].rfind("torvel: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("passed_on"), std::string::npos) << lines[1];
  EXPECT_EQ(run.status, 1) << "the viewer's status without a display";
}

void expectDemoFiles(const fs::path& folder, const fs::path& from) {
  // Comparing the full list means that a stray extra file fails the case too.
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"grad.pal", "tsunami.rvx"}));
  for (const char* file : kFiles) EXPECT_EQ(fileText(folder / file), fileText(from / file)) << file;
}

struct DemoCase {
  const char* about;
  std::vector<std::string> args;
  // Plain function pointers, so the lambdas cannot capture; whatever check needs has to come
  // through Scratch or Outcome.
  void (*prepare)(Scratch&);
  void (*check)(const Scratch&, const Outcome&);
};

// GoogleTest finds this by argument-dependent lookup and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const DemoCase& c, std::ostream* os) {
  *os << c.about;
}

const DemoCase kCases[] = {
    {"a fresh home gets the folder with the demo world and palette",
     {},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       expectDemoFiles(s.folder(), s.data);
       // Equality, not a subset: mode 0700 exactly, with nothing for group or others.
       EXPECT_EQ(fs::status(s.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
     }},
    {"a second start finds the folder as the first left it",
     {},
     [](Scratch& s) {
       fs::create_directories(s.folder());
       for (const char* file : kFiles) fs::copy_file(s.data / file, s.folder() / file);
     },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       expectDemoFiles(s.folder(), s.data);
     }},
    {"XDG_DATA_HOME names where the folder is made",
     {},
     [](Scratch& s) { s.env.push_back("XDG_DATA_HOME=" + (s.root / "xdg/data").string()); },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.root / "xdg/data/torvel");
       expectDemoFiles(s.root / "xdg/data/torvel", s.data);
       EXPECT_FALSE(fs::exists(s.home / ".local"));
     }},
    {"a relative XDG_DATA_HOME is ignored",
     {},
     [](Scratch& s) { s.env.push_back("XDG_DATA_HOME=xdg"); },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       expectDemoFiles(s.folder(), s.data);
       // The launcher runs with the root as its working directory, so a relative value, if used,
       // would have made root/xdg.
       EXPECT_FALSE(fs::exists(s.root / "xdg"));
     }},
    {"a world of the person's own is kept and the missing palette copied",
     {},
     [](Scratch& s) {
       fs::create_directories(s.folder());
       writeText(s.folder() / "tsunami.rvx", "my own world\n");
     },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       EXPECT_EQ(fileText(s.folder() / "tsunami.rvx"), "my own world\n");
       EXPECT_EQ(fileText(s.folder() / "grad.pal"), fileText(s.data / "grad.pal"));
       EXPECT_EQ(namesIn(s.folder()), (std::vector<std::string>{"grad.pal", "tsunami.rvx"}));
     }},
    {"an empty world and a palette of the person's own are kept",
     {},
     [](Scratch& s) {
       fs::create_directories(s.folder());
       writeText(s.folder() / "tsunami.rvx", "");
       // 768 bytes are 256 entries of three components, each 0x3f = 63, the largest six-bit value.
       writeText(s.folder() / "grad.pal", std::string(768, '\x3f'));
     },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       EXPECT_EQ(fileText(s.folder() / "tsunami.rvx"), "");
       EXPECT_EQ(fileText(s.folder() / "grad.pal"), std::string(768, '\x3f'));
     }},
    {"a link the person put there is kept, even one to nothing",
     {},
     [](Scratch& s) {
       fs::create_directories(s.folder());
       fs::create_symlink(s.root / "worlds/mine.rvx", s.folder() / "tsunami.rvx");
     },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       EXPECT_TRUE(fs::is_symlink(s.folder() / "tsunami.rvx"));
       EXPECT_EQ(fs::read_symlink(s.folder() / "tsunami.rvx"), s.root / "worlds/mine.rvx");
       // The link's target folder never existed, so its absence shows that nothing was written
       // through the link.
       EXPECT_FALSE(fs::exists(s.root / "worlds"));
     }},
    {"without TORVEL_DATA_DIR the data comes from share/torvel beside its folder",
     {},
     [](Scratch& s) {
       s.unset("TORVEL_DATA_DIR");
       fs::create_directories(s.root / "prefix/bin");
       fs::create_directories(s.root / "prefix/share/torvel");
       fs::copy_file(kLauncher, s.root / "prefix/bin/torvel-demo");
       fs::copy_file(kViewer, s.root / "prefix/bin/torvel");
       // These texts differ from the built demo data, so the comparison below shows which source
       // the launcher copied from.
       writeText(s.root / "prefix/share/torvel/tsunami.rvx", "the prefix's world");
       writeText(s.root / "prefix/share/torvel/grad.pal", "the prefix's palette");
       s.launcher = (s.root / "prefix/bin/torvel-demo").string();
     },
     [](const Scratch& s, const Outcome& run) {
       expectViewerStarted(run, s.folder());
       expectDemoFiles(s.folder(), s.root / "prefix/share/torvel");
     }},
    {"the viewer is the one beside the launcher, not one on PATH",
     {},
     [](Scratch& s) {
       fs::create_directories(s.root / "bin");
       fs::copy_file(kLauncher, s.root / "bin/torvel-demo");
       s.launcher = (s.root / "bin/torvel-demo").string();
       // This PATH leads to a working viewer while root/bin holds only the launcher, so a search
       // along PATH would succeed and fail the case.
       s.env[0] = "PATH=" + fs::path(kViewer).parent_path().string() + ":/usr/bin:/bin";
     },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       EXPECT_EQ(linesOf(run.err), (std::vector<std::string>{playingLine(s.folder()),
                                                             "torvel-demo: cannot start '" +
                                                                 (s.root / "bin/torvel").string() +
                                                                 "': No such file or directory"}));
       expectDemoFiles(s.folder(), s.data);
     }},
    {"a missing demo world is named and nothing is half copied",
     {},
     [](Scratch& s) { fs::remove(s.data / "tsunami.rvx"); },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       EXPECT_EQ(run.err, "torvel-demo: cannot open '" + (s.data / "tsunami.rvx").string() +
                              "': No such file or directory\n");
       // The folder is made before the demo world is opened, so it exists here but holds nothing,
       // not even a temporary file.
       EXPECT_TRUE(namesIn(s.folder()).empty());
     }},
    {"a missing demo palette is named after the world is copied",
     {},
     [](Scratch& s) { fs::remove(s.data / "grad.pal"); },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       EXPECT_EQ(run.err, "torvel-demo: cannot open '" + (s.data / "grad.pal").string() +
                              "': No such file or directory\n");
       // The world is copied first and stays in place when the palette then fails.
       EXPECT_EQ(namesIn(s.folder()), (std::vector<std::string>{"tsunami.rvx"}));
     }},
    {"a demo world that is a folder is named",
     {},
     [](Scratch& s) {
       fs::remove(s.data / "tsunami.rvx");
       fs::create_directory(s.data / "tsunami.rvx");
     },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       EXPECT_EQ(run.err, "torvel-demo: '" + (s.data / "tsunami.rvx").string() + "' is a folder\n");
     }},
    {"a file where the folder should be is named",
     {},
     [](Scratch& s) {
       fs::create_directories(s.folder().parent_path());
       writeText(s.folder(), "not a folder");
     },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       EXPECT_EQ(run.err, "torvel-demo: '" + s.folder().string() + "' is not a folder\n");
       EXPECT_EQ(fileText(s.folder()), "not a folder");
     }},
    {"a file above the folder is named",
     {},
     [](Scratch& s) { writeText(s.home / ".local", "a file"); },
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 1);
       // With .local a plain file, the first folder that cannot be made is .local/share, so the
       // message names that one and not the full path.
       EXPECT_EQ(run.err, "torvel-demo: cannot make the folder '" +
                              (s.home / ".local/share").string() + "': Not a directory\n");
     }},
    {"help",
     {"--help"},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 0);
       EXPECT_EQ(run.out.rfind("usage: torvel-demo [--help | --version]\n\n", 0), 0u) << run.out;
       EXPECT_NE(run.out.find("TORVEL_DATA_DIR"), std::string::npos);
       EXPECT_EQ(run.err, "");
       // The options are answered before any folder is made in home.
       EXPECT_TRUE(namesIn(s.home).empty());
     }},
    {"h",
     {"-h"},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 0);
       EXPECT_EQ(run.out.rfind("usage: torvel-demo [--help | --version]\n\n", 0), 0u) << run.out;
       EXPECT_TRUE(namesIn(s.home).empty());
     }},
    {"version",
     {"--version"},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 0);
       EXPECT_EQ(run.out, "torvel-demo 0.9\n");
       EXPECT_EQ(run.err, "");
       EXPECT_TRUE(namesIn(s.home).empty());
     }},
    {"a word it does not take",
     {"tsunami.rvx"},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       // Status 2 marks a wrong command line, while failures during the start give 1.
       EXPECT_EQ(run.status, 2);
       EXPECT_EQ(run.out, "");
       EXPECT_EQ(run.err,
                 "torvel-demo: 'tsunami.rvx' is not an option of torvel-demo\n"
                 "usage: torvel-demo [--help | --version]\n");
       EXPECT_TRUE(namesIn(s.home).empty());
     }},
    {"a word after help",
     {"--help", "--now"},
     [](Scratch&) {},
     [](const Scratch& s, const Outcome& run) {
       EXPECT_EQ(run.status, 2);
       // Empty output shows that the later word is refused before --help prints anything.
       EXPECT_EQ(run.out, "");
       EXPECT_EQ(linesOf(run.err)[0], "torvel-demo: '--now' is not an option of torvel-demo");
       EXPECT_TRUE(namesIn(s.home).empty());
     }},
};

class TorvelDemo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(TorvelDemo, StartsAsAPersonSeesIt) {
  Scratch s;
  // Has to precede start, which reads the environment and launcher path that prepare may change.
  GetParam().prepare(s);
  const Outcome run = start(s, GetParam().args);
  GetParam().check(s, run);
  // No temporary file is left behind in the folder.
  if (fs::is_directory(s.folder())) {
    for (const std::string& name : namesIn(s.folder())) {
      // rfind with position 0 matches only at the beginning: it gives 0 for a name with this
      // prefix and npos for others.
      EXPECT_EQ(name.rfind(".torvel-demo-", 0), std::string::npos) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TorvelDemo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DemoCase>& caseInfo) {
                           return testnames::caseName(caseInfo.index, caseInfo.param.about);
                         });

}  // namespace
}  // namespace torvel
