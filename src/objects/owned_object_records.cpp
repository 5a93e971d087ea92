// Record helpers of owned objects and the queries that reach the owner's world and buildings.
#include "objects/owned_object.h"

#include "core/cached_downcast.h"
#include "gamedata/parameter_database.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"

namespace {
// Reads weapon, crew and linked ids out of raw records and answers questions about an object's
// world, buildings and race. A null record or an index out of range gives -1, so callers can test
// the id alone. Ids carry their group in the high 16 bits. Checked casts turn generic objects into
// weapons or humans, with null for the wrong class.
i32 Value(const u32* record, i32 n) { return record ? i32(record[n]) : -1; }
}  // namespace

i32 GetRecordWeaponId(const u32* record, i32 slot) {
  return IsWeaponIndex(slot) ? Value(record, kValueFirstWeapon + 2 * slot) : -1;
}

i32 GetRecordCrewId(const u32* record, i32 seat) {
  return seat >= 0 && seat < kCrewSeats ? Value(record, kValueFirstCrew + 2 * seat) : -1;
}

i32 GetRecordLinkedId(const u32* record, i32 i) {
  return i >= 0 && i < 3 ? Value(record, kValueFirstLinked + 2 * i) : -1;
}

i32 CountRecordCrewSeats(const u32* record) {
  if (!record) return 0;
  i32 seats = 0;
  // A seat counts only with both a crew id and a nonzero seat value; either alone leaves it out.
  for (i32 seat = 0; seat < kCrewSeats; ++seat)
    if (GetRecordCrewId(record, seat) != -1 && record[kValueFirstSeat + seat] != 0) ++seats;
  return seats;
}

bool RecordValuesHavePlainWeapon(const u32* record) {
  if (!record) return false;
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    i32 id = GetRecordWeaponId(record, slot);
    const u32* weapon = id >= 0 ? GetRecord(id) : nullptr;
    // The class id must match exactly, so weapons of a derived class do not count as plain.
    if (weapon && weapon[kValueClassId] == kClassWeapon) return true;
  }
  return false;
}

bool RecordHasPlainWeapon(i32 recordId) { return RecordValuesHavePlainWeapon(GetRecord(recordId)); }

i32 GetAverageArmour(const u32* record) {
  if (!record) return 0;
  i32 sum = 0;
  for (i32 n = 19; n <= 24; ++n) sum += i32(record[n]);
  // Six values averaged with the fraction dropped: a sum of 65 gives 10.
  return sum / 6;
}

CObjectWeapon* AsWeapon(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassWeapon)) return nullptr;
  return CachedDowncast<CObjectWeapon>(object);
}

CObjectHuman* AsHuman(CGeneric* object) {
  // The class is tested before the cast, so an object of another class gives null, which callers
  // use to skip crew members that are not humans.
  if (!object || !IsOfClass(object->GetClassId(), kClassHuman)) return nullptr;
  return CachedDowncast<CObjectHuman>(object);
}

bool COwnedObject::IsInsideWorld(i32 x, i32 y, i32 level) {
  if (!player || (level != 0 && level != 1)) return false;
  const i32 index = player->GetWorldIndex();
  // The index is checked before worlds is read, and a slot may hold no world.
  if (index < 0 || index >= kWorldCount || !worlds[index]) return false;
  return worlds[index]->ContainsCell(x, y);
}

CGeneric* COwnedObject::FindNearestOwnBuilding(i32 kind) {
  return player ? player->FindNearestBuilding(kind, GetCellX(), GetCellY()) : nullptr;
}

CGeneric* COwnedObject::FindNearestOwnDockBuilding(i32 kind) {
  return player ? player->FindNearestDockBuilding(kind, GetCellX(), GetCellY()) : nullptr;
}

namespace {
constexpr u32 kObjectGroupKind = 4;
}  // namespace

bool COwnedObject::IsRecordOfOwnRace(i32 recordId) {
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = recordId >> 16;
  // Negative ids and groups beyond the table are turned away before groups is indexed; id 0x30005
  // belongs to group 3.
  if (!player || recordId < 0 || group >= groups.GetSize()) return false;
  return groups[group].kind == kObjectGroupKind && groups[group].race == u32(player->GetRace());
}

void COwnedObject::GetAttachPointPosition(CMapPos* out, u8* direction) {
  *out = position;
  *direction = angles.values[0];
  CObjectMesh* mesh = GetMesh(0);
  const CMeshPoint point = mesh ? mesh->GetPoint(0, angles.values[0]) : CMeshPoint{};
  // A mesh without this point marks it by kUndefinedMeshPoint in x; the mesh's height then serves
  // instead, straight above the position.
  if (point.x != kUndefinedMeshPoint) {
    out->x = u16(out->x + point.x);
    out->y = u16(out->y + point.y);
    out->z = u16(out->z + point.z);
  } else if (mesh) {
    out->z = u16(out->z + mesh->GetHeight());
  }
  // A weapon in slot 0 sits on top, so its mesh height is added whichever way the point was found.
  if (weapons[0] && weapons[0]->GetMesh(0)) out->z = u16(out->z + weapons[0]->GetMesh(0)->GetHeight());
}

u16 COwnedObject::GetAttachPointHeight() {
  CMapPos at;
  u8 direction = 0;
  GetAttachPointPosition(&at, &direction);
  return u16(at.Height());
}
