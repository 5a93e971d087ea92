// The session's players by peer id, the handlers of the room messages, the session timers and
// the small services the screens call on them.
//
// A peer's id is never taken on trust: SlotOfPlayer answers a slot only for an id that the
// table itself holds there, and lookups never enter an id.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"
#include "net/net_results.h"
#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();

inline constexpr u32 kNetMaxPlayers = 8;
inline constexpr u32 kNetGamePlayers = 16;

struct CNetPlayerEntry {
  u32 id = 0;     // the peer's player id
  u32 state = 0;  // kNetPlayer* bits of net_receive.h
  CWideString name;
};

// Run by the frame step while listed: Fire answering 0 takes the timer off the list.
class CSessionTimer {
 public:
  virtual ~CSessionTimer() = default;
  virtual u32 IsDue() = 0;
  virtual u32 Fire() = 0;
};

// The list does not own its timers.
struct CSessionTimerTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CSessionTimer**) {}
  static void Destroy(CSessionTimer**) {}
  static void Load(CStream& stream, CSessionTimer*&) { MarkStreamFailed(stream); }
  static void Save(CStream&, CSessionTimer* const&) {}
};
using CSessionTimerList = CGrowArray<CSessionTimer*, CSessionTimerTraits>;

// A room message handler gets the sender's slot and the whole message; it checks the size its
// message must have and answers why it refused one.
using RoomMessageHandler = CNetResult (*)(CNetSession& net, u32 slot, const u8* message, u32 size);

// The slot of a player id in the table, or -1.
i32 SlotOfPlayer(u32 playerId, CNetSession& net = NetSession());
// The game player of a player id once the game started, or -1.
i32 GamePlayerOfPlayer(u32 playerId, CNetSession& net = NetSession());

// 1, or 0 when the word has a handler already (which stays).
u32 RegisterRoomMessageHandler(u32 headerWord, RoomMessageHandler handler, CNetSession& net = NetSession());
u32 UnregisterRoomMessageHandler(u32 headerWord, CNetSession& net = NetSession());
// 1, or 0 when it is listed already.
u32 AddSessionTimer(CSessionTimer* timer, CNetSession& net = NetSession());
u32 RemoveSessionTimer(CSessionTimer* timer, CNetSession& net = NetSession());
// Milliseconds; 0 for an empty slot or the local player, who is never asked about.
u32 GetPlayerPing(i32 slot, CNetSession& net = NetSession());
// Publishes data (at most the peer layer's reserved bytes) to enumerating players.
bool SetSessionReservedData(const u8* data, u32 size, CNetSession& net = NetSession());
u32 MarkGameStarted(CNetSession& net = NetSession());
// The host takes a player out of the session, for a message no honest peer sends or a wait
// past its time-out; the player then leaves as any other does. False on a joining peer, for
// the local player and for an id the table does not hold.
bool RemovePlayerFromSession(u32 playerId, const char* why, CNetSession& net = NetSession());
