// Finding hosts: the queries sent, the hosts' answers to them and the answers taken.
#include "platform/peer_session_core.h"

#include "platform/peer_session_helpers.h"

namespace platform {

// Finds hosts by datagram: a search is entered with its targets and a random tag, a host echoes
// that tag in its answer, and the tag leads the answer back to its search. EnumHosts fills in the
// entry with its first send due now and runs the timers once instead of sending by itself.
// OnDatagram sorts what arrives, handing sound queries to AnswerQuery and sound answers to
// TakeAnswer and counting the rest as dropped. Results reach the game as events that carry the
// context given to EnumHosts.
u32 PeerSessionCore::EnumHosts(const PeerApplicationDesc& desc, const PeerAddress* host,
                               const PeerAddress* device, u32 count, u32 retryIntervalMs,
                               u32 timeoutMs, void* context, PeerHandle* handle) {
  std::lock_guard guard(lock_);
  if (!initialized_ || closed_) return kPeerErrorNotReady;
  Enumeration e;
  e.context = context;
  e.application = desc.application;
  if (host && !host->hostname.empty()) {
    // Port 0 asks for the usual enumeration port. The range is checked before the cast to 16 bits,
    // which would turn 65536 into 0.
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
  // The low bit is forced on, so a tag is never 0: a draw ending in 0x10 becomes 0x11.
  e.tag = u32(random_.Next()) | 1;
  e.nextSendMs = Now();
  const PeerHandle h = nextHandle_++;
  enumerations_[h] = std::move(e);
  if (handle) *handle = h;
  RunTimers(Now());
  link_->Wake();
  return kPeerPending;
}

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
  // Queries that are not for this host get silence, not a refusal, and are not counted as drops.
  if (role_ != Role::Hosting || !(query.application == session_.application)) return;
  EnumAnswer answer;
  answer.tag = query.tag;
  // Goes back as it came, so the asker can measure the round trip on its own clock alone.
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
    event.sender = peer_helpers::AddressOf(from, answer.gamePort);
    peer_helpers::TakeWireSession(answer.session, event.desc);
    event.desc.application = answer.application;
    event.desc.currentPlayers = answer.currentPlayers;
    // Unsigned 32-bit arithmetic stays right when the clock's low word wraps between query and
    // answer: a stamp of 0xFFFFFFF0 and a clock at 0x10 give 32.
    event.milliseconds = u32(Now()) - answer.stamp;
    Raise(std::move(event));
    // A tag belongs to one search, so the first match takes the answer.
    return;
  }
  ++drops_.datagrams;  // no query of ours is waiting for it
}

}  // namespace platform
