// Words, numbers and names of the demo descriptions.
#include "demo_data/demo_text.h"

#include <cstdlib>
#include <sstream>

namespace demo_data {

// Splits description lines into words and tells numbers and names apart; a blank or comment-only
// line gives no words, which is how ReadLines knows to skip it.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool ParseNumber(const std::string& token, u32& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  // Base 0 also takes a leading 0 as octal, so 010 is 8. Negatives wrap: -1 is stored as
  // 0xFFFFFFFF.
  const long long number = std::strtoll(token.c_str(), &end, 0);
  if (*end != 0 || number < -0x80000000LL || number > 0xFFFFFFFFLL) return false;
  value = u32(number);
  return true;
}

bool IsName(const std::string& token) {
  const char c = token.empty() ? 0 : token[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace demo_data
