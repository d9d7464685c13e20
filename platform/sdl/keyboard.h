// The keyboard of the window as a PC keyboard: which key codes the window's
// key and text events give, and the PC-like key repeat. No window system is
// used here; only the window library's key numbers.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "platform/pc.h"
#include "platform/view/keys.h"

namespace torvel::sdl {

enum class KeyAction : uint8_t {
  Code,              // the key gives `code`
  Text,              // the key's code is the character the text event types for it
  NoCode,            // a press without a code (Shift, Ctrl or Alt alone, Caps Lock...)
  ToggleFullScreen,  // Alt+Enter: a window command, not a key of the program
  Screenshot,        // Ctrl+F5
  ReleaseMouse,      // Ctrl+F10
};

struct KeyTranslation {
  KeyAction action = KeyAction::NoCode;
  KeyCode code;
};

// What pressing `key` with the modifier state `mods` gives.
KeyTranslation translateKey(SDL_Keycode key, uint16_t mods);

// The console byte of typed text and the PC's key repeat: platform/view/keys.h.
using view::kRepeatDelayNanoseconds;
using view::kRepeatsPerSecond;
using view::textToConsoleByte;

// Turns the window's key events into PC key presses. The window's own
// repeats are ignored; the last key pressed repeats as a PC keyboard does.
// Presses are collected and taken with `take`.
class KeyboardInput {
 public:
  // A key went down; returns the window command it stands for, if any
  // (Code, Text or NoCode otherwise). `windowRepeat` marks the window
  // system's own repeats, which are dropped.
  KeyAction keyDown(SDL_Keycode key, uint16_t mods, bool windowRepeat, uint64_t now);
  // Text typed by the key that just went down.
  void textTyped(const char* utf8);
  void keyUp(SDL_Keycode key);
  // After each batch of events: a key that was waiting for its text and got
  // none still counts as a press, without a code.
  void endOfEvents();
  // Adds the repeats of the held key that are due by `now`.
  void repeatUntil(uint64_t now);
  // Stops the repeat (the window lost the keyboard).
  void releaseAll();

  // Moves up to `capacity` collected presses to `out` (an empty code is a
  // press that gives no code); returns how many.
  int take(KeyCode* out, int capacity);

 private:
  view::KeyPresses presses_;

  bool textPending_ = false;
  SDL_Keycode pendingKey_ = 0;
  uint64_t pendingSince_ = 0;
};

}  // namespace torvel::sdl
