// The whole program, end to end, on the headless backend: each test plays a
// short script in a fresh folder.
#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "platform/headless/script.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/play_script.h"

namespace torvel {
namespace {

using testing::FreshFolder;

// Scripts go through parseScript and runScript on the headless backend, and the tests check the
// PlayResult that comes back: printed lines, screen rows, viewer, frame meter and display modes.
// Expected text is built from titleLines and closingLines, which concat joins into a whole run and
// screenOf pads to a full screen. A test that runs the program makes a FreshFolder first, because
// the world and the palette are looked up in the current folder. The PlayScript tests check the
// script parser itself, and that a bad script is refused before anything runs.
const char kPrompt[] = "Select Quality (1 = best, 3 = worst) : ";

// The typed answer is echoed on the prompt's own line, at index 3, which is why other tests read
// the prompt back from lines[3].
std::vector<std::string> titleLines(const std::string& answer) {
  return {"TORVEL v0.9",
          "March, 2003 - Created by Ilse Varno",
          "",
          kPrompt + answer,
          "",
          "",
          "use mouse or keyboard to move",
          "press enter to begin, escape to exit"};
}

// Both numbers come as text after one blank, the place where labelledNumber would put a minus
// sign, so this form fits values of zero and above only.
std::vector<std::string> closingLines(const std::string& average, const std::string& maximum) {
  return {"Average FPS: " + average,
          "Maximum FPS: " + maximum,
          "",
          "",
          "Info and updates on TORVEL can be found at...",
          "",
          "  " TORVEL_HOME_PAGE,
          "  " TORVEL_MIRROR_PAGE,
          "",
          "Please send any questions or comments to...",
          "",
          "  " TORVEL_CONTACT_MAIL};
}

// The rows of a 25-row text screen that starts with `lines`.
std::vector<std::string> screenOf(std::vector<std::string> lines) {
  lines.resize(25);
  return lines;
}

PlayResult play(const char* scriptText) {
  PlayOptions options;
  options.keepLines = true;
  return runScript(parseScript(scriptText, "test script"), options);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The meter's numbers follow from the passes: the first interval closes in pass 5 with 5 frames,
// the second in pass 13 with the 8 frames of passes 6 to 13, and passes 14 and 15 are left in the
// open third one. An event added to the script shifts these numbers.
TEST(Program, FullRunShowsTitlePlaysAndReports) {
  FreshFolder folder;
  testing::writeDiamondWorld("tsunami.rvx");
  // Main-loop pass n reads the key fed at its keyboard read; mouse motion fed
  // in pass n is read in pass n + 1.
  PlayResult r = play(R"(
type 2
save title.txt
key Enter
key Right        # pass 1: angle 15
key Left         # pass 2: angle 0
mouse 40 0       # read in pass 4: turn 40, no walk
passes 1
mouse -40 -10    # read in pass 5: turn back to 0, walk forward 10
passes 1
ticks 18         # pass 5: first interval, 5 frames
save frame.raw
key Up           # pass 5
key Up           # pass 6
key Down         # pass 7
key 1            # pass 8
key 2            # pass 9
key 3            # pass 10
key Right        # pass 11
save frame.raw
save frame.png
passes 1
ticks 18         # pass 13: second interval, 8 frames
passes 2
key Escape       # pass 15
)");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.unusedEvents, 0);

  EXPECT_EQ(testing::fileLines("title.txt"), screenOf(titleLines("2")));
  EXPECT_EQ(r.lines, concat(titleLines("2"), closingLines("6", "8")));  // 13 / 2 = 6.5 gives 6
  EXPECT_EQ(r.screen, screenOf(closingLines("6", "8")));

  // The mouse walks 10, and Up, Up, Down add one net step of 3, which makes 13. The heading is 0
  // during these steps, so y keeps its start value exactly; the turn to 15 comes after the last of
  // them.
  EXPECT_EQ(r.viewer.x, -20.5f + 13.0f);
  EXPECT_EQ(r.viewer.y, 5.25f);
  EXPECT_EQ(r.viewer.angle, 15);
  EXPECT_EQ(r.viewer.sector, 1);
  EXPECT_EQ(r.quality, 2);
  EXPECT_EQ(r.meter.totalFrames, 13);
  EXPECT_EQ(r.meter.secondsCounted, 2);
  EXPECT_EQ(r.meter.maxFramesPerSecond, 8);
  EXPECT_EQ(r.meter.averageFramesPerSecond, 6);
  EXPECT_EQ(r.meter.framesThisSecond, 2);

  EXPECT_EQ(r.modeChanges,
            (std::vector<DisplayMode>{DisplayMode::Graphics320x200, DisplayMode::Graphics640x200,
                                      DisplayMode::Text80x25}));
  EXPECT_EQ(r.mode, DisplayMode::Text80x25);

  // Two frames appended to one .raw; the first shows the ceiling somewhere.
  std::vector<uint8_t> raw = testing::fileBytes("frame.raw");
  // One frame is 320 x 200 = 64000 bytes, one per pixel. The size is asserted first because the
  // search below steps 64000 bytes into the data.
  ASSERT_EQ(raw.size(), 2u * 64000u);
  EXPECT_NE(std::find(raw.begin(), raw.begin() + 64000, 75), raw.begin() + 64000);
  std::vector<uint8_t> png = testing::fileBytes("frame.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
}

// The file's colours on the title screen and in play; the adapter's own text
// colours again on the closing screen.
TEST(Program, ColoursFollowTheDisplayModes) {
  FreshFolder folder;
  testing::writeDiamondWorld("tsunami.rvx");
  std::vector<uint8_t> file(768);
  // The values stay within 0 to 63 and neighbours differ: 3, 10, 17, and at i = 9 the 66 wraps to
  // 2. A table shifted by one byte, or with red and blue exchanged, would not match.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>((i * 7 + 3) % 64);
  testing::WorldBytes palette;
  palette.bytes = file;
  palette.write("grad.pal");

  std::vector<ColourTable> seen;
  PlayOptions options;
  options.saveContext = &seen;
  // Each save copies the colour table of that moment, so seen gets one from the title screen and
  // one from play. The lambda captures nothing and reaches the vector through saveContext.
  options.saveHook = [](void* context, const Pc& pc, const ScriptEvent&) {
    static_cast<std::vector<ColourTable>*>(context)->push_back(pc.colours);
  };
  PlayResult r = runScript(
      parseScript("type 1\nsave title.txt\nkey Enter\nsave play.txt\nkey Escape\n", "s"), options);
  ASSERT_EQ(r.status, 0) << r.message;
  ASSERT_EQ(seen.size(), 2u);
  for (const ColourTable& table : seen)
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(table.rgb[i][c], file[3 * i + c]) << i << "/" << c;
  ColourTable text;
  loadDefaultColours(text, DisplayMode::Text80x25);
  EXPECT_EQ(std::memcmp(r.colours.rgb, text.rgb, sizeof text.rgb), 0);
}

// Answers 1 to 3 become qualities 0 to 2, one less than typed. Other whole numbers and an empty
// line give 1, the middle quality, without a second question.
TEST(Program, AnswersMapToQualities) {
  const struct {
    const char* typed;
    int16_t quality;
  } cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"0", 1}, {"4", 1}, {"-1", 1}, {"99", 1}, {"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    FreshFolder folder;
    std::string script = std::string("type ") + c.typed + "\nkey Escape\n";
    PlayResult r = play(script.c_str());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.quality, c.quality);
    ASSERT_GE(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[3], kPrompt + std::string(c.typed));
  }
}

// Leading zeros and blanks lengthen the line without changing its value: 39 zeros and a 3 still
// read as 3, quality 2. In the last answer the 16 characters fill the buffer by themselves, so
// Enter is the key that finds no room.
TEST(Program, LongTypedLinesReachTheProgramWhole) {
  // 40 characters, more than twice what the key buffer holds, then Enter;
  // the line editor's own limit of 255 characters is the only one left.
  const std::string answers[] = {std::string(39, '0') + "3", std::string(16, ' ') + "2",
                                 std::string(15, '0') + "1"};
  const int16_t qualities[] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(answers[i]);
    FreshFolder folder;
    PlayResult r = play(("type " + answers[i] + "\nkey Escape\n").c_str());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.quality, qualities[i]);
    ASSERT_GE(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[3], kPrompt + answers[i]);
    EXPECT_EQ(r.droppedKeys, 0u);
  }
}

TEST(Program, KeysAFullBufferDropsAreReported) {
  FreshFolder folder;
  // Twenty arrow keys at once in play: the buffer holds 16, the other four
  // are lost as on the PC, and the warning names the line.
  std::string flood = "key";
  for (int i = 0; i < 20; ++i) flood += " Left";
  std::FILE* warnings = std::tmpfile();
  ASSERT_NE(warnings, nullptr);
  PlayOptions options;
  options.warnings = warnings;
  PlayResult r = runScript(
      parseScript("type 1\nkey Enter\n# flood\n" + flood + "\nkey Shift Escape\n", "flood.script"),
      options);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.droppedKeys, 4u);
  // The viewer starts at angle 0, each Left takes off 15, and 1280 units make the full circle: 0 -
  // 240 wraps round to 1040.
  EXPECT_EQ(r.viewer.angle, 1280 - 16 * 15);  // the sixteen kept turn the viewer
  std::rewind(warnings);
  char text[256] = {};
  ASSERT_NE(std::fgets(text, sizeof text, warnings), nullptr);
  EXPECT_EQ(std::string(text), "rvx: flood.script:4: 4 keys dropped: the key buffer holds 16\n");
  EXPECT_EQ(std::fgets(text, sizeof text, warnings), nullptr);  // Shift alone drops nothing
  std::fclose(warnings);
}

TEST(Program, BadAnswersAreAskedAgain) {
  FreshFolder folder;
  // 40000 is a whole number but exceeds 32767, the highest a signed 16-bit integer holds, so
  // Overflow comes before the request to redo; abc gets the request alone.
  PlayResult r = play("type abc\ntype 40000\ntype 3\nkey Escape\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.quality, 2);
  // The dialogue in order; blank lines around the messages do not matter.
  std::vector<std::string> dialogue;
  for (const std::string& line : r.lines)
    if (!line.empty()) dialogue.push_back(line);
  std::vector<std::string> expected = {"TORVEL v0.9",
                                       "March, 2003 - Created by Ilse Varno",
                                       kPrompt + std::string("abc"),
                                       "Redo from start",
                                       kPrompt + std::string("40000"),
                                       "Overflow",
                                       "Redo from start",
                                       kPrompt + std::string("3"),
                                       "use mouse or keyboard to move"};
  // Cuts off what follows the dialogue, the closing screen included. Had too few lines been
  // printed, resize would add empty ones and the comparison would fail.
  dialogue.resize(expected.size());
  EXPECT_EQ(dialogue, expected);
}

TEST(Program, EscapeAtTitleSkipsWorldAndPlay) {
  FreshFolder folder;
  // Every other key at the start wait is dropped, Shift alone included.
  PlayResult r = play("type 1\nkey Up x F1 Shift Space 2\nkey Escape\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_FALSE(std::filesystem::exists("tsunami.rvx"));
  EXPECT_TRUE(r.modeChanges.empty());
  EXPECT_EQ(r.mode, DisplayMode::Text80x25);
  EXPECT_EQ(r.quality, 0);
  EXPECT_EQ(r.meter.totalFrames, 0);
  EXPECT_EQ(r.meter.framesThisSecond, 0);
  EXPECT_EQ(r.meter.maxFramesPerSecond, 0);
  // No second was counted in this run, so the average must come out as 0 without a division by
  // zero.
  EXPECT_EQ(r.lines, concat(titleLines("1"), closingLines("0", "0")));
  EXPECT_EQ(r.screen, screenOf(closingLines("0", "0")));
}

TEST(Program, RefusedWorldWaitsForAKeyThenPlaysTheEmptyWorld) {
  FreshFolder folder;
  testing::WorldBytes().text("RKV10").i16(1).write("tsunami.rvx");
  PlayResult r = play(R"(
type 3
key Enter
save refused.txt   # the program now waits for any key
key Shift
passes 2
key Escape         # pass 3
)");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(testing::fileLines("refused.txt"), screenOf({"Invalid File Format"}));
  EXPECT_EQ(r.lines,
            concat(concat(titleLines("3"), {"Invalid File Format"}), closingLines("0", "0")));
  // The pass that reads Escape counts as the third frame. No interval ended, so the average and
  // the maximum on the closing screen are still 0.
  EXPECT_EQ(r.meter.framesThisSecond, 3);
  EXPECT_EQ(r.modeChanges.size(), 3u);
  EXPECT_EQ(r.viewer.sector, 1);
  EXPECT_EQ(r.viewer.x, 0.0f);
  EXPECT_EQ(r.viewer.angle, 0);
}

TEST(Program, ScriptEndingWhileTheProgramWaitsEndsTheRun) {
  FreshFolder folder;
  PlayResult r = play("type 1\n");
  EXPECT_EQ(r.status, kScriptEndedStatus);
  EXPECT_EQ(r.message, kScriptEndedMessage);
  EXPECT_EQ(r.lines, titleLines("1"));
}

// A number of zero or more gets a blank where the minus sign would be: 37 follows the colon after
// one blank, -5 directly.
TEST(Program, ClosingNumbersTakeTheBlanksPlace) {
  EXPECT_EQ(labelledNumber("Average FPS:", 37), "Average FPS: 37");
  EXPECT_EQ(labelledNumber("Average FPS:", -5), "Average FPS:-5");
  EXPECT_EQ(labelledNumber("Maximum FPS:", 0), "Maximum FPS: 0");
}

TEST(PlayScript, BadLinesAreNamedWithTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"jump 3", "s:1: unknown event \"jump\""},
      {"# fine\n\npasses x", "s:3: passes must be a whole number"},
      {"passes -1", "s:1: passes must be a whole number"},
      {"key Enter Foo", "s:1: unknown key \"Foo\""},
      {"key", "s:1: expected \"key NAME...\""},
      {"mouse 1", "s:1: expected \"mouse DX DY\""},
      {"mouse 1 2x", "s:1: mouse DY must be a whole number"},
      {"clock 1.5s", "s:1: clock needs seconds"},
      {"save shot.bmp", "s:1: save needs a file ending in .txt, .png or .raw"},
  };
  for (const auto& c : cases) {
    try {
      parseScript(c.text, "s");
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const ScriptError& e) {
      // Searching backwards from position 0 asks whether the text starts with the message;
      // whatever the parser adds after it is left free.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(PlayScript, TypedLinesAndTrailingCommentsParse) {
  Script s =
      parseScript("type  2 # not a comment\r\nkey esc A # a comment\nclock 0.0000000015\n", "s");
  ASSERT_EQ(s.events.size(), 3u);
  // One blank separates type from its text and the rest is taken literally, so the second blank
  // and the # are typed too: 18 characters and Enter make 19 keys. The carriage return is not
  // among them.
  ASSERT_EQ(s.events[0].keys.size(), 19u);  // " 2 # not a comment", then Enter
  EXPECT_EQ(s.events[0].keys[0], ordinaryKey(' '));
  EXPECT_EQ(s.events[0].keys[18], ordinaryKey(kKeyEnter));
  EXPECT_EQ(s.events[1].keys, (std::vector<KeyCode>{ordinaryKey(kKeyEscape), ordinaryKey('A')}));
  EXPECT_EQ(s.events[2].count, 2u);  // nanoseconds, rounded
}

TEST(PlayScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // These three bytes are the UTF-8 byte order mark. A hex escape swallows every hex digit after
  // it, so the text that follows in the literal has to begin with another character, as type and
  // key do.
  Script s = parseScript("\xEF\xBB\xBFtype 2\nkey Enter\n", "s");
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].keys, (std::vector<KeyCode>{ordinaryKey('2'), ordinaryKey(kKeyEnter)}));
  // Only at the very start: elsewhere it is a byte of a line like any other.
  EXPECT_THROW(parseScript("type 2\n\xEF\xBB\xBFkey Enter\n", "s"), ScriptError);
}

TEST(PlayScript, CommandRefusesABadScriptBeforeRunningAnything) {
  FreshFolder folder;
  std::ofstream("run.script") << "type 1\nkey Enter\nwait 3\n";
  char arg[] = "run.script";
  char* argv[] = {arg};
  try {
    rvx::cmdPlay(1, argv);
    ADD_FAILURE() << "accepted";
  } catch (const cli::Failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("run.script:3: unknown event", 0), 0u) << e.what();
  }
  // A run would have created the missing palette, so its absence shows that the two good lines
  // before the bad one were not played.
  EXPECT_FALSE(std::filesystem::exists("grad.pal"));
}

}  // namespace
}  // namespace torvel
