// The window's settings, read from environment variables:
//   TORVEL_SQUARE_PIXELS=1          show square pixels (320x200 as 8:5)
//                                   instead of the PC's 4:3 picture
//   TORVEL_MOUSE_SENSITIVITY=REAL   mickeys per raw mouse count, above 0 and
//                                   at most 64 (default 0.25)
#pragma once

#include <string>

#include "platform/view/mouse.h"

namespace torvel::sdl {

using view::kDefaultMouseSensitivity;
using view::kMaxMouseSensitivity;

struct WindowSettings {
  bool squarePixels = false;
  double mouseSensitivity = kDefaultMouseSensitivity;
};

// From the variables' values (null when unset). A value that cannot be used
// keeps the default and adds a line to *warnings.
WindowSettings parseSettings(const char* squarePixels, const char* mouseSensitivity,
                             std::string* warnings);

// From the environment.
WindowSettings settingsFromEnvironment(std::string* warnings);

}  // namespace torvel::sdl
