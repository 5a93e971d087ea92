// The process's figures from /proc and getrusage, or a test's set figures.
#include "platform/process_stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

// Reads the process's memory, its processor times and the clock, and gives them as bytes and as
// 100 ns counts since 1601. Each getter first asks SetFigures for a test's figures and, if there
// are any, answers from them alone. Otherwise memory comes from /proc/self/status, processor times
// from getrusage, and the start time from the boot time plus the ticks after it. Results are
// gathered in a local and copied out at the end, so a caller's struct is untouched when a getter
// returns false.
constexpr u64 kFileTimeUnitsPerSecond = 10'000'000;
// 369 years with 89 leap days are 134774 days of 86400 seconds.
constexpr u64 kSecondsFrom1601To1970 = 11'644'473'600;

std::mutex figuresLock;
std::optional<ProcessStatsFigures> setFigures;

// Returns a copy, so the caller can use the figures after the lock is released.
std::optional<ProcessStatsFigures> SetFigures() {
  std::lock_guard<std::mutex> hold(figuresLock);
  return setFigures;
}

// Files under /proc do not tell their size, so this reads until nothing comes or 65536 bytes are
// held. A file that cannot be opened gives empty text, in which the callers then find no line.
std::string ReadSmallFile(const char* path) {
  std::string text;
  FILE* file = std::fopen(path, "r");
  if (!file) return text;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() < 65536) text.append(chunk, got);
  std::fclose(file);
  return text;
}

// "Name:   1234 kB" in /proc/self/status, in bytes; false when the line is missing.
bool StatusKilobytes(const std::string& status, const char* name, u64* bytes) {
  const std::string key = std::string("\n") + name + ":";
  // The added line break lets the first line match too, but puts positions one ahead of status,
  // which the - 1 below takes back. The key for VmRSS has 7 characters, so a match at 100 means
  // the number starts at 106 in status.
  const size_t at = ("\n" + status).find(key);
  if (at == std::string::npos) return false;
  *bytes = std::strtoull(status.c_str() + at + key.size() - 1, nullptr, 10) * 1024;
  return true;
}

// A microsecond is ten units: 2 s and 500000 us give 25000000.
u64 FileTimeOfTimeval(const timeval& time) {
  return u64(time.tv_sec) * kFileTimeUnitsPerSecond + u64(time.tv_usec) * 10;
}

// The start of the process as clock ticks after boot, field 22 of /proc/self/stat (the name
// in field 2 may hold spaces and parentheses, so fields are counted after its last ')').
bool StartTicksAfterBoot(u64* ticks) {
  const std::string stat = ReadSmallFile("/proc/self/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  // Stands on the space before field 3. Each of the 19 rounds moves to the next space, which ends
  // on the one before field 22.
  const char* cursor = stat.c_str() + close + 1;
  for (int field = 3; field < 22; ++field) {
    cursor = std::strchr(cursor + 1, ' ');
    if (!cursor) return false;
  }
  *ticks = std::strtoull(cursor + 1, nullptr, 10);
  return true;
}

bool BootSeconds(u64* seconds) {
  const std::string stat = ReadSmallFile("/proc/stat");
  // The line break ties the match to the start of a line; the 7 added below is the length of this
  // text.
  const size_t at = stat.find("\nbtime ");
  if (at == std::string::npos) return false;
  *seconds = std::strtoull(stat.c_str() + at + 7, nullptr, 10);
  return true;
}

}  // namespace

bool GetProcessMemoryInfo(ProcessMemoryCounters* counters) {
  if (!counters) return false;
  if (const auto figures = SetFigures()) {
    if (figures->memoryReadable) *counters = figures->memory;
    return figures->memoryReadable;
  }
  const std::string status = ReadSmallFile("/proc/self/status");
  // All four lines must be found, or the caller gets nothing.
  ProcessMemoryCounters read;
  if (!StatusKilobytes(status, "VmRSS", &read.workingSetSize) ||
      !StatusKilobytes(status, "VmHWM", &read.peakWorkingSetSize) ||
      !StatusKilobytes(status, "VmSize", &read.pagefileUsage) ||
      !StatusKilobytes(status, "VmPeak", &read.peakPagefileUsage))
    return false;
  rusage usage{};
  // A failure here costs only the fault count, which stays 0.
  if (getrusage(RUSAGE_SELF, &usage) == 0) read.pageFaultCount = u32(usage.ru_minflt + usage.ru_majflt);
  *counters = read;
  return true;
}

bool GetProcessTimes(ProcessTimes* times) {
  if (!times) return false;
  if (const auto figures = SetFigures()) {
    *times = figures->times;
    return true;
  }
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return false;
  ProcessTimes read;
  read.kernel = FileTimeOfTimeval(usage.ru_stime);
  read.user = FileTimeOfTimeval(usage.ru_utime);
  u64 ticks = 0;
  u64 boot = 0;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  // Ticks are multiplied before the division to keep parts of a second: at 100 ticks per second,
  // 12345 ticks become 1234500000 units, or 123.45 s.
  if (StartTicksAfterBoot(&ticks) && BootSeconds(&boot) && ticksPerSecond > 0)
    read.creation = (boot + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond +
                    ticks * kFileTimeUnitsPerSecond / u64(ticksPerSecond);
  else
    read.creation = GetSystemTimeAsFileTime();  // no start known: the averages begin now
  *times = read;
  return true;
}

u64 GetSystemTimeAsFileTime() {
  if (const auto figures = SetFigures()) return figures->now;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (u64(now.tv_sec) + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond + u64(now.tv_nsec) / 100;
}

// The figures are copied, so the caller's struct may go away afterwards.
void SetProcessStatsFigures(const ProcessStatsFigures* figures) {
  std::lock_guard<std::mutex> hold(figuresLock);
  if (figures)
    setFigures = *figures;
  else
    setFigures.reset();
}

}  // namespace platform
