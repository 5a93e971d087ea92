// CPlatoon: an owned object that groups owned objects; each member keeps its cell offset
// from the platoon's first member so the group can hold its shape.
#pragma once

#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "objects/owned_object.h"
#include "platform/types.h"

struct CPlatoonOffset {
  i16 dx = 0;
  i16 dy = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};

class CPlatoon : public COwnedObject {
 public:
  CPlatoon() = default;
  ~CPlatoon() override;

  u32 GetClassId() const override { return kClassPlatoon; }

  // Counts the member and records its cell offset from the first member; answers 1.
  i32 AddMember(COwnedObject* member) override;
  // A member leaves (its platoon cleared without telling this one again); answers 1.
  i32 RemoveMember(COwnedObject* member) override;

  // After the owned object's part: the members, then their offsets.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  i32 GetMemberCount() const { return members.GetSize(); }
  COwnedObject* GetMember(i32 index) const;
  // The member's offset from the first member, or (0, 0) for an object that is no member.
  CPlatoonOffset GetMemberOffset(const COwnedObject* member) const;

 private:
  i32 FindMember(const COwnedObject* member) const;

  CObjectRefArray members;
  CGrowArray<CPlatoonOffset> offsets;
};
