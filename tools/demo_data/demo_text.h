// The word-level reading the demo descriptions share: words of a line up to a '#' comment,
// numbers in C notation, names.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

std::vector<std::string> SplitWords(const std::string& line);
// Decimal, 0x hexadecimal or negative; false for anything else or a value beyond 32 bits.
bool ParseNumber(const std::string& token, u32& value);
// A word starting with a letter or '_'.
bool IsName(const std::string& token);

// Calls read(words, line, why) for every line with words, line without its comment; the first
// that answers false ends the walk: false with "line N: why" in error.
template <class Read>
bool ReadLines(const std::string& text, Read read, std::string& error) {
  std::istringstream in(text);
  i32 number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string kept = line.substr(0, line.find('#'));
    const std::vector<std::string> words = SplitWords(kept);
    std::string why;
    if (!words.empty() && !read(words, kept, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace demo_data
