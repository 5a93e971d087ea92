// SPDX-License-Identifier: GPL-3.0-or-later
// A sanitizer option added to its environment variable (ASAN_OPTIONS, LSAN_OPTIONS) for the
// child processes started while this lives; the variable is as it was afterwards.
#pragma once

#include <cstdlib>
#include <string>

namespace testing_support {

class ScopedSanitizerOption {
 public:
  ScopedSanitizerOption(const char* variable, const char* option) : variable_(variable) {
    const char* before = std::getenv(variable);
    had_ = before != nullptr;
    before_ = had_ ? before : "";
    setenv(variable, (before_ + (had_ ? ":" : "") + option).c_str(), 1);
  }
  ~ScopedSanitizerOption() {
    if (had_) setenv(variable_, before_.c_str(), 1);
    else unsetenv(variable_);
  }
  ScopedSanitizerOption(const ScopedSanitizerOption&) = delete;
  ScopedSanitizerOption& operator=(const ScopedSanitizerOption&) = delete;

 private:
  const char* variable_;
  bool had_ = false;
  std::string before_;
};

}  // namespace testing_support
