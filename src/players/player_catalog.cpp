// The catalog's stream form and its answer to alliance proposals.
#include "players/player_catalog.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

void TransferCatalog(CTransfer& t, CPlayerCatalog& catalog) {
  t.Ref(catalog.owner, kClassGlobalPlayer).U32(catalog.catalogFlags).U32s(catalog.cachedValues);
  for (CPendingRecordArray& list : catalog.lists) t.Nested(list);
}

}  // namespace

bool CPlayerCatalog::Load(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferCatalog);
  return true;
}

bool CPlayerCatalog::Save(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferCatalog);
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
