// The statistics overlay. The current processor share is sampled every 51st frame so that it
// averages over an interval a person can read instead of jittering per frame.
#include "render_world/engine_statistics.h"

#include <cstdio>

#include "objects/object_services.h"
#include "platform/process_stats.h"
#include "render/debug_text.h"
#include "render_world/engine_switches.h"

namespace {

constexpr i32 kColumn = 30;
constexpr i32 kSampleEvery = 50;  // calls skipped between samples
// Appended to the lines whose figures change width, so a shorter line covers a longer one.
constexpr const char* kTailSpaces = "             ";

struct StatisticsState {
  bool initialised = false;
  bool memoryReadable = false;
  i32 sampleCountdown = 0;
  u64 lastSampleTime = 0;
  u64 lastKernelTime = 0;
  u64 lastUserTime = 0;
  i32 currentKernelShare = 0;
  i32 currentUserShare = 0;
};
StatisticsState state;

// The text is ready: printed as it stands, never taken as a format.
void PrintLine(i32 row, const std::string& text) { DebugTextPrintAt(kColumn, row, "%s", text.c_str()); }
void PrintPaddedLine(i32 row, const std::string& text) { PrintLine(row, text + kTailSpaces); }

void PrintMemoryRows() {
  platform::ProcessMemoryCounters counters;
  if (!platform::GetProcessMemoryInfo(&counters)) return;
  PrintLine(6, "GetProcessMemoryInfo:");
  const struct {
    const char* label;
    u64 bytes;
  } rows[] = {{"WorkingSetSize=              ", counters.workingSetSize},
              {"PeakWorkingSetSize=          ", counters.peakWorkingSetSize},
              {nullptr, 0},
              {"PagefileUsage=               ", counters.pagefileUsage},
              {"PeakPagefileUsage=           ", counters.peakPagefileUsage},
              {"QuotaPagedPoolUsage=         ", counters.quotaPagedPoolUsage},
              {"PeakQuotaPagedPoolUsage=     ", counters.quotaPeakPagedPoolUsage},
              {"QuotaNonPagedPoolUsage=      ", counters.quotaNonPagedPoolUsage},
              {"PeakQuotaNonPagedPoolUsage=  ", counters.quotaPeakNonPagedPoolUsage}};
  i32 row = 7;
  for (const auto& line : rows) {
    if (line.label)
      PrintPaddedLine(row, line.label + FormatByteCount(line.bytes));
    else
      PrintPaddedLine(row, "PageFaultCount=              " + std::to_string(counters.pageFaultCount));
    ++row;
  }
}

// Tenths of a percent as "45.7".
std::string Share(i32 tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

std::string UsageLine(const char* label, i32 user, i32 kernel) {
  return std::string(label) + Share(user) + "% User + " + Share(kernel) + "% Kernel";
}

i32 ShareOf(u64 spent, u64 units) { return units ? i32(spent / units) : 0; }

void PrintProcessorRows() {
  platform::ProcessTimes times;
  if (!platform::GetProcessTimes(&times)) return;
  const u64 now = platform::GetSystemTimeAsFileTime();
  const u64 units = now > times.creation ? (now - times.creation) / 1000 : 0;  // 0.1 ms each
  if (state.sampleCountdown == 0) {
    state.sampleCountdown = kSampleEvery;
    // The first sample measures from the process's start, so it shows the average so far.
    if (state.lastSampleTime == 0) state.lastSampleTime = times.creation;
    const u64 sampleUnits = now > state.lastSampleTime ? (now - state.lastSampleTime) / 1000 : 0;
    if (sampleUnits != 0) {
      state.currentKernelShare = ShareOf(times.kernel - state.lastKernelTime, sampleUnits);
      state.currentUserShare = ShareOf(times.user - state.lastUserTime, sampleUnits);
      state.lastSampleTime = now;
      state.lastKernelTime = times.kernel;
      state.lastUserTime = times.user;
    }
  } else {
    --state.sampleCountdown;
  }
  PrintLine(17, "CPU:");
  PrintPaddedLine(18, UsageLine("Average CPU usage=  ", ShareOf(times.user, units), ShareOf(times.kernel, units)));
  PrintPaddedLine(19, UsageLine("Current CPU usage=  ", state.currentUserShare, state.currentKernelShare));
}

}  // namespace

std::string FormatByteCount(u64 bytes) {
  char text[48];
  if (bytes <= 1024)
    std::snprintf(text, sizeof text, "%lluB", static_cast<unsigned long long>(bytes));
  else if (bytes <= 1024000)
    std::snprintf(text, sizeof text, "%llukB", static_cast<unsigned long long>(bytes / 1024));
  else
    std::snprintf(text, sizeof text, "%llu.%03llukB", static_cast<unsigned long long>(bytes / 1024000),
                  static_cast<unsigned long long>(bytes / 1024 % 1000));
  return text;
}

void UpdateEngineStatistics() {
  if (ShowEngineStatistics == 0) return;
  DebugTextPrintAt(kColumn, 5, "CGeneric count =%u     ", liveGenericCount.load(std::memory_order_relaxed));
  if (!state.initialised) {
    state.initialised = true;
    // Asked once, as a missing library would be: a process without /proc never shows the rows.
    platform::ProcessMemoryCounters probe;
    state.memoryReadable = platform::GetProcessMemoryInfo(&probe);
  }
  if (state.memoryReadable) PrintMemoryRows();
  PrintProcessorRows();
}

void ResetEngineStatistics() { state = StatisticsState{}; }
