// The peer session's semantic core: the calls, the control messages on the links, the timers and
// the handler's events.
#include "platform/peer_session_core.h"

#include <algorithm>
#include <cstring>

#include "platform/diagnostics.h"

namespace platform {

namespace {
// Voice frames travel through the event queue beside the handler's messages, under an id the
// handler never sees.
constexpr u32 kVoiceFrameEvent = 0xFFFF7001;
}  // namespace

namespace {

// The hub's and ENet's round trip are both far below this; a service round waits at most this.
constexpr u32 kServiceWaitMs = 5;
constexpr u32 kReportedDrops = 20;

PeerAddress AddressOf(const LinkAddress& a, u16 port) {
  PeerAddress address;
  const std::string text = LinkAddress{a.ip, 0}.Text();
  const std::string dotted = text.substr(0, text.find(':'));
  address.hostname.assign(dotted.begin(), dotted.end());
  address.port = port;
  return address;
}

bool IsResultCode(u32 reason) { return (reason & 0x80000000u) != 0; }

// The player limit a description asks for: 0, or more than a session holds, asks for the most.
u32 MaxPlayersOf(const PeerApplicationDesc& desc) {
  return desc.maxPlayers == 0 || desc.maxPlayers > kPeerMaxPlayers ? kPeerMaxPlayers : desc.maxPlayers;
}

// Whether a description's name, published data and password fit what the wire carries.
bool FitsTheWire(const PeerApplicationDesc& desc) {
  return desc.sessionName.size() <= kPeerMaxNameUnits && desc.reservedData.size() <= kPeerMaxReservedBytes &&
         desc.password.View().size() <= kPeerMaxNameUnits;
}

// What a session's description on the wire says, into desc; the application and the player
// count travel beside it.
void TakeWireSession(const WireSession& wire, PeerApplicationDesc& desc) {
  desc.flags = wire.flags;
  desc.maxPlayers = wire.maxPlayers;
  desc.instance = wire.instance;
  desc.sessionName = wire.name;
  desc.reservedData = wire.reserved;
}

}  // namespace

PeerSessionCore::PeerSessionCore(std::unique_ptr<PeerLink> link)
    : link_(std::move(link)), random_(link_->RandomSeed()) {}

PeerSessionCore::~PeerSessionCore() {
  Close(0);
  // The link goes first: the hub then waits for a service round still running this session.
  link_.reset();
}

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
  core->serviceThreadId_ = CurrentThreadId();
  while (!core->stopService_) {
    std::deque<Event> ready;
    core->Poll(core->link_->NowMs(), ready);
    if (!ready.empty()) {
      {
        std::lock_guard guard(core->deliveryLock_);
        for (Event& event : ready) core->deliveryQueue_.push_back(std::move(event));
      }
      core->deliveryWake_.notify_one();
    }
    core->link_->Wait(kServiceWaitMs);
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
      ready.swap(core->deliveryQueue_);
    }
    std::lock_guard serviceGuard(core->serviceLock_);
    core->DeliverAll(ready);
  }
}

void PeerSessionCore::StopServiceThread() {
  stopService_ = true;
  link_->Wake();
  {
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

bool PeerSessionCore::OpenLink(u16 port) {
  if (link_->IsOpen()) return true;
  return link_->Open(port) == kPeerOk;
}

u32 PeerSessionCore::EnumHosts(const PeerApplicationDesc& desc, const PeerAddress* host,
                               const PeerAddress* device, u32 count, u32 retryIntervalMs,
                               u32 timeoutMs, void* context, PeerHandle* handle) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_) return kPeerErrorNotReady;
  Enumeration e;
  e.context = context;
  e.application = desc.application;
  if (host && !host->hostname.empty()) {
    const u32 port = host->port ? host->port : kPeerEnumerationPort;
    LinkAddress target;
    if (port > 0xFFFF || !link_->Resolve(host->hostname, u16(port), &target))
      return kPeerErrorInvalidParam;
    e.targets.push_back(target);
  } else {
    e.targets = link_->BroadcastAddresses();
  }
  if (!OpenLink(device ? u16(device->port) : 0)) return kPeerErrorAddressInUse;
  const PeerSpCaps caps;
  e.count = count ? count : caps.defaultEnumCount;
  e.retryMs = retryIntervalMs ? retryIntervalMs : caps.defaultEnumRetryIntervalMs;
  e.timeoutMs = timeoutMs ? timeoutMs : caps.defaultEnumTimeoutMs;
  e.tag = u32(random_.Next()) | 1;
  e.nextSendMs = Now();
  const PeerHandle h = nextHandle_++;
  enumerations_[h] = std::move(e);
  if (handle) *handle = h;
  RunTimers(Now());
  link_->Wake();
  return kPeerPending;
}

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

u32 PeerSessionCore::Host(const PeerApplicationDesc& desc, const PeerAddress& device) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_ || role_ != Role::Idle) return kPeerErrorNotReady;
  if (!FitsTheWire(desc) || device.port > 0xFFFF) return kPeerErrorInvalidParam;
  if (link_->IsOpen() && device.port && link_->PublicPort() != device.port) link_->Close(kLinkReasonLeaving);
  if (!OpenLink(u16(device.port))) return kPeerErrorAddressInUse;
  if (link_->OpenEnumeration() != kPeerOk)
    ReportProblem("peer session: the enumeration port %u is taken; hosts are found by address only",
                  kPeerEnumerationPort);
  session_ = PeerApplicationDesc{};
  session_.flags = desc.flags;
  session_.application = desc.application;
  session_.instance = NewInstance();
  session_.maxPlayers = MaxPlayersOf(desc);
  session_.sessionName = desc.sessionName;
  session_.reservedData = desc.reservedData;
  password_ = desc.password;
  if (!password_.Empty()) session_.flags |= kSessionRequirePassword;
  selfId_ = hostId_ = NewPlayerId();
  nextJoinOrder_ = 1;
  Player self;
  self.id = selfId_;
  self.name = localInfo_.name;
  self.listenPort = link_->PublicPort();
  self.local = true;
  self.created = true;
  players_.push_back(self);
  role_ = Role::Hosting;
  RaisePlayer(kPeerMsgCreatePlayer, selfId_);
  link_->Wake();
  return kPeerOk;
}

u32 PeerSessionCore::Connect(const PeerApplicationDesc& desc, const PeerAddress& host,
                             const PeerAddress* device, void* context, PeerHandle* handle) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_ || role_ != Role::Idle) return kPeerErrorNotReady;
  LinkAddress target;
  if (host.hostname.empty() || host.port == 0 || host.port > 0xFFFF ||
      desc.password.View().size() > kPeerMaxNameUnits ||
      !link_->Resolve(host.hostname, u16(host.port), &target))
    return kPeerErrorInvalidParam;
  if (!OpenLink(device ? u16(device->port) : 0)) return kPeerErrorAddressInUse;
  const LinkId link = link_->Connect(target, kLinkWordJoin);
  if (!link) return kPeerErrorNoHost;
  LinkRecord record;
  record.purpose = Purpose::ToHost;
  record.openedMs = Now();
  links_[link] = record;
  join_ = std::make_unique<Join>();
  join_->handle = nextHandle_++;
  join_->context = context;
  join_->hostLink = link;
  join_->deadlineMs = Now() + kJoinTimeLimitMs;
  join_->application = desc.application;
  join_->instance = desc.instance;
  join_->password = desc.password;
  session_ = PeerApplicationDesc{};
  session_.application = desc.application;
  role_ = Role::Joining;
  if (handle) *handle = join_->handle;
  link_->Flush();
  link_->Wake();
  return kPeerPending;
}

u32 PeerSessionCore::SendTo(PeerPlayerId target, const u8* data, u32 size, u32 timeoutMs,
                            void* context, PeerHandle* handle, u32 flags) {
  std::lock_guard guard(lock_);
  if (role_ != Role::Hosting && role_ != Role::Joined) return kPeerErrorNotReady;
  if (!data && size) return kPeerErrorInvalidParam;
  std::vector<const Player*> targets;
  bool toSelf = false;
  if (target == 0) {
    for (const Player& p : players_)
      if (p.created && !p.local) targets.push_back(&p);
    toSelf = !(flags & kSendNoLoopback);
  } else if (target == selfId_) {
    toSelf = true;
  } else {
    const Player* p = FindPlayer(target);
    if (!p || !p->created || !p->link) return kPeerErrorInvalidPlayer;
    targets.push_back(p);
  }
  const bool complete = !(flags & kSendNoComplete);
  const PeerHandle h = complete ? nextHandle_++ : 0;
  if (complete) {
    PendingSend& send = sends_[h];
    send.context = context;
    send.remaining = u32(targets.size()) + 1;  // the last one is this call's own, below
    send.startMs = Now();
    send.deadlineMs = timeoutMs ? Now() + timeoutMs : 0;
  }
  const LinkChannel channel = (flags & kSendGuaranteed) ? LinkChannel::Reliable
                              : (flags & kSendPriorityLow) ? LinkChannel::UnsequencedLow
                                                           : LinkChannel::UnsequencedHigh;
  std::vector<u8> frame = WriteDataFrame(data, size);
  for (const Player* p : targets) link_->Send(p->link, channel, frame.data(), frame.size(), h);
  if (toSelf) {
    Event event;
    event.messageId = kPeerMsgReceive;
    event.player = selfId_;
    event.bytes = std::move(frame);
    Raise(std::move(event));
  }
  if (complete) OnSendDone(h, true);
  if (handle) *handle = h;
  link_->Flush();
  return complete ? kPeerPending : kPeerOk;
}

u32 PeerSessionCore::GetConnectionInfo(PeerPlayerId player, PeerConnectionInfo* out) {
  std::lock_guard guard(lock_);
  if (!out) return kPeerErrorInvalidParam;
  const Player* p = FindPlayer(player);
  if (!p || p->local || !p->link || !p->created) return kPeerErrorInvalidPlayer;
  out->roundTripMs = link_->RoundTripMs(p->link);
  return kPeerOk;
}

u32 PeerSessionCore::GetApplicationDesc(PeerApplicationDesc* out) {
  std::lock_guard guard(lock_);
  if (!out) return kPeerErrorInvalidParam;
  if (role_ != Role::Hosting && role_ != Role::Joined) return kPeerErrorNotReady;
  *out = session_;
  out->currentPlayers = CurrentPlayerCount();
  return kPeerOk;
}

u32 PeerSessionCore::SetApplicationDesc(const PeerApplicationDesc& desc) {
  std::lock_guard guard(lock_);
  if (role_ != Role::Hosting) return kPeerErrorNotReady;
  const u32 maxPlayers = MaxPlayersOf(desc);
  if (!FitsTheWire(desc) || maxPlayers < CurrentPlayerCount()) return kPeerErrorInvalidParam;
  session_.flags = desc.flags;
  session_.maxPlayers = maxPlayers;
  session_.sessionName = desc.sessionName;
  session_.reservedData = desc.reservedData;
  if (desc.flags & kSessionRequirePassword) {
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
  if (!p || !p->created) return kPeerErrorInvalidPlayer;
  out->name = p->name;
  out->flags = (p->local ? kPlayerLocal : 0) | (p->id == hostId_ ? kPlayerHost : 0);
  return kPeerOk;
}

u32 PeerSessionCore::DestroyPeer(PeerPlayerId player) {
  std::lock_guard guard(lock_);
  if (role_ != Role::Hosting) return kPeerErrorNotReady;
  Player* p = FindPlayer(player);
  if (!p || p->local || !p->created) return kPeerErrorInvalidPlayer;
  const LinkId link = p->link;
  links_.erase(link);
  link_->Disconnect(link, kLinkReasonRemoved);
  p->link = 0;
  LosePlayer(player, kPlayerRemovedByHost);
  link_->Flush();
  return kPeerOk;
}

u32 PeerSessionCore::ReturnBuffer(PeerHandle buffer, u32 flags) {
  (void)flags;
  std::lock_guard guard(lock_);
  auto it = held_.find(buffer);
  if (it == held_.end()) return kPeerErrorInvalidHandle;
  held_.erase(it);
  return kPeerOk;
}

u32 PeerSessionCore::Close(u32 flags) {
  (void)flags;
  StopServiceThread();
  std::lock_guard guard(lock_);
  if (closed_) return kPeerOk;
  closed_ = true;
  link_->Close(kLinkReasonLeaving);
  held_.clear();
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

// --- players and state ---

u32 PeerSessionCore::NewPlayerId() {
  for (;;) {
    const u32 id = u32(random_.Next());
    if (id != 0 && !FindPlayer(id)) return id;
  }
}

PeerGuid PeerSessionCore::NewInstance() {
  PeerGuid guid;
  const u64 a = random_.Next(), b = random_.Next();
  std::memcpy(guid.bytes, &a, 8);
  std::memcpy(guid.bytes + 8, &b, 8);
  return guid;
}

PeerSessionCore::Player* PeerSessionCore::FindPlayer(u32 id) {
  if (id == 0) return nullptr;
  for (Player& p : players_)
    if (p.id == id) return &p;
  return nullptr;
}

PeerSessionCore::Player* PeerSessionCore::LocalPlayer() {
  for (Player& p : players_)
    if (p.local) return &p;
  return nullptr;
}

u32 PeerSessionCore::CurrentPlayerCount() const {
  u32 count = 0;
  for (const Player& p : players_) count += p.created ? 1 : 0;
  return count;
}

WireSession PeerSessionCore::SessionOnWire() const {
  WireSession s;
  s.flags = session_.flags;
  s.maxPlayers = session_.maxPlayers;
  s.instance = session_.instance;
  s.name = session_.sessionName;
  s.reserved = session_.reservedData;
  return s;
}

void PeerSessionCore::Raise(Event event) {
  events_.push_back(std::move(event));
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
  links_.erase(link);
  link_->Disconnect(link, reason);
}

void PeerSessionCore::CountBadControl(LinkId link, const char* what, ControlCheck check) {
  // A flood is counted in full but reported only at its start.
  if (++drops_.control > kReportedDrops) return;
  ReportProblem("peer session: dropped %s from %s: %s", what, link_->RemoteAddress(link).Text().c_str(),
                ControlCheckText(check));
}

// --- link events ---

void PeerSessionCore::OnLinkConnected(LinkId link, bool incoming, u32 word) {
  if (!incoming) {
    auto it = links_.find(link);
    if (it == links_.end()) return;
    LinkRecord& record = it->second;
    record.connected = true;
    if (record.purpose == Purpose::ToHost && join_) {
      JoinRequest request;
      request.application = join_->application;
      request.instance = join_->instance;
      request.listenPort = link_->PublicPort();
      request.name = localInfo_.name;
      request.password = join_->password;
      std::vector<u8> bytes = WriteJoinRequest(request);
      link_->Send(link, LinkChannel::Reliable, bytes.data(), bytes.size(), 0, true);
      explicit_bzero(bytes.data(), bytes.size());
      join_->password.Clear();
    } else if (record.purpose == Purpose::PeerOut) {
      const std::vector<u8> hello = WriteHello(selfId_, session_.instance);
      link_->Send(link, LinkChannel::Reliable, hello.data(), hello.size(), 0);
    }
    return;
  }
  u32 unknown = 0;
  for (const auto& [id, record] : links_) unknown += record.purpose == Purpose::Unknown ? 1 : 0;
  const bool wanted = (word == kLinkWordJoin && role_ == Role::Hosting) ||
                      (word == kLinkWordPeer && (role_ == Role::Hosting || role_ == Role::Joined));
  if (!wanted || unknown >= kMaxUnknownLinks) {
    link_->Disconnect(link, role_ == Role::Hosting ? kPeerErrorNotReady : kPeerErrorNoHost);
    return;
  }
  LinkRecord record;
  record.incoming = true;
  record.connected = true;
  record.openedMs = Now();
  links_[link] = record;
}

void PeerSessionCore::OnLinkReceived(LinkId link, LinkChannel channel, std::vector<u8> bytes) {
  auto it = links_.find(link);
  if (it == links_.end()) return;
  LinkRecord& record = it->second;
  ControlKind kind{};
  const ControlCheck check = ReadControlHeader(bytes.data(), bytes.size(), &kind);
  if (check != ControlCheck::Ok) {
    CountBadControl(link, "a message", check);
    if (record.purpose == Purpose::Unknown) RefuseLink(link, kLinkReasonRefused);
    return;
  }
  // Only the game's bytes and voice may come unsequenced; control messages keep their order.
  if (channel != LinkChannel::Reliable && kind != ControlKind::Data && kind != ControlKind::Voice) {
    CountBadControl(link, "an unsequenced control message", ControlCheck::BadKind);
    return;
  }
  switch (record.purpose) {
    case Purpose::Unknown:
      if (kind == ControlKind::JoinRequest && role_ == Role::Hosting) {
        HandleJoinRequest(link, record, bytes);
      } else if (kind == ControlKind::Hello && record.playerId == 0) {
        HandleHello(link, record, bytes);
      } else {
        CountBadControl(link, "a first message", ControlCheck::BadKind);
        RefuseLink(link, kLinkReasonRefused);
      }
      return;
    case Purpose::Admitting:
      CountBadControl(link, "a message before admission", ControlCheck::BadKind);
      return;
    case Purpose::ToHost:
      if (kind == ControlKind::Welcome && role_ == Role::Joining) {
        HandleWelcome(link, bytes);
      } else {
        CountBadControl(link, "a message before the welcome", ControlCheck::BadKind);
      }
      return;
    case Purpose::PeerOut:
      if (kind == ControlKind::HelloAck) {
        u32 id = 0;
        const ControlCheck c = ReadPlayerId(bytes.data(), bytes.size(), ControlKind::HelloAck, &id);
        if (c != ControlCheck::Ok || id != record.playerId) {
          CountBadControl(link, "a hello answer", c == ControlCheck::Ok ? ControlCheck::BadValue : c);
          return;
        }
        record.purpose = Purpose::Player;
        if (Player* p = FindPlayer(id)) p->link = link;
        CheckJoinLinks();
      } else {
        CountBadControl(link, "a message before the hello answer", ControlCheck::BadKind);
      }
      return;
    case Purpose::Player:
      if (kind == ControlKind::Data || kind == ControlKind::Voice) {
        HandleData(link, record, bytes, kind);
      } else if (record.playerId == hostId_ && (role_ == Role::Joined || role_ == Role::Joining)) {
        HandleFromHost(link, kind, bytes);
      } else {
        CountBadControl(link, "a control message from a player", ControlCheck::BadKind);
      }
      return;
  }
}

void PeerSessionCore::HandleJoinRequest(LinkId link, LinkRecord& record, std::vector<u8>& bytes) {
  JoinRequest request;
  const ControlCheck check = ReadJoinRequest(bytes.data(), bytes.size(), &request);
  explicit_bzero(bytes.data(), bytes.size());
  if (check != ControlCheck::Ok) {
    CountBadControl(link, "a join request", check);
    RefuseLink(link, kLinkReasonRefused);
    return;
  }
  u32 refusal = kPeerOk;
  if (!(request.application == session_.application)) {
    refusal = kPeerErrorInvalidApplication;
  } else if (!request.instance.IsNull() && !(request.instance == session_.instance)) {
    refusal = kPeerErrorInvalidParam;
  } else if (CurrentPlayerCount() >= session_.maxPlayers) {
    refusal = kPeerErrorSessionFull;
  } else if (!password_.Empty() && !PasswordsMatch(request.password.View(), password_.View())) {
    refusal = kPeerInvalidPassword;
  }
  if (refusal != kPeerOk) {
    ++drops_.admissions;
    RefuseLink(link, refusal);
    return;
  }
  record.purpose = Purpose::Admitting;
  record.joinName = request.name;
  record.joinListenPort = request.listenPort;
  Event event;
  event.messageId = kPeerMsgIndicateConnect;
  event.sender = AddressOf(link_->RemoteAddress(link), request.listenPort);
  event.admitLink = link;
  Raise(std::move(event));
}

void PeerSessionCore::FinishAdmission(LinkId link, u32 answer) {
  auto it = links_.find(link);
  if (it == links_.end() || it->second.purpose != Purpose::Admitting || role_ != Role::Hosting) return;
  LinkRecord& record = it->second;
  if (answer != kPeerOk || CurrentPlayerCount() >= session_.maxPlayers) {
    ++drops_.admissions;
    RefuseLink(link, answer != kPeerOk ? kPeerErrorHostRejected : kPeerErrorSessionFull);
    link_->Flush();
    return;
  }
  Player joiner;
  joiner.id = NewPlayerId();
  joiner.name = record.joinName;
  joiner.address = link_->RemoteAddress(link);
  joiner.listenPort = record.joinListenPort;
  joiner.joinOrder = nextJoinOrder_++;
  joiner.link = link;
  joiner.created = true;
  record.purpose = Purpose::Player;
  record.playerId = joiner.id;
  record.joinName.clear();
  WirePlayer announced{joiner.id, joiner.address, joiner.listenPort, joiner.joinOrder, joiner.name};
  const std::vector<u8> added = WritePlayerAdded(announced);
  Welcome welcome;
  welcome.yourId = joiner.id;
  welcome.hostId = selfId_;
  welcome.session = SessionOnWire();
  for (const Player& p : players_) {
    if (!p.created) continue;
    welcome.players.push_back({p.id, p.address, p.listenPort, p.joinOrder, p.name});
    if (p.link) link_->Send(p.link, LinkChannel::Reliable, added.data(), added.size(), 0);
  }
  welcome.players.push_back(announced);
  const std::vector<u8> bytes = WriteWelcome(welcome);
  link_->Send(link, LinkChannel::Reliable, bytes.data(), bytes.size(), 0);
  players_.push_back(joiner);
  RaisePlayer(kPeerMsgCreatePlayer, joiner.id);
  link_->Flush();
}

void PeerSessionCore::HandleWelcome(LinkId link, const std::vector<u8>& bytes) {
  Welcome welcome;
  const ControlCheck check = ReadWelcome(bytes.data(), bytes.size(), &welcome);
  if (check != ControlCheck::Ok) {
    CountBadControl(link, "a welcome", check);
    FailJoin(kPeerErrorConnectionLost);
    return;
  }
  selfId_ = welcome.yourId;
  hostId_ = welcome.hostId;
  TakeWireSession(welcome.session, session_);
  players_.clear();
  for (const WirePlayer& w : welcome.players) {
    Player p;
    p.id = w.id;
    p.name = w.name;
    p.address = w.address;
    p.listenPort = w.listenPort;
    p.joinOrder = w.joinOrder;
    if (w.id == selfId_) {
      p.local = true;
      p.name = localInfo_.name;
    } else if (w.id == hostId_) {
      // The host cannot know the address the joiner reaches it at; the link can.
      p.address = link_->RemoteAddress(link);
      p.link = link;
    } else {
      // A player on the host's own machine is known to the host by a loopback address, which
      // from elsewhere means the joiner itself: it is reached at the host's address instead.
      u32 ip = w.address.ip;
      const u32 hostIp = link_->RemoteAddress(link).ip;
      if ((ip >> 24) == 127 && (hostIp >> 24) != 127) ip = hostIp;
      const LinkId out = link_->Connect({ip, w.listenPort}, kLinkWordPeer);
      if (!out) {
        FailJoin(kPeerErrorConnectionLost);
        return;
      }
      LinkRecord record;
      record.purpose = Purpose::PeerOut;
      record.playerId = w.id;
      record.openedMs = Now();
      links_[out] = record;
    }
    players_.push_back(std::move(p));
  }
  std::sort(players_.begin(), players_.end(),
            [](const Player& a, const Player& b) { return a.joinOrder < b.joinOrder; });
  links_[link].purpose = Purpose::Player;
  links_[link].playerId = hostId_;
  // A listed player that vanished is reached by nobody; the host removes it once its link has
  // been silent for the link's limit, and the join waits for that word.
  join_->deadlineMs = std::max(join_->deadlineMs, Now() + kLinkSilenceLimitMs + kJoinTimeLimitMs);
  CheckJoinLinks();
  link_->Flush();
}

void PeerSessionCore::CheckJoinLinks() {
  if (role_ != Role::Joining || selfId_ == 0) return;
  for (const Player& p : players_)
    if (!p.local && !p.link) return;
  // Itself first, then the host, then the others in join order.
  role_ = Role::Joined;
  RaisePlayer(kPeerMsgCreatePlayer, selfId_);
  if (Player* self = LocalPlayer()) self->created = true;
  RaisePlayer(kPeerMsgCreatePlayer, hostId_);
  if (Player* host = FindPlayer(hostId_)) host->created = true;
  for (Player& p : players_) {
    if (p.created) continue;
    p.created = true;
    RaisePlayer(kPeerMsgCreatePlayer, p.id);
  }
  EndJoin(kPeerOk);
}

void PeerSessionCore::EndJoin(u32 result) {
  Event event;
  event.messageId = kPeerMsgConnectComplete;
  event.handle = join_->handle;
  event.context = join_->context;
  event.result = result;
  Raise(std::move(event));
  join_.reset();
}

void PeerSessionCore::HandleHello(LinkId link, LinkRecord& record, const std::vector<u8>& bytes) {
  u32 id = 0;
  PeerGuid instance;
  const ControlCheck check = ReadHello(bytes.data(), bytes.size(), &id, &instance);
  if (check != ControlCheck::Ok || !(instance == session_.instance) || id == selfId_) {
    CountBadControl(link, "a hello", check == ControlCheck::Ok ? ControlCheck::BadValue : check);
    RefuseLink(link, kLinkReasonRefused);
    return;
  }
  record.playerId = id;
  // The host's announcement may still be on its way; the hello waits for it.
  TryBindHello(link, record);
}

bool PeerSessionCore::TryBindHello(LinkId link, LinkRecord& record) {
  Player* p = FindPlayer(record.playerId);
  if (!p) return false;
  if (p->created || p->link || p->local || !(p->address == link_->RemoteAddress(link))) {
    CountBadControl(link, "a hello from an unannounced address", ControlCheck::BadValue);
    RefuseLink(link, kLinkReasonRefused);
    return false;
  }
  p->link = link;
  p->created = true;
  record.purpose = Purpose::Player;
  const std::vector<u8> ack = WritePlayerId(ControlKind::HelloAck, selfId_);
  link_->Send(link, LinkChannel::Reliable, ack.data(), ack.size(), 0);
  RaisePlayer(kPeerMsgCreatePlayer, p->id);
  return true;
}

void PeerSessionCore::HandleFromHost(LinkId link, ControlKind kind, const std::vector<u8>& bytes) {
  if (kind == ControlKind::PlayerAdded) {
    WirePlayer w;
    ControlCheck check = ReadPlayerAdded(bytes.data(), bytes.size(), &w);
    if (check == ControlCheck::Ok && (FindPlayer(w.id) || players_.size() >= kPeerMaxPlayers))
      check = ControlCheck::BadValue;
    if (check != ControlCheck::Ok) {
      CountBadControl(link, "a player announcement", check);
      return;
    }
    Player p;
    p.id = w.id;
    p.name = w.name;
    p.address = w.address;
    p.listenPort = w.listenPort;
    p.joinOrder = w.joinOrder;
    players_.push_back(std::move(p));
    for (auto& [other, record] : links_) {
      if (record.purpose == Purpose::Unknown && record.playerId == w.id) {
        TryBindHello(other, record);
        break;
      }
    }
    return;
  }
  if (kind == ControlKind::PlayerRemoved) {
    u32 id = 0;
    const ControlCheck check = ReadPlayerId(bytes.data(), bytes.size(), ControlKind::PlayerRemoved, &id);
    Player* p = check == ControlCheck::Ok ? FindPlayer(id) : nullptr;
    if (!p || p->local || id == hostId_) {
      CountBadControl(link, "a player removal", check == ControlCheck::Ok ? ControlCheck::BadValue : check);
      return;
    }
    if (p->link) {
      links_.erase(p->link);
      link_->Disconnect(p->link, kLinkReasonLeaving);
      p->link = 0;
    }
    // A joiner may still be knocking at the removed player's door.
    for (auto it = links_.begin(); it != links_.end();) {
      if (it->second.purpose == Purpose::PeerOut && it->second.playerId == id) {
        link_->Disconnect(it->first, kLinkReasonLeaving);
        it = links_.erase(it);
      } else {
        ++it;
      }
    }
    LosePlayer(id, kPlayerLeftNormally);
    CheckJoinLinks();
    return;
  }
  if (kind == ControlKind::SessionChanged) {
    WireSession s;
    const ControlCheck check = ReadSessionChanged(bytes.data(), bytes.size(), &s);
    if (check != ControlCheck::Ok) {
      CountBadControl(link, "a session change", check);
      return;
    }
    session_.flags = s.flags;
    session_.maxPlayers = s.maxPlayers;
    session_.sessionName = s.name;
    session_.reservedData = s.reserved;
    return;
  }
  CountBadControl(link, "a message from the host", ControlCheck::BadKind);
}

void PeerSessionCore::HandleData(LinkId link, LinkRecord& record, std::vector<u8>& bytes, ControlKind kind) {
  (void)link;
  const Player* p = FindPlayer(record.playerId);
  if (!p || !p->created) return;
  if (kind == ControlKind::Voice && bytes.size() > kControlHeaderBytes + kPeerMaxVoiceFrameBytes) return;
  Event event;
  event.messageId = kind == ControlKind::Voice ? kVoiceFrameEvent : kPeerMsgReceive;
  event.player = p->id;
  event.bytes = std::move(bytes);
  Raise(std::move(event));
}

void PeerSessionCore::FailJoin(u32 result) {
  if (role_ != Role::Joining || !join_) return;
  for (auto& [id, record] : links_) link_->Disconnect(id, kLinkReasonLeaving);
  links_.clear();
  players_.clear();
  EndJoin(result);
  selfId_ = hostId_ = 0;
  role_ = Role::Idle;
  link_->Flush();
}

void PeerSessionCore::OnLinkDisconnected(LinkId link, bool timedOut, u32 reason) {
  auto it = links_.find(link);
  if (it == links_.end()) return;
  const LinkRecord record = it->second;
  links_.erase(it);
  // A player the joiner cannot reach while the host stays may have vanished: the host's word
  // on it decides, before the join's deadline.
  const bool hostStays = selfId_ != 0 && FindPlayer(hostId_) && FindPlayer(hostId_)->link;
  if (role_ == Role::Joining && record.purpose == Purpose::PeerOut && hostStays) return;
  if (role_ == Role::Joining && (record.purpose == Purpose::ToHost || record.purpose == Purpose::PeerOut ||
                                 record.playerId == hostId_)) {
    // A host that removes a joiner before it is in (a running game admits nobody) refused it.
    FailJoin(timedOut                        ? kPeerErrorTimedOut
             : reason == kLinkReasonRemoved ? kPeerErrorHostRejected
             : IsResultCode(reason)         ? reason
                                            : kPeerErrorConnectionLost);
    return;
  }
  if (record.purpose != Purpose::Player) return;
  Player* p = FindPlayer(record.playerId);
  if (!p || p->link != link) return;
  p->link = 0;
  if (role_ == Role::Joined && p->id == hostId_ && reason == kLinkReasonRemoved && !timedOut) {
    EndSession(kPlayerRemovedByHost);
    return;
  }
  LosePlayer(p->id, timedOut ? kPlayerConnectionLost : kPlayerLeftNormally);
}

void PeerSessionCore::LosePlayer(u32 id, u32 reason) {
  auto it = std::find_if(players_.begin(), players_.end(), [id](const Player& p) { return p.id == id; });
  if (it == players_.end()) return;
  const bool created = it->created;
  players_.erase(it);
  if (created) RaisePlayer(kPeerMsgDestroyPlayer, id, reason);
  if (role_ == Role::Hosting) {
    const std::vector<u8> removed = WritePlayerId(ControlKind::PlayerRemoved, id);
    for (const Player& p : players_)
      if (p.link && p.created) link_->Send(p.link, LinkChannel::Reliable, removed.data(), removed.size(), 0);
  } else if (role_ == Role::Joined && id == hostId_) {
    MigrateHost();
  }
}

void PeerSessionCore::MigrateHost() {
  // Players announced but never linked were joining through the host that went.
  players_.erase(std::remove_if(players_.begin(), players_.end(), [](const Player& p) { return !p.created; }),
                 players_.end());
  const Player* next = nullptr;
  for (const Player& p : players_)
    if (!next || p.joinOrder < next->joinOrder) next = &p;
  if (!next) return;
  hostId_ = next->id;
  Event event;
  event.messageId = kPeerMsgHostMigrate;
  event.player = hostId_;
  Raise(std::move(event));
  if (hostId_ != selfId_) return;
  role_ = Role::Hosting;
  u32 lastOrder = 0;
  for (const Player& p : players_) lastOrder = std::max(lastOrder, p.joinOrder);
  nextJoinOrder_ = lastOrder + 1;
  if (link_->OpenEnumeration() != kPeerOk)
    ReportProblem("peer session: the enumeration port %u is taken; hosts are found by address only",
                  kPeerEnumerationPort);
}

void PeerSessionCore::EndSession(u32 reason) {
  for (auto& [id, record] : links_) link_->Disconnect(id, kLinkReasonLeaving);
  links_.clear();
  for (const Player& p : players_)
    if (p.created && !p.local) RaisePlayer(kPeerMsgDestroyPlayer, p.id, reason);
  if (Player* self = LocalPlayer(); self && self->created) RaisePlayer(kPeerMsgDestroyPlayer, self->id, reason);
  players_.clear();
  link_->CloseEnumeration();
  role_ = Role::Ended;
  link_->Flush();
}

void PeerSessionCore::OnSendDone(u64 token, bool delivered) {
  auto it = sends_.find(PeerHandle(token));
  if (it == sends_.end()) return;  // timed out already
  PendingSend& send = it->second;
  if (!delivered) send.result = kPeerErrorConnectionLost;
  if (--send.remaining == 0) CompleteSend(it->first, send);
}

void PeerSessionCore::CompleteSend(PeerHandle handle, PendingSend& send) {
  Event event;
  event.messageId = kPeerMsgSendComplete;
  event.handle = handle;
  event.context = send.context;
  event.result = send.result;
  event.milliseconds = u32(Now() - send.startMs);
  sends_.erase(handle);
  Raise(std::move(event));
}

// --- enumeration ---

void PeerSessionCore::OnDatagram(const LinkAddress& from, bool onEnumerationPort, std::vector<u8> bytes) {
  ControlKind kind{};
  ControlCheck check = ReadControlHeader(bytes.data(), bytes.size(), &kind);
  if (check == ControlCheck::Ok && kind == ControlKind::EnumQuery) {
    EnumQuery query;
    check = ReadEnumQuery(bytes.data(), bytes.size(), &query);
    if (check == ControlCheck::Ok) {
      AnswerQuery(from, onEnumerationPort, query);
      return;
    }
  } else if (check == ControlCheck::Ok && kind == ControlKind::EnumAnswer) {
    EnumAnswer answer;
    check = ReadEnumAnswer(bytes.data(), bytes.size(), &answer);
    if (check == ControlCheck::Ok) {
      TakeAnswer(from, answer);
      return;
    }
  } else if (check == ControlCheck::Ok) {
    check = ControlCheck::BadKind;
  }
  ++drops_.datagrams;
  (void)check;
}

void PeerSessionCore::AnswerQuery(const LinkAddress& from, bool onEnumerationPort, const EnumQuery& query) {
  if (role_ != Role::Hosting || !(query.application == session_.application)) return;
  EnumAnswer answer;
  answer.tag = query.tag;
  answer.stamp = query.stamp;
  answer.application = session_.application;
  answer.gamePort = link_->PublicPort();
  answer.currentPlayers = CurrentPlayerCount();
  answer.session = SessionOnWire();
  const std::vector<u8> bytes = WriteEnumAnswer(answer);
  link_->SendDatagram(from, onEnumerationPort, bytes.data(), bytes.size());
}

void PeerSessionCore::TakeAnswer(const LinkAddress& from, const EnumAnswer& answer) {
  for (const auto& [handle, e] : enumerations_) {
    if (e.tag != answer.tag || !(e.application == answer.application)) continue;
    Event event;
    event.messageId = kPeerMsgEnumHostsResponse;
    event.context = e.context;
    event.sender = AddressOf(from, answer.gamePort);
    TakeWireSession(answer.session, event.desc);
    event.desc.application = answer.application;
    event.desc.currentPlayers = answer.currentPlayers;
    event.milliseconds = u32(Now()) - answer.stamp;
    Raise(std::move(event));
    return;
  }
  ++drops_.datagrams;  // no query of ours is waiting for it
}

// --- timers and delivery ---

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
      if (e.nextSendMs < nowMs) e.nextSendMs = nowMs + e.retryMs;
    }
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
    if (it->second.purpose == Purpose::Unknown && nowMs >= it->second.openedMs + kJoinTimeLimitMs)
      RefuseLink(it->first, kPeerErrorTimedOut);
    it = next;
  }
}

void PeerSessionCore::Service(u64 nowMs) {
  std::lock_guard serviceGuard(serviceLock_);
  std::deque<Event> ready;
  Poll(nowMs, ready);
  DeliverAll(ready);
}

void PeerSessionCore::Poll(u64 nowMs, std::deque<Event>& ready) {
  std::lock_guard guard(lock_);
  if (closed_ || !initialized_) return;
  if (nowMs > nowMs_) nowMs_ = nowMs;
  link_->Poll(nowMs_, *this);
  RunTimers(nowMs_);
  link_->Flush();
  ready.swap(events_);
}

void PeerSessionCore::DeliverAll(std::deque<Event>& ready) {
  for (Event& event : ready) {
    if (closed_) break;
    Deliver(event);
  }
}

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
      PeerReceive m{event.player, nullptr, event.bytes.data() + kControlHeaderBytes,
                    u32(event.bytes.size() - kControlHeaderBytes), buffer};
      if (handler_(userContext_, event.messageId, &m) == kPeerPending) {
        std::lock_guard guard(lock_);
        if (!closed_) held_[buffer] = std::move(event.bytes);
      }
      return;
    }
    case kPeerMsgSendComplete: {
      PeerSendComplete m{event.handle, event.context, event.result, event.milliseconds};
      handler_(userContext_, event.messageId, &m);
      return;
    }
    case kVoiceFrameEvent: {
      std::lock_guard guard(voiceLock_);
      if (voiceSink_)
        voiceSink_->OnVoiceFrame(event.player, event.bytes.data() + kControlHeaderBytes,
                                 u32(event.bytes.size() - kControlHeaderBytes));
      return;
    }
  }
}

void PeerSessionCore::SetVoiceSink(PeerVoiceSink* sink) {
  std::lock_guard guard(voiceLock_);
  voiceSink_ = sink;
}

u32 PeerSessionCore::SendVoice(PeerPlayerId target, const u8* data, u32 size) {
  std::lock_guard guard(lock_);
  if (closed_ || (role_ != Role::Hosting && role_ != Role::Joined)) return kPeerErrorNotReady;
  if ((!data && size) || size > kPeerMaxVoiceFrameBytes) return kPeerErrorInvalidParam;
  std::vector<const Player*> targets;
  if (target == 0) {
    for (const Player& p : players_)
      if (p.created && !p.local && p.link) targets.push_back(&p);
  } else {
    const Player* p = FindPlayer(target);
    if (!p || !p->created || p->local || !p->link) return kPeerErrorInvalidPlayer;
    targets.push_back(p);
  }
  const std::vector<u8> frame = WriteDataFrame(data, size, ControlKind::Voice);
  for (const Player* p : targets) link_->Send(p->link, LinkChannel::UnsequencedLow, frame.data(), frame.size(), 0);
  link_->Flush();
  return kPeerOk;
}

}  // namespace platform
