// The file a session is recorded into (TORVEL_RECORD): nothing of the
// person's is written over. Each case puts something at the name in a
// fresh current folder that also holds the viewer's world and palette, opens
// the recording there as the viewer does and records a few lines into it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_names.h"

namespace torvel {
namespace {

namespace fs = std::filesystem;

const std::string kWorldBytes("RKv10\x01\x00 a world's bytes \x00\xff", 24);
const std::string kPaletteBytes(768, '\x2a');

enum class Put { Nothing, Text, Recording, Folder, Pipe, HardLinkToWorld, SymlinkToPalette };

struct TargetCase {
  const char* about;
  const char* name;  // TORVEL_RECORD
  Put put;
  std::string text;  // what a Text file holds
  const char* why;   // the reason in the refusal, null when it is taken
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.about;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh current folder with the viewer's world and palette in it.
class InRecordingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.made());
    std::ofstream("tsunami.rvx", std::ios::binary) << kWorldBytes;
    std::ofstream("grad.pal", std::ios::binary) << kPaletteBytes;
  }
  testing::InScratchFolder folder_{"torvel-record"};
};

class RecordingTarget : public InRecordingFolder,
                        public ::testing::WithParamInterface<TargetCase> {};

const std::vector<KeptFile> kKept = {{"tsunami.rvx", "the world"}, {"grad.pal", "the palette"}};

TEST_P(RecordingTarget, IsRefusedInOneLineAndLeftAsItWasOrRecordedInto) {
  const TargetCase& c = GetParam();
  switch (c.put) {
    case Put::Nothing:
      break;
    case Put::Text:
      std::ofstream(c.name, std::ios::binary) << c.text;
      break;
    case Put::Recording:
      std::ofstream(c.name, std::ios::binary) << kRecordingHeader << ": an old session\nkey Up\n";
      break;
    case Put::Folder:
      fs::create_directory(c.name);
      break;
    case Put::Pipe:
      ASSERT_EQ(::mkfifo(c.name, 0644), 0);  // no reader: an open that waits would hang
      break;
    case Put::HardLinkToWorld:
      fs::create_hard_link("tsunami.rvx", c.name);
      break;
    case Put::SymlinkToPalette:
      fs::create_symlink("grad.pal", c.name);
      break;
  }
  const bool existed = fs::exists(fs::symlink_status(c.name));
  const std::string before = c.put == Put::Text ? contentsOf(c.name) : "";

  ::testing::internal::CaptureStderr();
  {
    FileRecordingSink sink(c.name, "torvel", kKept);
    EXPECT_EQ(sink.ok(), c.why == nullptr);
    if (sink.ok()) {
      SessionRecorder recorder(sink);
      VirtualClock clock;
      auto pc = std::make_unique<Pc>(clock, nullptr);
      recorder.keyRead(*pc, ordinaryKey(kKeyEnter));
      recorder.finish(*pc);
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();

  // The viewer's own files are never touched.
  EXPECT_EQ(contentsOf("tsunami.rvx"), kWorldBytes);
  EXPECT_EQ(contentsOf("grad.pal"), kPaletteBytes);
  if (c.why != nullptr) {
    EXPECT_EQ(said, std::string("torvel: cannot record the session to '") + c.name + "': " + c.why +
                        "; playing on without it\n");
    EXPECT_EQ(fs::exists(fs::symlink_status(c.name)), existed) << "made or removed";
    if (c.put == Put::Text) {
      EXPECT_EQ(contentsOf(c.name), before);
    }
  } else {
    EXPECT_EQ(said, "");
    const std::string recorded = contentsOf(c.name);
    EXPECT_EQ(recorded.rfind(kRecordingHeader, 0), 0u) << recorded;
    EXPECT_EQ(recorded.find("an old session"), std::string::npos) << "not replaced whole";
    EXPECT_NE(recorded.find("\nkey Enter\n# end: 0 passes\n"), std::string::npos) << recorded;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingTarget,
    ::testing::Values(
        TargetCase{"a new file", "session.script", Put::Nothing, "", nullptr},
        TargetCase{"an earlier recording", "session.script", Put::Recording, "", nullptr},
        TargetCase{"the world", "tsunami.rvx", Put::Nothing, "", "it is the world 'tsunami.rvx'"},
        TargetCase{"the palette", "grad.pal", Put::Nothing, "", "it is the palette 'grad.pal'"},
        TargetCase{"the world by another path", "./tsunami.rvx", Put::Nothing, "",
                   "it is the world 'tsunami.rvx'"},
        TargetCase{"a hard link to the world", "world-link.rvx", Put::HardLinkToWorld, "",
                   "it is the world 'tsunami.rvx'"},
        TargetCase{"a symbolic link to the palette", "colours.pal", Put::SymlinkToPalette, "",
                   "it is the palette 'grad.pal'"},
        TargetCase{"notes of the person", "notes.txt", Put::Text, "my notes\nline two\n",
                   "it exists and is not a recording"},
        TargetCase{"an empty file, which holds nothing to lose", "empty.script", Put::Text, "",
                   nullptr},
        TargetCase{"a script that is not a recording", "tour.script", Put::Text,
                   "type 1\nkey Enter\npasses 40\nkey Escape\n",
                   "it exists and is not a recording"},
        TargetCase{"the start of the header only", "cut.script", Put::Text, "# TORVEL sess",
                   "it exists and is not a recording"},
        TargetCase{"a folder", "recordings", Put::Folder, "", "it is a folder"},
        TargetCase{"a named pipe", "pipe", Put::Pipe, "", "it is a named pipe, not a file"},
        TargetCase{"a device", "/dev/null", Put::Nothing, "", "it is a device, not a file"},
        TargetCase{"a missing folder", "gone/session.script", Put::Nothing, "",
                   "No such file or directory"}),
    [](const ::testing::TestParamInfo<TargetCase>& caseInfo) {
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

// The world's name while the world is missing: the viewer will make the
// world there, so the recording is refused and leaves nothing behind.
TEST_F(InRecordingFolder, TheWorldsNameIsRefusedWhileTheWorldIsMissing) {
  fs::remove("tsunami.rvx");
  ::testing::internal::CaptureStderr();
  FileRecordingSink sink("tsunami.rvx", "torvel", kKept);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(sink.ok());
  EXPECT_EQ(said,
            "torvel: cannot record the session to 'tsunami.rvx': it is the world 'tsunami.rvx'; "
            "playing on without it\n");
  EXPECT_FALSE(fs::exists("tsunami.rvx"));
}

// What the recorder holds reaches the file at every delivery of the timer
// event, before the session ends: a session killed then keeps it.
TEST_F(InRecordingFolder, TheFileHoldsTheLinesUpToTheLastSecond) {
  FileRecordingSink sink("session.script", "torvel", kKept);
  ASSERT_TRUE(sink.ok());
  SessionRecorder recorder(sink);
  EXPECT_EQ(contentsOf("session.script").rfind(kRecordingHeader, 0), 0u);
  VirtualClock clock;
  auto pc = std::make_unique<Pc>(clock, nullptr);
  pc->mode = DisplayMode::Graphics320x200;
  pc->timer.periodTicks = timerPeriodTicks(1);
  for (int pass = 1; pass <= 3; ++pass) {
    recorder.keyRead(*pc, pass == 2 ? extendedKey(kScanUp) : KeyCode{});
    recorder.mouseReadBegins(*pc);
    recorder.mouseRead(*pc, MouseMotion{});
  }
  recorder.timerDelivered(*pc, 1);  // in pass 3: its feed is held back
  EXPECT_EQ(contentsOf("session.script").substr(contentsOf("session.script").find('\n') + 1),
            "passes 2\nkey Up\n");
  for (int pass = 4; pass <= 6; ++pass) {
    recorder.keyRead(*pc, KeyCode{});
    recorder.mouseReadBegins(*pc);
    recorder.mouseRead(*pc, MouseMotion{});
  }
  recorder.timerDelivered(*pc, 2);
  EXPECT_EQ(contentsOf("session.script").substr(contentsOf("session.script").find('\n') + 1),
            "passes 2\nkey Up\npasses 1\nticks 18\n");
}

}  // namespace
}  // namespace torvel
