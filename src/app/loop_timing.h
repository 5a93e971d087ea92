// The timing of the two loops in counts of the processor clock: tick rate, frame pacing, the
// catch-up deadline and the logic thread's schedule. The schedule's decisions are functions of
// a given clock value, so they run the same under a fake clock.
#pragma once

#include <atomic>

#include "platform/types.h"

// Shared by the frame loop and the logic thread; logicPassesDone and frameStartTime, both written
// under the frame semaphore, are the only signals between them and are only compared for change.
struct CLoopTiming {
  std::atomic<u64> clockTicksPerMs{0};
  std::atomic<u32> maxFrameRate{160};
  std::atomic<u32> minFrameRate{2};
  std::atomic<u32> tickRate{20};
  std::atomic<u32> userTickRate{20};  // the rate chosen outside multiplayer
  std::atomic<u64> frameInterval{0};
  std::atomic<u64> catchUpDeadline{0};  // 0 while frames are captured
  std::atomic<u64> tickInterval{0};
  std::atomic<u64> frameStartTime{0};
  std::atomic<u64> nextTickTime{0};
  std::atomic<u32> restartTickTiming{0};
  std::atomic<u32> logicPassesDone{0};
  std::atomic<u32> uiStepCounter{0};
  std::atomic<u32> quitMarker{0};  // kQuitMarker after RequestQuit
};
extern CLoopTiming loopTiming;

inline constexpr u32 kQuitMarker = 1234;
inline constexpr u32 kMinTickRate = 5;
inline constexpr u32 kMaxTickRate = 50;
inline constexpr u32 kMaxFrameRateLimit = 160;
inline constexpr u64 kUiStepMs = 50;

// The processor clock (calibrated on first use) and its counts per millisecond, never 0.
u64 ReadLoopClock();
u64 LoopClockTicksPerMs();

// Every variable at its initial value for a clock of that rate: 50 ms frames, a 500 ms
// catch-up deadline, 20 ticks per second.
void ResetLoopTiming(CLoopTiming& timing, u64 clockTicksPerMs);

// rate 0 is refused (nothing changes). Outside mode 2 and without keepUserRate the user's rate
// follows. Restarts the tick timing and sets the network step length.
void ApplyTickRate(CLoopTiming& timing, u32 rate, bool keepUserRate, i32 mode);
// Rates of 0 are refused, each on its own.
void ApplyFramePacing(CLoopTiming& timing, u32 maxRate, u32 minRate);
void ApplyCatchUpDisabled(CLoopTiming& timing, bool disabled);
// The interval moved by changePerMille, kept within bandPerMille (0..999) of the nominal one.
u64 ApplyTickIntervalAdjustment(CLoopTiming& timing, i32 changePerMille, i32 bandPerMille);

// The same on loopTiming with the current game mode.
void SetTickRate(u32 rate, i32 keepUserRate);
void SetFramePacing(u32 maxRate, u32 minRate);
void SetCatchUpDisabled(bool disabled);
u64 AdjustTickInterval(i32 changePerMille, i32 bandPerMille);

// What a batch of logic passes needs from around it.
class CLogicPassHost {
 public:
  virtual ~CLogicPassHost() = default;
  virtual u64 Now() = 0;
  virtual i32 GameMode() = 0;
  virtual bool IsStopSignalled() = 0;
  virtual bool IsRunSignalled() = 0;
  // Scheduled console commands, the network step in mode 2, sound, cameras, and the game tick
  // when IsGameTickAllowed answers true after the network step (which may open a step).
  virtual void RunPass(i32 mode) = 0;
};

class CNetSession;
CNetSession& NetSession();
// Outside mode 2 always; in it while the logic clock is inside the current step and the session
// is not paused.
bool IsGameTickAllowed(const CLoopTiming& timing, i32 mode, const CNetSession& net = NetSession());
// Whole tick intervals by which the schedule is behind at now, 0 when it is not.
u32 LogicTicksBehind(const CLoopTiming& timing, u64 now);

struct CLogicBatch {
  u32 passes = 0;
  u64 frameStartSeen = 0;  // frameStartTime after the last pass
};
// One batch, holding the frame semaphore: a pass, then more back to back while late, until the
// main thread has not begun a frame for the catch-up deadline (never with a deadline of 0),
// the thread must stop or the game is paused. Outside mode 2 the schedule restarts at every
// pass; in mode 2 it keeps its lateness.
CLogicBatch RunLogicBatch(CLoopTiming& timing, CLogicPassHost& host);
// Milliseconds until the next pass is due; negative when late.
i64 LogicRemainingMs(const CLoopTiming& timing, u64 now);
// Real milliseconds to wait for the next pass on a logic clock running scale times as fast,
// rounded up; 0 or less when it is due.
i64 LogicWaitMs(const CLoopTiming& timing, u64 now, u32 scale);
// Milliseconds the frame loop sleeps after a frame that began at frameStartTime; 0 or less
// means only yield.
i64 FrameSleepMs(const CLoopTiming& timing, u64 now);
// Advances uiStepCounter when more than 50 ms passed since *lastUiStep.
bool AdvanceUiStep(CLoopTiming& timing, u64 now, u64* lastUiStep);
