// Rates, intervals and the logic schedule's decisions, in clock counts.
#include "app/loop_timing.h"

#include "app/game_session.h"
#include "core/cpu_clock.h"
#include "net/net_session.h"

// ResetLoopTiming must run before either loop divides by clockTicksPerMs, which is 0 until then.
CLoopTiming loopTiming;

namespace {

u64 PerSecond(const CLoopTiming& timing, u32 rate) {
  return timing.clockTicksPerMs.load() * 1000 / rate;
}

}  // namespace

void ResetLoopTiming(CLoopTiming& timing, u64 clockTicksPerMs) {
  timing.clockTicksPerMs = clockTicksPerMs ? clockTicksPerMs : 1;
  timing.maxFrameRate = 160;
  timing.minFrameRate = 2;
  timing.tickRate = 20;
  timing.userTickRate = 20;
  timing.frameInterval = PerSecond(timing, 20);
  timing.catchUpDeadline = PerSecond(timing, 2);
  timing.tickInterval = PerSecond(timing, 20);
  timing.frameStartTime = 0;
  timing.nextTickTime = 0;
  timing.restartTickTiming = 0;
  timing.logicPassesDone = 0;
  timing.uiStepCounter = 0;
  timing.quitMarker = 0;
}

void ApplyTickRate(CLoopTiming& timing, u32 rate, bool keepUserRate, i32 mode) {
  if (rate == 0) return;
  timing.tickRate = rate;
  if (mode != kGameModeMultiplayer && !keepUserRate) timing.userTickRate = rate;
  timing.tickInterval = PerSecond(timing, rate);
  timing.restartTickTiming = 1;
  CLockStepState& lockStep = NetSession().lockStep;
  // The network step length depends on the tick rate, so it is recomputed from stepBase along with
  // the interval.
  lockStep.stepLength = StepLengthAtRate(rate, lockStep.stepBase.load());
}

void ApplyFramePacing(CLoopTiming& timing, u32 maxRate, u32 minRate) {
  if (maxRate != 0) {
    timing.maxFrameRate = maxRate;
    timing.frameInterval = PerSecond(timing, maxRate);
  }
  if (minRate != 0) {
    timing.minFrameRate = minRate;
    timing.catchUpDeadline = PerSecond(timing, minRate);
  }
}

void ApplyCatchUpDisabled(CLoopTiming& timing, bool disabled) {
  // Enabling rebuilds the deadline from minFrameRate, because disabling overwrote it with 0.
  timing.catchUpDeadline = disabled ? 0 : PerSecond(timing, timing.minFrameRate);
}

u64 ApplyTickIntervalAdjustment(CLoopTiming& timing, i32 changePerMille, i32 bandPerMille) {
  // The cap of 999 keeps 1000 - band above zero for the division below.
  const i64 band = bandPerMille < 0 ? 0 : bandPerMille > 999 ? 999 : bandPerMille;
  const u64 rate = timing.tickRate.load();
  const u64 scaled = timing.clockTicksPerMs.load() * 1000000;
  // The shortest and longest interval allowed. With 1000 counts per ms, 20 ticks per second and a
  // band of 100, low is 45454 and high 55555 around the nominal 50000; a change of +200 from 50000
  // gives 60000 and is cut to 55555.
  const u64 low = scaled / (u64(1000 + band) * rate);
  const u64 high = scaled / (u64(1000 - band) * rate);
  const i64 interval = i64(timing.tickInterval.load());
  const u64 candidate = u64(interval + interval * changePerMille / 1000);
  const u64 adjusted = candidate < low ? low : candidate > high ? high : candidate;
  timing.tickInterval = adjusted;
  return adjusted;
}

void SetTickRate(u32 rate, i32 keepUserRate) {
  ApplyTickRate(loopTiming, rate, keepUserRate != 0, GameSession().gameMode.load());
}

void SetFramePacing(u32 maxRate, u32 minRate) { ApplyFramePacing(loopTiming, maxRate, minRate); }

void SetCatchUpDisabled(bool disabled) { ApplyCatchUpDisabled(loopTiming, disabled); }

u64 AdjustTickInterval(i32 changePerMille, i32 bandPerMille) {
  return ApplyTickIntervalAdjustment(loopTiming, changePerMille, bandPerMille);
}

CLogicBatch RunLogicBatch(CLoopTiming& timing, CLogicPassHost& host) {
  CLogicBatch batch;
  for (;;) {
    const i32 mode = host.GameMode();
    // Outside multiplayer earlier lateness is dropped: a pass is scheduled from its own start, so
    // only one that overruns its interval leads to another at once. In multiplayer nextTickTime
    // keeps adding up, and late ticks are made up.
    if (timing.restartTickTiming.load() != 0 || mode != kGameModeMultiplayer) {
      timing.nextTickTime = host.Now();
      timing.restartTickTiming = 0;
    }
    host.RunPass(mode);
    timing.nextTickTime += timing.tickInterval.load();
    timing.logicPassesDone += 1;
    ++batch.passes;

    const u64 now = host.Now();
    const i64 remaining = LogicRemainingMs(timing, now);
    batch.frameStartSeen = timing.frameStartTime.load();
    // Less than a millisecond late is cut to 0 and ends the batch as well.
    if (remaining >= 0) break;
    const u64 deadline = timing.catchUpDeadline.load();
    // The caller holds the frame semaphore, so no frame can begin while the batch goes on; past
    // the deadline the main thread gets its turn even if ticks are still owed.
    if (now > batch.frameStartSeen + deadline || deadline == 0 || host.IsStopSignalled() ||
        !host.IsRunSignalled()) {
      break;
    }
  }
  return batch;
}

bool IsGameTickAllowed(const CLoopTiming& timing, i32 mode, const CNetSession& net) {
  if (mode != kGameModeMultiplayer) return true;
  const CLockStepState& lockStep = net.lockStep;
  // logicPassesDone goes up only after RunPass, so during a pass it is that pass's own number:
  // with stepStart 100 and stepLength 4, passes 100 to 103 tick and 104 does not.
  const u32 stepEnd = lockStep.stepStart.load() + lockStep.stepLength.load();
  return timing.logicPassesDone.load() < stepEnd && lockStep.paused.load() == 0;
}

u32 LogicTicksBehind(const CLoopTiming& timing, u64 now) {
  const u64 next = timing.nextTickTime.load();
  const u64 interval = timing.tickInterval.load();
  // Tested first because the unsigned subtraction below would wrap for a schedule that is still
  // ahead.
  if (now <= next || interval == 0) return 0;
  const u64 behind = (now - next) / interval;
  return behind > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(behind);
}

i64 LogicRemainingMs(const CLoopTiming& timing, u64 now) {
  return i64(timing.nextTickTime.load() - now) / i64(timing.clockTicksPerMs.load());
}

i64 LogicWaitMs(const CLoopTiming& timing, u64 now, u32 scale) {
  const i64 left = i64(timing.nextTickTime.load() - now);
  if (left <= 0) return 0;
  const i64 perMs = i64(timing.clockTicksPerMs.load()) * i64(scale ? scale : 1);
  // Rounds up: at 1000 counts per ms, 2500 counts left give 3 ms at scale 1 and 2 ms at scale 2.
  return (left + perMs - 1) / perMs;
}

// Taken in 64 bits: the 32-bit difference of the clock counts wraps after a frame of a few
// seconds and would then sleep for seconds.
i64 FrameSleepMs(const CLoopTiming& timing, u64 now) {
  const i64 left = i64(timing.frameInterval.load() + timing.frameStartTime.load() - now);
  return left / i64(timing.clockTicksPerMs.load());
}

bool AdvanceUiStep(CLoopTiming& timing, u64 now, u64* lastUiStep) {
  // The next step is measured from now, so a gap of 170 ms advances the counter once and not three
  // times.
  if (now <= *lastUiStep + kUiStepMs * timing.clockTicksPerMs.load()) return false;
  timing.uiStepCounter += 1;
  *lastUiStep = now;
  return true;
}

u64 ReadLoopClock() { return ReadTimeStampCounter(); }

u64 LoopClockTicksPerMs() {
  const u64 rate = GetCpuClock();
  return rate ? rate : 1;
}
