#include "platform/view/keys.h"

#include "platform/view/cp437.h"

namespace torvel::view {

bool textToConsoleByte(const char* utf8, uint8_t& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  if (!s || !s[0]) return false;
  uint32_t cp;
  if (s[0] < 0x80) {
    cp = s[0];
  } else if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    cp = uint32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
  } else if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
    cp = uint32_t(s[0] & 0x0F) << 12 | uint32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
  } else {
    return false;
  }
  if (cp < 0x20) return false;  // control characters come from their keys, not as text
  for (int byte = 0x20; byte < 256; ++byte) {
    if (kCodePage437[byte] == cp) {
      out = uint8_t(byte);
      return true;
    }
  }
  return false;
}

void KeyPresses::press(KeyCode code) {
  if (count_ < kCapacity) presses_[count_++] = code;
}

void KeyPresses::hold(int32_t key, KeyCode code, uint64_t since) {
  held_ = true;
  heldKey_ = key;
  heldCode_ = code;
  heldSince_ = since;
  repeatsGiven_ = 0;
}

void KeyPresses::release(int32_t key) {
  if (held_ && key == heldKey_) held_ = false;
}

void KeyPresses::repeatUntil(uint64_t now) {
  if (!held_ || now < heldSince_ + kRepeatDelayNanoseconds) return;
  // Repeat n (from 1) is due at delay + (n - 1) / rate after the press.
  uint64_t due =
      1 + (now - heldSince_ - kRepeatDelayNanoseconds) * kRepeatsPerSecond / 1'000'000'000;
  // A stalled window or page gives at most a buffer's worth at once.
  if (due > repeatsGiven_ + kKeyBufferSize) repeatsGiven_ = due - kKeyBufferSize;
  for (; repeatsGiven_ < due; ++repeatsGiven_) press(heldCode_);
}

int KeyPresses::take(KeyCode* out, int capacity) {
  int n = count_ < capacity ? count_ : capacity;
  for (int i = 0; i < n; ++i) out[i] = presses_[i];
  for (int i = n; i < count_; ++i) presses_[i - n] = presses_[i];
  count_ -= n;
  return n;
}

}  // namespace torvel::view
