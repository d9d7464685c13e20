// Conversion of a typed answer line into a 16-bit integer.
#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace torvel {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// &H... or &O...: up to FFFF (177777) is taken as a 16-bit pattern.
AnswerVerdict convertRadix(std::string_view digits, int radix, int16_t& value) {
  if (digits.empty()) return AnswerVerdict::Redo;
  uint32_t total = 0;
  bool tooBig = false;
  for (char c : digits) {
    const int d = hexDigit(c);
    if (d < 0 || d >= radix) return AnswerVerdict::Redo;
    if (!tooBig) {
      total = total * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
      if (total > 0xFFFFu) tooBig = true;
    }
  }
  if (tooBig) return AnswerVerdict::Overflow;
  value = static_cast<int16_t>(static_cast<uint16_t>(total));
  return AnswerVerdict::Taken;
}

// A decimal number, [sign] digits [. digits] [E|D [sign] digits], rounded
// half to even exactly from its digits.
AnswerVerdict convertDecimal(std::string_view s, int16_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // The significant digits, leading zeros dropped, and the power of ten of
  // the last one kept.
  char digits[8];  // enough to tell every value that can be taken
  int kept = 0;
  int64_t dropped = 0;          // significant digits beyond those kept
  bool nonzeroDropped = false;  // any of them not 0
  int64_t scale = 0;            // value = digits * 10^scale (before dropped digits)
  int mantissaDigits = 0;
  auto addDigit = [&](char c, bool fraction) {
    ++mantissaDigits;
    if (kept == 0 && c == '0') {
      if (fraction) --scale;
      return;
    }
    if (kept < static_cast<int>(sizeof digits)) {
      digits[kept++] = c;
      if (fraction) --scale;
    } else {
      ++dropped;
      if (c != '0') nonzeroDropped = true;
      if (!fraction) ++scale;
    }
  };
  while (i < s.size() && isDigit(s[i])) addDigit(s[i++], false);
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) addDigit(s[i++], true);
  }
  if (mantissaDigits == 0) return AnswerVerdict::Redo;

  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool exponentNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
    if (i >= s.size() || !isDigit(s[i])) return AnswerVerdict::Redo;
    while (i < s.size() && isDigit(s[i])) {
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != s.size()) return AnswerVerdict::Redo;

  if (kept == 0) {  // all zeros, whatever the exponent
    value = 0;
    return AnswerVerdict::Taken;
  }
  scale += exponent;
  // The number has kept + scale integer digits; more than five is >= 100000.
  const int64_t integerDigits = kept + scale;
  if (integerDigits > 5) return AnswerVerdict::Overflow;

  int32_t magnitude = 0;
  int64_t k = 0;
  for (; k < integerDigits; ++k) {
    magnitude = magnitude * 10 + (k < kept ? digits[k] - '0' : 0);
  }
  // Rounding from the first digit after the integer part.
  int firstFraction = 0;
  bool restNonzero = nonzeroDropped;
  if (integerDigits >= 0) {  // else the value is below 0.1 and rounds to 0
    if (k < kept) firstFraction = digits[k] - '0';
    for (int64_t j = k + 1; j < kept; ++j) restNonzero = restNonzero || digits[j] != '0';
  }
  if (firstFraction > 5 || (firstFraction == 5 && (restNonzero || (magnitude & 1) != 0))) {
    ++magnitude;
  }
  const int32_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < -32768 || signedValue > 32767) return AnswerVerdict::Overflow;
  value = static_cast<int16_t>(signedValue);
  return AnswerVerdict::Taken;
}

}  // namespace

AnswerVerdict convertAnswer(std::string_view line, int16_t& value) {
  size_t first = 0;
  size_t last = line.size();
  while (first < last && line[first] == ' ') ++first;
  while (last > first && line[last - 1] == ' ') --last;
  const std::string_view s = line.substr(first, last - first);
  if (s.empty()) {
    value = 0;
    return AnswerVerdict::Taken;
  }
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return convertRadix(s.substr(2), 16, value);
    if (s[1] == 'O' || s[1] == 'o') return convertRadix(s.substr(2), 8, value);
    return AnswerVerdict::Redo;
  }
  return convertDecimal(s, value);
}

}  // namespace torvel
