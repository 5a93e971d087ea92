// Player lookups, room message handlers, session timers, pings and published data.
#include "net/net_players.h"

#include "core/trace_log.h"
#include "net/net_session.h"

using namespace platform;

// The map only proposes a slot; the table decides. If id 7 left slot 2 and id 9 took it over, the
// map may still say 7 -> 2, but the table holds 9 there, so 7 gets -1. OnDestroyPlayer leaves the
// id in the entry, so a departed player can still resolve to its old slot; check the state bits as
// well.
i32 SlotOfPlayer(u32 playerId, CNetSession& net) {
  u32 slot = 0;
  if (!net.netPlayerSlotMap.Lookup(playerId, slot) || slot >= kNetMaxPlayers) return -1;
  // An entry taken over by another player no longer speaks for the old id.
  return net.netPlayerTable[slot].id == playerId ? i32(slot) : -1;
}

i32 GamePlayerOfPlayer(u32 playerId, CNetSession& net) {
  u32 gamePlayer = 0;
  // A stored value of kNetGamePlayers or more counts as missing, so a result that is not -1 lies
  // in 0..15.
  if (!net.netGamePlayerMap.Lookup(playerId, gamePlayer) || gamePlayer >= kNetGamePlayers) return -1;
  return i32(gamePlayer);
}

u32 RegisterRoomMessageHandler(u32 headerWord, RoomMessageHandler handler, CNetSession& net) {
  // Refusing a null handler here keeps null pointers out of the map through this path.
  if (!handler || net.netRoomMessageHandlers.Find(headerWord)) return 0;
  net.netRoomMessageHandlers.SetAt(headerWord, handler);
  return 1;
}

u32 UnregisterRoomMessageHandler(u32 headerWord, CNetSession& net) {
  if (!net.netRoomMessageHandlers.RemoveKey(headerWord)) return 0;
  if (net.netRoomMessageHandlers.IsEmpty()) net.netRoomMessageHandlers.RemoveAll();
  return 1;
}

u32 AddSessionTimer(CSessionTimer* timer, CNetSession& net) {
  CNetSessionLockHold hold(net);
  for (CSessionTimer* listed : net.netSessionTimers)
    if (listed == timer) return 0;
  net.netSessionTimers.Add(timer);
  return 1;
}

u32 RemoveSessionTimer(CSessionTimer* timer, CNetSession& net) {
  CNetSessionLockHold hold(net);
  for (i32 i = 0; i < net.netSessionTimers.GetSize(); ++i)
    if (net.netSessionTimers[i] == timer) {
      // Stopping at the first match is enough, because AddSessionTimer refuses a pointer that is
      // already listed.
      net.netSessionTimers.RemoveAt(i);
      return 1;
    }
  return 0;
}

u32 GetPlayerPing(i32 slot, CNetSession& net) {
  if (slot < 0 || slot >= i32(kNetMaxPlayers) || !net.Peer()) return 0;
  const CNetPlayerEntry& entry = net.netPlayerTable[slot];
  // OnCreatePlayer sets the joined bit but not the present one, so a newcomer reads 0 until the
  // present bit is set. A failed query below also gives 0, so 0 does not mean a fast connection.
  if (!(entry.state & kNetPlayerPresent) || SlotOfPlayer(net.netLocalPlayerId, net) == slot) return 0;
  PeerConnectionInfo info;
  if (net.Peer()->GetConnectionInfo(entry.id, &info) != kPeerOk) return 0;
  return info.roundTripMs;
}

bool RemovePlayerFromSession(u32 playerId, const char* why, CNetSession& net) {
  PeerSession* peer = net.Peer();
  const i32 slot = SlotOfPlayer(playerId, net);
  if (!peer || !net.HasFlags(NET_HOSTING) || slot < 0 || playerId == net.netLocalPlayerId) return false;
  CNetPlayerEntry& entry = net.netPlayerTable[slot];
  // The id stays in the entry after a departure, so the slot lookup alone would let a second
  // removal through.
  if (entry.state & kNetPlayerLeft) return false;
  WriteTraceLog("Network: %s is removed from the session: %s\n", entry.name.ToNarrow().Text(), why);
  return peer->DestroyPeer(playerId) == kPeerOk;
}

bool SetSessionReservedData(const u8* data, u32 size, CNetSession& net) {
  PeerSession* peer = net.Peer();
  // Null data is accepted only with size 0, which publishes an empty block.
  if (!peer || (size && !data) || size > kPeerMaxReservedBytes) return false;
  PeerApplicationDesc desc;
  // The current description is read first so that its other fields go back unchanged.
  if (peer->GetApplicationDesc(&desc) != kPeerOk) return false;
  desc.reservedData.assign(data, data + size);
  return peer->SetApplicationDesc(desc) == kPeerOk;
}

u32 MarkGameStarted(CNetSession& net) {
  CNetSessionLockHold hold(net);
  // From here on OnCreatePlayer enters nobody in the table.
  net.SetFlags(NET_GAME_RUNNING);
  net.waitStartMs = net.NowMs();
  return 1;
}
