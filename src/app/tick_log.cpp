/*
 * Does the work that follows each game tick in a fixed order: the trial change, the hash line, the
 * trial probes, then the quit check. Console commands choose the log file and the quit tick; the
 * mutex guards the file, and the quit tick is atomic, so both can be set while ticks run.
 */
#include "app/tick_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/game_summary.h"
#include "app/loop_timing.h"
#include "app/state_hash.h"
#include "app/trial_console.h"
#include "core/file_paths.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "platform/files.h"

namespace {

std::mutex logLock;
platform::File hashLog;
std::atomic<u32> quitAtTick{0};

}  // namespace

bool OutputLogPath(const char* name, CNarrowString& path) {
  if (!name) return false;
  while (*name == ' ') ++name;
  if (!*name || !IsConfinedName(name)) return false;
  FormatFilePath(path, FileSystem().GetOutputFolder().Text(), "%s", name);
  CreateDirectoriesForPath(path.Text());
  return true;
}

bool OpenHashLog(const char* name) {
  CNarrowString path;
  if (!OutputLogPath(name, path)) return false;
  std::lock_guard hold(logLock);
  hashLog.Close();
  return hashLog.Open(path.Text(), platform::FileAccess::WriteCreate);
}

void CloseHashLog() {
  std::lock_guard hold(logLock);
  hashLog.Close();
}

void SetQuitAtTick(u32 tick) { quitAtTick = tick; }

void AfterGameTick(u32 tick) {
  ChangeStateForTrial(tick);
  {
    std::lock_guard hold(logLock);
    if (hashLog.IsOpen()) {
      // The longest line has 10 digits, a blank, 16 hex digits, a line feed and the terminator: 29
      // bytes.
      char line[48];
      const int length = std::snprintf(line, sizeof line, "%u %016llx\n", tick,
                                       static_cast<unsigned long long>(GameStateHash()));
      u32 moved = 0;
      hashLog.Write(line, u32(length), &moved);
    }
  }
  ProbeTickForTrial(tick);
  const u32 quit = quitAtTick.load();
  if (quit == 0) return;
  if (tick == quit) WriteGameSummary();
  // With a quit tick of 3000 the summary is written at 3000 and the marker is set at 3100.
  if (tick != quit + kQuitLingerTicks) return;
  WriteTraceLog("Quit after tick %u\n", tick);
  // The frame loop ends the program when it sees the marker; the tick runs on the logic thread.
  loopTiming.quitMarker = kQuitMarker;
}
