// The hand-over when the host of a running game leaves: every player tells the new host how
// far its delivery log reaches (kind 14), the new host completes its broadcast history from the
// player who got furthest (kind 15, asked again until it is there) and restarts the lock-step.
// Also the restart itself, used when the host is left alone, and the host's player-left orders.
//
// - A position is reported when its slot's bit is set; position -1 is an empty log. A position
//   that reaches a player before it knows it is the new host waits for its hand-over.
// - A state answer carries at most 255 entries and kMaxPayloadBytes of them; only the player
//   asked may answer, and only the host asks.
// - A player who leaves during the hand-over is left out of it; what its answers brought is
//   dropped, since the remaining players may not have it.
// - Each departed player's order 168 is issued once.
#pragma once

#include "net/net_results.h"
#include "platform/types.h"

class CNetSession;

struct CHostChangeState {
  u32 reportedMask = 0;      // slots whose position arrived since the hand-over began
  i32 askedSlot = -1;        // the slot asked for its entries
  u32 announcedMask = 0;     // departed slots whose player-left order was issued
  u32 unreportedChange = 0;  // a host change the screens have not been told of
};

void OnHostMigrated(CNetSession& net, bool localIsNewHost);
CNetResult HostOnLogPosition(CNetSession& net, u32 slot, const u8* message, u32 size);
// Once every present player's position is known: the host restarts, or asks the furthest player.
void CompleteHandOver(CNetSession& net);
// A player left while the host waited for its position or its entries: the hand-over goes on
// without it, so the remaining players never wait for someone who is gone.
void OnHandOverPlayerLeft(CNetSession& net, u32 slot);
CNetResult AnswerStateRequest(CNetSession& net, u32 senderId, const u8* message, u32 size);
CNetResult OnStateAnswer(CNetSession& net, u32 senderId, const u8* message, u32 size);
// Kind 14 to the host's handling or to the answer, by role.
CNetResult OnLogPosition(CNetSession& net, u32 senderId, const u8* message, u32 size);
u32 BeginLockStep(CNetSession& net);
u32 ReleaseDepartedPlayers(CNetSession& net);
// The host's restart when it is the only player left.
void RestartAlone(CNetSession& net);
