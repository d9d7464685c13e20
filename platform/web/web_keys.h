// The page's keyboard as a PC keyboard: which key code a browser key event
// gives. Works on the event's `key` and `code` names and modifier flags
// only, so it needs no browser and is tested on the desktop.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace torvel::web {

enum class PageKeyAction : uint8_t {
  Code,        // the key gives `code`
  NoCode,      // a press without a code (Shift, Ctrl or Alt alone, Caps Lock...)
  FullScreen,  // Alt+Enter: a page command, not a key of the program
};

struct PageKey {
  PageKeyAction action = PageKeyAction::NoCode;
  KeyCode code;
  // The browser's own meaning of the key is kept (F5 reloads, Ctrl+W closes
  // the tab...): the page does not cancel the event.
  bool browserKeeps = false;
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What the key event with `key` (KeyboardEvent.key) and `code`
// (KeyboardEvent.code) gives.
PageKey translatePageKey(const char* key, const char* code, KeyModifiers mods);

// A number that tells the physical keys apart (for the key repeat): made
// from `code`, or from `key` when the browser gives no code.
int32_t physicalKeyId(const char* key, const char* code);

}  // namespace torvel::web
