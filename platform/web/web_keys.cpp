#include "platform/web/web_keys.h"

#include <cstring>

#include "platform/view/keys.h"

namespace torvel::web {

namespace {

struct Named {
  const char* key;
  uint8_t scan;
};

// Extended keys: 0, then the scan code. The numeric pad without Num Lock
// gives the names of the arrow block, so it needs no entries of its own.
constexpr Named kExtended[] = {
    {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77}, {"Home", 71},
    {"PageUp", 73},  {"End", 79},       {"PageDown", 81},  {"Insert", 82},     {"Delete", 83},
    {"F1", 59},      {"F2", 60},        {"F3", 61},        {"F4", 62},         {"F5", 63},
    {"F6", 64},      {"F7", 65},        {"F8", 66},        {"F9", 67},         {"F10", 68},
    {"F11", 133},    {"F12", 134},
};

constexpr Named kOrdinary[] = {
    {"Enter", kKeyEnter},
    {"Escape", kKeyEscape},
    {"Backspace", kKeyBackspace},
    {"Tab", 9},
};

// Keys that give no code of their own.
constexpr const char* kModifiersAndLocks[] = {
    "Shift",    "Control", "Alt",        "AltGraph", "Meta",   "OS",   "Super",        "Hyper",
    "CapsLock", "NumLock", "ScrollLock", "Fn",       "FnLock", "Dead", "Unidentified",
};

bool same(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// One character of UTF-8 and nothing after it.
bool singleCharacter(const char* s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (!u[0]) return false;
  size_t length = u[0] < 0x80 ? 1 : (u[0] & 0xE0) == 0xC0 ? 2 : (u[0] & 0xF0) == 0xE0 ? 3 : 4;
  for (size_t i = 1; i < length; ++i)
    if ((u[i] & 0xC0) != 0x80) return false;
  return u[length] == 0;
}

// The keys that leave the page or reload it keep their browser meaning.
bool browserKey(const char* key, KeyModifiers mods) {
  return same(key, "F5") || same(key, "F11") || same(key, "F12") || mods.ctrl || mods.meta;
}

}  // namespace

PageKey translatePageKey(const char* key, const char* code, KeyModifiers mods) {
  if (!key) key = "";
  if (!code) code = "";
  PageKey out;
  out.browserKeeps = browserKey(key, mods);
  if (mods.alt && same(key, "Enter")) {
    out.action = PageKeyAction::FullScreen;
    out.browserKeeps = false;
    return out;
  }
  for (const char* m : kModifiersAndLocks) {
    if (same(key, m)) return out;  // a press without a code
  }
  for (const Named& n : kExtended) {
    if (same(key, n.key)) {
      out.action = PageKeyAction::Code;
      out.code = extendedKey(n.scan);
      return out;
    }
  }
  for (const Named& n : kOrdinary) {
    if (same(key, n.key)) {
      out.action = PageKeyAction::Code;
      out.code = ordinaryKey(n.scan);
      return out;
    }
  }
  if (mods.ctrl) {
    // Ctrl with a letter gives its control code, Ctrl+A = 1 to Ctrl+Z = 26.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) {
      out.action = PageKeyAction::Code;
      out.code = ordinaryKey(uint8_t(code[3] - 'A' + 1));
    }
    return out;
  }
  uint8_t byte = 0;
  if (singleCharacter(key) && view::textToConsoleByte(key, byte)) {
    out.action = PageKeyAction::Code;
    out.code = ordinaryKey(byte);
  }
  return out;  // other named keys and characters the PC has not: a press without a code
}

int32_t physicalKeyId(const char* key, const char* code) {
  const char* name = code && *code ? code : (key ? key : "");
  // FNV-1a: the names are short and few keys are held at once.
  uint32_t h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
  return int32_t(h & 0x7FFFFFFFu);
}

}  // namespace torvel::web
