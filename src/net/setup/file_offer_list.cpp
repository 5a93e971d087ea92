/*
 * Keeps track of which room slots hold each offered file and which one of them is its source. The
 * first holder of a file becomes its source and is asked for it at once, unless that slot is the
 * local player; later holders are only recorded as bits. When a source leaves, the request moves
 * to the lowest remaining holder, and an offer without holders is dropped.
 */
#include "net/setup/file_offer_list.h"

#include <cstring>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/setup/room_bytes.h"

namespace {

u32 LowestHolder(u32 holders) {
  for (u32 p = 0; p < kNetMaxPlayers; ++p)
    if (holders & (1u << p)) return p;
  // An empty mask gives kNetMaxPlayers, which SendFileRequest refuses as a slot.
  return kNetMaxPlayers;
}

}  // namespace

bool SendFileRequest(const CFileId& id, u32 slot, CNetSession& net) {
  if (slot >= kNetMaxPlayers) return false;
  u8 bytes[kFileRequestSize];
  PutRoomU32(bytes, RoomHeaderWord(kRoomFileRequest));
  std::memcpy(bytes + 4, id.bytes, sizeof id.bytes);
  return SendGameMessage(bytes, sizeof bytes, net.netPlayerTable[slot].id, net);
}

const CFileOffer* CFileOfferList::Find(const CFileId& id) const {
  for (const CFileOffer& offer : offers_)
    if (offer.id == id) return &offer;
  return nullptr;
}

CNetResult CFileOfferList::AddHolder(const CFileId& id, u32 slot, CNetSession& net) {
  if (slot >= kNetMaxPlayers) return CNetResult::kUnknownSender;
  // A known file needs no free place, so a full list still accepts further holders for it.
  if (CFileOffer* known = const_cast<CFileOffer*>(Find(id))) {
    known->holders |= 1u << slot;
    return CNetResult::kOk;
  }
  if (offers_.size() >= kMaxFileOffers) return CNetResult::kTableFull;
  offers_.push_back({id, 1u << slot, slot});
  // The host's own files are at hand already.
  if (SlotOfPlayer(net.netLocalPlayerId, net) != i32(slot)) SendFileRequest(id, slot, net);
  return CNetResult::kOk;
}

void CFileOfferList::RemovePlayer(u32 slot, CNetSession& net) {
  if (slot >= kNetMaxPlayers) return;
  for (size_t i = 0; i < offers_.size();) {
    CFileOffer& offer = offers_[i];
    offer.holders &= ~(1u << slot);
    if (offer.source == slot) {
      if (offer.holders == 0) {
        offers_.erase(offers_.begin() + long(i));
        continue;  // the entry after it is examined in its place
      }
      // With holders 0x16 and source 1 leaving, 0x14 remains and slot 2 is asked next.
      offer.source = LowestHolder(offer.holders);
      SendFileRequest(offer.id, offer.source, net);
    }
    ++i;
  }
}

u32 CFileOfferList::PushToPlayers(CNetSession&) { return 0; }
