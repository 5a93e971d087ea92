// The peer's messages: players into and out of the table, connect results, host changes,
// admission, received messages and finished sends into their queues.
#include "net/net_receive.h"

#include "core/trace_log.h"
#include "net/net_session.h"

using namespace platform;

namespace {

// The slot map keeps departed players' ids; past this many it is pruned to the table's.
constexpr i32 kSlotMapPruneCount = 32;

// A key survives only if the table still holds that id in the slot it names. Each slot holds one
// id, so a map grown to 32 keys shrinks to 8 at most.
void PruneSlotMap(CNetSession& net) {
  if (net.netPlayerSlotMap.GetCount() < kSlotMapPruneCount) return;
  // The survivors are gathered in a second map so that the one being walked does not change under
  // the iteration.
  CHashMap<CU32KeyTraits, u32> kept;
  for (auto* n = net.netPlayerSlotMap.First(); n; n = net.netPlayerSlotMap.Next(n))
    if (n->value < kNetMaxPlayers && net.netPlayerTable[n->value].id == n->key) kept.SetAt(n->key, n->value);
  net.netPlayerSlotMap.RemoveAll();
  for (auto* n = kept.First(); n; n = kept.Next(n)) net.netPlayerSlotMap.SetAt(n->key, n->value);
}

// A success counts only while NET_CONNECTING is set; every other outcome takes the failure path.
// NET_CONNECTED also makes IsActive true, which is what lets OnReceive start queueing.
void OnConnectComplete(const PeerConnectComplete& m, CNetSession& net) {
  if (net.HasFlags(NET_CONNECTING) && m.result == kPeerOk) {
    net.SetFlags(NET_CONNECTED);
    CreateClientChannel(net);
    CreateDeliveryLog(net);
    return;
  }
  // Exactly one of the two failure flags is set, so a wrong password can be told from every other
  // failure.
  net.SetFlags(m.result == kPeerInvalidPassword ? NET_BAD_PASSWORD : NET_CONNECT_FAILED);
  net.ClearFlags(NET_CONNECTING);
  if (m.result == kPeerErrorHostRejected) WriteTraceLog("Network: the host refused or removed this player\n");
  else WriteTraceLog("Network: joining failed (0x%08X)\n", m.result);
}

u32 OnCreatePlayer(const PeerCreatePlayer& m, CNetSession& net) {
  PeerSession* peer = net.Peer();
  // A running game takes no newcomer into the table. Only the host expels the player; a joined
  // peer just ignores the message.
  if (net.HasFlags(NET_GAME_RUNNING)) {
    if (net.HasFlags(NET_HOSTING) && peer) {
      peer->DestroyPeer(m.id);
      WriteTraceLog("Network: a player joined the running game and was removed\n");
    }
    return kPeerOk;
  }
  PeerPlayerInfo info;
  // A missing peer becomes an error result here, so past the next line peer is known to be
  // non-null.
  const u32 result = peer ? peer->GetPeerInfo(m.id, &info) : kPeerErrorNotReady;
  if (result != kPeerOk) return result;
  // A slot is free when neither the joined nor the present bit is set; the left bit alone does not
  // block it.
  u32 slot = 0;
  while (slot < kNetMaxPlayers && (net.netPlayerTable[slot].state & (kNetPlayerJoined | kNetPlayerPresent))) ++slot;
  if (slot == kNetMaxPlayers) {
    // A player the table cannot hold would be in the session unseen by the game.
    if (net.HasFlags(NET_HOSTING) && !(info.flags & kPlayerLocal)) peer->DestroyPeer(m.id);
    // The newcomer has no slot, so the refusal is booked under kNoSlot.
    net.refusals.Note(kNoSlot, CNetResult::kTableFull, net.NowMs());
    return kPeerOk;
  }
  CNetPlayerEntry& entry = net.netPlayerTable[slot];
  entry.name.Assign(info.name.c_str(), i32(info.name.size()));
  entry.id = m.id;
  // A plain assignment, so that the bits of the slot's former holder go. The local and host bits
  // are added further down and would be lost if they were set before this.
  entry.state = kNetPlayerChanged | kNetPlayerJoined;
  WriteTraceLog("Network: CREATE_PLAYER %s%s\n", entry.name.ToNarrow().Text(),
                (info.flags & kPlayerLocal) ? " (this peer)" : "");
  // UpdateStepExtremes reads the active table, so the slot must be marked before the call.
  net.netPlayerActive[slot] = 1;
  UpdateStepExtremes(slot, net);
  if (info.flags & kPlayerLocal) {
    net.netLocalPlayerId = m.id;
    entry.state |= kNetPlayerLocal;
  }
  if (info.flags & kPlayerHost) {
    net.netHostPlayerId = m.id;
    entry.state |= kNetPlayerHost;
  }
  // The entry already carries the new id, so a pruning here also drops the key of the slot's
  // former holder.
  PruneSlotMap(net);
  net.netPlayerSlotMap.SetAt(m.id, slot);
  net.netPlayersChanged = 1;
  return kPeerOk;
}

const char* LeaveReason(u32 reason) {
  switch (reason) {
    case kPlayerLeftNormally: return "left";
    case kPlayerConnectionLost: return "connection lost";
    case kPlayerRemovedByHost: return "removed by the host";
  }
  return "session ended";
}

void OnDestroyPlayer(const PeerDestroyPlayer& m, CNetSession& net) {
  const i32 slot = SlotOfPlayer(m.id, net);
  if (slot < 0) return;
  CNetPlayerEntry& entry = net.netPlayerTable[slot];
  WriteTraceLog("Network: DESTROY_PLAYER %s%s: %s\n", entry.name.ToNarrow().Text(),
                m.id == net.netLocalPlayerId ? " (this peer)" : "", LeaveReason(m.reason));
  net.netPlayerActive[slot] = 0;
  // The present bit is left as it was. A present player's 0x80 becomes 0xC2, which still keeps
  // OnCreatePlayer off the slot; a player who was only joined goes from 0x41 to 0x42, and the slot
  // can be reused at once.
  entry.state = (entry.state & ~kNetPlayerJoined) | kNetPlayerChanged | kNetPlayerLeft;
  UpdateStepExtremes(u32(slot), net);
  // Matches no host until a host change or a newly created host player writes a real id.
  if (m.id == net.netHostPlayerId) net.netHostPlayerId = 0xFFFFFFFF;
  net.netPlayersChanged = 1;
  CloseTransferReceivers(m.id, net);
  CloseTransferSenders(m.id, net);
  // The parts are told last, so they find the slot inactive and the host id already cleared.
  net.parts->OnPlayerLeft(net, m.id);
}

// The answer decides who owns the buffer: kPeerOk leaves it with the peer, while kPeerPending
// means the record keeps it and returns it in its destructor. A path that queues a record must
// therefore answer kPeerPending.
u32 OnReceive(const PeerReceive& m, CNetSession& net) {
  if (!net.IsActive()) return kPeerOk;
  const i32 slot = SlotOfPlayer(m.sender, net);
  if (slot < 0) {
    net.refusals.Note(kNoSlot, CNetResult::kUnknownSender, net.NowMs());
    return kPeerOk;
  }
  // Counts 0 to 255 pass, so the 257th message since the last reset is the first one refused.
  // Refused messages do not raise the count.
  if (net.queuedSinceStep[slot] >= kNetFloodLimit) {
    net.refusals.Note(u32(slot), CNetResult::kFlood, net.NowMs());
    return kPeerOk;
  }
  ++net.queuedSinceStep[slot];
  CNetReceiveRecord* record = new CNetReceiveRecord(m, net.netPeer, net.netReceiveSequence++);
  net.netReceiveQueue.Add(CRefPtr<CNetReceiveRecord>(record));
  // Drops the creator's reference; the queue's own reference now keeps the record alive.
  record->Release();
  net.SetFlags(NET_MESSAGES_RECEIVED);
  return kPeerPending;
}

void OnSendComplete(const PeerSendComplete& m, CNetSession& net) {
  // A send without a context has no channel to finish, so nothing is recorded for it.
  if (!m.context) return;
  CNetChannel* channel = static_cast<CNetChannel*>(m.context);
  // The queues carry only the channel, so the result and handle travel inside it; a later
  // completion of the same channel overwrites them.
  channel->lastSendResult = m.result;
  channel->lastCompletedHandle = m.handle;
  if (channel->CompletesOnWorker()) {
    net.netWorkerQueue.Add(CRefPtr<CNetChannel>(channel));
    // Wakes WorkerThreadProc, which then waits until this thread gives up the session lock.
    if (net.netWorkEvent) net.netWorkEvent->Set();
  } else {
    net.netCompletedSends.Add(CRefPtr<CNetChannel>(channel));
  }
  // The queue holds it now; the reference that kept it alive while in flight goes.
  for (i32 i = 0; i < net.netSendsInFlight.GetSize(); ++i)
    if (net.netSendsInFlight[i].Get() == channel) {
      // Only one entry goes per completion, so a channel listed more than once stays held for its
      // other sends.
      net.netSendsInFlight.RemoveAt(i);
      break;
    }
  net.SetFlags(NET_SENDS_COMPLETED);
}

}  // namespace

CNetReceiveRecord::CNetReceiveRecord(const PeerReceive& message, std::shared_ptr<PeerSession> peer, u32 sequence)
    : sender(message.sender),
      data(message.data),
      size(message.size),
      buffer(message.buffer),
      sequence(sequence),
      peer_(std::move(peer)) {}

// The record shares ownership of the peer, so the buffer can still be returned after Close has
// reset netPeer.
CNetReceiveRecord::~CNetReceiveRecord() {
  if (peer_) peer_->ReturnBuffer(buffer, 0);
}

u32 HandleDirectPlayMessage(void* session, u32 messageId, void* message) {
  CNetSession& net = *static_cast<CNetSession*>(session);
  // Close zeroes the flags before it closes the peer, so messages raised by that closing end here
  // without touching the lock.
  if (net.netSessionFlags.load() == 0) return kPeerOk;
  // Decided from the atomic flags alone, so a joiner is answered without waiting for the session
  // lock.
  if (messageId == kPeerMsgIndicateConnect)
    return net.HasFlags(NET_HOSTING) && net.HasFlags(NET_JOINS_CLOSED) ? kPeerRefuse : kPeerOk;
  CNetSessionLockHold hold(net);
  // A close may have ended the session while this thread waited for the lock.
  if (net.netSessionFlags.load() == 0) return kPeerOk;
  // The message id alone fixes the type behind the pointer, so each case must cast to the
  // structure of its own id. Creating a player and receiving pass their own result back to the
  // peer; the other cases answer kPeerOk.
  switch (messageId) {
    case kPeerMsgAsyncOpComplete:
      OnAsyncOpComplete(*static_cast<PeerAsyncOpComplete*>(message), net);
      return kPeerOk;
    case kPeerMsgConnectComplete:
      OnConnectComplete(*static_cast<PeerConnectComplete*>(message), net);
      return kPeerOk;
    case kPeerMsgCreatePlayer:
      return OnCreatePlayer(*static_cast<PeerCreatePlayer*>(message), net);
    case kPeerMsgDestroyPlayer:
      OnDestroyPlayer(*static_cast<PeerDestroyPlayer*>(message), net);
      return kPeerOk;
    case kPeerMsgEnumHostsResponse:
      OnEnumHostsResponse(*static_cast<PeerEnumHostsResponse*>(message), net);
      return kPeerOk;
    case kPeerMsgHostMigrate: {
      const PeerPlayerId newHost = static_cast<PeerHostMigrate*>(message)->newHost;
      net.netHostPlayerId = newHost;
      // The new host may be missing from the table; the id is stored all the same and the trace
      // shows "?".
      const i32 slot = SlotOfPlayer(newHost, net);
      WriteTraceLog("Network: HOST_MIGRATE %s%s\n", slot >= 0 ? net.netPlayerTable[slot].name.ToNarrow().Text() : "?",
                    newHost == net.netLocalPlayerId ? " (this peer)" : "");
      net.parts->OnHostMigrated(net, newHost == net.netLocalPlayerId);
      return kPeerOk;
    }
    case kPeerMsgReceive:
      return OnReceive(*static_cast<PeerReceive*>(message), net);
    case kPeerMsgSendComplete:
      OnSendComplete(*static_cast<PeerSendComplete*>(message), net);
      return kPeerOk;
  }
  return kPeerOk;
}

// Each index is searched again only when the changed slot is its holder or the holder is inactive;
// otherwise it stays as it is. With no active slot an index still lies inside the table but names
// an inactive slot.
void UpdateStepExtremes(u32 changed, CNetSession& net) {
  const u32* active = net.netPlayerActive;
  if (changed == net.netMinAckedPlayer || !active[net.netMinAckedPlayer]) {
    // Starting from slot 0 gives ties to the lowest slot: with acknowledged steps 5, 3, 3 in three
    // active slots the result is 1. If slot 0 is inactive, the first active slot replaces it
    // whatever its step.
    net.netMinAckedPlayer = 0;
    for (u32 i = 0; i < kNetMaxPlayers; ++i)
      if (active[i] && (!active[net.netMinAckedPlayer] ||
                        net.netPlayerAckedStep[i] < net.netPlayerAckedStep[net.netMinAckedPlayer]))
        net.netMinAckedPlayer = i;
  }
  // This search starts from the present holder, so a tie keeps it: with holder 2 and step counts
  // 4, 6, 4 the index stays 2. The search for the maximum below works the same way.
  if (changed == net.netMinStepPlayer || !active[net.netMinStepPlayer]) {
    for (u32 i = 0; i < kNetMaxPlayers; ++i)
      if (active[i] && (!active[net.netMinStepPlayer] ||
                        net.netPlayerStepCount[i] < net.netPlayerStepCount[net.netMinStepPlayer]))
        net.netMinStepPlayer = i;
  }
  if (changed == net.netMaxStepPlayer || !active[net.netMaxStepPlayer]) {
    for (u32 i = 0; i < kNetMaxPlayers; ++i)
      if (active[i] && (!active[net.netMaxStepPlayer] ||
                        net.netPlayerStepCount[i] > net.netPlayerStepCount[net.netMaxStepPlayer]))
        net.netMaxStepPlayer = i;
  }
}
