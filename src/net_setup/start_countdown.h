// The host's start countdown: Start sends six countdown messages 1.5 s apart to every peer
// (numbered 1 to 6: the counts 5, 4, 3, 2, 1 and the start line), closes the session to newcomers, and 100 ms after the last step asks
// for the game start. Every peer shows the steps from the host alone; the start itself does
// not wait for them.
#pragma once

#include "net/net_players.h"
#include "net/net_results.h"
#include "platform/types.h"

class CGameRoom;
class CNetSession;

inline constexpr u32 kRoomCountdown = 10;
inline constexpr u32 kCountdownMessageSize = 8;
inline constexpr u32 kCountdownSteps = 6;
inline constexpr u32 kCountdownStepMs = 1500;
inline constexpr u32 kCountdownLastMs = 100;

class CStartCountdown final : public CSessionTimer {
 public:
  // Nonzero while the countdown runs.
  u32 IsDue() override;
  // 1 stays on the session's timers; 0 leaves them once the start is requested.
  u32 Fire() override;

  CGameRoom* room = nullptr;
  CNetSession* net = nullptr;
  u64 lastStep = 0;  // processor clock; 0: the first step goes at once
  u64 interval = 0;
  u32 steps = 0;
  bool listed = false;  // on the session's timers
  // The processor clock; tests give their own.
  u64 (*readClock)() = nullptr;
};

// Start may count down: the game type runs, the map reads, every human in the map's slots but
// the host is ready, and there are two humans at least.
bool CountdownAllowed(const CGameRoom& room, CNetSession& net);
// The host's Start: false, nothing changed, unless allowed and no countdown runs.
bool StartCountdown(CGameRoom& room, CNetSession& net);
// Leaving the room: the countdown leaves the session's timers, so no further step is sent.
void StopCountdown(CGameRoom& room, CNetSession& net);

// The steps come that many times faster (1 and more; 0 counts as 1), for tests that go through
// the countdown to the game; a countdown already running keeps its rate until its last step.
void SetCountdownClockScale(u32 scale);

// The handler of a countdown step on every peer: kNotFromHost from anyone else, kBadRange for
// a message numbered outside 1 to 6; a peer that has not seen the first (the count 5) ignores
// the later ones.
CNetResult TakeCountdownStep(CGameRoom& room, CNetSession& net, u32 sender, const u8* data, u32 size);
