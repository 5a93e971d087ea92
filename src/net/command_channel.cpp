// The command channels: queueing, the host's marker issue and hold, keep-alives, sends with
// completion, retransmission and resends from the history.
#include "net/command_channel.h"

#include <algorithm>
#include <vector>

#include "core/trace_log.h"
#include "net/command_message.h"
#include "net/host_change.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/step_log.h"

using namespace platform;

namespace {

// Moves command packets from a bounded ring, backed by an overflow queue, into the history as each
// send starts, and sends them from there. Pump drives this: it refills the ring, lets the
// broadcast channel choose between a marker and resends, lets the client channel add keep-alives
// and retransmissions, and ends in SendNext. OnSendComplete continues the chain under the session
// lock while the ring holds packets. The flags word is the shared state that decides whether a
// send may start. lastAcknowledged + 1 is both the next sequence number and the index of the
// packet just added to the history, so the two must advance together.
bool Taken(u32 result) { return result == kPeerOk || result == kPeerPending; }

}  // namespace

CCommandChannel::CCommandChannel(CNetSession& net, u32 flags, u32 destination, u32 kind)
    : flags(flags), destination(destination), kind(kind), net_(&net) {}

u32 CCommandChannel::Push(const CRefPtr<CCommandPacket>& packet) {
  if (!ring.Push(packet)) {
    flags |= kChannelFull;
    return 0;
  }
  UpdateFullFlag();
  return 1;
}

u32 CCommandChannel::Queue(const u8* data, u32 size, u32 sender) {
  // The ring is used directly only while the overflow is empty; otherwise a new command would
  // overtake those already waiting there.
  if (overflow_.empty() && !ring.IsFull()) return Push(MakeCommandPacket(sender, data, size));
  // overflowBytes_ is 64 bits wide, so adding a large size cannot wrap past the cap.
  if (overflow_.size() >= kMaxOverflowPackets || overflowBytes_ + size > kMaxOverflowBytes) {
    WriteTraceLog("Network: %u commands wait to be sent; a command of %u bytes is not queued\n",
                  u32(overflow_.size()) + ring.Count(), size);
    return 0;
  }
  overflow_.push_back(MakeCommandPacket(sender, data, size));
  overflowBytes_ += size;
  flags |= kChannelFull;
  return 1;
}

void CCommandChannel::FeedFromOverflow() {
  while (!overflow_.empty() && !ring.IsFull()) {
    overflowBytes_ -= overflow_.front()->Size();
    ring.Push(overflow_.front());
    overflow_.pop_front();
  }
  UpdateFullFlag();
}

void CCommandChannel::UpdateFullFlag() {
  if (ring.IsFull() || !overflow_.empty()) {
    flags |= kChannelFull;
  } else {
    flags &= ~kChannelFull;
  }
}

// Pushes one marker for the next step. A pause, or a present slot without its ready bit, turns the
// step marker into a pause marker, and either kind counts as an issued step.
void CCommandChannel::IssueMarker(u32 clock) {
  CNetSession& net = *net_;
  CLockStepState& ls = net.lockStep;
  ReleaseDepartedPlayers(net);
  bool allReady = true;
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot)
    if ((net.netPlayerTable[slot].state & kNetPlayerPresent) && !(ls.stepReadyMask & (1u << slot))) allReady = false;
  const u8 marker = ls.hostPause || ls.playerPause || !allReady ? kPauseMarker : kStepMarker;
  // A marker that does not fit waits for the next pump; the step it would open is not counted.
  if (!Push(MakeCommandPacket(net.netLocalPlayerId, &marker, 1))) return;
  ++ls.issuedSteps;
  ls.lastMarkerClock = clock;
}

void CCommandChannel::ResendToLaggards(u32 clock, PeerSession* peer) {
  CNetSession& net = *net_;
  const CLockStepState& ls = net.lockStep;
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    if (!(net.netPlayerTable[slot].state & kNetPlayerPresent)) continue;
    // An acknowledged step of -1 becomes 0xFFFFFFFF, so the unsigned difference is issuedSteps +
    // 1. With 10 issued, 7 acknowledged and maxStepsAhead 3 the difference is 3, and the slot
    // lags.
    const bool lagging = ((flags & kChannelHold) && slot == net.netMinStepPlayer) ||
                         ls.issuedSteps - u32(net.netPlayerAckedStep[slot]) >= ls.maxStepsAhead;
    // Each slot gets at most one resend per step length; the unsigned subtraction stays right when
    // the clock wraps.
    if (!lagging || clock - lastResendClock[slot] <= ls.stepLength.load()) continue;
    if (lastAcknowledged < 1) return;
    if (!Resend(net.netPlayerTable[slot].id, i64(lastAcknowledged) - 2, lastAcknowledged, peer)) return;
    lastResendClock[slot] = clock;
  }
}

// Called for an idle client channel. Before any sequence number is settled there is nothing to
// repeat, so a keep-alive becomes the first packet once steps have been delivered; after that the
// last three packets go out again.
void CCommandChannel::Retransmit(u32 clock, PeerSession* peer) {
  CNetSession& net = *net_;
  const CLockStepState& ls = net.lockStep;
  if (lastAcknowledged == -1) {
    if (ls.deliveredSteps != 0) {
      lastSendMark = ls.deliveredSteps;
      const u8 keepAlive = kKeepAlive;
      Push(MakeCommandPacket(net.netLocalPlayerId, &keepAlive, 1));
    }
    return;
  }
  if (clock - lastRetransmitClock <= ls.stepLength.load()) return;
  if (Resend(destination, i64(lastAcknowledged) - 2, lastAcknowledged, peer)) lastRetransmitClock = clock;
}

// Only sets the hold, as soon as the fastest and slowest step counts differ at all; Pump is what
// clears it.
u32 CCommandChannel::UpdateHold() {
  if (!(flags & kChannelBroadcast)) return 0;
  CNetSession& net = *net_;
  if (net.netPlayerStepCount[net.netMaxStepPlayer] == net.netPlayerStepCount[net.netMinStepPlayer]) return 0;
  flags |= kChannelHold;
  return 1;
}

void CCommandChannel::Pump(PeerSession* peer) {
  CNetSession& net = *net_;
  CLockStepState& ls = net.lockStep;
  const u32 clock = net.StepClock().LogicClock();
  const u32 stepLength = ls.stepLength.load();
  // The client channel follows the host the session knows (its own id on the host).
  if ((flags & kChannelClient) && net.netHostPlayerId != 0 && net.netHostPlayerId != 0xFFFFFFFF)
    destination = net.netHostPlayerId;
  FeedFromOverflow();
  if ((flags & kChannelBroadcast) && clock >= ls.lastMarkerClock + stepLength) {
    const u32 spread = u32(net.netPlayerStepCount[net.netMaxStepPlayer]) - u32(net.netPlayerStepCount[net.netMinStepPlayer]);
    const u32 waiting = net.deliveryLog ? net.deliveryLog->CountPendingMarkers() : 0;
    // The hold has a gap between its limits so it does not flicker. With maxSpread 8 it starts at
    // a spread of 9 or at 4 pending markers, and ends only when both are down to 1.
    if (spread > ls.maxSpread || waiting >= ls.maxSpread / 2) {
      flags |= kChannelHold;
    } else if ((flags & kChannelHold) && spread <= 1 && waiting <= 1) {
      flags &= ~kChannelHold;
    }
    const i32 m = net.netPlayerAckedStep[net.netMinAckedPlayer];
    // The slowest acknowledgement limits how far the host runs ahead: with maxStepsAhead 3 and m
    // at 3, a marker goes out at 5 issued steps but not at 6. While nothing is issued and m is
    // still -1, no marker is issued from here.
    if (ls.issuedSteps - u32(m) < ls.maxStepsAhead && !(ls.issuedSteps == 0 && m == -1) && !(flags & kChannelHold)) {
      IssueMarker(clock);
    } else {
      ResendToLaggards(clock, peer);
      if (ring.IsEmpty()) return;
    }
  }
  if (ring.IsEmpty() && !(flags & kChannelInFlight)) {
    if (flags & kChannelClient) {
      // An idle client still has to report its delivered steps, which travel in each message
      // header. With maxStepsAhead 4 it sends a keep-alive after 4 / 2 + 1 = 3 steps without a
      // send.
      if (ls.deliveredSteps - lastSendMark >= ls.maxStepsAhead / 2 + 1) {
        lastSendMark = ls.deliveredSteps;
        const u8 keepAlive = kKeepAlive;
        Push(MakeCommandPacket(net.netLocalPlayerId, &keepAlive, 1));
      }
      if (ls.deliveredSteps - lastSendMark < ls.maxStepsAhead && clock >= ls.stepStart.load() + stepLength)
        Retransmit(clock, peer);
    }
    if (ring.IsEmpty()) return;
  }
  SendNext(peer);
}

void CCommandChannel::SendNext(PeerSession* peer) {
  CNetSession& net = *net_;
  if ((flags & kChannelInFlight) || ring.IsEmpty() || !peer) return;
  // A failed send uses up its number. If packet 5 failed with lastAcknowledged at 4, it becomes 5
  // here, and the next message is number 6 and repeats 5 and 4.
  if (flags & kChannelSendFailed) {
    ++lastAcknowledged;
    flags &= ~kChannelSendFailed;
  }
  history.Add(ring.Pop());
  FeedFromOverflow();
  const i32 count = history.GetSize();
  // The first message can carry one packet and the second two; from the third on redundancy sets
  // the limit.
  u32 n = u32(std::min<i32>(lastAcknowledged + 2, i32(redundancy)));
  std::vector<u8> message;
  const CCommandPacket* packets[kMaxMessageEntries] = {};
  bool built = false;
  // When the message does not fit, the oldest repeated packet is left out and the build is tried
  // again; packets[0], the new one, stays in to the last.
  for (; n >= 1 && !built; --n) {
    for (u32 i = 0; i < n; ++i) packets[i] = history[count - 1 - i32(i)].Get();
    built = BuildCommandMessage(kind, u32(lastAcknowledged + 1), net.lockStep.deliveredSteps, packets, n,
                                net.callbacks.messageStreamMode, codec_, &message);
    if (built) break;
  }
  lastSendMark = (flags & kChannelBroadcast) ? net.lockStep.issuedSteps : net.lockStep.deliveredSteps;
  if (!built) {
    // Nothing can carry it; the sequence moves on as after a failed send.
    flags |= kChannelSendFailed;
    return;
  }
  // The flag and the cleared handle must be in place before SendTo, because OnSendComplete ignores
  // a completion that finds the flag clear.
  flags |= kChannelInFlight;
  lastSendResult = kPeerPending;
  sendHandle = 0;
  const u32 result =
      peer->SendTo(destination, message.data(), u32(message.size()), sendTimeoutMs, this, &sendHandle, kSendFlagsCommands);
  ++messagesSent;
  if (result == kPeerPending) {
    net.netSendsInFlight.Add(CRefPtr<CNetChannel>(this));
    return;
  }
  // Not taken: the packet is in the history, so the sequence moves on and later messages and
  // resends carry it, as after a failed completion.
  flags &= ~kChannelInFlight;
  flags |= kChannelSendFailed;
}

void CCommandChannel::OnSendComplete(PeerSession* peer) {
  if (!(flags & kChannelInFlight) || lastCompletedHandle != sendHandle) return;  // a send before a reset
  flags &= ~kChannelInFlight;
  // A failure does not send on from here; the next Pump does, and SendNext then advances the
  // number.
  if (lastSendResult != kPeerOk) {
    flags |= kChannelSendFailed;
    return;
  }
  ++lastAcknowledged;
  CNetSessionLockHold hold(*net_);
  if (!ring.IsEmpty()) SendNext(peer);
}

// Sends the range oldest part first, each message newest packet first. For 4..6 with redundancy 3
// one message carries 6, 5, 4 under sequence 6. An empty range or a null peer returns false.
bool CCommandChannel::Resend(u32 to, i64 first, i64 last, PeerSession* peer) {
  CNetSession& net = *net_;
  const i64 count = history.GetSize();
  if (first < 0) first = 0;
  if (last >= count) last = count - 1;
  bool taken = false;
  std::vector<u8> message;
  const CCommandPacket* packets[kMaxMessageEntries] = {};
  while (first <= last && peer) {
    // The end of the history bounds k, not last, so a message may also carry packets newer than
    // the range asked for.
    u32 k = u32(std::min<i64>(redundancy, count - first));
    bool built = false;
    for (; k >= 1; --k) {
      for (u32 i = 0; i < k; ++i) packets[i] = history[i32(first + k - 1 - i)].Get();
      built = BuildCommandMessage(kind, u32(first + k - 1), net.lockStep.deliveredSteps, packets, k,
                                  net.callbacks.messageStreamMode, codec_, &message);
      if (built) break;
    }
    if (!built) return false;
    PeerHandle handle = 0;
    taken = Taken(peer->SendTo(to, message.data(), u32(message.size()), sendTimeoutMs, nullptr, &handle, kSendFlagsResend));
    ++messagesSent;
    net.figures.resends.fetch_add(1);
    first += k;
  }
  return taken;
}

CNetResult CCommandChannel::AnswerResendRequest(u32 to, u32 first, u32 last, PeerSession* peer) {
  if (first > last) return CNetResult::kBadRange;
  const i64 count = history.GetSize();
  i64 from = first;
  const i64 to64 = std::min<i64>(last, count - 1);
  // A request for everything costs no more than the budget; the rest is asked for again.
  while (from <= to64 && resendAnswers_ < kMaxResendAnswersPerStep) {
    // One chunk per message: 0..9 with redundancy 3 becomes 0-2, 3-5, 6-8 and 9. BeginFrameStep
    // refills the budget.
    const i64 upto = std::min<i64>(to64, from + redundancy - 1);
    Resend(to, from, upto, peer);
    ++resendAnswers_;
    from = upto + 1;
  }
  return CNetResult::kOk;
}

void CCommandChannel::Reset(PeerSession* peer) {
  lastAcknowledged = -1;
  // What waits unsent reached no one: it goes out first on the restarted sequence.
  std::deque<CRefPtr<CCommandPacket>> unsent;
  while (!ring.IsEmpty()) unsent.push_back(ring.Pop());
  // Going backwards with push_front keeps the order: ring A, B before overflow C gives A, B, C.
  for (auto it = unsent.rbegin(); it != unsent.rend(); ++it) {
    overflowBytes_ += (*it)->Size();
    overflow_.push_front(*it);
  }
  ring.Clear();
  // Sequence numbers are history indexes, so the history has to be emptied along with the reset of
  // lastAcknowledged.
  history.RemoveAll();
  if (peer && (flags & kChannelInFlight)) peer->CancelAsyncOperation(sendHandle, 0);
  flags &= ~(kChannelInFlight | kChannelSendFailed);
  sendHandle = 0;
  // Packets moved to the overflow keep the full flag set until a later feed empties it into the
  // ring.
  UpdateFullFlag();
}

void CCommandChannel::LoadHistory(const CCommandPacketArray& packets) {
  history.RemoveAll();
  for (i32 i = 0; i < packets.GetSize(); ++i) history.Add(packets[i]);
  // Loaded packets count as already sent, so the next one gets the index after them; an empty
  // array gives -1, the starting state.
  lastAcknowledged = history.GetSize() - 1;
}

void CCommandChannel::AppendHistory(const CRefPtr<CCommandPacket>& packet) {
  history.Add(packet);
  lastAcknowledged = history.GetSize() - 1;
}

u32 CCommandChannel::CountMarkers() const {
  u32 count = 0;
  for (i32 i = 0; i < history.GetSize(); ++i) count += history[i]->IsMarker() ? 1 : 0;
  for (u32 i = 0; i < ring.Count(); ++i) count += ring.At(i)->IsMarker() ? 1 : 0;
  return count;
}

void CreateClientChannel(CNetSession& net) {
  net.clientChannel.Attach(new CCommandChannel(net, kChannelClient, net.netHostPlayerId, kMsgPlayerCommands));
}

void CreateBroadcastChannel(CNetSession& net) {
  net.broadcastChannel.Attach(new CCommandChannel(net, kChannelBroadcast, 0, kMsgStepCommands));
}

namespace {

// A send in flight keeps the channel until it completes; its packets go now.
u32 DestroyChannel(CRefPtr<CCommandChannel>& channel) {
  if (!channel) return 0;
  channel->history.RemoveAll();
  channel->ring.Clear();
  channel.Reset(nullptr);
  return 1;
}

}  // namespace

u32 DestroyClientChannel(CNetSession& net) { return DestroyChannel(net.clientChannel); }
u32 DestroyBroadcastChannel(CNetSession& net) { return DestroyChannel(net.broadcastChannel); }
