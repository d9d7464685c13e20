// The text format of input scripts for headless runs: one event a line.
//
//   # a comment           whole-line comments; blank lines are skipped
//   type TEXT             types TEXT (to the end of the line), then Enter
//   key NAME...           presses the named keys, in order, all at once
//   mouse DX DY           moves the mouse (right and towards the user positive)
//   passes N              the rest waits N keyboard reads (main-loop passes)
//   clock SECONDS         advances the virtual clock (decimals allowed)
//   ticks N               advances it by N ticks of the 18.2 Hz system clock
//   save FILE             FILE.txt: the text screen; .png or .raw: the picture
//
// A word starting with '#' ends the line of any event but `type`. Key names:
// Enter, Escape (Esc), Backspace, Tab, Space, Up, Down, Left, Right, Home,
// End, PageUp, PageDown, Insert, Delete, F1 to F12, Shift, Ctrl, Alt (in any
// case), or one character, which types itself.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"

namespace torvel {

// A script that cannot be read: the message starts with "NAME:LINE: ".
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a whole script; `name` is used in messages.
Script parseScript(std::string_view text, const std::string& name);

// The code of a key name as the script writes it (empty code for Shift, Ctrl
// and Alt), or nothing for an unknown name.
std::optional<KeyCode> keyFromName(std::string_view name);

}  // namespace torvel
