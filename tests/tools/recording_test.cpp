// Recorded sessions: a session fed from a backend that behaves as the window
// does (input and time arriving at any platform call, the timer event falling
// due in the middle of frames) is recorded, played back with the script
// player, and must give the same frame in every pass and the same end. Then
// the demo world's tour, and recordings that are cut, edited or made in
// another world.
#include "tools/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/script.h"
#include "platform/recorder.h"
#include "tests/app/app_support.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/play_script.h"
#include "tools/timedemo.h"

namespace torvel {
namespace {

using testing::FreshFolder;

const std::string kDemoDir = std::string(TORVEL_BINARY_DIR) + "/data";

void copyDemoWorld() {
  std::filesystem::copy_file(kDemoDir + "/tsunami.rvx", "tsunami.rvx");
  std::filesystem::copy_file(kDemoDir + "/grad.pal", "grad.pal");
}

uint32_t frameDigest(const Pc& pc) {
  return crc32(pc.screenStore, sizeof pc.screenStore);
}

std::vector<std::string> screenRows(const Pc& pc) {
  std::vector<std::string> rows;
  for (int row = 0; row < kTextRows; ++row) rows.push_back(consoleRow(pc, row));
  return rows;
}

// What a session ended with, for comparing a session with its replay.
struct Outcome {
  std::vector<uint32_t> frames;  // the frame of every pass
  Viewer viewer;
  int16_t quality = 0;
  int32_t average = 0;
  int32_t maximum = 0;
  std::vector<std::string> screen;
};

// A session as the window gives it: keys, mouse motion and time arrive at
// every platform call, so the timer event falls due anywhere, in the middle
// of a frame too, and several periods can merge into one delivery. The
// first pass is left alone: its frame is drawn before the player can feed
// anything.
class WindowLikeSession final : public Backend {
 public:
  WindowLikeSession(VirtualClock& clock, uint32_t seed, uint64_t passes)
      : clock_(clock), random_(seed), passes_(passes) {}

  std::vector<uint32_t> frames;

  void poll(Pc& pc, PollReason reason) override {
    if (pc.mode == DisplayMode::Graphics320x200) {
      if (reason == PollReason::KeyRead) {
        frames.push_back(frameDigest(pc));
        // Leave when the buffer has room for Escape; no more keys after it.
        if (frames.size() >= passes_ && !leaving_ && pc.keys.count < kKeyBufferSize) {
          keyPressed(pc, ordinaryKey(kKeyEscape));
          leaving_ = true;
        }
      }
      if (frames.empty()) return;
      maybeAdvance();
      if (!leaving_ && chance(6)) {
        static const KeyCode keys[] = {
            extendedKey(kScanUp),   extendedKey(kScanUp),    extendedKey(kScanDown),
            extendedKey(kScanLeft), extendedKey(kScanRight), ordinaryKey('1'),
            ordinaryKey('2'),       ordinaryKey('3'),        ordinaryKey('x'),
            ordinaryKey('#'),       extendedKey(76),         KeyCode{}};
        keyPressed(pc, keys[random_() % std::size(keys)]);
      }
      if (chance(10))
        addMouseMotion(pc, int32_t(random_() % 81) - 40, int32_t(random_() % 41) - 20);
      return;
    }
    if (!frames.empty()) {  // after play: the closing screen
      maybeAdvance();
      return;
    }
    if (reason == PollReason::KeyRead && pc.keys.count == 0) {  // the start wait
      keyPressed(pc, startKeys_ < 2 ? ordinaryKey('q') : ordinaryKey(kKeyEnter));
      ++startKeys_;
    }
  }

  void waitForInput(Pc& pc) override {
    // Refused, then corrected with Backspace; then a key for a refused world.
    static const char* const lines[] = {"abc\r", "39\b\b 3\r", " "};
    if (answers_ >= std::size(lines)) throw ProgramExit{1, "unexpected wait"};
    for (const char* c = lines[answers_]; *c != '\0'; ++c)
      keyPressed(pc, *c == ' ' && answers_ == 2 ? KeyCode{} : ordinaryKey(uint8_t(*c)));
    ++answers_;
  }

 private:
  bool chance(uint32_t percent) { return random_() % 100 < percent; }
  void maybeAdvance() {
    const uint32_t roll = random_() % 1000;
    if (roll < 3)
      clock_.advanceSeconds(2.5);  // a stall: periods merge
    else if (roll < 400)
      clock_.advanceNanoseconds(random_() % 20'000'000);
  }

  VirtualClock& clock_;
  std::mt19937 random_;
  uint64_t passes_;
  bool leaving_ = false;
  int startKeys_ = 0;
  size_t answers_ = 0;
};

struct Recorded {
  Outcome outcome;
  std::string script;
};

Recorded recordSession(uint32_t seed, uint64_t passes) {
  Recorded r;
  VirtualClock clock;
  WindowLikeSession session(clock, seed, passes);
  StringRecordingSink sink;
  SessionRecorder recorder(sink);
  auto pc = std::make_unique<Pc>(clock, &session);
  auto state = std::make_unique<SystemState>();
  pc->recorder = &recorder;
  EXPECT_EQ(runProgram(*pc, *state), 0);
  recorder.finish(*pc);
  r.outcome.frames = session.frames;
  r.outcome.viewer = state->world.viewer;
  r.outcome.quality = state->quality;
  r.outcome.average = state->meter.averageFramesPerSecond;
  r.outcome.maximum = state->meter.maxFramesPerSecond;
  r.outcome.screen = screenRows(*pc);
  r.script = sink.text;
  return r;
}

void keepFrame(void* context, const Pc& pc, const SystemState&) {
  static_cast<std::vector<uint32_t>*>(context)->push_back(frameDigest(pc));
}

Outcome replay(const std::string& text, PlayResult* out = nullptr) {
  Outcome o;
  PlayOptions options;
  options.passHook = keepFrame;
  options.passContext = &o.frames;
  PlayResult r = runScript(parseScript(text, "recording"), options);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.unusedEvents, 0);
  o.viewer = r.viewer;
  o.quality = r.quality;
  o.average = r.meter.averageFramesPerSecond;
  o.maximum = r.meter.maxFramesPerSecond;
  for (std::string row : r.screen) {
    row.resize(kTextColumns, ' ');
    o.screen.push_back(row);
  }
  if (out != nullptr) *out = r;
  return o;
}

void expectSameOutcome(const Outcome& a, const Outcome& b) {
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); ++i)
    ASSERT_EQ(a.frames[i], b.frames[i]) << "the frame of pass " << i + 1 << " differs";
  EXPECT_EQ(a.viewer.x, b.viewer.x);
  EXPECT_EQ(a.viewer.y, b.viewer.y);
  EXPECT_EQ(a.viewer.angle, b.viewer.angle);
  EXPECT_EQ(a.viewer.sector, b.viewer.sector);
  EXPECT_EQ(a.quality, b.quality);
  EXPECT_EQ(a.average, b.average);
  EXPECT_EQ(a.maximum, b.maximum);
  EXPECT_EQ(a.screen, b.screen);
}

TEST(Recording, ReplayGivesTheSessionsFramesAndEnd) {
  FreshFolder folder;
  copyDemoWorld();
  bool merged = false;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Recorded session = recordSession(seed, 1500 + seed * 100);
    ASSERT_GT(session.outcome.maximum, 0);
    expectSameOutcome(session.outcome, replay(session.script));
    // A stall merges periods into one delivery, and one line.
    merged = merged || session.script.find("\nticks 36\n") != std::string::npos ||
             session.script.find("\nticks 54\n") != std::string::npos;
  }
  EXPECT_TRUE(merged);
}

// A world the loader refuses: the key that ends its wait is recorded too.
TEST(Recording, TheKeyWaitOfARefusedWorldReplays) {
  FreshFolder folder;
  copyDemoWorld();
  std::ofstream("tsunami.rvx", std::ios::binary) << "not a world";
  Recorded session = recordSession(8, 500);
  EXPECT_NE(session.script.find("\nkey Shift   # any key ends the wait\n"), std::string::npos);
  expectSameOutcome(session.outcome, replay(session.script));
}

TEST(Recording, WritesWhatEachReadTookWhereThePlayerFeedsIt) {
  FreshFolder folder;
  copyDemoWorld();
  Recorded session = recordSession(7, 400);
  const std::string& s = session.script;
  EXPECT_EQ(s.rfind(kRecordingHeader, 0), 0u);
  // The refused line, then the line as Backspace left it.
  EXPECT_NE(s.find("\ntype abc\ntype  3\n"), std::string::npos) << s.substr(0, 400);
  EXPECT_NE(s.find("\nkey q\nkey q\n"), std::string::npos);
  EXPECT_NE(s.find("# file grad.pal 768 bytes crc32 "), std::string::npos);
  EXPECT_NE(s.find("# file tsunami.rvx "), std::string::npos);
  EXPECT_NE(s.find("# end: " + std::to_string(session.outcome.frames.size()) +
                   " passes, last picture crc32 "),
            std::string::npos);
  EXPECT_NE(s.find("\n# screen: Average FPS: "), std::string::npos);
  EXPECT_NE(s.find("\nticks 18\n"), std::string::npos);
  // '#' has no name in scripts; the pass reads nothing in its place.
  EXPECT_NE(s.find("# key code 35 0 read here"), std::string::npos);
}

TEST(Recording, EveryNamedKeyReadsBackAsItsCode) {
  char single[2];
  int named = 0;
  for (int length = 1; length <= 2; ++length) {
    for (int b = 0; b < 256; ++b) {
      const KeyCode code = length == 1 ? ordinaryKey(uint8_t(b)) : extendedKey(uint8_t(b));
      const char* name = scriptKeyName(code, single);
      if (name == nullptr) continue;
      ++named;
      std::optional<KeyCode> back = keyFromName(name);
      ASSERT_TRUE(back.has_value()) << name;
      EXPECT_EQ(*back, code) << name;
    }
  }
  EXPECT_EQ(named, 93 + 5 + 22);  // printable but '#', five ordinary names, the extended keys
  EXPECT_EQ(scriptKeyName(ordinaryKey('#'), single), nullptr);
  EXPECT_EQ(scriptKeyName(ordinaryKey(1), single), nullptr);
}

// A recording that the sink cannot keep stops, once, and play goes on.
TEST(Recording, ASinkThatFailsStopsTheRecordingAndPlayGoesOn) {
  struct Failing final : RecordingSink {
    int calls = 0;
    bool write(const char*, size_t) override {
      ++calls;
      return false;
    }
  } sink;
  FreshFolder folder;
  copyDemoWorld();
  SessionRecorder recorder(sink);
  VirtualClock clock;
  WindowLikeSession session(clock, 9, 3000);
  auto pc = std::make_unique<Pc>(clock, &session);
  auto state = std::make_unique<SystemState>();
  pc->recorder = &recorder;
  EXPECT_EQ(runProgram(*pc, *state), 0);
  recorder.finish(*pc);
  EXPECT_TRUE(recorder.failed());
  EXPECT_EQ(sink.calls, 1);
  EXPECT_GE(session.frames.size(), 3000u);
}

TEST(Recording, AFileThatCannotBeWrittenIsNamedOnce) {
  ::testing::internal::CaptureStderr();
  FileRecordingSink sink("/nonexistent-folder/session.script", "torvel");
  EXPECT_FALSE(sink.ok());
  EXPECT_FALSE(sink.write("x", 1));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "torvel: cannot record the session to '/nonexistent-folder/session.script': No such "
            "file or directory; playing on without it\n");
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo world's tour, recorded in the window: played twice, the same
// frame in every pass, and as the session ended; on the way it goes through
// every sector and draws at every quality.
struct TourWatch {
  std::vector<uint32_t> frames;
  std::set<int> sectors;
  std::set<int> qualities;
};

void watchTour(void* context, const Pc& pc, const SystemState& state) {
  auto& w = *static_cast<TourWatch*>(context);
  // A fast digest: the tour has hundreds of thousands of passes.
  uint64_t lanes[4] = {1, 2, 3, 4};
  const uint8_t* p = pc.screenStore;
  for (size_t i = 0; i < sizeof pc.screenStore; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, p + i + 8 * k, 8);
      lanes[k] = (lanes[k] ^ word) * 0x100000001B3ull;
    }
  }
  w.frames.push_back(uint32_t(lanes[0] ^ (lanes[1] >> 7) ^ (lanes[2] >> 13) ^ (lanes[3] >> 29)));
  w.sectors.insert(state.world.viewer.sector);
  w.qualities.insert(state.quality);
}

TEST(Tour, PlaysTwiceWithTheSameFramesThroughEveryRoomAtEveryQuality) {
  const std::string text = readText(std::string(TORVEL_SOURCE_DIR) + "/data/tour.script");
  ASSERT_FALSE(text.empty());
  const Script script = parseScript(text, "tour.script");
  FreshFolder folder;
  copyDemoWorld();
  RecordingNotes notes = readRecordingNotes(text);
  // Made with this very world (the palette colours the picture only).
  for (const std::string& message : checkRecordedFiles(notes, "tour.script"))
    EXPECT_EQ(message.find("tsunami.rvx"), std::string::npos) << message;

  TourWatch runs[2];
  for (TourWatch& watch : runs) {
    StringRecordingSink again;
    SessionRecorder recorder(again);
    PlayOptions options;
    options.passHook = watchTour;
    options.passContext = &watch;
    options.recorder = &recorder;
    PlayResult r = runScript(script, options);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(compareEndings(notes, readRecordingNotes(again.text), "tour.script"), "");
  }
  ASSERT_EQ(runs[0].frames.size(), runs[1].frames.size());
  EXPECT_TRUE(runs[0].frames == runs[1].frames);
  std::set<int> all;
  for (int s = 1; s <= 24; ++s) all.insert(s);
  EXPECT_EQ(runs[0].sectors, all);
  EXPECT_EQ(runs[0].qualities, (std::set<int>{0, 1, 2}));
}

// Recordings gone wrong: refused with the line, or played with a message.
int playFile(const std::string& path, std::string& err) {
  std::string word = path;
  char* argv[] = {word.data()};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status;
  try {
    status = rvx::cmdPlay(1, argv);
  } catch (const cli::Failure& failure) {
    status = 2;
    std::fprintf(stderr, "%s\n", failure.what());
  }
  (void)::testing::internal::GetCapturedStdout();
  err = ::testing::internal::GetCapturedStderr();
  return status;
}

TEST(Recording, BadRecordingsAreRefusedOrPlayedWithAMessage) {
  FreshFolder folder;
  copyDemoWorld();
  const std::string good = recordSession(11, 600).script;
  const size_t half = good.find('\n', good.size() / 2) + 1;
  const size_t escape = good.rfind("key Escape");
  ASSERT_NE(escape, std::string::npos);
  std::string edited = good;
  edited.insert(good.find("key Enter\n") + 10, "key Right\n");

  struct Case {
    const char* name;
    std::string text;
    bool otherWorld;
    int status;
    const char* message;
  } cases[] = {
      {"intact", good, false, 0, ""},
      {"cut at a line", good.substr(0, half), false, 0, "cut short"},
      {"cut in a line", good.substr(0, escape + 6), false, 2, "unknown key \"Es\""},
      {"cut after the last key", good.substr(0, escape + 11), false, 0, "cut short"},
      {"edited", edited, false, kReplayDiffersStatus, "the replay differs from the recording"},
      {"another world", good, true, kReplayDiffersStatus, "recorded with another 'tsunami.rvx'"},
      {"bytes", std::string("\x01\x02\xff\n\0\0key", 9), false, 2, "unknown event"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder inner;
    copyDemoWorld();
    if (c.otherWorld) testing::writeDiamondWorld("tsunami.rvx");
    std::ofstream("bad.script", std::ios::binary) << c.text;
    std::string err;
    EXPECT_EQ(playFile("bad.script", err), c.status) << err;
    if (*c.message == '\0')
      EXPECT_EQ(err, "");
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // A recording that ends where it was cut is not a script that ran out.
    if (c.status == 0) {
      EXPECT_EQ(err.find(kScriptEndedMessage), std::string::npos) << err;
    }
  }
}

// A session killed at any moment leaves what the recorder wrote last: the
// recording up to one of its writes. Every write ends a whole script, and
// the recording cut after any write replays the session's passes up to it
// (all but the held-back newest ones) and ends normally, saying it was cut.
struct EachWrite final : RecordingSink {
  bool write(const char* data, size_t size) override {
    text.append(data, size);
    ends.push_back(text.size());
    passesAt.push_back(recorder != nullptr ? recorder->passes() : 0);
    return true;
  }
  const SessionRecorder* recorder = nullptr;
  std::string text;
  std::vector<size_t> ends;        // where each write ended
  std::vector<uint64_t> passesAt;  // the session's passes at each write
};

TEST(Recording, CutAfterAnyWriteItReplaysUpToThereAndSaysItWasCut) {
  FreshFolder folder;
  copyDemoWorld();
  VirtualClock clock;
  WindowLikeSession session(clock, 13, 1200);
  EachWrite sink;
  SessionRecorder recorder(sink);
  sink.recorder = &recorder;
  auto pc = std::make_unique<Pc>(clock, &session);
  auto state = std::make_unique<SystemState>();
  pc->recorder = &recorder;
  ASSERT_EQ(runProgram(*pc, *state), 0);
  const size_t writesInSession = sink.ends.size();
  recorder.finish(*pc);

  // Written at every one-second tick, not only when the buffer is full.
  size_t tickLines = 0;
  for (size_t at = sink.text.find("\nticks "); at != std::string::npos;
       at = sink.text.find("\nticks ", at + 1))
    ++tickLines;
  ASSERT_GE(tickLines, 10u);
  EXPECT_GE(writesInSession, tickLines - 1);
  EXPECT_LT(sink.text.size() / writesInSession, 2000u);

  // Every write ends at the end of a line and leaves a script.
  for (size_t end : sink.ends) {
    ASSERT_EQ(sink.text[end - 1], '\n');
    EXPECT_NO_THROW(parseScript(sink.text.substr(0, end), "cut"));
  }

  // Cuts after writes all through the session (the header alone, the title
  // screens, play), each replayed with rvx play.
  std::vector<size_t> cuts;
  for (size_t k = 0; k + 1 < writesInSession; k += std::max<size_t>(1, writesInSession / 9))
    cuts.push_back(k);
  cuts.push_back(writesInSession - 1);
  uint64_t replayedBefore = 0;
  for (size_t k : cuts) {
    SCOPED_TRACE("cut after write " + std::to_string(k + 1) + " of " +
                 std::to_string(sink.ends.size()));
    const std::string cut = sink.text.substr(0, sink.ends[k]);
    std::ofstream("cut.script", std::ios::binary) << cut;
    std::string err;
    EXPECT_EQ(playFile("cut.script", err), 0) << err;
    EXPECT_NE(err.find("rvx: cut.script: the recording was cut short"), std::string::npos) << err;
    EXPECT_EQ(err.find(kScriptEndedMessage), std::string::npos) << err;
    const std::string said = "replayed up to the cut, ";
    const size_t at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    const uint64_t replayed = std::stoull(err.substr(at + said.size()));
    // All the passes up to the write before, which was at most a second
    // earlier: the newest feeds are held back until their lines are known.
    if (k > 0) {
      EXPECT_GE(replayed + 1, sink.passesAt[k - 1]);
    }
    EXPECT_LE(replayed, sink.passesAt[k] + 1);
    EXPECT_GE(replayed, replayedBefore);
    replayedBefore = replayed;
    // The frames of those passes are the session's (the last one's motion
    // may be held back with its feed).
    std::vector<uint32_t> frames;
    PlayOptions options;
    options.passHook = keepFrame;
    options.passContext = &frames;
    runScript(parseScript(cut, "cut"), options);
    ASSERT_EQ(frames.size(), replayed);
    for (size_t i = 0; i + 1 < frames.size(); ++i)
      ASSERT_EQ(frames[i], session.frames[i]) << "the frame of pass " << i + 1 << " differs";
  }
  EXPECT_GT(replayedBefore, 1000u);
}

TEST(Timedemo, PrintsOneLineOfNumbers) {
  FreshFolder folder;
  copyDemoWorld();
  PlayOptions options;
  options.realClock = true;
  PlayResult r = runScript(parseScript(recordSession(12, 300).script, "s"), options);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.passes, 300u);
  EXPECT_GE(r.playNanoseconds, r.worstPassNanoseconds);
  EXPECT_GT(r.worstPassNanoseconds, 0u);
  const std::string line = timedemoLine(r);
  EXPECT_EQ(line.rfind("timedemo average_fps=", 0), 0u);
  EXPECT_NE(line.find(" passes=300 total_s="), std::string::npos);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST(Timedemo, QualityReplacesTheTypedAnswer) {
  struct Case {
    const char* text;
    bool replaced;
    const char* result;
  } cases[] = {
      {"type 2\nkey Enter\n", true, "type 3\nkey Enter\n"},
      {"# c\n  type abc # x\ntype 1\n", true, "# c\ntype 3\ntype 1\n"},
      {"typed\nkey Enter\n", false, "typed\nkey Enter\n"},
      {"type\n", true, "type 3\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(overrideTypedAnswer(text, "3"), c.replaced) << c.text;
    EXPECT_EQ(text, c.result);
  }
}

}  // namespace
}  // namespace torvel
