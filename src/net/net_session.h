// The network session's face towards the shell: the per-frame or per-pass network step, the
// lock-step schedule, closing and the parameter fingerprint. The least the shell needs until
// the peer session arrives; no session is ever open yet.
#pragma once

#include <atomic>

#include "core/service.h"
#include "platform/types.h"

// The current network step: a logic pass runs the game tick in multiplayer only while the
// count of passes is below stepStart + stepLength and the session is not paused.
struct CNetworkStepSchedule {
  std::atomic<u32> stepSize{0};    // ticks per step at the nominal rate
  std::atomic<u32> stepStart{0};   // logic passes done at the last step marker
  std::atomic<u32> stepLength{0};  // in logic passes; written by the shell's SetTickRate
  std::atomic<u32> paused{0};
};
extern CNetworkStepSchedule networkStepSchedule;

// A multiplayer game runs when bit 1 or 2 is set, or bit 10 set and bit 16 clear.
extern std::atomic<u32> netSessionState;
bool IsMultiplayerGameRunning();

// The peer session the shell drives; while no one serves it, the placeholder below answers.
class INetSession {
 public:
  virtual ~INetSession() = default;
  // Once per frame outside multiplayer, once per logic pass in it.
  virtual void NetworkFrameStep() {}
  // Leaves the session: the session state is cleared.
  virtual void CloseNetSession();
  // Over the loaded parameters; the placeholder answers 0.
  virtual void ComputeParameterFingerprint();
};
extern CServiceSlot<INetSession> netSession;

u32 GetParameterFingerprint();
// The peer transport can be created (in place of the start-up check of the network library).
bool IsNetworkTransportAvailable();
