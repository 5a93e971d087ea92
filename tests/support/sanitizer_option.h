// SPDX-License-Identifier: GPL-3.0-or-later
// A sanitizer option added to its environment variable (ASAN_OPTIONS, LSAN_OPTIONS) for the
// child processes started while this lives; the variable is as it was afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "support/scoped_setting.h"

namespace testing_support {

class ScopedSanitizerOption {
 public:
  ScopedSanitizerOption(const char* variable, const char* option)
      : setting_(variable, WithOption(variable, option).c_str()) {}

 private:
  static std::string WithOption(const char* variable, const char* option) {
    const char* before = std::getenv(variable);
    return before != nullptr ? std::string(before) + ":" + option : std::string(option);
  }
  ScopedSetting setting_;
};

}  // namespace testing_support
