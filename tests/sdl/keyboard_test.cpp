/*
 * Checks the path from SDL key events to the key codes a PC program reads. The two stateless steps
 * come first: a key with its modifiers to an action and code, and typed UTF-8 text to one console
 * byte. The rest drives KeyboardInput, which queues codes and repeats the held key. Times are
 * passed in as nanoseconds, so the tests need no clock or window. For a text key the order of
 * calls counts: keyDown leaves it waiting, and textTyped or endOfEvents then settles its code.
 */
#include "platform/sdl/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvel::sdl {
namespace {

constexpr uint64_t kMs = 1'000'000;

// The code is compared whatever the action, so a row whose action is not Code also demands an
// empty code.
struct KeyCase {
  SDL_Keycode key;
  uint16_t mods;
  KeyAction action;
  KeyCode code;
};

// Modifiers can change the kind of result: F5 alone is extended key 63, with Ctrl a screenshot.
// Ctrl with a letter gives its place in the alphabet, a = 1 to z = 26, even under Caps Lock.
TEST(TranslateKey, TableOfTheKeys) {
  const KeyCase cases[] = {
      {SDLK_UP, 0, KeyAction::Code, extendedKey(72)},
      {SDLK_DOWN, KMOD_LSHIFT, KeyAction::Code, extendedKey(80)},
      {SDLK_LEFT, 0, KeyAction::Code, extendedKey(75)},
      {SDLK_RIGHT, 0, KeyAction::Code, extendedKey(77)},
      {SDLK_HOME, 0, KeyAction::Code, extendedKey(71)},
      {SDLK_PAGEUP, 0, KeyAction::Code, extendedKey(73)},
      {SDLK_END, 0, KeyAction::Code, extendedKey(79)},
      {SDLK_PAGEDOWN, 0, KeyAction::Code, extendedKey(81)},
      {SDLK_INSERT, 0, KeyAction::Code, extendedKey(82)},
      {SDLK_DELETE, 0, KeyAction::Code, extendedKey(83)},
      {SDLK_F1, 0, KeyAction::Code, extendedKey(59)},
      {SDLK_F2, 0, KeyAction::Code, extendedKey(60)},  // a key of the program: rvx view's F2
      {SDLK_F5, 0, KeyAction::Code, extendedKey(63)},
      {SDLK_F10, 0, KeyAction::Code, extendedKey(68)},
      {SDLK_F11, 0, KeyAction::Code, extendedKey(133)},
      {SDLK_F12, 0, KeyAction::Code, extendedKey(134)},
      {SDLK_RETURN, 0, KeyAction::Code, ordinaryKey(13)},
      {SDLK_KP_ENTER, KMOD_NUM, KeyAction::Code, ordinaryKey(13)},
      {SDLK_ESCAPE, 0, KeyAction::Code, ordinaryKey(27)},
      {SDLK_BACKSPACE, 0, KeyAction::Code, ordinaryKey(8)},
      {SDLK_TAB, 0, KeyAction::Code, ordinaryKey(9)},
      {SDLK_a, KMOD_LCTRL, KeyAction::Code, ordinaryKey(1)},
      {SDLK_z, KMOD_RCTRL | KMOD_CAPS, KeyAction::Code, ordinaryKey(26)},
      {SDLK_1, KMOD_LCTRL, KeyAction::NoCode, {}},
      // The numeric pad is the arrow block without Num Lock, digits with it.
      {SDLK_KP_8, 0, KeyAction::Code, extendedKey(72)},
      {SDLK_KP_1, 0, KeyAction::Code, extendedKey(79)},
      {SDLK_KP_0, 0, KeyAction::Code, extendedKey(82)},
      {SDLK_KP_PERIOD, 0, KeyAction::Code, extendedKey(83)},
      {SDLK_KP_5, 0, KeyAction::NoCode, {}},
      {SDLK_KP_8, KMOD_NUM, KeyAction::Text, {}},
      {SDLK_a, KMOD_LSHIFT, KeyAction::Text, {}},
      {SDLK_2, 0, KeyAction::Text, {}},
      {SDLK_LSHIFT, 0, KeyAction::NoCode, {}},
      {SDLK_RCTRL, KMOD_RCTRL, KeyAction::NoCode, {}},
      {SDLK_LALT, KMOD_LALT, KeyAction::NoCode, {}},
      {SDLK_CAPSLOCK, 0, KeyAction::NoCode, {}},
      {SDLK_RETURN, KMOD_LALT, KeyAction::ToggleFullScreen, {}},
      {SDLK_F5, KMOD_LCTRL, KeyAction::Screenshot, {}},
      {SDLK_F10, KMOD_RCTRL, KeyAction::ReleaseMouse, {}},
  };
  for (const KeyCase& c : cases) {
    KeyTranslation t = translateKey(c.key, c.mods);
    EXPECT_EQ(t.action, c.action) << "key " << c.key << " mods " << c.mods;
    EXPECT_EQ(t.code, c.code) << "key " << c.key << " mods " << c.mods;
  }
}

TEST(TextToConsoleByte, PcCharacters) {
  uint8_t b = 0;
  EXPECT_TRUE(textToConsoleByte("a", b));
  EXPECT_EQ(b, 'a');
  EXPECT_TRUE(textToConsoleByte("~x", b));  // the first character counts
  EXPECT_EQ(b, '~');
  // Two UTF-8 bytes make one character, which becomes its single code page 437 byte.
  EXPECT_TRUE(textToConsoleByte("\xC3\xA9", b));  // e acute
  EXPECT_EQ(b, 130);
  EXPECT_TRUE(textToConsoleByte("\xE2\x96\x91", b));  // light shade
  EXPECT_EQ(b, 176);
  EXPECT_FALSE(textToConsoleByte("\xE2\x82\xAC", b));  // the euro sign is not a PC character
  EXPECT_FALSE(textToConsoleByte("", b));
  // Return already has code 13 from translateKey, so its text form is refused.
  EXPECT_FALSE(textToConsoleByte("\r", b));
}

class KeyboardInputTest : public ::testing::Test {
 protected:
  // Empties the queue, so each check sees just the codes since the last call. The 128 slots must
  // hold at least kKeyBufferSize codes, or the stalled window test could not count a full buffer.
  std::vector<KeyCode> take() {
    KeyCode out[128];
    int n = keyboard.take(out, 128);
    return {out, out + n};
  }
  KeyboardInput keyboard;
};

TEST_F(KeyboardInputTest, TextKeysTakeTheirCodeFromTheTypedText) {
  keyboard.keyDown(SDLK_a, KMOD_LSHIFT, false, 0);
  EXPECT_TRUE(take().empty());  // the text is still to come
  keyboard.textTyped("A");
  keyboard.endOfEvents();
  EXPECT_EQ(take(), std::vector<KeyCode>{ordinaryKey('A')});
  // Text without a key that waits for it (a repeat's) is dropped.
  keyboard.textTyped("A");
  EXPECT_TRUE(take().empty());
}

TEST_F(KeyboardInputTest, AKeyWithoutTextStillCountsAsAPress) {
  keyboard.keyDown(SDLK_APPLICATION, 0, false, 0);  // types nothing
  // With no text by the end of the events, the waiting key is queued as an empty code.
  keyboard.endOfEvents();
  EXPECT_EQ(take(), std::vector<KeyCode>{KeyCode{}});
  // Ctrl translates to NoCode, so its empty code is queued at once, without endOfEvents.
  keyboard.keyDown(SDLK_LCTRL, KMOD_LCTRL, false, 0);
  EXPECT_EQ(take(), std::vector<KeyCode>{KeyCode{}});
}

TEST_F(KeyboardInputTest, HeldKeyRepeatsLikeAPcKeyboard) {
  keyboard.keyDown(SDLK_UP, 0, false, 1000 * kMs);
  EXPECT_EQ(take().size(), 1u);
  // The window system's own repeats are dropped.
  keyboard.keyDown(SDLK_UP, 0, true, 1030 * kMs);
  // The first repeat is due 250 ms after the press at 1000 ms, so 1249 is still too early.
  keyboard.repeatUntil(1249 * kMs);
  EXPECT_TRUE(take().empty());
  keyboard.repeatUntil(1250 * kMs);
  EXPECT_EQ(take(), std::vector<KeyCode>{extendedKey(72)});
  keyboard.repeatUntil(1283 * kMs);
  EXPECT_TRUE(take().empty());
  keyboard.repeatUntil(1284 * kMs);  // 30 a second: the next at 1283.3 ms
  EXPECT_EQ(take().size(), 1u);
  keyboard.repeatUntil(1584 * kMs);  // repeats 3 to 11, at 1316.7 ms to 1583.3 ms
  EXPECT_EQ(take().size(), 9u);
  // Shift pressed meanwhile gives a press of its own and leaves the repeat going.
  keyboard.keyDown(SDLK_LSHIFT, KMOD_LSHIFT, false, 1590 * kMs);
  // Repeat 12 is due at 1616.7 ms, on the schedule set before Shift went down.
  keyboard.repeatUntil(1617 * kMs);
  EXPECT_EQ(take(), (std::vector<KeyCode>{KeyCode{}, extendedKey(72)}));
  keyboard.keyUp(SDLK_UP);
  keyboard.repeatUntil(5000 * kMs);
  EXPECT_TRUE(take().empty());
}

TEST_F(KeyboardInputTest, RepeatsTheTypedCharacterAndStopsOnAnotherKey) {
  keyboard.keyDown(SDLK_q, 0, false, 0);
  keyboard.textTyped("q");
  // Repeats fall at 250 and 283.3 ms, which with the press makes three.
  keyboard.repeatUntil(300 * kMs);
  EXPECT_EQ(take(), (std::vector<KeyCode>{ordinaryKey('q'), ordinaryKey('q'), ordinaryKey('q')}));
  keyboard.keyDown(SDLK_ESCAPE, 0, false, 301 * kMs);  // the newest key takes over
  // Releasing the older key must not stop Escape's repeat, due at 551 ms.
  keyboard.keyUp(SDLK_q);
  keyboard.repeatUntil(552 * kMs);
  EXPECT_EQ(take(), (std::vector<KeyCode>{ordinaryKey(27), ordinaryKey(27)}));
}

TEST_F(KeyboardInputTest, AStalledWindowGivesAtMostABufferfulOfRepeats) {
  keyboard.keyDown(SDLK_DOWN, 0, false, 0);
  // Drops the press itself, so the count below is of repeats alone.
  take();
  keyboard.repeatUntil(60'000 * kMs);
  EXPECT_EQ(take().size(), size_t(kKeyBufferSize));
  keyboard.releaseAll();
  keyboard.repeatUntil(70'000 * kMs);
  EXPECT_TRUE(take().empty());
}

TEST_F(KeyboardInputTest, WindowCommandsAreNotKeysOfTheProgram) {
  EXPECT_EQ(keyboard.keyDown(SDLK_F5, KMOD_LCTRL, false, 0), KeyAction::Screenshot);
  // A held Ctrl+F5 asks for one screenshot, as the system's repeat returns NoCode.
  EXPECT_EQ(keyboard.keyDown(SDLK_F5, KMOD_LCTRL, true, 0), KeyAction::NoCode);
  EXPECT_EQ(keyboard.keyDown(SDLK_RETURN, KMOD_LALT, false, 0), KeyAction::ToggleFullScreen);
  // Well past the 250 ms delay, so a command that had started a repeat would show here.
  keyboard.repeatUntil(1000 * kMs);
  EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace torvel::sdl
