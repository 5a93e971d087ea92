// The interface's saved containers and the list helpers of the selection code.
#include "hud/interface_containers.h"

#include "core/transfer.h"
#include "gamedata/parameter_streams.h"
#include "objects/generic.h"
#include "objects/owned_object.h"

namespace {

// Each container reads its fields in the order it writes them, and a nested array that fails to
// load marks the stream failed, so the owner's result shows it. A selection is held by a pointer
// that is null when nothing is stored, and the selection helpers create and delete its array.
// Emptying a group also resets the group byte of its members, passing over objects that are not
// owned objects.
void SetGroupByte(CObjectBase* object, u8 value) {
  if (COwnedObject* owned = AsOwnedObject(AsGenericOrNull(object))) owned->groupNumber = value;
}

}  // namespace

bool CUnitGroup::Load(CStream& stream) {
  stream.ReadI32(world);
  if (!members.Load(stream)) stream.SetState(kStreamFailed);
  if (!lostMembers.Load(stream)) stream.SetState(kStreamFailed);
  return stream.IsGood();
}

bool CUnitGroup::Save(CStream& stream) const {
  stream.WriteI32(world);
  const_cast<CObjectRefArray&>(members).Save(stream);
  const_cast<CObjectRefArray&>(lostMembers).Save(stream);
  return stream.IsGood();
}

void CUnitGroup::Empty() {
  // This must come before RemoveAll, which drops the references the loop walks. Lost members keep
  // their group bytes.
  for (CObjectRef<>& member : members) SetGroupByte(member.Get(), kNoGroup);
  members.RemoveAll();
  lostMembers.RemoveAll();
  world = -1;
}

bool CTypeGroupBinding::Load(CStream& stream) {
  ReadRecordId(stream, recordId);
  stream.ReadI32(group);
  return stream.IsGood();
}

bool CTypeGroupBinding::Save(CStream& stream) const {
  WriteRecordId(stream, recordId);
  stream.WriteI32(group);
  return stream.IsGood();
}

bool CWorldBinding::Load(CStream& stream) {
  stream.ReadI32(world);
  if (!bindings.Load(stream)) stream.SetState(kStreamFailed);
  return stream.IsGood();
}

bool CWorldBinding::Save(CStream& stream) const {
  stream.WriteI32(world);
  const_cast<CTypeGroupList&>(bindings).Save(stream);
  return stream.IsGood();
}

i32 CWorldBinding::FindType(i32 recordId) const {
  for (i32 i = 0; i < bindings.GetSize(); ++i)
    if (bindings[i].recordId == recordId) return i;
  return -1;
}

bool CViewMark::Load(CStream& stream) {
  stream.ReadU32(used);
  // With the u32 before and the three after, a mark takes 4 + 6 + 12 = 22 bytes, the size given to
  // the list's traits; the two must change together.
  stream.ReadU16(position.x).ReadU16(position.y).ReadU16(position.z);
  for (u32& value : view) stream.ReadU32(value);
  return stream.IsGood();
}

bool CViewMark::Save(CStream& stream) const {
  stream.WriteU32(used);
  stream.WriteU16(position.x).WriteU16(position.y).WriteU16(position.z);
  for (u32 value : view) stream.WriteU32(value);
  return stream.IsGood();
}

bool CConsoleLine::Load(CStream& stream) {
  for (u32& word : words) stream.ReadU32(word);
  stream.ReadString(text, kMaxConsoleLineUnits);
  controlId = -1;
  return stream.IsGood();
}

bool CConsoleLine::Save(CStream& stream) const {
  for (u32 word : words) stream.WriteU32(word);
  WriteForm(stream, text, [](CTransfer& t, CWideString& s) { t.WideString(s); });
  return stream.IsGood();
}

// Removing the last element nulls the caller's own pointer, so a caller looping over the selection
// must test it again after each call.
void ReleaseSelectionAt(CObjectRefArray*& holder, i32 index) {
  if (!holder) return;
  holder->RemoveAt(index);
  if (holder->GetSize() == 0) {
    delete holder;
    holder = nullptr;
  }
}

// The old array goes first, so an absent selection or an unreadable flag leaves null. If the array
// itself fails to load, the holder keeps it and the stream is marked failed.
void LoadSelection(CObjectRefArray*& holder, CStream& stream) {
  delete holder;
  holder = nullptr;
  u8 present = 0;
  stream.ReadU8(present);
  if (!stream.IsGood() || !present) return;
  holder = new CObjectRefArray;
  if (!holder->Load(stream)) stream.SetState(kStreamFailed);
}

void SaveSelection(const CObjectRefArray* holder, CStream& stream) {
  stream.WriteU8(holder ? 1 : 0);
  if (holder) const_cast<CObjectRefArray*>(holder)->Save(stream);
}

// Returns right after the removal, before the shifted indices could matter; a second entry for the
// same object stays.
bool RemoveObjectFrom(CObjectRefArray& list, const CObjectBase* object) {
  for (i32 i = 0; i < list.GetSize(); ++i) {
    if (list[i].Get() == object) {
      list.RemoveAt(i);
      return true;
    }
  }
  return false;
}
