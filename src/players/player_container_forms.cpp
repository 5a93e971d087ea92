// Stream forms of the player's least containers.
#include "players/player_container_forms.h"

#include <algorithm>

#include "core/stream.h"
#include "gamedata/parameter_streams.h"

bool CPendingRecordArray::Load(CStream& stream) {
  u32 count = 0;
  u32 savedGrowBy = 0;
  if (!ReadArrayHeader(stream, 1, count, savedGrowBy)) return true;
  if (savedGrowBy != 0xFFFFFFFFu) growBy = i32(savedGrowBy);
  if (count != 0) stream.SetState(kStreamFailed);
  return true;
}

bool CPendingRecordArray::Save(CStream& stream) {
  WriteArrayHeader(stream, 0, u32(growBy));
  return true;
}

void SaveObjectList(CStream& stream, const CObjectList& list) {
  stream.WriteU8(list ? 1 : 0);
  if (list) list->Save(stream);
}

void LoadObjectList(CStream& stream, CObjectList& list) {
  u8 present = 0;
  stream.ReadU8(present);
  if (!stream.IsGood() || present == 0) return;
  DeleteObjectList(list);
  list = new CObjectRefArray;
  list->Load(stream);
}

void DeleteObjectList(CObjectList& list) {
  delete list;
  list = nullptr;
}

void AddToObjectList(CObjectList& list, CObjectBase* object) {
  if (!list) list = new CObjectRefArray;
  list->Add(CObjectRef<>(object));
}

bool CActiveStrike::Load(CStream& stream) {
  stream.ReadI32(countdown).ReadU8(byteParameter);
  if (!target.Load(stream)) stream.SetState(kStreamFailed);
  ReadRecordId(stream, strikeRecord);
  stream.ReadU32(parameter);
  return stream.IsGood();
}

bool CActiveStrike::Save(CStream& stream) const {
  stream.WriteI32(countdown).WriteU8(byteParameter);
  if (!target.Save(stream)) stream.SetState(kStreamFailed);
  WriteRecordId(stream, strikeRecord);
  stream.WriteU32(parameter);
  return stream.IsGood();
}

bool CTypeCountLimit::Load(CStream& stream) {
  i32 key = -1;
  ReadRecordId(stream, key);
  typeKey = u32(key);
  stream.ReadI32(limit).ReadI32(count);
  return stream.IsGood();
}

bool CTypeCountLimit::Save(CStream& stream) const {
  WriteRecordId(stream, i32(typeKey));
  stream.WriteI32(limit).WriteI32(count);
  return stream.IsGood();
}

bool CTypeCountLimitArray::Load(CStream& stream) {
  CSortedArray::Load(stream);
  std::stable_sort(begin(), end(), comparator);
  return true;
}

void CBuildingTypeCountForm::Save(CStream& stream) const { stream.WriteU32(0); }

void CBuildingTypeCountForm::Load(CStream& stream) {
  stream.ReadU32(nodeCount);
  if (stream.IsGood() && nodeCount != 0) stream.SetState(kStreamFailed);
  nodeCount = 0;
}
