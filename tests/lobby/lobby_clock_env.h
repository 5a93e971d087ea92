// Pins the time zone to UTC and the time formats to the C locale for the length of a case:
// dates then read "01/01/02 12:00" on every machine.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace lobby_test {

class UtcClock {
 public:
  UtcClock() {
    Save("TZ", tz);
    Save("LC_ALL", lcAll);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    tzset();
  }
  ~UtcClock() {
    Restore("TZ", tz);
    Restore("LC_ALL", lcAll);
    tzset();
  }

 private:
  static void Save(const char* name, std::optional<std::string>& kept) {
    if (const char* value = getenv(name)) kept = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& kept) {
    if (kept) {
      setenv(name, kept->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> tz;
  std::optional<std::string> lcAll;
};

}  // namespace lobby_test
