// The network frame step, where the game side meets the peer's side: it reports the session's
// events to the screens through their callbacks, hands every received message to its kind's
// handler, and runs the session timers. It also holds the lock-step state the logic thread
// gates the game tick by: in a multiplayer game a pass ticks only while the logic clock is
// below stepStart + stepLength and the session is not paused.
//
// The step runs under the session lock and leaves it only around the host-changed callback.
#pragma once

#include <atomic>

#include "core/service.h"
#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();

// The logic thread's pass counter and tick interval, which app serves; while no one does the
// clock stands at 0 and the interval does not move.
class ILockStepClock {
 public:
  virtual ~ILockStepClock() = default;
  virtual u32 LogicClock() { return 0; }
  // interval += interval x amount / 1000, held within band per mille of the nominal one.
  virtual void AdjustTickInterval(i32 amount, i32 band) {
    (void)amount;
    (void)band;
  }
  // Whole ticks by which the logic thread is behind its schedule.
  virtual u32 LogicTicksBehind() { return 0; }
};
extern CServiceSlot<ILockStepClock> lockStepClock;

// The shell's logic thread reads the first four while the step writes them.
struct CLockStepState {
  std::atomic<u32> stepBase{0};    // step length at 20 ticks per second; set by the first start
  std::atomic<u32> stepLength{0};  // logic passes per step
  std::atomic<u32> stepStart{0};   // the logic clock when the current step began
  std::atomic<u32> paused{0};      // 1 when the last delivered marker paused
  u32 deliveredSteps = 0;
  u32 issuedSteps = 0;
  // The host's step markers before its last lock-step start: no player can have delivered
  // more than these and the markers issued since.
  u32 stepsBeforeStart = 0;
  u32 lastMarkerClock = 0;
  u32 maxStepsAhead = 0;
  u32 maxSpread = 0;
  u32 hostPause = 0;
  u32 playerPause = 0;
  u32 hostLagging = 0;
  u32 stepReadyMask = 0;  // not reset by a start or a close
  i32 pauseRequests[8] = {};
  u32 logPosition[8] = {};
};

// What the screens are told; every function is optional and called with the lock held, but
// hostChanged, which runs without it and ends the step by answering 0.
struct CNetSessionCallbacks {
  void (*playerList)(i32 slot, const char16_t* name, void* context) = nullptr;
  void* playerListContext = nullptr;
  void (*playerJoined)(i32 slot, const char16_t* name, void* context) = nullptr;
  void* playerJoinedContext = nullptr;
  void (*playerLeft)(i32 slot, const char16_t* name, void* context) = nullptr;
  void* playerLeftContext = nullptr;
  u32 (*hostChanged)(u32 isHost, void* context) = nullptr;
  void* hostChangedContext = nullptr;
  void (*connectResult)(u32 result, void* context) = nullptr;  // 0, 0xFFFFFFFF, or the bad password
  void* connectResultContext = nullptr;
  void (*chat)(i32 slot, const char16_t* text, void* context) = nullptr;
  void* chatContext = nullptr;
  // A received file is stored and registered: the sender's slot and the file's GUID (16 zero
  // bytes when it has none).
  void (*fileArrived)(i32 slot, const u8* guid, void* context) = nullptr;
  void* fileArrivedContext = nullptr;
  // Read and write plus the deflate level of the lock-step's payloads (core/stream.h's mode
  // word); every peer of a session sets the same.
  u32 messageStreamMode = 0x6000;
};

inline constexpr u32 kConnectResultFailed = 0xFFFFFFFF;

void NetworkFrameStep(CNetSession& net);
// The step of the process's session.
void NetworkFrameStep();

// StepLength at a tick rate: the truncation of rate x 0.05f x stepBase.
u32 StepLengthAtRate(u32 rate, u32 stepBase);
