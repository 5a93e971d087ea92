// Mine layers: their mine count and its stream form.
#include "units/miner.h"

#include "core/stream.h"
#include "gamedata/parameter_streams.h"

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
  stream.WriteU32(mineCount);
  WriteRecordId(stream, mineType);
  return true;
}

bool CMiner::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  stream.ReadU32(mineCount);
  ReadRecordId(stream, mineType);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}
