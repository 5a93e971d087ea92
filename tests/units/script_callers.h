// What the unit tests' assembled scripts share: a function that hands its arguments to one
// native, and the script error lines reported while a holder lives.
#pragma once

#include <string>
#include <vector>

#include "sandbox/machine.h"
#include "script/script_code.h"

namespace testing_support {

// Function n passes its first arguments (the object first) to the native and answers its
// answer; it declares as many as the host passes (there is no two-argument call).
inline std::string Caller(int n, int native, int arguments) {
  const int declared = arguments == 2 ? 3 : arguments;
  std::string text = "function_" + std::to_string(n) + ":\n";
  for (int i = 0; i < arguments; ++i) text += "  pushl " + std::to_string(4 * arguments + 4) + "(%esp)\n";
  text += "  call native_" + std::to_string(native) + "\n";
  return text + "  ret $" + std::to_string(4 + 4 * declared) + "\n";
}

struct ReportedLines {
  ReportedLines() {
    sink = &lines;
    ScriptMachine().SetReportHook([](const char* line) { sink->push_back(line); });
  }
  ~ReportedLines() { ScriptMachine().SetReportHook(nullptr); }
  std::vector<std::string> lines;
  static inline std::vector<std::string>* sink = nullptr;
};

}  // namespace testing_support
