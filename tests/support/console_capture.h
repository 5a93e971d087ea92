// What the console prints, collected for tests that read results off its output.
#pragma once

#include <string>

#include "core/strings.h"

namespace testing_support {

inline std::string& ConsoleOutput() {
  static std::string text;
  return text;
}

// The console's output listener.
inline void CaptureConsoleOutput(const char16_t* text) {
  char narrow[512];
  WideToNarrow(text, narrow, sizeof narrow);
  ConsoleOutput() += narrow;
}

}  // namespace testing_support
