// The peer session's semantic core: its life, the service and delivery threads, the timers, the
// handler's events and the calls on the session's description and its players' details.
#include "platform/peer_session_core.h"

#include "platform/diagnostics.h"
#include "platform/peer_session_helpers.h"

namespace platform {

// Runs a peer session over a PeerLink: the game's calls and the link's traffic change the same
// state under lock_, and whatever the game's handler must hear is queued by Raise as an Event.
// Poll does one round of link traffic, timers and flush, then hands the queued events out, and
// DeliverAll passes them to the handler after Poll has let go of lock_. If the link wants a
// service thread, one thread polls and a second delivers through deliveryQueue_; otherwise Service
// does both in one call. Rounds do nothing before Initialize, and Initialize refuses a session
// that was closed.
PeerSessionCore::PeerSessionCore(std::unique_ptr<PeerLink> link)
    : link_(std::move(link)), random_(link_->RandomSeed()) {}

PeerSessionCore::~PeerSessionCore() {
  // If the handler closed the session on the delivery thread, that Close could not join its own
  // thread; this one, run from another thread, can.
  Close(0);
  // The link goes first: the hub then waits for a service round still running this session.
  link_.reset();
}

// Time never runs backwards here: with nowMs_ at 1000, a link clock reading 990 still gives 1000.
u64 PeerSessionCore::Now() {
  const u64 now = link_->NowMs();
  if (now > nowMs_) nowMs_ = now;
  return nowMs_;
}

u32 PeerSessionCore::Initialize(void* userContext, PeerMessageHandler handler, u32 flags) {
  (void)flags;
  std::lock_guard guard(lock_);
  if (!handler) return kPeerErrorInvalidParam;
  if (initialized_ || closed_) return kPeerErrorNotReady;
  handler_ = handler;
  userContext_ = userContext;
  initialized_ = true;
  if (link_->NeedsServiceThread()) {
    stopService_ = false;
    // Delivery starts first, so a failed second start has only this thread to undo. It waits on
    // deliveryLock_ alone, so StopServiceThread can join it although lock_ is held here.
    if (!deliveryThread_.Start(&PeerSessionCore::DeliveryThreadMain, this)) return kPeerErrorGeneric;
    if (!serviceThread_.Start(&PeerSessionCore::ServiceThreadMain, this)) {
      StopServiceThread();
      return kPeerErrorGeneric;
    }
  }
  return kPeerOk;
}

u32 PeerSessionCore::ServiceThreadMain(void* self) {
  auto* core = static_cast<PeerSessionCore*>(self);
  // Raise compares this id to skip a needless wake, and StopServiceThread to avoid a thread
  // joining itself.
  core->serviceThreadId_ = CurrentThreadId();
  while (!core->stopService_) {
    std::deque<Event> ready;
    core->Poll(core->link_->NowMs(), ready);
    if (!ready.empty()) {
      {
        // Poll has already released lock_, and no handler runs on this thread, so a slow handler
        // only lengthens the queue.
        std::lock_guard guard(core->deliveryLock_);
        for (Event& event : ready) core->deliveryQueue_.push_back(std::move(event));
      }
      core->deliveryWake_.notify_one();
    }
    core->link_->Wait(peer_helpers::kServiceWaitMs);
  }
  return 0;
}

u32 PeerSessionCore::DeliveryThreadMain(void* self) {
  auto* core = static_cast<PeerSessionCore*>(self);
  core->deliveryThreadId_ = CurrentThreadId();
  for (;;) {
    std::deque<Event> ready;
    {
      std::unique_lock guard(core->deliveryLock_);
      core->deliveryWake_.wait(guard, [core] { return core->stopService_ || !core->deliveryQueue_.empty(); });
      // What was not delivered when the session stops goes with it, as the events a closing
      // session still held always did.
      if (core->stopService_) return 0;
      // Taking the whole batch frees deliveryLock_ before any handler runs, so the service thread
      // can go on appending.
      ready.swap(core->deliveryQueue_);
    }
    std::lock_guard serviceGuard(core->serviceLock_);
    core->DeliverAll(ready);
  }
}

// Must not be called with lock_ held once the service thread runs: that thread needs lock_ in
// Poll, and the join would never end.
void PeerSessionCore::StopServiceThread() {
  stopService_ = true;
  link_->Wake();
  {
    // Taking the lock between setting the flag and notifying matters beyond the clear: a delivery
    // thread that has just found its condition false is surely waiting by the notify, so the
    // wake-up is not lost.
    std::lock_guard guard(deliveryLock_);
    deliveryQueue_.clear();
  }
  deliveryWake_.notify_all();
  if (serviceThread_.IsStarted() && serviceThreadId_ != CurrentThreadId()) serviceThread_.Join();
  // A handler that closes the session runs on the delivery thread, which ends by itself.
  if (deliveryThread_.IsStarted() && deliveryThreadId_ != CurrentThreadId()) deliveryThread_.Join();
}

u32 PeerSessionCore::EnumServiceProviders(std::vector<PeerServiceProviderInfo>* out) {
  if (!out) return kPeerErrorInvalidParam;
  out->clear();
  out->push_back({0, kTcpIpProvider, u"TCP/IP"});
  return kPeerOk;
}

u32 PeerSessionCore::GetSPCaps(const PeerGuid& provider, PeerSpCaps* out) {
  if (!out) return kPeerErrorInvalidParam;
  if (!(provider == kTcpIpProvider)) return kPeerErrorInvalidParam;
  *out = PeerSpCaps{};
  return kPeerOk;
}

// A link that is already open keeps its port, and the one asked for is ignored.
bool PeerSessionCore::OpenLink(u16 port) {
  if (link_->IsOpen()) return true;
  return link_->Open(port) == kPeerOk;
}

// Takes the handle of an enumeration or of a join still under way. The completion is only queued
// here, so the handler hears of it after this call has done its work.
u32 PeerSessionCore::CancelAsyncOperation(PeerHandle handle, u32 flags) {
  (void)flags;
  std::lock_guard guard(lock_);
  if (auto it = enumerations_.find(handle); it != enumerations_.end()) {
    Event event;
    event.messageId = kPeerMsgAsyncOpComplete;
    event.handle = handle;
    event.context = it->second.context;
    event.result = kPeerErrorUserCancel;
    enumerations_.erase(it);
    Raise(std::move(event));
    return kPeerOk;
  }
  if (join_ && join_->handle == handle && role_ == Role::Joining) {
    FailJoin(kPeerErrorUserCancel);
    return kPeerOk;
  }
  return kPeerErrorInvalidHandle;
}

u32 PeerSessionCore::GetConnectionInfo(PeerPlayerId player, PeerConnectionInfo* out) {
  std::lock_guard guard(lock_);
  if (!out) return kPeerErrorInvalidParam;
  const Player* p = FindPlayer(player);
  // Only a remote player already announced to the game, with a link of its own, has a round trip
  // to report.
  if (!p || p->local || !p->link || !p->created) return kPeerErrorInvalidPlayer;
  out->roundTripMs = link_->RoundTripMs(p->link);
  return kPeerOk;
}

u32 PeerSessionCore::GetApplicationDesc(PeerApplicationDesc* out) {
  std::lock_guard guard(lock_);
  if (!out) return kPeerErrorInvalidParam;
  if (role_ != Role::Hosting && role_ != Role::Joined) return kPeerErrorNotReady;
  *out = session_;
  // The count is taken from the player list at each call rather than from the stored description.
  out->currentPlayers = CurrentPlayerCount();
  return kPeerOk;
}

u32 PeerSessionCore::SetApplicationDesc(const PeerApplicationDesc& desc) {
  std::lock_guard guard(lock_);
  if (role_ != Role::Hosting) return kPeerErrorNotReady;
  const u32 maxPlayers = peer_helpers::MaxPlayersOf(desc);
  // The limit may not drop below the players already in: with four present, 3 is refused and 4
  // accepted.
  if (!peer_helpers::FitsTheWire(desc) || maxPlayers < CurrentPlayerCount()) return kPeerErrorInvalidParam;
  session_.flags = desc.flags;
  session_.maxPlayers = maxPlayers;
  session_.sessionName = desc.sessionName;
  session_.reservedData = desc.reservedData;
  if (desc.flags & kSessionRequirePassword) {
    // The flag with an empty password keeps the current one, so a host can change other fields
    // without repeating it; leaving the flag out clears it.
    if (!desc.password.Empty()) password_ = desc.password;
  } else {
    password_.Clear();
  }
  if (!password_.Empty()) session_.flags |= kSessionRequirePassword;
  const std::vector<u8> message = WriteSessionChanged(SessionOnWire());
  for (const Player& p : players_)
    if (p.created && p.link) link_->Send(p.link, LinkChannel::Reliable, message.data(), message.size(), 0);
  link_->Flush();
  return kPeerOk;
}

// The name is kept in localInfo_ even when there is no local player yet, and copied to the list
// entry if there is one. Nothing is sent to the other peers from here.
u32 PeerSessionCore::SetPeerInfo(const PeerPlayerInfo& info) {
  std::lock_guard guard(lock_);
  if (info.name.size() > kPeerMaxNameUnits) return kPeerErrorInvalidParam;
  localInfo_.name = info.name;
  if (Player* self = LocalPlayer()) self->name = info.name;
  return kPeerOk;
}

u32 PeerSessionCore::GetPeerInfo(PeerPlayerId player, PeerPlayerInfo* out) {
  std::lock_guard guard(lock_);
  if (!out) return kPeerErrorInvalidParam;
  const Player* p = FindPlayer(player);
  // A player whose creation has not been raised yet is treated as unknown.
  if (!p || !p->created) return kPeerErrorInvalidPlayer;
  out->name = p->name;
  out->flags = (p->local ? kPlayerLocal : 0) | (p->id == hostId_ ? kPlayerHost : 0);
  return kPeerOk;
}

u32 PeerSessionCore::ReturnBuffer(PeerHandle buffer, u32 flags) {
  (void)flags;
  std::lock_guard guard(lock_);
  // Only buffers whose receive the handler answered with kPeerPending are in held_. Erasing frees
  // the bytes, so the game's pointer ends here and a second return gets kPeerErrorInvalidHandle.
  auto it = held_.find(buffer);
  if (it == held_.end()) return kPeerErrorInvalidHandle;
  held_.erase(it);
  return kPeerOk;
}

u32 PeerSessionCore::Close(u32 flags) {
  (void)flags;
  // Comes before lock_ is taken, because the service thread may need lock_ to finish its last
  // round.
  StopServiceThread();
  std::lock_guard guard(lock_);
  if (closed_) return kPeerOk;
  closed_ = true;
  link_->Close(kLinkReasonLeaving);
  held_.clear();
  // Events still queued are dropped, so enumerations, sends and a join cut off here get no
  // completion through this queue.
  events_.clear();
  players_.clear();
  links_.clear();
  enumerations_.clear();
  sends_.clear();
  join_.reset();
  password_.Clear();
  role_ = Role::Ended;
  return kPeerOk;
}

PeerDropCounts PeerSessionCore::GetDropCounts() {
  std::lock_guard guard(lock_);
  return drops_;
}

size_t PeerSessionCore::HeldBufferCount() {
  std::lock_guard guard(lock_);
  return held_.size();
}

void PeerSessionCore::Raise(Event event) {
  events_.push_back(std::move(event));
  // On the service thread the running Poll collects the event at its end; from another thread the
  // link is woken so the event need not sit out the wait.
  if (serviceThreadId_ != CurrentThreadId()) link_->Wake();
}

void PeerSessionCore::RaisePlayer(u32 messageId, u32 id, u32 reason) {
  Event event;
  event.messageId = messageId;
  event.player = id;
  event.reason = reason;
  Raise(std::move(event));
}

void PeerSessionCore::RefuseLink(LinkId link, u32 reason) {
  // The record goes first, so OnLinkDisconnected finds nothing for this link and does not treat
  // the refusal as a departure.
  links_.erase(link);
  link_->Disconnect(link, reason);
}

void PeerSessionCore::CountBadControl(LinkId link, const char* what, ControlCheck check) {
  // A flood is counted in full but reported only at its start.
  if (++drops_.control > peer_helpers::kReportedDrops) return;
  ReportProblem("peer session: dropped %s from %s: %s", what, link_->RemoteAddress(link).Text().c_str(),
                ControlCheckText(check));
}

void PeerSessionCore::RunTimers(u64 nowMs) {
  for (auto it = enumerations_.begin(); it != enumerations_.end();) {
    Enumeration& e = it->second;
    const bool endless = e.count == 0xFFFFFFFF;
    while ((endless || e.sent < e.count) && nowMs >= e.nextSendMs) {
      const std::vector<u8> query = WriteEnumQuery({e.application, e.tag, u32(nowMs)});
      for (const LinkAddress& target : e.targets)
        link_->SendDatagram(target, false, query.data(), query.size());
      ++e.sent;
      e.nextSendMs += e.retryMs;
      // After a stall the missed queries are not sent in a burst. With a retry of 100 due at 1000
      // and the round at 1350, one query goes out and the next is due at 1450; at 1050 it stays
      // due at 1100.
      if (e.nextSendMs < nowMs) e.nextSendMs = nowMs + e.retryMs;
    }
    // nextSendMs less retryMs is the time of the last query, and the timeout counts from there.
    // Three queries 500 apart from 0 leave nextSendMs at 1500, so a timeout of 1000 ends it at
    // 2000. A timeout of 0xFFFFFFFF leaves the ending to a cancel.
    const bool ended = !endless && e.sent >= e.count && e.timeoutMs != 0xFFFFFFFF &&
                       nowMs >= e.nextSendMs - e.retryMs + e.timeoutMs;
    if (ended) {
      Event event;
      event.messageId = kPeerMsgAsyncOpComplete;
      event.handle = it->first;
      event.context = e.context;
      event.result = kPeerOk;
      Raise(std::move(event));
      it = enumerations_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sends_.begin(); it != sends_.end();) {
    // Taken beforehand so the loop survives if completing the send erases its entry.
    auto next = std::next(it);
    if (it->second.deadlineMs && nowMs >= it->second.deadlineMs) {
      it->second.result = kPeerErrorTimedOut;
      CompleteSend(it->first, it->second);
    }
    it = next;
  }
  if (role_ == Role::Joining && join_ && nowMs >= join_->deadlineMs) FailJoin(kPeerErrorTimedOut);
  for (auto it = links_.begin(); it != links_.end();) {
    auto next = std::next(it);
    // An incoming link that has not shown its purpose within the limit is dropped, so it cannot
    // occupy a place indefinitely.
    if (it->second.purpose == Purpose::Unknown && nowMs >= it->second.openedMs + kJoinTimeLimitMs)
      RefuseLink(it->first, kPeerErrorTimedOut);
    it = next;
  }
}

void PeerSessionCore::Service(u64 nowMs) {
  // Held through delivery too, so the handler is not called from two rounds at once. The mutex is
  // not recursive, so a handler must not call Service.
  std::lock_guard serviceGuard(serviceLock_);
  std::deque<Event> ready;
  Poll(nowMs, ready);
  DeliverAll(ready);
}

void PeerSessionCore::Poll(u64 nowMs, std::deque<Event>& ready) {
  std::lock_guard guard(lock_);
  if (closed_ || !initialized_) return;
  if (nowMs > nowMs_) nowMs_ = nowMs;
  // The link calls back into the PeerLinkEvents methods from here, with lock_ held.
  link_->Poll(nowMs_, *this);
  RunTimers(nowMs_);
  // Flushing after the timers lets replies and queries queued in this round leave with it.
  link_->Flush();
  // The caller must pass an empty queue, since its contents would be swapped into events_.
  ready.swap(events_);
}

void PeerSessionCore::DeliverAll(std::deque<Event>& ready) {
  for (Event& event : ready) {
    // Checked before each event, so a handler that closes the session hears nothing more from the
    // same batch.
    if (closed_) break;
    Deliver(event);
  }
}

// Each message is a local that may point into the event, so what it points to is good only during
// the handler's call, except for a receive buffer the handler keeps. The handler is called without
// lock_ taken here.
void PeerSessionCore::Deliver(Event& event) {
  switch (event.messageId) {
    case kPeerMsgAsyncOpComplete: {
      PeerAsyncOpComplete m{event.handle, event.context, event.result};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgConnectComplete: {
      PeerConnectComplete m{event.handle, event.context, event.result};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgCreatePlayer: {
      PeerCreatePlayer m{event.player, nullptr};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgDestroyPlayer: {
      PeerDestroyPlayer m{event.player, nullptr, event.reason};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgEnumHostsResponse: {
      const PeerAddress device;
      PeerEnumHostsResponse m{&event.sender, &device, &event.desc, event.milliseconds, event.context};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgHostMigrate: {
      PeerHostMigrate m{event.player};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kPeerMsgIndicateConnect: {
      PeerIndicateConnect m{&event.sender};
      // Admission waits for the handler's answer; lock_ is taken only afterwards, so other threads
      // can use the session while the game decides.
      const u32 answer = handler_(userContext_, event.messageId, &m);
      std::lock_guard guard(lock_);
      FinishAdmission(event.admitLink, answer);
      return;
    }
    case kPeerMsgReceive: {
      PeerHandle buffer = 0;
      {
        std::lock_guard guard(lock_);
        buffer = nextHandle_++;
      }
      // The frame must be at least kControlHeaderBytes long, or the size would wrap around. With n
      // bytes beyond the header, the game sees exactly n.
      PeerReceive m{event.player, nullptr, event.bytes.data() + kControlHeaderBytes,
                    u32(event.bytes.size() - kControlHeaderBytes), buffer};
      if (handler_(userContext_, event.messageId, &m) == kPeerPending) {
        std::lock_guard guard(lock_);
        // Moving the vector keeps its storage, so the pointer the handler already has stays valid
        // until ReturnBuffer or Close. If the session closed meanwhile, the bytes go with the
        // event.
        if (!closed_) held_[buffer] = std::move(event.bytes);
      }
      return;
    }
    case kPeerMsgSendComplete: {
      PeerSendComplete m{event.handle, event.context, event.result, event.milliseconds};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case peer_helpers::kVoiceFrameEvent: {
      // Voice frames bypass the handler. Holding voiceLock_ through the call keeps the sink in
      // place while it hears the frame, and without a sink the frame is dropped.
      std::lock_guard guard(voiceLock_);
      if (voiceSink_)
        voiceSink_->OnVoiceFrame(event.player, event.bytes.data() + kControlHeaderBytes,
                                 u32(event.bytes.size() - kControlHeaderBytes));
      return;
    }
  }
}

}  // namespace platform
