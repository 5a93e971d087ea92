// A player leaving: a lost link, the player's removal from the list, the host's migration to
// the earliest joiner left and the session's end.
#include "platform/peer_session_core.h"

#include <algorithm>

#include "platform/diagnostics.h"
#include "platform/peer_session_helpers.h"

namespace platform {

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
    FailJoin(timedOut                                    ? kPeerErrorTimedOut
             : reason == kLinkReasonRemoved              ? kPeerErrorHostRejected
             : peer_helpers::IsResultCode(reason)        ? reason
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

}  // namespace platform
