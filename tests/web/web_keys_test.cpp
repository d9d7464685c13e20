/*
 * Checks how a browser key event, given as its key name, its physical code and the modifiers,
 * becomes a program key code, no code or a full-screen request, and whether the browser also keeps
 * the event. A second function makes an id from the same two names, which has to stay the same for
 * one physical key.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

namespace torvel::web {
namespace {

// One event and its expected translation. The action and browserKeeps are independent: F5 gives a
// code and is still left to the browser, while Ctrl with 1 gives no code and is left to it too.
struct KeyCase {
  const char* key;
  const char* code;
  KeyModifiers mods;
  PageKeyAction action;
  KeyCode expected;
  bool browserKeeps;
};

TEST(TranslatePageKey, TableOfTheKeys) {
  const KeyModifiers none{};
  const KeyModifiers ctrl{true, false, false};
  const KeyModifiers alt{false, true, false};
  // The key name decides the code, so 2 is the same from either block of digits. Ctrl with r gives
  // 18, r being the 18th letter. F1 to F10 run from 59 to 68, but F12 is 134, so the function keys
  // are not one unbroken range. Characters arrive as UTF-8: the two bytes of é become the single
  // code 0x82.
  const KeyCase cases[] = {
      {"a", "KeyA", none, PageKeyAction::Code, ordinaryKey('a'), false},
      {"A", "KeyA", none, PageKeyAction::Code, ordinaryKey('A'), false},
      {"2", "Digit2", none, PageKeyAction::Code, ordinaryKey('2'), false},
      {"2", "Numpad2", none, PageKeyAction::Code, ordinaryKey('2'), false},
      {" ", "Space", none, PageKeyAction::Code, ordinaryKey(' '), false},
      {"Enter", "Enter", none, PageKeyAction::Code, ordinaryKey(kKeyEnter), false},
      {"Enter", "NumpadEnter", none, PageKeyAction::Code, ordinaryKey(kKeyEnter), false},
      {"Escape", "Escape", none, PageKeyAction::Code, ordinaryKey(kKeyEscape), false},
      {"Backspace", "Backspace", none, PageKeyAction::Code, ordinaryKey(kKeyBackspace), false},
      {"Tab", "Tab", none, PageKeyAction::Code, ordinaryKey(9), false},
      {"ArrowUp", "ArrowUp", none, PageKeyAction::Code, extendedKey(kScanUp), false},
      {"ArrowDown", "ArrowDown", none, PageKeyAction::Code, extendedKey(kScanDown), false},
      {"ArrowLeft", "ArrowLeft", none, PageKeyAction::Code, extendedKey(kScanLeft), false},
      {"ArrowRight", "ArrowRight", none, PageKeyAction::Code, extendedKey(kScanRight), false},
      // The numeric pad without Num Lock is named like the arrow block.
      {"ArrowUp", "Numpad8", none, PageKeyAction::Code, extendedKey(kScanUp), false},
      {"Home", "Home", none, PageKeyAction::Code, extendedKey(71), false},
      {"Delete", "Delete", none, PageKeyAction::Code, extendedKey(83), false},
      {"F1", "F1", none, PageKeyAction::Code, extendedKey(59), false},
      {"F10", "F10", none, PageKeyAction::Code, extendedKey(68), false},
      {"F12", "F12", none, PageKeyAction::Code, extendedKey(134), true},
      {"F5", "F5", none, PageKeyAction::Code, extendedKey(63), true},
      // Modifiers alone are presses without a code.
      {"Shift", "ShiftLeft", none, PageKeyAction::NoCode, KeyCode{}, false},
      {"Control", "ControlRight", ctrl, PageKeyAction::NoCode, KeyCode{}, true},
      {"Alt", "AltLeft", alt, PageKeyAction::NoCode, KeyCode{}, false},
      {"CapsLock", "CapsLock", none, PageKeyAction::NoCode, KeyCode{}, false},
      {"Dead", "BracketLeft", none, PageKeyAction::NoCode, KeyCode{}, false},
      // Ctrl with a letter gives its control code; the browser keeps its shortcut.
      {"r", "KeyR", ctrl, PageKeyAction::Code, ordinaryKey(18), true},
      {"1", "Digit1", ctrl, PageKeyAction::NoCode, KeyCode{}, true},
      {"Enter", "Enter", alt, PageKeyAction::FullScreen, KeyCode{}, false},
      // Characters of the PC's character set, and one it has not.
      {"\xC3\xA9", "KeyE", none, PageKeyAction::Code, ordinaryKey(0x82), false},  // é
      {"\xE2\x82\xAC", "KeyE", none, PageKeyAction::NoCode, KeyCode{}, false},    // €
      {"MediaPlayPause", "MediaPlayPause", none, PageKeyAction::NoCode, KeyCode{}, false},
      {"", "", none, PageKeyAction::NoCode, KeyCode{}, false},
  };
  for (const KeyCase& c : cases) {
    PageKey k = translatePageKey(c.key, c.code, c.mods);
    EXPECT_EQ(k.action, c.action) << c.key << " " << c.code;
    // Compared for the rows without a code as well, which must leave the code empty.
    EXPECT_EQ(k.code, c.expected) << c.key << " " << c.code;
    EXPECT_EQ(k.browserKeeps, c.browserKeeps) << c.key << " " << c.code;
  }
  // Missing names count as no key.
  EXPECT_EQ(translatePageKey(nullptr, nullptr, none).action, PageKeyAction::NoCode);
}

TEST(PhysicalKeyId, TheCodeTellsTheKeysApart) {
  // Shift may change between a key's press and its release, so the character must not alter the
  // id.
  EXPECT_EQ(physicalKeyId("a", "KeyA"), physicalKeyId("A", "KeyA"));
  EXPECT_NE(physicalKeyId("2", "Digit2"), physicalKeyId("2", "Numpad2"));
  // Without a physical code, empty or null alike, the key name has to tell the keys apart.
  EXPECT_EQ(physicalKeyId("x", ""), physicalKeyId("x", nullptr));
  EXPECT_NE(physicalKeyId("x", ""), physicalKeyId("y", ""));
}

}  // namespace
}  // namespace torvel::web
