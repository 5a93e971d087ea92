// Platoon membership.
#include "humans/platoon.h"

#include "core/stream.h"
#include "core/transfer.h"

namespace {

void TransferOffset(CTransfer& t, CPlatoonOffset& offset) { t.U16(offset.dx).U16(offset.dy); }

}  // namespace

bool CPlatoonOffset::Load(CStream& stream) {
  ReadForm(stream, *this, TransferOffset);
  return stream.IsGood();
}

bool CPlatoonOffset::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferOffset);
  return stream.IsGood();
}

CPlatoon::~CPlatoon() {
  // Members outlive a platoon that goes first; they must not point at it.
  for (CObjectRef<>& entry : members)
    if (auto* member = static_cast<COwnedObject*>(entry.Get())) member->SetPlatoonField(nullptr);
}

COwnedObject* CPlatoon::GetMember(i32 index) const {
  if (index < 0 || index >= members.GetSize()) return nullptr;
  return static_cast<COwnedObject*>(members[index].Get());
}

i32 CPlatoon::FindMember(const COwnedObject* member) const {
  for (i32 i = 0; i < members.GetSize(); ++i)
    if (members[i].Get() == member) return i;
  return -1;
}

i32 CPlatoon::AddMember(COwnedObject* member) {
  if (!member || FindMember(member) >= 0) return 1;
  CPlatoonOffset offset;
  if (COwnedObject* first = GetMember(0)) {
    offset.dx = i16(member->GetCellX() - first->GetCellX());
    offset.dy = i16(member->GetCellY() - first->GetCellY());
  }
  members.Add(CObjectRef<>(member));
  offsets.Add(offset);
  return 1;
}

i32 CPlatoon::RemoveMember(COwnedObject* member) {
  i32 at = FindMember(member);
  if (at < 0) return 1;
  // The reference goes last: the member may live only through it.
  CObjectRef<> hold(members[at].Get());
  member->SetPlatoon(nullptr, 0);
  members.RemoveAt(at);
  offsets.RemoveAt(at);
  return 1;
}

CPlatoonOffset CPlatoon::GetMemberOffset(const COwnedObject* member) const {
  i32 at = FindMember(member);
  return at >= 0 ? offsets[at] : CPlatoonOffset{};
}

bool CPlatoon::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  CWritingTransfer transfer(stream);
  transfer.Nested(members).Nested(offsets);
  return true;
}

bool CPlatoon::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  CReadingTransfer transfer(stream);
  transfer.Nested(members).Nested(offsets);
  // Every member an owned object and one offset each, or no members at all.
  bool sound = offsets.GetSize() == members.GetSize();
  for (i32 i = 0; sound && i < members.GetSize(); ++i)
    sound = members[i] && IsOfClass(members[i]->GetClassId(), kClassOwnedObject);
  if (!sound) {
    members.RemoveAll();
    offsets.RemoveAll();
    stream.SetState(kStreamFailed);
  }
  return true;
}
