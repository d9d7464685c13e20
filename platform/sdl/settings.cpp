/*
 * Reads the window's settings from two environment variables. settingsFromEnvironment fetches the
 * raw strings and parseSettings checks them, so the checks need no environment; `warnings` must
 * point to a string.
 */
#include "platform/sdl/settings.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace torvel::sdl {

namespace {

bool equalsAny(const char* value, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (strcasecmp(value, w) == 0) return true;
  }
  return false;
}

}  // namespace

WindowSettings parseSettings(const char* squarePixels, const char* mouseSensitivity,
                             std::string* warnings) {
  WindowSettings s;
  if (squarePixels) {
    if (equalsAny(squarePixels, {"1", "yes", "true", "on"})) {
      s.squarePixels = true;
    } else if (!equalsAny(squarePixels, {"", "0", "no", "false", "off"})) {
      *warnings += "torvel: TORVEL_SQUARE_PIXELS must be 1 or 0; showing 4:3\n";
    }
  }
  if (mouseSensitivity && *mouseSensitivity) {
    char* end = nullptr;
    double v = std::strtod(mouseSensitivity, &end);
    while (end && *end == ' ') ++end;
    // The number must reach the end of the value, apart from trailing spaces: "0.5 " passes,
    // "0.5x" does not. Text without a number parses as 0 and fails v > 0, and isfinite refuses
    // "inf" and "nan".
    if (end && *end == '\0' && std::isfinite(v) && v > 0.0 && v <= kMaxMouseSensitivity) {
      s.mouseSensitivity = v;
    } else {
      *warnings +=
          "torvel: TORVEL_MOUSE_SENSITIVITY must be a number above 0 and at most 64; using 0.25\n";
    }
  }
  return s;
}

WindowSettings settingsFromEnvironment(std::string* warnings) {
  return parseSettings(std::getenv("TORVEL_SQUARE_PIXELS"), std::getenv("TORVEL_MOUSE_SENSITIVITY"),
                       warnings);
}

}  // namespace torvel::sdl
