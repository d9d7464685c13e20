// The PC keyboard as a desktop or a page feeds it: the console byte of typed
// text, and the presses collected between two looks of the program with the
// PC's own key repeat. Keys are told apart by a number the backend chooses
// (its window system's key number).
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace torvel::view {

// The console byte for the first character of typed UTF-8 text; false when
// the PC's character set has no such character or the text is empty.
bool textToConsoleByte(const char* utf8, uint8_t& out);

// The typematic repeat: a held key repeats after this delay at this rate.
constexpr uint64_t kRepeatDelayNanoseconds = 250'000'000;
constexpr uint64_t kRepeatsPerSecond = 30;

// Presses waiting for the program, and the repeat of the key held last. The
// window system's own repeats are not fed in; the held key repeats here as a
// PC keyboard does.
class KeyPresses {
 public:
  // A press; an empty code is a press that gives no code (Shift alone).
  void press(KeyCode code);
  // `key` went down at `since` and gives `code`: it repeats from now on,
  // and the repeat of an earlier key stops.
  void hold(int32_t key, KeyCode code, uint64_t since);
  // `key` went up: its repeat stops.
  void release(int32_t key);
  // Stops the repeat (the window or page lost the keyboard).
  void releaseAll() { held_ = false; }
  // Adds the repeats of the held key that are due by `now`.
  void repeatUntil(uint64_t now);
  // Moves up to `capacity` collected presses to `out`; returns how many.
  int take(KeyCode* out, int capacity);
  int count() const { return count_; }

 private:
  static constexpr int kCapacity = 64;
  KeyCode presses_[kCapacity] = {};
  int count_ = 0;

  bool held_ = false;
  int32_t heldKey_ = 0;
  KeyCode heldCode_;
  uint64_t heldSince_ = 0;
  uint64_t repeatsGiven_ = 0;
};

}  // namespace torvel::view
