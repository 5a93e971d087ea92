// The step logs: receiving in sequence, the out-of-order buffers and resend requests, pause
// requests, the relay into the broadcast channel and the delivery of steps to the game.
#include "net/step_log.h"

#include <algorithm>

#include "net/command_channel.h"
#include "net/command_message.h"
#include "net/host_change.h"
#include "net/net_game_commands.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"

using namespace platform;

// Runs one receive path for both roles, told apart by flags. Receive checks a message, passes its
// new packets to Take in order and leaves early ones in outOfOrder, from where DrainOutOfOrder
// goes on once the gap closes. Process empties the ring: the relay pushes packets into the
// broadcast channel, while delivery gathers commands in pending until a marker lets DeliverStep
// hand them to the game. Packets that leave the ring through Process enter history, which Position
// and PacketsSince read. The sequence is kept per slot, but all slots share one ring.
CStepLog::CStepLog(CNetSession& net, u32 flags) : flags(flags), net_(&net) {}

// Keep-alives, and pause markers on the relay, use up a sequence number without entering the ring,
// so numbers in the ring and the history can skip. Both callers make sure of room in the ring
// before they call.
void CStepLog::Take(u32 slot, const CRefPtr<CCommandPacket>& packet) {
  if (packet->IsByte(kKeepAlive)) return;
  if ((flags & kLogRelay) && packet->IsByte(kPauseMarker)) {
    OnPauseRequest(slot);
    return;
  }
  ring.Push(packet);
}

// Requests work as a toggle. The local player's request lifts hostPause together with playerPause,
// or lifts a playerPause alone, or else starts a hostPause. Another player's request toggles
// playerPause, whoever started it, and does nothing while hostPause is set. Only requests that
// would start a pause are counted, and from a count of 6 on the flag stays 0.
void CStepLog::OnPauseRequest(u32 slot) {
  CNetSession& net = *net_;
  CLockStepState& ls = net.lockStep;
  if (i32(slot) == SlotOfPlayer(net.netLocalPlayerId, net)) {
    if (ls.hostPause) {
      ls.hostPause = 0;
      ls.playerPause = 0;
    } else if (ls.playerPause) {
      ls.playerPause = 0;
    } else {
      ++ls.pauseRequests[slot];
      ls.hostPause = ls.pauseRequests[slot] <= i32(kMaxPauseRequests) ? 1 : 0;
    }
    return;
  }
  if (ls.hostPause) return;
  if (ls.playerPause) {
    ls.playerPause = 0;
  } else {
    ++ls.pauseRequests[slot];
    ls.playerPause = ls.pauseRequests[slot] <= i32(kMaxPauseRequests) ? 1 : 0;
  }
}

bool CStepLog::IsPossibleStepCount(u32 delivered) const {
  const CNetSession& net = *net_;
  // While a new host gathers the players' positions it has no count of its own to hold them to.
  if (net.HasFlags(NET_RESYNC) || !net.HasFlags(NET_HOSTING)) return true;
  const CLockStepState& ls = net.lockStep;
  // The limit is the larger of the steps issued, with those carried over, and the steps delivered
  // here plus the step markers still waiting. With 40 carried, 10 issued, 48 delivered and 1
  // waiting, a count of 50 passes and 51 does not.
  const u64 carried = u64(ls.stepsBeforeStart) + ls.issuedSteps;
  const u64 ownDelivered = u64(ls.deliveredSteps) + (net.deliveryLog ? net.deliveryLog->CountPendingMarkers() : 0);
  return i64(i32(delivered)) <= i64(std::max(carried, ownDelivered));
}

void CStepLog::NoteStepCount(u32 slot, u32 delivered) {
  if (!(flags & kLogRelay)) return;
  CNetSession& net = *net_;
  net.netPlayerActive[slot] = 1;
  // Counts only rise, so a late or repeated message cannot set a player back. On a tie
  // netMaxStepPlayer stays with the player who has it.
  if (i32(delivered) > net.netPlayerStepCount[slot]) {
    net.netPlayerStepCount[slot] = i32(delivered);
    if (net.netPlayerStepCount[slot] > net.netPlayerStepCount[net.netMaxStepPlayer]) net.netMaxStepPlayer = slot;
  }
  UpdateStepExtremes(slot, net);
}

CNetResult CStepLog::Receive(u32 senderId, u32 slot, const u8* data, u32 size, PeerSession* peer) {
  CNetSession& net = *net_;
  if (slot >= kNetMaxPlayers) return CNetResult::kUnknownSender;
  CCommandMessage message;
  CNetResult result = ReadCommandMessage(data, size, &message);
  if (result != CNetResult::kOk) return result;
  if ((flags & kLogDelivery) && senderId != net.netHostPlayerId) return CNetResult::kNotFromHost;
  std::vector<CEntryView> entries;
  result = ReadEntries(message, net.callbacks.messageStreamMode, codec_, &scratch_, &entries);
  if (result != CNetResult::kOk) return result;
  if (flags & kLogRelay)
    for (const CEntryView& entry : entries) {
      // One player's commands, readiness or pauses never speak for another.
      if (entry.sender != senderId) return CNetResult::kForgedSender;
      if (entry.size > kMaxCommandBytes) return CNetResult::kBadSize;
    }
  // A count past every step the host has issued would hold the broadcast for ever.
  if ((flags & kLogRelay) && !IsPossibleStepCount(message.delivered)) return CNetResult::kImpossibleStepCount;

  // The sequence number belongs to the newest entry, and entry i carries s - i. With last 10 and
  // window 3, an s of 11 to 13 is in sequence; s = 12 with three entries covers 10 to 12, so k = 2
  // packets are new and the entry for 10 is passed over.
  const i64 last = lastAccepted[slot];
  const i64 s = i32(message.sequence);
  const i64 n = i64(entries.size());
  const bool inSequence = last < s && s <= last + window;
  if (inSequence && s - last <= n) {
    const i64 k = s - last;
    // Room is needed for all k packets at once, so a message never enters the ring in part.
    if (ring.Room() < u32(k)) {
      // Kept ahead of the ring, not dropped: the host's own commands reach its relay log by
      // loopback, where no resend could bring them again.
      KeepOutOfOrder(slot, entries, s);
      return CNetResult::kRingFull;
    }
    // Entries stand newest first, so counting down takes the oldest new packet first.
    for (i64 i = k - 1; i >= 0; --i) {
      const CEntryView& entry = entries[size_t(i)];
      CRefPtr<CCommandPacket> packet = MakeCommandPacket(entry.sender, entry.data, entry.size);
      packet->sequence = u32(s - i);
      Take(slot, packet);
    }
    lastAccepted[slot] = i32(s);
    if (flags & kLogRelay) {
      net.netPlayerActive[slot] = 1;
      // New packets from a player count as an answer to every step issued so far.
      net.netPlayerAckedStep[slot] = i32(net.lockStep.issuedSteps);
      UpdateStepExtremes(slot, net);
    }
  } else if (inSequence || s > last + window) {
    // Also when nothing was taken yet: a stream whose first messages were all lost is asked for
    // from its start, or its sender's commands would never arrive.
    KeepOutOfOrder(slot, entries, s);
    // What a full ring held back may follow on now.
    DrainOutOfOrder(slot);
    // The delivered count does not depend on the missing packets, so it is taken despite the gap.
    NoteStepCount(slot, message.delivered);
    u8 request[12];
    // Asks for one window after the last accepted number: 11 to 13 for last 10 and window 3. The
    // words go out low byte first.
    const u32 words[3] = {kMsgResendRequest, u32(last + 1), u32(last + window)};
    for (int w = 0; w < 3; ++w)
      for (int b = 0; b < 4; ++b) request[4 * w + b] = u8(words[w] >> (8 * b));
    PeerHandle handle = 0;
    if (peer) peer->SendTo(senderId, request, sizeof request, 0, nullptr, &handle, kSendFlagsResend);
    net.figures.resendRequests.fetch_add(1);
    return CNetResult::kOk;
  }
  // A message with nothing new also gets here; its count still matters, and held packets get
  // another chance at the ring.
  NoteStepCount(slot, message.delivered);
  DrainOutOfOrder(slot);
  return CNetResult::kOk;
}

void CStepLog::KeepOutOfOrder(u32 slot, const std::vector<CEntryView>& entries, i64 s) {
  const i64 last = lastAccepted[slot];
  for (size_t i = 0; i < entries.size(); ++i) {
    const i64 sequence = s - i64(i);
    if (sequence <= last || outOfOrder[slot].count(i32(sequence))) continue;
    // The newest entries come first, so a full buffer leaves out the older rest of the message.
    if (outOfOrder[slot].size() >= kMaxOutOfOrder) break;
    CRefPtr<CCommandPacket> packet = MakeCommandPacket(entries[i].sender, entries[i].data, entries[i].size);
    packet->sequence = u32(sequence);
    outOfOrder[slot].emplace(i32(sequence), packet);
  }
}

void CStepLog::DrainOutOfOrder(u32 slot) {
  if (slot >= kNetMaxPlayers) return;
  std::map<i32, CRefPtr<CCommandPacket>>& buffer = outOfOrder[slot];
  // The map is sorted, so its first key decides. With 10 accepted and 9, 11, 12 and 14 kept, 9 is
  // dropped as already taken, 11 and 12 go to Take, and 14 waits for 13.
  while (!buffer.empty()) {
    auto first = buffer.begin();
    if (first->first > lastAccepted[slot] + 1) return;
    if (first->first == lastAccepted[slot] + 1) {
      if (ring.IsFull()) return;  // taken once the ring has room
      Take(slot, first->second);
      ++lastAccepted[slot];
    }
    buffer.erase(first);
  }
}

void CStepLog::DeliverStep(const CCommandPacket& marker) {
  CNetSession& net = *net_;
  IGameMessages& game = net.Game();
  // deliveredSteps rises only after the commands were handed over, so the step under way is one
  // higher.
  RecordDeliveredStep(net, net.lockStep.deliveredSteps + 1, pending);
  for (i32 i = 0; i < pending.GetSize(); ++i) {
    const CCommandPacket& command = *pending[i];
    game.ReceiveGameMessage(command.Data(), command.Size(), GamePlayerOfPlayer(command.sender, net));
  }
  pending.RemoveAll();
  CLockStepState& ls = net.lockStep;
  ++ls.deliveredSteps;
  // The window starts at the present clock, not at the end of the last window, so a late marker
  // moves the following steps back as well.
  ls.stepStart = net.StepClock().LogicClock();
  // A pause marker ends a step like any other marker; the flag is what UpdateWaitDisplay shows.
  ls.paused = marker.IsByte(kPauseMarker) ? 1 : 0;
}

void CStepLog::Process() {
  CNetSession& net = *net_;
  if (flags & kLogRelay) {
    CCommandChannel* broadcast = net.broadcastChannel.Get();
    // With no channel, or a full one, packets stay in the ring. If that fills up, Receive keeps
    // new packets in outOfOrder instead.
    while (broadcast && !ring.IsEmpty() && broadcast->HasRoom()) {
      CRefPtr<CCommandPacket> packet = ring.Pop();
      broadcast->Push(packet);
      history.Add(packet);
    }
    return;
  }
  CLockStepState& ls = net.lockStep;
  while (!ring.IsEmpty()) {
    // Tested before every packet. DeliverStep has just moved stepStart to the present clock, so
    // with a step length above zero the next turn stops here, which holds a call to one step.
    if (net.StepClock().LogicClock() < ls.stepStart.load() + ls.stepLength.load()) return;
    CRefPtr<CCommandPacket> packet = ring.Pop();
    if (packet->IsMarker()) {
      DeliverStep(*packet);
    } else {
      if (net.HasFlags(NET_HOSTING) && packet->IsByte(kReadyPacket)) {
        const i32 slot = SlotOfPlayer(packet->sender, net);
        // Slot 3 sets bit 0x8. The ready packet still goes into pending with the step's other
        // commands.
        if (slot >= 0) ls.stepReadyMask |= 1u << slot;
      }
      pending.Add(packet);
    }
    // Markers are kept as well as commands, so Position covers both.
    history.Add(packet);
  }
}

i64 CStepLog::Position() const {
  return history.IsEmpty() ? -1 : i64(i32(history[history.GetSize() - 1]->sequence));
}

// An entry costs its size plus 8 bytes, and the first one that does not fit ends the list, so no
// later, smaller packet is taken past it. With maxBytes 40 and sizes 10, 12 and 5, the costs 18
// and 20 make 38 and the third is left for a later call. The pointers are borrowed from the
// history.
u32 CStepLog::PacketsSince(i64 position, u32 maxCount, u32 maxBytes, std::vector<const CCommandPacket*>* out) const {
  out->clear();
  i32 start = history.GetSize();
  while (start > 0 && i64(i32(history[start - 1]->sequence)) > position) --start;
  u32 bytes = 0;
  for (i32 i = start; i < history.GetSize() && out->size() < maxCount; ++i) {
    const u32 cost = 8 + history[i]->Size();
    if (bytes + cost > maxBytes) break;
    bytes += cost;
    out->push_back(history[i].Get());
  }
  return u32(out->size());
}

u32 CStepLog::CopyHistory(CCommandPacketArray& list) const {
  for (i32 i = 0; i < history.GetSize(); ++i) list.Add(history[i]);
  return u32(history.GetSize());
}

// Only the given slot's sequence restarts, after the last history packet or at 0 when there is
// none. The ring and the buffers of all slots are emptied, so packets still waiting there have to
// arrive again.
void CStepLog::ResetPlayer(u32 slot) {
  if (slot >= kNetMaxPlayers) return;
  lastAccepted[slot] = i32(Position());
  ring.Clear();
  // Numbers past the position belonged to the old host's stream.
  for (auto& buffer : outOfOrder) buffer.clear();
}

// Counts whole steps waiting for delivery, which SyncTickRate uses as its backlog. A waiting pause
// marker adds nothing.
u32 CStepLog::CountPendingMarkers() const {
  u32 count = 0;
  for (u32 i = 0; i < ring.Count(); ++i) count += ring.At(i)->IsByte(kStepMarker) ? 1 : 0;
  return count;
}

void CreateDeliveryLog(CNetSession& net) { net.deliveryLog.Attach(new CStepLog(net, kLogDelivery)); }
void CreateRelayLog(CNetSession& net) { net.relayLog.Attach(new CStepLog(net, kLogRelay)); }

u32 DestroyDeliveryLog(CNetSession& net) {
  if (!net.deliveryLog) return 0;
  net.deliveryLog.Reset(nullptr);
  return 1;
}

u32 DestroyRelayLog(CNetSession& net) {
  if (!net.relayLog) return 0;
  net.relayLog.Reset(nullptr);
  return 1;
}

CNetResult OnCommandChannelMessage(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  const i32 slot = SlotOfPlayer(senderId, net);
  if (slot < 0) return CNetResult::kUnknownSender;
  const u32 kind = GetU32(message) & 0xFFFF;
  if (kind == kMsgPlayerCommands) {
    if (!net.relayLog) return CNetResult::kNotExpected;
    return net.relayLog->Receive(senderId, u32(slot), message, size, net.Peer());
  }
  if (!net.deliveryLog) return CNetResult::kNotExpected;
  // In a resync, a message from the host makes a joiner begin the lock-step, and this happens
  // before Receive looks at the message.
  if (net.HasFlags(NET_RESYNC) && senderId == net.netHostPlayerId && !net.HasFlags(NET_HOSTING)) BeginLockStep(net);
  return net.deliveryLog->Receive(senderId, u32(slot), message, size, net.Peer());
}

void ProcessStepLogs(CNetSession& net) {
  if (net.relayLog) net.relayLog->Process();
  if (net.deliveryLog) net.deliveryLog->Process();
}
