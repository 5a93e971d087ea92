// The frame step: host list upkeep, player events, host change, connect outcome, completed
// sends, received messages, the lock-step (step logs, channels, wait display), the tick-rate
// sync, session timers and the queued file sends, in that order.
#include "net/net_frame_step.h"

#include "net/file_transfer.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"

// Drains what has gathered on CNetSession since the last pass: flag bits, per-slot state bits and
// queues. The helpers that report an event also clear its mark, so one event is told once, and
// they count on NetworkFrameStep holding the session lock. Player changes are reported before
// received messages are dispatched, so a screen hears of an arrival ahead of the messages handled
// in the same pass. While NET_RESYNC stands in a running game the lock-step is held back, but
// messages and timers still run.
CServiceSlot<ILockStepClock> lockStepClock("lock-step clock");

namespace {

u32 PresentPlayers(const CNetSession& net) {
  u32 count = 0;
  for (const CNetPlayerEntry& entry : net.netPlayerTable) count += (entry.state & kNetPlayerPresent) ? 1 : 0;
  return count;
}

// While a game runs the flag stays until the lock-step restarts, which clears it; the screens
// hear of each host change once.
bool TakeHostChange(CNetSession& net) {
  // The change mark is consumed on both paths. In a game it alone decides the answer and
  // NET_RESYNC is left standing, because RunLockStep and ReportPlayers still read it; outside a
  // game NET_RESYNC itself is the event and is cleared here.
  const bool unreported = net.hostChange.unreportedChange != 0;
  net.hostChange.unreportedChange = 0;
  if (net.HasFlags(NET_GAME_RUNNING)) return unreported;
  if (!net.HasFlags(NET_RESYNC)) return false;
  net.ClearFlags(NET_RESYNC);
  return true;
}

void RunLockStep(CNetSession& net) {
  if (!net.HasFlags(NET_GAME_RUNNING)) return;
  if (!net.HasFlags(NET_RESYNC)) {
    ProcessStepLogs(net);
    PumpCommandChannels(net);
  }
  UpdateWaitDisplay(net);
}

// The playerList callback gets (-1, null) first, as the start of a fresh list, and the present
// players only after all joins and departures are applied, so the list matches the table as it
// stands after them.
void ReportPlayers(CNetSession& net) {
  CNetSessionCallbacks& cb = net.callbacks;
  if (cb.playerList) cb.playerList(-1, nullptr, cb.playerListContext);
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    CNetPlayerEntry& entry = net.netPlayerTable[slot];
    if (!(entry.state & kNetPlayerChanged)) continue;
    if (entry.state & kNetPlayerJoined) {
      entry.state = (entry.state & ~kNetPlayerJoined) | kNetPlayerPresent;
      net.netPlayerActive[slot] = 1;
      UpdateStepExtremes(slot, net);
      if (cb.playerJoined) cb.playerJoined(i32(slot), entry.name.Text(), cb.playerJoinedContext);
    } else if (entry.state & kNetPlayerLeft) {
      entry.state &= ~(kNetPlayerPresent | kNetPlayerLeft);
      net.netPlayerActive[slot] = 0;
      UpdateStepExtremes(slot, net);
      // The leaver's present bit is already cleared, so a count of 1 means one player remains.
      // With two present and one leaving the count is 1 and the host restarts alone; with three it
      // is 2 and nothing restarts.
      if (net.HasFlags(NET_HOSTING) && net.HasFlags(NET_GAME_RUNNING) && net.HasFlags(NET_RESYNC) &&
          PresentPlayers(net) == 1)
        RestartAlone(net);
      if (cb.playerLeft) cb.playerLeft(i32(slot), entry.name.Text(), cb.playerLeftContext);
    }
    entry.state &= ~kNetPlayerChanged;
  }
  if (cb.playerList)
    for (u32 slot = 0; slot < kNetMaxPlayers; ++slot)
      if (net.netPlayerTable[slot].state & kNetPlayerPresent)
        cb.playerList(i32(slot), net.netPlayerTable[slot].name.Text(), cb.playerListContext);
  net.netPlayersChanged = 0;
}

// Each flag is cleared before its callback runs, so a flag that the callback sets again is kept.
// Success needs both NET_CONNECTING and NET_CONNECTED; clearing only the first reports it once and
// leaves the session connected.
void ReportConnectOutcome(CNetSession& net) {
  CNetSessionCallbacks& cb = net.callbacks;
  auto tell = [&](u32 result) {
    if (cb.connectResult) cb.connectResult(result, cb.connectResultContext);
  };
  if (net.HasFlags(NET_CONNECT_FAILED)) {
    net.ClearFlags(NET_CONNECT_FAILED);
    tell(kConnectResultFailed);
  }
  if (net.HasFlags(NET_BAD_PASSWORD)) {
    net.ClearFlags(NET_BAD_PASSWORD);
    tell(platform::kPeerInvalidPassword);
  }
  if (net.HasFlags(NET_CONNECTING) && net.HasFlags(NET_CONNECTED)) {
    net.ClearFlags(NET_CONNECTING);
    if (net.netVoice) net.netVoice->Start(net.Peer(), 0, 1, 1);
    tell(0);
  }
}

void FinishCompletedSends(CNetSession& net) {
  if (!net.HasFlags(NET_SENDS_COMPLETED)) return;
  net.ClearFlags(NET_SENDS_COMPLETED);
  for (i32 i = 0; i < net.netCompletedSends.GetSize(); ++i)
    if (CRefPtr<CNetChannel> channel = net.netCompletedSends[i]) channel->OnSendComplete(net.Peer());
  net.netCompletedSends.RemoveAll();
  // What the worker has not reached yet is finished here, so a channel's next send never waits
  // longer than one frame step for a busy worker thread.
  if (!net.IsActive()) return;
  for (i32 i = 0; i < net.netWorkerQueue.GetSize(); ++i)
    if (CRefPtr<CNetChannel> channel = net.netWorkerQueue[i]) channel->OnSendComplete(net.Peer());
  net.netWorkerQueue.RemoveAll();
}

void DispatchReceived(CNetSession& net) {
  if (!net.HasFlags(NET_MESSAGES_RECEIVED)) return;
  net.ClearFlags(NET_MESSAGES_RECEIVED);
  const u64 now = net.NowMs();
  // A handler may close the session or queue more; the queue is read again each time.
  for (i32 i = 0; i < net.netReceiveQueue.GetSize(); ++i) {
    // The counted reference keeps the record alive through the handler, even if that handler
    // empties the queue.
    CRefPtr<CNetReceiveRecord> record = net.netReceiveQueue[i];
    if (!record) continue;
    const CNetResult result = DispatchGameMessage(record->sender, record->data, record->size, net);
    if (result != CNetResult::kOk) {
      const i32 slot = SlotOfPlayer(record->sender, net);
      // A sender without a slot is still noted, under kNoSlot, so refusals from unknown peers are
      // counted too. All refusals of one pass share the same time.
      net.refusals.Note(slot < 0 ? kNoSlot : u32(slot), result, now);
      if (RemovesSender(result)) RemovePlayerFromSession(record->sender, NetResultName(result), net);
    }
  }
  net.netReceiveQueue.RemoveAll();
  for (u32& queued : net.queuedSinceStep) queued = 0;
}

void RunSessionTimers(CNetSession& net) {
  for (i32 i = 0; i < net.netSessionTimers.GetSize();) {
    CSessionTimer* timer = net.netSessionTimers[i];
    // Fire answering 0 ends the timer. The index then stays, since the next timer moves into the
    // freed place: removing entry 0 of three makes the old entry 1 the new entry 0.
    if (timer->IsDue() && timer->Fire() == 0) {
      net.netSessionTimers.RemoveAt(i);
      continue;
    }
    ++i;
  }
}

}  // namespace

void NetworkFrameStep(CNetSession& net) {
  if (!net.netSessionLock.Exists()) return;
  net.Lock();
  UpdateHostList(net);
  if (net.IsActive() && net.netPlayersChanged) ReportPlayers(net);
  if (TakeHostChange(net)) {
    if (net.callbacks.hostChanged) {
      net.Unlock();
      // The lock is already released here, so an answer of 0 returns without unlocking; any other
      // answer takes the lock again for the rest of the pass.
      if (net.callbacks.hostChanged(net.HasFlags(NET_HOSTING) ? 1 : 0, net.callbacks.hostChangedContext) == 0) return;
      net.Lock();
    }
  }
  ReportConnectOutcome(net);
  FinishCompletedSends(net);
  if (net.broadcastChannel) net.broadcastChannel->BeginFrameStep();
  if (net.clientChannel) net.clientChannel->BeginFrameStep();
  DispatchReceived(net);
  RunLockStep(net);
  SyncTickRate(net);
  RunSessionTimers(net);
  StartQueuedFileSends(net);
  net.Unlock();
}

void NetworkFrameStep() { NetworkFrameStep(NetSession()); }

// The factor 0.05 is 1/20, so a rate of 20 gives stepBase itself. Rate 30 with base 5 gives 7.5,
// cut to 7.
u32 StepLengthAtRate(u32 rate, u32 stepBase) { return u32(float(rate) * 0.05f * float(stepBase)); }
