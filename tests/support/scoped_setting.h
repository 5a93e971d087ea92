// SPDX-License-Identifier: GPL-3.0-or-later
// A variable of the environment set (or removed, for a null value) for one test's scope and
// put back as it was after it.
#pragma once

#include <cstdlib>
#include <string>

namespace testing_support {

class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedSetting() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace testing_support
