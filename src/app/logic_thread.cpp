// The logic thread around RunLogicBatch: its start, waits and sleeps, with the real clock,
// events and pass steps.
#include "app/logic_thread.h"

#include <atomic>

#include "app/game_session.h"
#include "app/game_tick.h"
#include "app/logic_clock.h"
#include "app/loop_timing.h"
#include "audio/sound_system.h"
#include "core/console.h"
#include "mesh/camera.h"
#include "net/net_session.h"
#include "platform/crash_signals.h"

namespace {

platform::Thread logicThread;
std::atomic<platform::ThreadId> logicThreadId{0};

class CLogicThreadHost final : public CLogicPassHost {
 public:
  u64 Now() override { return LogicClockNow(); }
  i32 GameMode() override { return GameSession().gameMode.load(); }
  bool IsStopSignalled() override { return ::IsStopSignalled(); }
  bool IsRunSignalled() override { return ::IsRunSignalled(); }
  void RunPass(i32 mode) override {
    RunScheduledConsoleCommands(-1);
    if (mode == kGameModeMultiplayer) netSession->NetworkFrameStep();
    // Taken after the network step: a step it delivered opens StepLength ticks from this pass.
    const bool runGameTick = IsGameTickAllowed(loopTiming, mode);
    soundSystem->UpdateSounds(0);
    cameraSystem->StepCameras();
    if (runGameTick) GameTick(0);
  }
};

}  // namespace

platform::Semaphore& FrameSemaphore() {
  static platform::Semaphore semaphore(1, 1);
  return semaphore;
}

namespace {
thread_local bool frameHeldHere = false;
// The frame is held here by a CLinesFrameHold alone, no CFrameHold inside it.
thread_local bool heldForLinesOnly = false;
}  // namespace

void NoteFrameTaken() { frameHeldHere = true; }
void NoteFrameGiven() { frameHeldHere = false; }
bool HoldsFrame() { return frameHeldHere && !heldForLinesOnly; }

namespace {
void TakeFrameHere() {
  FrameSemaphore().Wait(platform::kInfinite);
  NoteFrameTaken();
}
void GiveFrameHere() {
  NoteFrameGiven();
  FrameSemaphore().Release();
}
}  // namespace

CFrameHold::CFrameHold() : taken(!frameHeldHere), nestedInLines(heldForLinesOnly) {
  // Within the lines' hold the command's own work begins: what it runs waits for a free frame.
  heldForLinesOnly = false;
  if (taken) TakeFrameHere();
}

CFrameHold::~CFrameHold() {
  heldForLinesOnly = nestedInLines;
  if (taken) GiveFrameHere();
}

CLinesFrameHold::CLinesFrameHold() : taken(!frameHeldHere) {
  if (!taken) return;
  TakeFrameHere();
  heldForLinesOnly = true;
}

CLinesFrameHold::~CLinesFrameHold() {
  if (!taken) return;
  heldForLinesOnly = false;
  GiveFrameHere();
}

platform::Event& StopEvent() {
  static platform::Event event(platform::EventReset::Manual, true);
  return event;
}

platform::Event& RunEvent() {
  static platform::Event event(platform::EventReset::Manual, true);
  return event;
}

platform::Event& PassDoneEvent() {
  static platform::Event event(platform::EventReset::Auto, false);
  return event;
}

platform::Event& FrameBegunEvent() {
  static platform::Event event(platform::EventReset::Auto, false);
  return event;
}

void WaitForHandOff(platform::Event& handOff, u32 guardMs) {
  platform::WaitForAny({&handOff, &StopEvent()}, guardMs);
}

bool IsStopSignalled() { return StopEvent().Wait(0); }
bool IsRunSignalled() { return RunEvent().Wait(0); }

u32 LogicThreadProc(void*) {
  platform::PrepareThreadForCrashReports();
  logicThreadId = platform::CurrentThreadId();
  CLoopTiming& timing = loopTiming;
  timing.nextTickTime = LogicClockNow();
  const std::atomic<i32>& gameMode = GameSession().gameMode;
  if (gameMode.load() != kGameModeMultiplayer) timing.userTickRate = timing.tickRate.load();
  ApplyTickRate(timing, timing.tickRate.load(), true, gameMode.load());
  timing.restartTickTiming = 1;

  platform::Semaphore& semaphore = FrameSemaphore();
  platform::Event& stop = StopEvent();
  platform::Event& run = RunEvent();
  if (platform::WaitForAny({&run, &stop}, platform::kInfinite) != 0) return 0;

  CLogicThreadHost host;
  const auto giveFrame = [&semaphore] {
    NoteFrameGiven();
    semaphore.Release();
  };
  for (;;) {
    if (platform::WaitForAny({&semaphore, &stop}, platform::kInfinite) != 0) return 0;
    NoteFrameTaken();
    if (IsStopSignalled()) {
      giveFrame();
      return 0;
    }
    if (!IsRunSignalled()) {
      // Paused while this thread waited for the frame: no pass until the game resumes.
      giveFrame();
      if (platform::WaitForAny({&run, &stop}, platform::kInfinite) != 0) return 0;
      continue;
    }
    const CLogicBatch batch = RunLogicBatch(timing, host);
    giveFrame();
    PassDoneEvent().Set();
    if (IsStopSignalled()) return 0;

    // The wait is real time: a faster logic clock waits that much less for the same ticks. A
    // pass that is due goes on at once; a part of a millisecond is waited as a whole one.
    const i64 remaining = LogicWaitMs(timing, LogicClockNow(), LogicClockScale());
    if (remaining > 0 && timing.restartTickTiming.load() == 0) {
      stop.Wait(remaining > i64(platform::kInfinite - 1) ? platform::kInfinite - 1
                                                         : u32(remaining));
    }
    // A captured frame waits for one pass and each pass for a new frame.
    while (timing.catchUpDeadline.load() == 0 &&
           timing.frameStartTime.load() == batch.frameStartSeen && !IsStopSignalled()) {
      WaitForHandOff(FrameBegunEvent());
    }
    if (platform::WaitForAny({&run, &stop}, platform::kInfinite) != 0) return 0;
  }
}

i32 SetLogicThreadRunning(bool run) {
  const bool onLogicThread = platform::CurrentThreadId() == logicThreadId.load();
  if (run) {
    if (!IsStopSignalled()) return 0;
    if (onLogicThread) {
      // The caller is the thread that was told to stop: it simply goes on.
      StopEvent().Reset();
      return 1;
    }
    JoinLogicThread();
    StopEvent().Reset();
    if (!logicThread.Start(LogicThreadProc, nullptr)) {
      StopEvent().Set();
      return 0;
    }
    logicThreadId = logicThread.Id();
    return 1;
  }
  if (IsStopSignalled()) return 0;
  StopEvent().Set();
  if (!onLogicThread) JoinLogicThread();
  return 1;
}

bool IsLogicThreadRunning() { return !IsStopSignalled(); }

void JoinLogicThread() {
  if (!logicThread.IsStarted() || platform::CurrentThreadId() == logicThreadId.load()) return;
  logicThread.Join();
  logicThreadId = 0;
}

i32 SetLogicPaused(bool pause) {
  if (pause == !IsRunSignalled()) return 0;
  if (pause) {
    RunEvent().Reset();
    PassDoneEvent().Set();
  } else {
    RunEvent().Set();
  }
  loopTiming.restartTickTiming = 1;
  soundSystem->SetSoundPaused(pause ? 1 : 0);
  return 1;
}

void ApplyGamePauseToSound() {
  if (GameSession().gameMode.load() < kGameModeFrontEnd && IsGamePaused()) soundSystem->SetSoundPaused(1);
}

bool IsGamePaused() {
  if (GameSession().gameMode.load() == kGameModeMultiplayer)
    return NetSession().lockStep.paused.load() != 0;
  return !IsRunSignalled();
}
