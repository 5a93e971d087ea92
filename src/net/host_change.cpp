// Host migration, the log positions and state answers, the lock-step restart and the
// departed players' orders.
#include "net/host_change.h"

#include <vector>

#include "net/command_channel.h"
#include "net/command_message.h"
#include "net/net_game_commands.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/step_log.h"

namespace {

// The left bit wins over the present bit, so a slot that carries both is out. The counts, waits
// and resends of the hand-over go by this test.
bool IsPresent(const CNetSession& net, u32 slot) {
  const u32 state = net.netPlayerTable[slot].state;
  return (state & kNetPlayerPresent) && !(state & kNetPlayerLeft);
}

u32 PresentCount(const CNetSession& net) {
  u32 count = 0;
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) count += IsPresent(net, slot) ? 1 : 0;
  return count;
}

// Positions are signed here but stored and sent as u32, so comparisons must cast back to i32. A
// missing log gives -1, which as 0xFFFFFFFF would otherwise look like the furthest position of
// all.
i32 DeliveryPosition(const CNetSession& net) { return net.deliveryLog ? i32(net.deliveryLog->Position()) : -1; }

// The same 8 bytes, kind and position, serve two purposes. Sent to the host they report how far
// the sender got; sent by the host they ask for the entries past that position. OnLogPosition
// tells them apart by role.
void SendLogPosition(CNetSession& net, u32 playerId, i32 position) {
  std::vector<u8> message;
  PutU32(message, kMsgLogPosition);
  PutU32(message, u32(position));
  SendGameMessage(message.data(), u32(message.size()), playerId, net);
}

i32 OwnSlot(CNetSession& net) { return SlotOfPlayer(net.netLocalPlayerId, net); }

// The host's own slot is filled in like a reported one, so CompleteHandOver needs no special case
// when it waits and compares. Without a slot of its own nothing is noted.
void NoteOwnPosition(CNetSession& net) {
  const i32 own = OwnSlot(net);
  if (own < 0) return;
  net.lockStep.logPosition[own] = u32(DeliveryPosition(net));
  net.hostChange.reportedMask |= 1u << own;
}

void CopyDeliveryHistory(CNetSession& net) {
  if (!net.deliveryLog || !net.broadcastChannel) return;
  CCommandPacketArray list;
  net.deliveryLog->CopyHistory(list);
  net.broadcastChannel->LoadHistory(list);
}

}  // namespace

// Needs netHostPlayerId to name the new host already: the client channel's destination, the log
// reset and the position report are all taken from it. A new host sets up its channel and relay
// log before it looks at positions; another player reports its position and then resets its client
// channel.
void OnHostMigrated(CNetSession& net, bool localIsNewHost) {
  net.tickSync = CTickSyncState();
  net.tickSync.suspended = 1;
  net.hostChange.unreportedChange = 1;
  const bool running = net.HasFlags(NET_GAME_RUNNING);
  // Every process waits: the new host for the players' positions, the others for its first
  // step commands.
  net.SetFlags(NET_RESYNC);
  if (localIsNewHost) {
    net.SetFlags(NET_HOSTING);
    net.ClearFlags(NET_CONNECTED);
    CreateBroadcastChannel(net);
    CreateRelayLog(net);
    // With no slot asked, OnStateAnswer refuses whatever arrives until CompleteHandOver has chosen
    // a player.
    net.hostChange.askedSlot = -1;
    if (running) {
      net.broadcastChannel->UpdateHold();
      NoteOwnPosition(net);
    }
  }
  if (running) {
    if (net.clientChannel) net.clientChannel->destination = net.netHostPlayerId;
    const i32 hostSlot = SlotOfPlayer(net.netHostPlayerId, net);
    if (net.deliveryLog && hostSlot >= 0) net.deliveryLog->ResetPlayer(u32(hostSlot));
  }
  if (!localIsNewHost && running) {
    SendLogPosition(net, net.netHostPlayerId, DeliveryPosition(net));
    if (net.clientChannel) net.clientChannel->Reset(net.Peer());
  }
  // Alone, the host has no position to wait for and nobody to ask, so its own delivery log is the
  // whole history.
  if (localIsNewHost && running && PresentCount(net) == 1) {
    CopyDeliveryHistory(net);
    BeginLockStep(net);
  } else if (localIsNewHost && running) {
    // The others may have told their positions before this process knew it was the host.
    CompleteHandOver(net);
  }
}

CNetResult HostOnLogPosition(CNetSession& net, u32 slot, const u8* message, u32 size) {
  if (size != 8 || slot >= kNetMaxPlayers) return CNetResult::kBadSize;
  if (!net.HasFlags(NET_GAME_RUNNING) || !net.broadcastChannel) return CNetResult::kNotExpected;
  // Positions are gathered only while a hand-over runs; one from a player at any other time
  // would stop the game for everyone.
  if (!net.HasFlags(NET_RESYNC)) return CNetResult::kNotExpected;
  net.lockStep.logPosition[slot] = GetU32(message + 4);
  net.hostChange.reportedMask |= 1u << slot;
  // Tried after each report; it returns without effect on the restart until the last present
  // player has reported.
  CompleteHandOver(net);
  return CNetResult::kOk;
}

// Picks the furthest position and restarts or asks. With the host at 10 and players at 12 and 8,
// the one at 12 is sent position 10. The search starts from the host's own slot and needs a
// strictly greater position, so on a tie the host restarts from its own log.
void CompleteHandOver(CNetSession& net) {
  CLockStepState& ls = net.lockStep;
  NoteOwnPosition(net);
  const i32 own = OwnSlot(net);
  if (own < 0) return;
  for (u32 s = 0; s < kNetMaxPlayers; ++s)
    if (IsPresent(net, s) && !(net.hostChange.reportedMask & (1u << s))) return;
  u32 best = u32(own);
  for (u32 s = 0; s < kNetMaxPlayers; ++s)
    if (IsPresent(net, s) && i32(ls.logPosition[s]) > i32(ls.logPosition[best])) best = s;
  if (i32(ls.logPosition[own]) != -1) CopyDeliveryHistory(net);
  if (best == u32(own) || i32(ls.logPosition[best]) <= i32(ls.logPosition[own])) {
    BeginLockStep(net);
    return;
  }
  // OnStateAnswer accepts entries from this slot alone, so it is set before the request goes out.
  net.hostChange.askedSlot = i32(best);
  SendLogPosition(net, net.netPlayerTable[best].id, i32(ls.logPosition[own]));
}

void OnHandOverPlayerLeft(CNetSession& net, u32 slot) {
  if (slot >= kNetMaxPlayers || !net.HasFlags(NET_HOSTING) || !net.HasFlags(NET_GAME_RUNNING) ||
      !net.HasFlags(NET_RESYNC) || !net.broadcastChannel)
    return;
  CHostChangeState& change = net.hostChange;
  // The bit and the position go together, so that a later player in this slot is not taken to have
  // reported.
  change.reportedMask &= ~(1u << slot);
  net.lockStep.logPosition[slot] = 0;
  if (change.askedSlot == i32(slot)) {
    // What the leaver's answers brought so far no one else may have: the remaining players go
    // on from the host's own log and whoever of them got further. A late answer is refused.
    change.askedSlot = -1;
    CCommandPacketArray none;
    // CompleteHandOver reloads the history from the delivery log, but not when that log is empty,
    // so it is emptied here. It also notes the host's own position afresh: if the log stood at 10
    // and answers had raised the position to 12, it falls back to 10.
    net.broadcastChannel->LoadHistory(none);
  }
  // The frame step restarts a host left alone, with its player-left orders.
  if (PresentCount(net) <= 1) return;
  if (change.askedSlot >= 0) return;  // another player's answer is on the way
  CompleteHandOver(net);
}

CNetResult AnswerStateRequest(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  if (size != 8) return CNetResult::kBadSize;
  if (senderId != net.netHostPlayerId) return CNetResult::kNotFromHost;
  if (!net.deliveryLog) return CNetResult::kNotExpected;
  std::vector<const CCommandPacket*> packets;
  // The two limits may cut the list short. The host then asks again from the position it has
  // reached, so no marker for a partial answer is needed.
  net.deliveryLog->PacketsSince(i32(GetU32(message + 4)), kMaxStateAnswerEntries, kMaxPayloadBytes, &packets);
  std::vector<u8> answer;
  if (!BuildStateAnswer(packets.data(), u32(packets.size()), net.callbacks.messageStreamMode, net.stateCodec, &answer))
    return CNetResult::kNotExpected;
  SendGameMessage(answer.data(), u32(answer.size()), senderId, net);
  return CNetResult::kOk;
}

CNetResult OnStateAnswer(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  const i32 slot = SlotOfPlayer(senderId, net);
  if (!net.HasFlags(NET_HOSTING) || !net.broadcastChannel || slot < 0 || slot != net.hostChange.askedSlot)
    return CNetResult::kNotExpected;
  CCommandMessage answer;
  CNetResult result = ReadStateAnswer(message, size, &answer);
  if (result != CNetResult::kOk) return result;
  std::vector<u8> scratch;
  std::vector<CEntryView> entries;
  // The entries are read in full before the first one is appended, so an answer refused here
  // leaves the history and the position as they were.
  result = ReadEntries(answer, net.callbacks.messageStreamMode, net.stateCodec, &scratch, &entries);
  if (result != CNetResult::kOk) return result;
  const i32 own = OwnSlot(net);
  if (own < 0) return CNetResult::kNotExpected;
  CLockStepState& ls = net.lockStep;
  for (const CEntryView& entry : entries) {
    CRefPtr<CCommandPacket> packet = MakeCommandPacket(entry.sender, entry.data, entry.size);
    // Numbering goes on from the host's position. With the host at 10 and the asked player at 14,
    // three entries become 11, 12 and 13; 13 is still short of 14, so the host asks again from 13.
    packet->sequence = ls.logPosition[own] + 1;
    net.broadcastChannel->AppendHistory(packet);
    ls.logPosition[own] += 1;
  }
  // An answer that brought nothing cannot bring more: the restart goes on from here.
  if (!entries.empty() && i32(ls.logPosition[own]) < i32(ls.logPosition[slot])) {
    SendLogPosition(net, senderId, i32(ls.logPosition[own]));
    return CNetResult::kOk;
  }
  net.hostChange.askedSlot = -1;
  BeginLockStep(net);
  return CNetResult::kOk;
}

CNetResult OnLogPosition(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  const i32 slot = SlotOfPlayer(senderId, net);
  if (slot < 0) return CNetResult::kUnknownSender;
  if (net.HasFlags(NET_HOSTING)) return HostOnLogPosition(net, u32(slot), message, size);
  if (senderId == net.netHostPlayerId) return AnswerStateRequest(net, senderId, message, size);
  // A player that learnt of the host change before this process did: its position waits for the
  // hand-over this process will run as the new host.
  if (size != 8) return CNetResult::kBadSize;
  if (!net.HasFlags(NET_GAME_RUNNING)) return CNetResult::kNotFromHost;
  // OnHostMigrated leaves reportedMask alone, which is what keeps this early report; BeginLockStep
  // clears it once it has been used.
  net.lockStep.logPosition[slot] = GetU32(message + 4);
  net.hostChange.reportedMask |= 1u << u32(slot);
  return CNetResult::kOk;
}

u32 BeginLockStep(CNetSession& net) {
  CLockStepState& ls = net.lockStep;
  ls.lastMarkerClock = net.StepClock().LogicClock();
  net.ClearFlags(NET_RESYNC);
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    net.netPlayerAckedStep[slot] = 0;
    net.netPlayerStepCount[slot] = -1;
  }
  ls.issuedSteps = 0;
  // Counts the markers of the history as it stands, so the history has to be complete before this
  // call.
  ls.stepsBeforeStart = net.broadcastChannel ? net.broadcastChannel->CountMarkers() : 0;
  net.netMinAckedPlayer = 0;
  if (net.clientChannel) net.clientChannel->Reset(net.Peer());
  if (net.HasFlags(NET_HOSTING) && net.broadcastChannel) {
    const i32 own = OwnSlot(net);
    // Positions count from 0, so a history of 15 entries ends at 14. A player who reported 10 is
    // sent what lies between 10 and 14; one who reported 14 is sent nothing.
    const i32 hostPosition = i32(net.broadcastChannel->history.GetSize()) - 1;
    for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
      if (!IsPresent(net, slot)) continue;
      net.netPlayerActive[slot] = 1;
      net.netPlayerAckedStep[slot] = i32(ls.issuedSteps);
      UpdateStepExtremes(slot, net);
      // The host's own log catches up with what its broadcast history gained meanwhile.
      const i32 position = i32(slot) == own ? DeliveryPosition(net) : i32(ls.logPosition[slot]);
      // A slot that has not reported may hold a leftover 0, which reads like a real position, so
      // the bit decides.
      const bool reported = i32(slot) == own || (net.hostChange.reportedMask & (1u << slot));
      if (reported && position != hostPosition)
        net.broadcastChannel->Resend(net.netPlayerTable[slot].id, position, hostPosition, net.Peer());
    }
    // Cleared only after the resends above have read the positions.
    for (u32& position : ls.logPosition) position = 0;
  }
  net.hostChange.reportedMask = 0;
  return 1;
}

// Matches each game player still in the game to a slot without the present bit and issues its
// order. The announced bit is set before the order goes out and stays set, so repeated calls issue
// nothing twice.
u32 ReleaseDepartedPlayers(CNetSession& net) {
  if (!net.HasFlags(NET_HOSTING)) return 0;
  IGameMessages& game = net.Game();
  const i32 local = game.LocalGamePlayer();
  for (i32 gamePlayer = 0; gamePlayer < i32(kNetGamePlayers); ++gamePlayer) {
    if (gamePlayer == local || !game.HasGamePlayer(gamePlayer) || game.KeepsOutOfPlayerLeft(gamePlayer)) continue;
    for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
      const CNetPlayerEntry& entry = net.netPlayerTable[slot];
      if ((entry.state & kNetPlayerPresent) || (net.hostChange.announcedMask & (1u << slot))) continue;
      if (GamePlayerOfPlayer(entry.id, net) != gamePlayer) continue;
      net.hostChange.announcedMask |= 1u << slot;
      game.IssuePlayerLeftOrder(gamePlayer);
    }
  }
  return 1;
}

// The history comes first because BeginLockStep takes its marker count and end position from it;
// the orders come last, once NET_RESYNC is clear.
void RestartAlone(CNetSession& net) {
  CopyDeliveryHistory(net);
  BeginLockStep(net);
  ReleaseDepartedPlayers(net);
}
