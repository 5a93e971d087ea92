// How a peer enters a session: hosting and connecting, the links' first messages, the join
// request and the host's answer, the welcome and the hellos between the players.
#include "platform/peer_session_core.h"

#include <algorithm>
#include <string.h>

#include "platform/diagnostics.h"
#include "platform/peer_session_helpers.h"

namespace platform {

// Nothing of the session is set until the link is open on the wanted port, so a refused call
// leaves the role Idle and Host or Connect may be tried again.
u32 PeerSessionCore::Host(const PeerApplicationDesc& desc, const PeerAddress& device) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_ || role_ != Role::Idle) return kPeerErrorNotReady;
  if (!peer_helpers::FitsTheWire(desc) || device.port > 0xFFFF) return kPeerErrorInvalidParam;
  // An open link stays when the device names no port or the port it already has; on any other port
  // it is closed first, so that the session is reached where the caller asked.
  if (link_->IsOpen() && device.port && link_->PublicPort() != device.port) link_->Close(kLinkReasonLeaving);
  if (!OpenLink(u16(device.port))) return kPeerErrorAddressInUse;
  if (link_->OpenEnumeration() != kPeerOk)
    ReportProblem("peer session: the enumeration port %u is taken; hosts are found by address only",
                  kPeerEnumerationPort);
  // The description is built field by field rather than copied whole, which keeps the password out
  // of session_; it lives in password_ alone, where HandleJoinRequest compares it.
  session_ = PeerApplicationDesc{};
  session_.flags = desc.flags;
  session_.application = desc.application;
  session_.instance = NewInstance();
  session_.maxPlayers = peer_helpers::MaxPlayersOf(desc);
  session_.sessionName = desc.sessionName;
  session_.reservedData = desc.reservedData;
  password_ = desc.password;
  // The flag follows from the password itself, so a caller that gives one need not set it.
  if (!password_.Empty()) session_.flags |= kSessionRequirePassword;
  // The host is a player like the others, and equal ids mark it as the one in charge.
  selfId_ = hostId_ = NewPlayerId();
  // The host's own record takes no number from this counter; the first joiner gets 1, the second
  // 2.
  nextJoinOrder_ = 1;
  Player self;
  self.id = selfId_;
  self.name = localInfo_.name;
  // The port really bound, which differs from device.port when that was 0.
  self.listenPort = link_->PublicPort();
  self.local = true;
  self.created = true;
  players_.push_back(self);
  role_ = Role::Hosting;
  RaisePlayer(kPeerMsgCreatePlayer, selfId_);
  link_->Wake();
  return kPeerOk;
}

// Starts a join and returns at once. The rest is driven by the link: OnLinkConnected sends the
// request, HandleWelcome dials the listed players, CheckJoinLinks ends it with success and
// FailJoin with an error.
u32 PeerSessionCore::Connect(const PeerApplicationDesc& desc, const PeerAddress& host,
                             const PeerAddress* device, void* context, PeerHandle* handle) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_ || role_ != Role::Idle) return kPeerErrorNotReady;
  LinkAddress target;
  // Resolve stands last, so a name is looked up only once the port and the password length have
  // passed.
  if (host.hostname.empty() || host.port == 0 || host.port > 0xFFFF ||
      desc.password.View().size() > kPeerMaxNameUnits ||
      !link_->Resolve(host.hostname, u16(host.port), &target))
    return kPeerErrorInvalidParam;
  if (!OpenLink(device ? u16(device->port) : 0)) return kPeerErrorAddressInUse;
  // The word tells the host's OnLinkConnected what the link is for before any message arrives.
  const LinkId link = link_->Connect(target, kLinkWordJoin);
  if (!link) return kPeerErrorNoHost;
  // The record has to be in links_ before the connection is reported, because OnLinkConnected
  // ignores an outgoing link it does not find there.
  LinkRecord record;
  record.purpose = Purpose::ToHost;
  record.openedMs = Now();
  links_[link] = record;
  // The caller's arguments are copied because the request is written later, when the link is up.
  // From here to EndJoin, role Joining and a non-null join_ go together.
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

// An outgoing link speaks first, with a join request to the host or a hello to a player. An
// incoming one is only recorded, and its first message decides what it becomes.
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
      // The serialized request holds the password too, so these bytes are zeroed along with the
      // copy in join_, which has no use once the request is sent.
      explicit_bzero(bytes.data(), bytes.size());
      join_->password.Clear();
    } else if (record.purpose == Purpose::PeerOut) {
      // The instance lets the receiver turn away a hello meant for another session.
      const std::vector<u8> hello = WriteHello(selfId_, session_.instance);
      link_->Send(link, LinkChannel::Reliable, hello.data(), hello.size(), 0);
    }
    return;
  }
  // Links that have not yet identified themselves are capped, so remotes that connect and stay
  // silent cannot grow links_ without bound. Admitting and Player links do not count.
  u32 unknown = 0;
  for (const auto& [id, record] : links_) unknown += record.purpose == Purpose::Unknown ? 1 : 0;
  // Joiners are taken by the host alone; links between players are taken by the host and by peers
  // whose own join is complete.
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

// Each link is a small state machine, and its purpose decides which kinds are accepted. A message
// out of place is counted and dropped; it costs the link itself only while the purpose is still
// Unknown.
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
        // playerId stays 0 until a hello has been read, so a second hello on a link whose first
        // still waits for its announcement falls to the refusal below.
        HandleHello(link, record, bytes);
      } else {
        CountBadControl(link, "a first message", ControlCheck::BadKind);
        RefuseLink(link, kLinkReasonRefused);
      }
      return;
    case Purpose::Admitting:
      // The handler's answer is still due; the link is kept and FinishAdmission settles it.
      CountBadControl(link, "a message before admission", ControlCheck::BadKind);
      return;
    case Purpose::ToHost:
      if (kind == ControlKind::Welcome && role_ == Role::Joining) {
        // A failed welcome clears links_ through FailJoin, so record must not be touched after
        // this call.
        HandleWelcome(link, bytes);
      } else {
        CountBadControl(link, "a message before the welcome", ControlCheck::BadKind);
      }
      return;
    case Purpose::PeerOut:
      if (kind == ControlKind::HelloAck) {
        u32 id = 0;
        const ControlCheck c = ReadPlayerId(bytes.data(), bytes.size(), ControlKind::HelloAck, &id);
        // The answering player must be the one the welcome listed for this link; otherwise the
        // link stays PeerOut and the join goes on waiting.
        if (c != ControlCheck::Ok || id != record.playerId) {
          CountBadControl(link, "a hello answer", c == ControlCheck::Ok ? ControlCheck::BadValue : c);
          return;
        }
        record.purpose = Purpose::Player;
        if (Player* p = FindPlayer(id)) p->link = link;
        // This may have been the last missing link, in which case the join completes here.
        CheckJoinLinks();
      } else {
        CountBadControl(link, "a message before the hello answer", ControlCheck::BadKind);
      }
      return;
    case Purpose::Player:
      if (kind == ControlKind::Data || kind == ControlKind::Voice) {
        HandleData(link, record, bytes, kind);
      } else if (record.playerId == hostId_ && (role_ == Role::Joined || role_ == Role::Joining)) {
        // Accepted while still Joining as well: the host may add or remove players while the links
        // to the others are being made.
        HandleFromHost(link, kind, bytes);
      } else {
        CountBadControl(link, "a control message from a player", ControlCheck::BadKind);
      }
      return;
  }
}

// Makes the session's own checks, then leaves the decision to the handler; no player exists until
// FinishAdmission has the answer.
void PeerSessionCore::HandleJoinRequest(LinkId link, LinkRecord& record, std::vector<u8>& bytes) {
  JoinRequest request;
  const ControlCheck check = ReadJoinRequest(bytes.data(), bytes.size(), &request);
  // Zeroed before the result is looked at, so a malformed request that carried a password is wiped
  // too.
  explicit_bzero(bytes.data(), bytes.size());
  if (check != ControlCheck::Ok) {
    CountBadControl(link, "a join request", check);
    RefuseLink(link, kLinkReasonRefused);
    return;
  }
  // The first failing check names the refusal: a joiner with a wrong password at a full session is
  // told it is full. A null instance accepts whichever session the host runs.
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
  // Name and port are kept in the record because the request is gone by the time the answer comes.
  record.purpose = Purpose::Admitting;
  record.joinName = request.name;
  record.joinListenPort = request.listenPort;
  Event event;
  event.messageId = kPeerMsgIndicateConnect;
  event.sender = peer_helpers::AddressOf(link_->RemoteAddress(link), request.listenPort);
  event.admitLink = link;
  Raise(std::move(event));
}

// The link may have gone or the role changed while the handler was deciding, so both are looked up
// afresh.
void PeerSessionCore::FinishAdmission(LinkId link, u32 answer) {
  auto it = links_.find(link);
  if (it == links_.end() || it->second.purpose != Purpose::Admitting || role_ != Role::Hosting) return;
  LinkRecord& record = it->second;
  // Room is checked again because a request under decision reserves none. With maxPlayers 4 and 3
  // players, two requests can both pass HandleJoinRequest; the first admitted makes 4 and the
  // second is refused as full.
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
  // One pass fills the welcome with the present players and announces the joiner to those with a
  // link. The joiner is not in players_ yet, so it is not sent its own announcement.
  for (const Player& p : players_) {
    if (!p.created) continue;
    welcome.players.push_back({p.id, p.address, p.listenPort, p.joinOrder, p.name});
    if (p.link) link_->Send(p.link, LinkChannel::Reliable, added.data(), added.size(), 0);
  }
  // The joiner's own entry is needed: HandleWelcome finds it by yourId and makes it the local
  // player.
  welcome.players.push_back(announced);
  const std::vector<u8> bytes = WriteWelcome(welcome);
  link_->Send(link, LinkChannel::Reliable, bytes.data(), bytes.size(), 0);
  players_.push_back(joiner);
  RaisePlayer(kPeerMsgCreatePlayer, joiner.id);
  link_->Flush();
}

// Turns the host's list into players_ and dials everyone on it but the host, whose link exists
// already, and the joiner itself.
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
  peer_helpers::TakeWireSession(welcome.session, session_);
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
      // When the host is itself reached by loopback, all of them share one machine and the listed
      // address is right as it stands.
      if ((ip >> 24) == 127 && (hostIp >> 24) != 127) ip = hostIp;
      const LinkId out = link_->Connect({ip, w.listenPort}, kLinkWordPeer);
      if (!out) {
        // One player out of reach fails the whole join, since CheckJoinLinks wants them all. The
        // return must follow at once: FailJoin has emptied links_ and players_ and released join_.
        FailJoin(kPeerErrorConnectionLost);
        return;
      }
      LinkRecord record;
      record.purpose = Purpose::PeerOut;
      // The id this link has to answer with in its HelloAck.
      record.playerId = w.id;
      record.openedMs = Now();
      links_[out] = record;
    }
    players_.push_back(std::move(p));
  }
  // CheckJoinLinks announces the players in the order they stand here.
  std::sort(players_.begin(), players_.end(),
            [](const Player& a, const Player& b) { return a.joinOrder < b.joinOrder; });
  // From now on the host's messages go to HandleFromHost.
  links_[link].purpose = Purpose::Player;
  links_[link].playerId = hostId_;
  // A listed player that vanished is reached by nobody; the host removes it once its link has
  // been silent for the link's limit, and the join waits for that word.
  join_->deadlineMs = std::max(join_->deadlineMs, Now() + kLinkSilenceLimitMs + kJoinTimeLimitMs);
  // With only the host and the joiner in the session nothing was dialled, and the join completes
  // right here.
  CheckJoinLinks();
  link_->Flush();
}

void PeerSessionCore::CheckJoinLinks() {
  // Before the welcome players_ may be empty, and the loop below would then find no link missing;
  // a selfId_ of 0 holds the join back until the list is there.
  if (role_ != Role::Joining || selfId_ == 0) return;
  for (const Player& p : players_)
    if (!p.local && !p.link) return;
  // Itself first, then the host, then the others in join order.
  role_ = Role::Joined;
  RaisePlayer(kPeerMsgCreatePlayer, selfId_);
  if (Player* self = LocalPlayer()) self->created = true;
  RaisePlayer(kPeerMsgCreatePlayer, hostId_);
  if (Player* host = FindPlayer(hostId_)) host->created = true;
  // The created flags set above keep the joiner and the host from being announced twice. A joiner
  // numbered 3 raises itself, the host, then players 1 and 2.
  for (Player& p : players_) {
    if (p.created) continue;
    p.created = true;
    RaisePlayer(kPeerMsgCreatePlayer, p.id);
  }
  EndJoin(kPeerOk);
}

// Needs a live join_: the event takes its handle and context before it is released.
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
  // Stored before the player is looked up, so a waiting link remembers whom it claims to be.
  record.playerId = id;
  // The host's announcement may still be on its way; the hello waits for it.
  TryBindHello(link, record);
}

// False has two meanings: with no such player listed yet the link stays Unknown and can be tried
// again, while a mismatch has refused it.
bool PeerSessionCore::TryBindHello(LinkId link, LinkRecord& record) {
  Player* p = FindPlayer(record.playerId);
  if (!p) return false;
  // A player is bound once, and only from the address the host announced; knowing a listed id is
  // not enough.
  if (p->created || p->link || p->local || !(p->address == link_->RemoteAddress(link))) {
    CountBadControl(link, "a hello from an unannounced address", ControlCheck::BadValue);
    RefuseLink(link, kLinkReasonRefused);
    return false;
  }
  p->link = link;
  p->created = true;
  record.purpose = Purpose::Player;
  const std::vector<u8> ack = WritePlayerId(ControlKind::HelloAck, selfId_);
  // The ack is what lets the dialling side count this player as linked.
  link_->Send(link, LinkChannel::Reliable, ack.data(), ack.size(), 0);
  RaisePlayer(kPeerMsgCreatePlayer, p->id);
  return true;
}

// Does nothing unless a join is under way, so a second failure cannot report completion twice. The
// session returns to Idle, ready for another Connect or Host.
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

}  // namespace platform
