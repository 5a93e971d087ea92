// Mine layers: their mine count and its stream form.
#include "units/miner.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_streams.h"

namespace {

void TransferMiner(CTransfer& t, CMiner& miner) {
  t.U32(miner.mineCount);
  TransferRecordId(t, miner.mineType);
}

}  // namespace

bool CMiner::InitFromRecord(i32 id) {
  if (!COwnedObject::InitFromRecord(id)) return false;
  mineType = i32(RecordValue(*this, kMinerValueMineType));
  mineCount = 0;
  return true;
}

void CMiner::CreateParts(i32 flag) {
  COwnedObject::CreateParts(flag);
  if (flag) mineCount = RecordValue(*this, kMinerValueMaxMines);
}

void CMiner::AddMines(i32 type, i32 amount, i32 add) {
  mineType = type;
  const i64 count = add ? i64(mineCount) + amount : amount;
  mineCount = count < 0 ? 0 : u32(count);
}

bool CMiner::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferMiner);
  return true;
}

bool CMiner::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferMiner);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}
