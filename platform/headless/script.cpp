/*
 * Turns the text of a script into a list of events, at most one for each line. parseScript cuts
 * the text into lines, skips blank ones and comments, and picks the kind of event by the first
 * word; a LineParser made for that line checks the words and converts numbers and keys. The first
 * mistake throws ScriptError with the script's name and line, so no partial script is returned.
 * Spans of time are stored as whole nanoseconds, whether given in seconds or ticks.
 */
#include "platform/headless/script.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace torvel {

namespace {

struct NamedKey {
  const char* name;
  KeyCode code;
};

// Names must be in lower case here, because equalsIgnoringCase lowers only the word from the
// script. The three modifier keys share the empty code, which stands for a press that types
// nothing.
const NamedKey kNamedKeys[] = {
    {"enter", ordinaryKey(kKeyEnter)},
    {"escape", ordinaryKey(kKeyEscape)},
    {"esc", ordinaryKey(kKeyEscape)},
    {"backspace", ordinaryKey(kKeyBackspace)},
    {"tab", ordinaryKey(9)},
    {"space", ordinaryKey(' ')},
    {"up", extendedKey(kScanUp)},
    {"down", extendedKey(kScanDown)},
    {"left", extendedKey(kScanLeft)},
    {"right", extendedKey(kScanRight)},
    {"home", extendedKey(71)},
    {"end", extendedKey(79)},
    {"pageup", extendedKey(73)},
    {"pagedown", extendedKey(81)},
    {"insert", extendedKey(82)},
    {"delete", extendedKey(83)},
    {"f1", extendedKey(59)},
    {"f2", extendedKey(60)},
    {"f3", extendedKey(61)},
    {"f4", extendedKey(62)},
    {"f5", extendedKey(63)},
    {"f6", extendedKey(64)},
    {"f7", extendedKey(65)},
    {"f8", extendedKey(66)},
    {"f9", extendedKey(67)},
    {"f10", extendedKey(68)},
    {"f11", extendedKey(133)},
    {"f12", extendedKey(134)},
    {"shift", KeyCode{}},
    {"ctrl", KeyCode{}},
    {"alt", KeyCode{}},
};

// Expects b in lower case. The cast matters: tolower is undefined for negative values, which bytes
// above 127 can give as plain char.
bool equalsIgnoringCase(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The blank-separated words of a line, up to a word that starts with '#'.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    // A '#' counts only at the start of a word: `save a#1.png` keeps its name, while `key a # b`
    // yields just "key" and "a".
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    // The words are views into the script's text, so anything kept in an event has to be copied.
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Holds the name by reference, so the string must outlive the parser.
class LineParser {
 public:
  LineParser(const std::string& name, int line) : name_(name), line_(line) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw ScriptError(name_ + ":" + std::to_string(line_) + ": " + message);
  }

  uint64_t whole(std::string_view word, const char* what, uint64_t max) const {
    uint64_t value = 0;
    // The largest 19-digit number still fits in 64 bits, so the sum below cannot overflow before
    // it is compared with max. Leading zeros count towards the 19.
    if (word.empty() || word.size() > 19) badNumber(word, what, max);
    for (char c : word) {
      if (c < '0' || c > '9') badNumber(word, what, max);
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > max) badNumber(word, what, max);
    return value;
  }

  int32_t signedWhole(std::string_view word, const char* what) const {
    bool negative = !word.empty() && word[0] == '-';
    std::string_view digits = word;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) digits.remove_prefix(1);
    uint64_t magnitude = 0;
    bool ok = !digits.empty() && digits.size() <= 10;
    for (char c : digits) {
      if (c < '0' || c > '9') ok = false;
      if (ok) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    }
    // The negative side reaches one further: 2147483648 is accepted only after a minus sign. It is
    // negated in 64 bits because int32_t cannot hold it as a positive number.
    if (!ok || magnitude > (negative ? 2147483648u : 2147483647u))
      fail(std::string(what) + " must be a whole number from -2147483648 to 2147483647, not \"" +
           std::string(word) + "\"");
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
  }

  // Seconds with an optional fraction, to the nearest nanosecond.
  uint64_t seconds(std::string_view word) const {
    size_t dot = word.find('.');
    std::string_view whole = word.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : word.substr(dot + 1);
    // Either side of the point may be missing, as in "5." or ".5", but not both. Seven digits of
    // seconds come to under 10^16 nanoseconds, far inside 64 bits.
    bool ok = !(whole.empty() && fraction.empty()) && whole.size() <= 7;
    uint64_t ns = 0;
    for (char c : whole) {
      if (c < '0' || c > '9') ok = false;
      if (ok) ns = ns * 10 + static_cast<uint64_t>(c - '0');
    }
    ns *= 1000000000ull;
    uint64_t scale = 100000000ull;
    bool roundUp = false;
    for (size_t i = 0; i < fraction.size(); ++i) {
      char c = fraction[i];
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      // Nine digits reach down to single nanoseconds: "0.25" adds 2 * 100000000 and 5 * 10000000,
      // giving 250000000. The tenth digit decides the rounding; later ones are only checked to be
      // digits.
      if (i < 9) {
        ns += static_cast<uint64_t>(c - '0') * scale;
        scale /= 10;
      } else if (i == 9) {
        roundUp = c >= '5';
      }
    }
    if (!ok)
      fail("clock needs seconds such as 1 or 0.25 (at most 9999999), not \"" + std::string(word) +
           "\"");
    // Added to the total so that a carry reaches the seconds: 0.9999999999 becomes exactly
    // 1000000000.
    return ns + (roundUp ? 1 : 0);
  }

  KeyCode key(std::string_view word) const {
    std::optional<KeyCode> code = keyFromName(word);
    if (!code) fail("unknown key \"" + std::string(word) + "\"");
    return *code;
  }

  // The count includes the verb itself, so "mouse DX DY" is 3.
  void expectWords(const std::vector<std::string_view>& words, size_t count,
                   const char* usage) const {
    if (words.size() != count) fail(std::string("expected \"") + usage + "\"");
  }

 private:
  [[noreturn]] void badNumber(std::string_view word, const char* what, uint64_t max) const {
    fail(std::string(what) + " must be a whole number from 0 to " + std::to_string(max) +
         ", not \"" + std::string(word) + "\"");
  }

  const std::string& name_;
  int line_;
};

constexpr uint64_t kMaxCount = 1000000000ull;

// Nanoseconds of n ticks of the 1193182/65536 Hz system clock, rounded up so
// that n ticks never fall short of the n-th tick.
uint64_t ticksToNanoseconds(uint64_t n) {
  const uint64_t numerator = 65536ull * 1000000000ull;  // per tick: numerator / 1193182 ns
  const uint64_t whole = numerator / 1193182ull;
  const uint64_t rest = numerator % 1193182ull;
  // Multiplying n by the numerator first would overflow 64 bits from 281475 ticks on; split this
  // way, kMaxCount ticks still fit. One tick is 54925401 whole nanoseconds and a remainder of
  // 184018, which rounds up to 54925402.
  return n * whole + (n * rest + 1193181ull) / 1193182ull;
}

}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // A single character stands for itself, with its case kept, unlike the longer names. Blanks
    // and control characters are refused, so a space has to be written as "space".
    if (c > ' ' && c != 127) return ordinaryKey(c);
    return std::nullopt;
  }
  for (const NamedKey& key : kNamedKeys)
    if (equalsIgnoringCase(name, key.name)) return key.code;
  return std::nullopt;
}

Script parseScript(std::string_view text, const std::string& name) {
  Script script;
  script.name = name;
  int lineNumber = 0;
  // A byte-order mark, as some editors write at the start of a text, is not
  // part of the first line.
  size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // After a last line without a newline this lies past the end of the text, which ends the loop.
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    LineParser parser(script.name, lineNumber);
    ScriptEvent event;
    event.line = lineNumber;

    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;

    // `type` takes the rest of the line as it stands, after one blank.
    std::string_view rest = line.substr(first);
    if (rest.substr(0, 4) == "type" && (rest.size() == 4 || isBlank(rest[4]))) {
      event.kind = ScriptEventKind::Keys;
      event.typed = true;
      // Only one blank is skipped, so further blanks and any '#' are typed. `type` alone gives
      // just Enter.
      for (char c : rest.substr(rest.size() > 4 ? 5 : 4))
        event.keys.push_back(ordinaryKey(static_cast<uint8_t>(c)));
      event.keys.push_back(ordinaryKey(kKeyEnter));
      script.events.push_back(std::move(event));
      continue;
    }

    std::vector<std::string_view> words = splitWords(rest);
    // There is at least one word, since blank and comment lines were skipped above. Verbs must be
    // in lower case.
    std::string_view verb = words[0];
    if (verb == "key") {
      if (words.size() < 2) parser.fail("expected \"key NAME...\"");
      event.kind = ScriptEventKind::Keys;
      for (size_t i = 1; i < words.size(); ++i) event.keys.push_back(parser.key(words[i]));
    } else if (verb == "mouse") {
      parser.expectWords(words, 3, "mouse DX DY");
      event.kind = ScriptEventKind::Mouse;
      event.dx = parser.signedWhole(words[1], "mouse DX");
      event.dy = parser.signedWhole(words[2], "mouse DY");
    } else if (verb == "passes") {
      parser.expectWords(words, 2, "passes N");
      event.kind = ScriptEventKind::Passes;
      event.count = parser.whole(words[1], "passes", kMaxCount);
    } else if (verb == "clock") {
      parser.expectWords(words, 2, "clock SECONDS");
      event.kind = ScriptEventKind::Clock;
      event.count = parser.seconds(words[1]);
    } else if (verb == "ticks") {
      parser.expectWords(words, 2, "ticks N");
      event.kind = ScriptEventKind::Clock;
      event.count = ticksToNanoseconds(parser.whole(words[1], "ticks", kMaxCount));
    } else if (verb == "save") {
      parser.expectWords(words, 2, "save FILE");
      std::string path(words[1]);
      auto endsWith = [&](const char* s) {
        size_t n = std::strlen(s);
        // Strictly greater, so that a bare ".png" without a name before it is refused.
        return path.size() > n && path.compare(path.size() - n, n, s) == 0;
      };
      if (!endsWith(".txt") && !endsWith(".png") && !endsWith(".raw"))
        parser.fail("save needs a file ending in .txt, .png or .raw, not \"" + path + "\"");
      event.kind = ScriptEventKind::Save;
      // Paths are compared as written, so "a.raw" and "./a.raw" count as different files. The
      // first save of a path starts the file afresh and later ones are marked to append, which
      // saveMachineScreen heeds for .raw only.
      for (const ScriptEvent& earlier : script.events)
        if (earlier.kind == ScriptEventKind::Save && earlier.path == path) event.append = true;
      event.path = std::move(path);
    } else {
      parser.fail("unknown event \"" + std::string(verb) +
                  "\" (events: type, key, mouse, passes, clock, ticks, save)");
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

}  // namespace torvel
