// The session's player list: ids, lookups, the host's removal of a player and the host's word
// on players added, removed and the session changed.
#include "platform/peer_session_core.h"

#include <cstring>

#include "platform/peer_session_helpers.h"

namespace platform {

// Keeps the player list and answers lookups in it. On the host DestroyPeer takes a player out; in
// a joined session HandleFromHost applies what the host says about players and the session.
// Players and link records point at each other by id, so a removal erases the record, disconnects
// the link and zeroes the player's link before LosePlayer runs. Zero is reserved in both
// directions: no player has id 0, and link 0 means no link. DestroyPeer takes the lock itself,
// while the lookups take none.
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

// Draws again on 0, which FindPlayer treats as nobody and SendTo as everybody, and on an id that
// is already in the list.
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

// The result points at the list's own entry, so it must not be kept across an addition or removal.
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

// Entries that are not created yet take a place in the list but are left out of this figure, which
// AnswerQuery sends to searching players.
u32 PeerSessionCore::CurrentPlayerCount() const {
  u32 count = 0;
  for (const Player& p : players_) count += p.created ? 1 : 0;
  return count;
}

// The counterpart of TakeWireSession. The password is not copied, and AnswerQuery adds the
// application and the player count itself.
WireSession PeerSessionCore::SessionOnWire() const {
  WireSession s;
  s.flags = session_.flags;
  s.maxPlayers = session_.maxPlayers;
  s.instance = session_.instance;
  s.name = session_.sessionName;
  s.reserved = session_.reservedData;
  return s;
}

// Each branch checks its message completely before it changes anything, so a bad one is counted
// against the link and leaves the list and the session as they were.
void PeerSessionCore::HandleFromHost(LinkId link, ControlKind kind, const std::vector<u8>& bytes) {
  if (kind == ControlKind::PlayerAdded) {
    WirePlayer w;
    ControlCheck check = ReadPlayerAdded(bytes.data(), bytes.size(), &w);
    // An id already known is refused like a full list, which keeps ids unique for FindPlayer.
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
    // A peer's link can be there before the host has announced its player. Such a link waits with
    // an unknown purpose and is bound here, once its id is in the list.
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
    // The host cannot take out the local player or itself with this message.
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
    // Runs last, so that it judges the links as they stand without the removed player's.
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
    // The instance in the message is not taken: a change keeps the session's identity.
    session_.flags = s.flags;
    session_.maxPlayers = s.maxPlayers;
    session_.sessionName = s.name;
    session_.reservedData = s.reserved;
    return;
  }
  CountBadControl(link, "a message from the host", ControlCheck::BadKind);
}

}  // namespace platform
