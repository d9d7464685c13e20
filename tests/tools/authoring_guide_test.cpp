// The authoring guide (docs/authoring.md) run as a test: the sources it shows
// are the files in docs/authoring/, each builds (and checks clean, but the one
// that shows a mistake), and its pictures are what the tools draw today, byte
// for byte (scripts/authoring-pictures.sh draws them again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/tools/rvx_run.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::fileText;
using testing::RvxFolder;
using testing::ScratchFolder;
using testing::shellQuoted;

const fs::path kDocs = fs::path(TORVEL_SOURCE_DIR) / "docs";

std::string guide() {
  return fileText((kDocs / "authoring.md").string());
}

// The files of docs/authoring/, by name.
std::vector<std::string> sourceFiles() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDocs / "authoring"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every "<!-- file: authoring/NAME -->" of the guide is followed by a fenced
// block that holds the file as it is; every file is shown somewhere.
TEST(AuthoringGuide, TheSourcesShownAreTheFiles) {
  const std::string text = guide();
  const std::regex block(R"(<!-- file: authoring/([A-Za-z0-9_.-]+) -->\n```[a-z]*\n([^`]*)```)");
  std::set<std::string> shown;
  for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it) {
    const std::string name = (*it)[1];
    SCOPED_TRACE(name);
    EXPECT_EQ((*it)[2].str(), fileText((kDocs / "authoring" / name).string()));
    shown.insert(name);
  }
  for (const std::string& name : sourceFiles())
    EXPECT_TRUE(shown.count(name)) << name << " is not shown";
}

// The steps of the tutorial build and check clean; the mistake builds, and
// check finds what the guide says it finds.
TEST(AuthoringGuide, TheSourcesBuildAndCheck) {
  RvxFolder folder;
  for (const std::string& name : sourceFiles()) {
    if (fs::path(name).extension() != ".world") continue;
    SCOPED_TRACE(name);
    folder.copy((kDocs / "authoring" / name).string(), name);
    const testing::RvxRun build = folder.run({"build", name, "-o", "w.rvx"});
    EXPECT_EQ(build.status, 0) << build.err;
    const testing::RvxRun check = folder.run({"check", name});
    if (name == "mistake.world") {
      EXPECT_EQ(check.status, 1) << check.err;
      EXPECT_NE(check.out.find("its vertex (50, 65) (mistake.world:24) lies 1 from sector 3 "
                               "\"door\""),
                std::string::npos)
          << check.out;
    } else {
      EXPECT_EQ(check.status, 0) << check.out << check.err;
    }
  }
}

// What the guide shows rvx print is what it prints: after "<!-- output:
// WORDS -->" a block of "$ rvx WORDS" and its standard output; after
// "<!-- lines of: WORDS -->" lines it prints among others.
TEST(AuthoringGuide, TheOutputsShownAreWhatRvxPrints) {
  RvxFolder folder;
  for (const std::string& name : sourceFiles())
    folder.copy((kDocs / "authoring" / name).string(), name);
  const std::string text = guide();
  const std::regex block(R"(<!-- (output|lines of): ([^>]*) -->\n```\n([^`]*)```)");
  int blocks = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it, ++blocks) {
    const std::string words = (*it)[2];
    SCOPED_TRACE(words);
    std::vector<std::string> args;
    for (size_t at = 0; at < words.size();) {
      const size_t blank = std::min(words.find(' ', at), words.size());
      args.push_back(words.substr(at, blank - at));
      at = blank + 1;
    }
    const testing::RvxRun run = folder.run(args);
    EXPECT_EQ(run.status, args[0] == "check" && run.out != "" ? 1 : 0) << run.err;
    std::string shown = (*it)[3];
    if ((*it)[1] == "output") {
      const std::string command = "$ rvx " + words + "\n";
      ASSERT_EQ(shown.substr(0, command.size()), command);
      EXPECT_EQ(shown.substr(command.size()), run.out);
      continue;
    }
    const std::string printed = "\n" + run.out + run.err;
    for (size_t at = 0; at < shown.size();) {
      const size_t newline = std::min(shown.find('\n', at), shown.size());
      const std::string line = shown.substr(at, newline - at);
      EXPECT_NE(printed.find("\n" + line + "\n"), std::string::npos) << line << "\nin\n" << printed;
      at = newline + 1;
    }
  }
  EXPECT_GE(blocks, 2);
}

// The pictures drawn afresh are the guide's, and the guide shows each.
TEST(AuthoringGuide, PicturesAreWhatTheToolsDrawToday) {
  ScratchFolder scratch("torvel-authoring");
  const std::string script =
      (fs::path(TORVEL_SOURCE_DIR) / "scripts/authoring-pictures.sh").string();
  const std::string command = shellQuoted(script) + " " + shellQuoted(testing::kRvx) + " " +
                              shellQuoted(scratch.path().string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = guide();
  std::vector<std::string> drawn;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path()))
    drawn.push_back(entry.path().filename().string());
  EXPECT_GE(drawn.size(), 6u);
  for (const std::string& name : drawn) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> now = fileBytes((scratch.path() / name).string());
    const std::vector<uint8_t> committed = fileBytes((kDocs / "images" / name).string());
    EXPECT_FALSE(now.empty());
    EXPECT_TRUE(now == committed) << "docs/images/" << name << " is not what the tools draw today ("
                                  << committed.size() << " bytes, drawn " << now.size()
                                  << "): run scripts/authoring-pictures.sh build/app/rvx";
    EXPECT_NE(text.find("images/" + name), std::string::npos) << "the guide does not show it";
  }
  // And every picture the guide shows of its own is drawn.
  const std::regex shown(R"(images/(authoring-[a-z0-9-]+\.png))");
  for (std::sregex_iterator it(text.begin(), text.end(), shown), end; it != end; ++it)
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), (*it)[1].str()), drawn.end()) << (*it)[1];
}

}  // namespace
}  // namespace torvel
