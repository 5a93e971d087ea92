// Guest script text shared by the humans' script tests.
#pragma once

#include <string>

namespace humans_testing {

// Function n calls the native with the first `arguments` of the three words it was given.
inline std::string NativeCallerText(int n, int native, int arguments) {
  std::string text = "function_" + std::to_string(n) + ":\n";
  for (int i = arguments - 1; i >= 0; --i) text += "  pushl " + std::to_string(4 + 4 * arguments) + "(%esp)\n";
  text += "  call native_" + std::to_string(native) + "\n";
  return text + "  ret $" + std::to_string(4 + 4 * 3) + "\n";
}

}  // namespace humans_testing
