// Keeping the local logic thread at the pace of the arriving steps, and telling the player in
// the network status line why the game does not move: a pause, the start-up wait, or whom
// everyone waits for. Both run at the end of every frame step of a running game; the wait texts
// are the only part of the lock-step that reads the wall clock.
#pragma once

#include "platform/types.h"

class CNetSession;

inline constexpr i32 kSyncStepUp = 120;      // per mille
inline constexpr i32 kSyncCatchUpOffset = -50;
inline constexpr i32 kSyncBand = 400;        // per mille
inline constexpr u32 kInitialisationWaitSeconds = 180;
inline constexpr u32 kPlayerWaitSeconds = 30;

struct CTickSyncState {
  i32 nudge = 0;       // per mille, within -400..400
  i32 calm = 0;
  u32 suspended = 0;   // from a host change until a step runs unpaused
};

struct CWaitDisplayState {
  i32 shownGamePlayer = -1;
};

// nudge - 15 (nudge - 16 above 15): 0.3 x (nudge - 50) + 0.7 x nudge with the weights in single
// precision, truncated toward zero.
i32 SmoothNudge(i32 nudge);
bool IsStepElapsed(const CNetSession& net);
void SyncTickRate(CNetSession& net);
void UpdateWaitDisplay(CNetSession& net);
