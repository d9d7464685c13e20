// Names for the cases of parameterised tests: the case's number, then what
// it is about in letters, digits and underscores, so that a failing case has
// the same readable name on every run.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace torvel::testnames {

inline std::string caseName(size_t index, const std::string& about) {
  std::string name = index < 10 ? "0" : "";
  name += std::to_string(index);
  name += '_';
  bool gap = false;
  for (const char c : about) {
    if (c == '-') {  // a sign or a dash, read as a word
      if (name.back() != '_') name += '_';
      name += "minus";
      gap = true;
    } else if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      if (gap && name.back() != '_') name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  if (name.back() == '_') name += "blank";
  return name;
}

}  // namespace torvel::testnames
