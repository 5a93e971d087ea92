// The catalog's stream form and its answer to alliance proposals.
#include "players/player_catalog.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

bool CPlayerCatalog::Load(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  owner = ReadObjectAs<CGlobalPlayer>(*archive, kClassGlobalPlayer);
  stream.ReadU32(catalogFlags);
  for (u32& cached : cachedValues) stream.ReadU32(cached);
  for (CPendingRecordArray& list : lists) list.Load(stream);
  return true;
}

bool CPlayerCatalog::Save(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  archive->WriteObjectRef(owner);
  stream.WriteU32(catalogFlags);
  for (u32 cached : cachedValues) stream.WriteU32(cached);
  for (CPendingRecordArray& list : lists) list.Save(stream);
  return true;
}

i32 CPlayerCatalog::Update(u32) {
  catalogFlags &= ~1u;
  return 1;
}

bool CPlayerCatalog::AcceptsAlliance(i32 proposer) const {
  if (proposer < 0 || proposer >= kPlayerSlotCount || !globalPlayers[proposer]) return true;
  if (globalPlayers[proposer]->IsComputer() || !owner) return true;
  const i32 w = FindWorldIndex(currentWorld);
  const CPlayer* own = owner->GetWorldPlayer(w < 0 ? kWorldCount : w);
  const CComputerPlayer* computer = own ? own->GetAIPlayer() : nullptr;
  if (!computer) return true;
  const CPlayer* target = computer->GetTargetEnemyPlayer();
  return target == nullptr || target != globalPlayers[proposer]->GetWorldPlayer(w < 0 ? kWorldCount : w);
}
