/*
 * Turns loop clock counts into logic clock counts from a pair of anchors: once a scale is set, the
 * loop time since its last change is multiplied by it and added to the logic count that stood
 * then.
 */
#include "app/logic_clock.h"

#include <atomic>
#include <mutex>

#include "app/loop_timing.h"

namespace {

std::mutex clockLock;
std::atomic<u32> scale{1};
// False until a scale was set: the clock is the loop clock itself.
std::atomic<bool> anchored{false};
u64 realAnchor = 0;
u64 logicAnchor = 0;

u64 NowLocked() { return logicAnchor + (ReadLoopClock() - realAnchor) * scale.load(); }

}  // namespace

u64 LogicClockNow() {
  if (!anchored.load()) return ReadLoopClock();
  std::lock_guard hold(clockLock);
  return NowLocked();
}

bool SetLogicClockScale(u32 newScale) {
  if (newScale < 1 || newScale > kMaxLogicClockScale) return false;
  std::lock_guard hold(clockLock);
  // Read before the anchors move, so the time up to now still counts at the old scale.
  const u64 now = anchored.load() ? NowLocked() : ReadLoopClock();
  realAnchor = ReadLoopClock();
  logicAnchor = now;
  scale = newScale;
  anchored = true;
  return true;
}

u32 LogicClockScale() { return scale.load(); }
