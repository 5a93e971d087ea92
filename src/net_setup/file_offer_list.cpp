#include "net_setup/file_offer_list.h"

#include <cstring>

#include "core/file_system.h"
#include "net/file_transfer.h"
#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/room_bytes.h"
#include "net_setup/room_map.h"
#include "gamedata/mission_file.h"

namespace {

u32 LowestHolder(u32 holders) {
  for (u32 p = 0; p < kNetMaxPlayers; ++p)
    if (holders & (1u << p)) return p;
  return kNetMaxPlayers;
}

}  // namespace

bool SendFileRequest(const CFileId& id, u32 slot, CNetSession& net) {
  if (slot >= kNetMaxPlayers) return false;
  // What comes back is kept only because it was asked for.
  ExpectFile(net, id.bytes);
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
      offer.source = LowestHolder(offer.holders);
      SendFileRequest(offer.id, offer.source, net);
    }
    ++i;
  }
}

u32 CFileOfferList::PushToPlayers(CNetSession& net) {
  u32 sent = 0;
  for (CFileOffer& offer : offers_) {
    const CNarrowString name = TransferFileSystem(net).GetNameByGuid(offer.id.bytes);
    if (name.Length() == 0) continue;
    for (u32 p = 0; p < kNetMaxPlayers; ++p) {
      if ((offer.holders & (1u << p)) || !(net.netPlayerTable[p].state & kNetPlayerPresent)) continue;
      // A file queued behind another counts as being sent, so the next push does not queue it
      // again.
      if (SendFileToPlayer(i32(p), name.Text(), net) || IsFileSendQueued(net, net.netPlayerTable[p].id, name.Text())) {
        offer.holders |= 1u << p;
        ++sent;
      }
    }
  }
  return sent;
}

CNetResult OnFileRequestMessage(CNetSession& net, u32 slot, const u8* message, u32 size) {
  if (size != kFileRequestSize) return CNetResult::kBadSize;
  if (!net.room) return CNetResult::kNotExpected;
  CFileId id;
  std::memcpy(id.bytes, message + 4, sizeof id.bytes);
  const CGameRoom& room = *net.room;
  CFileSystem& files = TransferFileSystem(net);
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  const CFileOffer* offer = room.fileOffers.Find(id);
  u8 gameType[16];
  u8 map[16];
  room.choices.selectedGameType.ToBytes(gameType);
  room.choices.selectedMap.ToBytes(map);
  const bool offered = offer && local >= 0 && (offer->holders & (1u << u32(local)));
  const bool chosen = !(id == CFileId{});
  const bool isMap = chosen && std::memcmp(id.bytes, map, 16) == 0;
  const bool isGameType = chosen && std::memcmp(id.bytes, gameType, 16) == 0;
  // Anything else is asked of a peer that does not hold it: counted, never answered.
  if (!offered && !isGameType && !isMap) return CNetResult::kNotExpected;
  const CNarrowString name = files.GetNameByGuid(id.bytes);
  if (name.Length() == 0) return CNetResult::kNotExpected;
  SendFileToPlayer(i32(slot), name.Text(), net);
  // The chosen map goes with its level file, also when the host holds it as an offered file.
  CLevelListEntry level;
  if (isMap && GetRoomLevelReader()(id.bytes, level, 0))
    SendFileToPlayer(i32(slot), files.GetNameByGuid(level.record.levelId).Text(), net);
  return CNetResult::kOk;
}
