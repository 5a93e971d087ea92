// Stream form of CPlayerRecord: every field in order.
#include "objects/player_record.h"

#include "core/transfer.h"

namespace {

// One field list serves both directions: Load hands it to ReadForm and Save to WriteForm, so the
// two cannot drift apart. The order of the calls is the stream layout; moving or inserting a field
// makes earlier streams unreadable.
void TransferRecord(CTransfer& t, CPlayerRecord& r) {
  t.U32s(r.counters).U32s(r.buildingsDestroyed).U32s(r.unitsDestroyed).U32s(r.humansKilled);
  t.U32s(r.humansByLevel);
  t.U32(r.score).U32(r.buildingsDestroyedSum).U32(r.unitsDestroyedSum).U32(r.humansKilledSum);
  t.WideString(r.name);
  t.U32(r.ownerKind).U32(r.speechFlag).U32(r.playerBit).U32(r.playerNumber).U32(r.race);
  t.U32(r.colourIndex).U32(r.money);
  t.U32s(r.emblemFileId.values);
}

}  // namespace

bool CPlayerRecord::Load(CStream& stream) {
  ReadForm(stream, *this, TransferRecord);
  return true;
}

bool CPlayerRecord::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferRecord);
  return true;
}
