/*
 * Turns window key events into the codes a PC keyboard would hand over. translateKey decides from
 * the key and the modifiers alone, while KeyboardInput keeps the state that spans events: a key
 * whose code is known only once its text arrives. Keys with a code of their own go to presses_ at
 * once; text keys wait between keyDown and textTyped, and endOfEvents settles a wait that got
 * nothing. A caller feeds a batch of events, then calls endOfEvents, repeatUntil and take in that
 * order.
 */
#include "platform/sdl/keyboard.h"

namespace torvel::sdl {

namespace {

bool extendedScan(SDL_Keycode key, uint8_t& scan) {
  switch (key) {
    case SDLK_UP:
      scan = 72;
      return true;
    case SDLK_DOWN:
      scan = 80;
      return true;
    case SDLK_LEFT:
      scan = 75;
      return true;
    case SDLK_RIGHT:
      scan = 77;
      return true;
    case SDLK_HOME:
      scan = 71;
      return true;
    case SDLK_PAGEUP:
      scan = 73;
      return true;
    case SDLK_END:
      scan = 79;
      return true;
    case SDLK_PAGEDOWN:
      scan = 81;
      return true;
    case SDLK_INSERT:
      scan = 82;
      return true;
    case SDLK_DELETE:
      scan = 83;
      return true;
    case SDLK_F11:
      scan = 133;
      return true;
    case SDLK_F12:
      scan = 134;
      return true;
    default:
      break;
  }
  // The SDL codes of F1 to F10 are consecutive, so the scan code is computed: F10 gives 59 + 9 =
  // 68. F11 and F12 do not continue that run and are listed above.
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    scan = uint8_t(59 + (key - SDLK_F1));
    return true;
  }
  return false;
}

// The numeric pad without Num Lock: the keys of the arrow block.
bool keypadScan(SDL_Keycode key, uint8_t& scan) {
  switch (key) {
    case SDLK_KP_8:
      scan = 72;
      return true;
    case SDLK_KP_2:
      scan = 80;
      return true;
    case SDLK_KP_4:
      scan = 75;
      return true;
    case SDLK_KP_6:
      scan = 77;
      return true;
    case SDLK_KP_7:
      scan = 71;
      return true;
    case SDLK_KP_9:
      scan = 73;
      return true;
    case SDLK_KP_1:
      scan = 79;
      return true;
    case SDLK_KP_3:
      scan = 81;
      return true;
    case SDLK_KP_0:
      scan = 82;
      return true;
    case SDLK_KP_PERIOD:
      scan = 83;
      return true;
    default:
      return false;
  }
}

// The scan code is thrown away here. Keypad 5 is named apart because keypadScan has no code for
// it.
bool isKeypadDigitKey(SDL_Keycode key) {
  uint8_t scan;
  return key == SDLK_KP_5 || keypadScan(key, scan);
}

bool isModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The order of the tests matters. Window commands come first, or extendedScan would take Ctrl+F5
// as a plain F5 with scan code 63. Because extendedScan runs before the Ctrl test below, Ctrl with
// an arrow still gives the arrow's usual code.
KeyTranslation translateKey(SDL_Keycode key, uint16_t mods) {
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  const bool alt = (mods & KMOD_ALT) != 0;
  const bool numLock = (mods & KMOD_NUM) != 0;
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return {KeyAction::ToggleFullScreen, {}};
  if (ctrl && key == SDLK_F5) return {KeyAction::Screenshot, {}};
  if (ctrl && key == SDLK_F10) return {KeyAction::ReleaseMouse, {}};
  if (isModifierOrLock(key)) return {KeyAction::NoCode, {}};

  uint8_t scan = 0;
  if (extendedScan(key, scan)) return {KeyAction::Code, extendedKey(scan)};
  // With Num Lock on, the pad's digits fall through and, unless Ctrl is held, end as Text; with it
  // off, 5 is a press without a code.
  if (isKeypadDigitKey(key) && !numLock) {
    if (keypadScan(key, scan)) return {KeyAction::Code, extendedKey(scan)};
    return {KeyAction::NoCode, {}};
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {KeyAction::Code, ordinaryKey(kKeyEnter)};
    case SDLK_ESCAPE:
      return {KeyAction::Code, ordinaryKey(kKeyEscape)};
    case SDLK_BACKSPACE:
      return {KeyAction::Code, ordinaryKey(kKeyBackspace)};
    case SDLK_TAB:
      return {KeyAction::Code, ordinaryKey(9)};
    default:
      break;
  }
  if (ctrl) {
    // Ctrl with a letter gives its control code, Ctrl+A = 1 to Ctrl+Z = 26.
    if (key >= SDLK_a && key <= SDLK_z)
      return {KeyAction::Code, ordinaryKey(uint8_t(key - SDLK_a + 1))};
    return {KeyAction::NoCode, {}};
  }
  return {KeyAction::Text, {}};
}

KeyAction KeyboardInput::keyDown(SDL_Keycode key, uint16_t mods, bool windowRepeat, uint64_t now) {
  KeyTranslation t = translateKey(key, mods);
  if (t.action == KeyAction::ToggleFullScreen || t.action == KeyAction::Screenshot ||
      t.action == KeyAction::ReleaseMouse) {
    // A held Alt+Enter must switch the screen once, so repeats of a window command are reported as
    // NoCode.
    return windowRepeat ? KeyAction::NoCode : t.action;
  }
  if (windowRepeat) return t.action;
  endOfEvents();  // an earlier key still waiting for text gets none now
  switch (t.action) {
    case KeyAction::Code:
      presses_.press(t.code);
      presses_.hold(key, t.code, now);
      break;
    case KeyAction::Text:
      textPending_ = true;
      pendingKey_ = key;
      pendingSince_ = now;
      break;
    default:
      // Shift, Ctrl and Alt alone: a press with no code; they do not repeat
      // and leave the repeat of a held key running.
      presses_.press(KeyCode{});
      break;
  }
  return t.action;
}

void KeyboardInput::textTyped(const char* utf8) {
  if (!textPending_) return;  // text of a repeat, or of a key that gives a code of its own
  textPending_ = false;
  uint8_t byte;
  if (textToConsoleByte(utf8, byte)) {
    presses_.press(ordinaryKey(byte));
    // The hold is dated from the moment the key went down, not from the later text event.
    presses_.hold(pendingKey_, ordinaryKey(byte), pendingSince_);
  } else {
    presses_.press(KeyCode{});
  }
}

void KeyboardInput::keyUp(SDL_Keycode key) {
  // A key released before its text came is settled first as a press without a code; text that
  // arrives afterwards is ignored.
  if (textPending_ && key == pendingKey_) endOfEvents();
  presses_.release(key);
}

void KeyboardInput::endOfEvents() {
  if (!textPending_) return;
  textPending_ = false;
  presses_.press(KeyCode{});
}

void KeyboardInput::repeatUntil(uint64_t now) {
  presses_.repeatUntil(now);
}

// Unlike endOfEvents, this drops a waiting key without counting it as a press.
void KeyboardInput::releaseAll() {
  presses_.releaseAll();
  textPending_ = false;
}

int KeyboardInput::take(KeyCode* out, int capacity) {
  return presses_.take(out, capacity);
}

}  // namespace torvel::sdl
