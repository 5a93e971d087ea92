// The passive root: creation from a record, placement with cell-hashed variation, removal,
// damage, visibility, record switches and the level line.
#include "buildings/passives/passive.h"

#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/object_services.h"

namespace {

i32 CellOf(u16 fine) { return fine >> 8; }

}  // namespace

u32 CPassive::GetPassiveFlags() const { return RecordValue(*this, kValuePassiveFlags); }
u32 CPassive::GetPlacementFlags() const { return RecordValue(*this, kValuePlacementFlags); }

bool CPassive::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  u8 sideByte = 0;
  stream.ReadU8(sideByte).ReadU32(lastDamageTick);
  side = i8(sideByte);
  return true;
}

bool CPassive::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  stream.WriteU8(u8(side)).WriteU32(lastDamageTick);
  return true;
}

bool CPassive::InitFromRecord(i32 id) { return CMapObject::InitFromRecord(id); }

i32 CPassive::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) {
  CMapObject::PlaceAtCell(x, y, level, direction, flags);
  if (flags & 1) MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  return 1;
}

void CPassive::Remove(i32 reason, CObjectOwner* killer) { CMapObject::Remove(reason, killer); }

CGeneric* CPassive::SpawnRemains(i32 damage) { return CMapObject::SpawnRemains(damage); }

void CPassive::RegisterSlot() { Register(); }

i32 CPassive::TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage,
                         i32 crewDamage, i32 penetration, i32 ignoreArmour, i32 hitSide) {
  if (damage > 0) lastDamageTick = CurrentGameTick();
  return CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration, ignoreArmour,
                                hitSide);
}

i32 CPassive::TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot,
                             i32 point, i32 damage, i32 crewDamage, i32 penetration, i32 alert,
                             i32 hitSide) {
  if (damage > 0) lastDamageTick = CurrentGameTick();
  return CMapObject::TakeDamageFrom(attacker, at, shot, point, damage, crewDamage, penetration,
                                    alert, hitSide);
}

i32 CPassive::CountsAsNeutral() {
  return (visibleMask & 0x7FFF) == 0x7FFF && !(GetPassiveFlags() & kPassiveCountedBits) ? 0 : 1;
}

void CPassive::ShowTo(u16 mask) { visibleMask = u16(visibleMask | mask); }

i32 CPassive::GetMeshHeight() {
  CObjectMesh* mesh = GetMesh(0);
  return mesh ? mesh->GetHeight() : 0;
}

i32 CPassive::GetMeshCellHeight(i32 row, i32 column, i32 quadrant) {
  (void)row, (void)column, (void)quadrant;
  return GetMeshHeight();
}

i32 CPassive::GetDrawZ() {
  return position.z + (IsNarrowBridge() ? GetMeshHeight() : 0);
}

i32 CPassive::GetNearestTargetPoint(const CMapPos& from, CMapPos* out) {
  (void)from;
  *out = position;
  return 0;
}

i32 CPassive::GetNearestEffectPoint(const CMapPos& from, CMapPos* out) {
  (void)from;
  *out = position;
  return 0;
}

void CPassive::ChangeRecord(i32 id) { (void)id; }

i32 CPassive::PlaceBridge(i32 x, i32 y, u8 direction, u16 z, i8 landSide) {
  side = landSide;
  CMapObject::PlaceAtCell(x, y, 0, direction, 1);
  position.z = z;
  MarkBridgeCells(kOccupancyStructure, x, y, direction);
  return 1;
}

i32 CPassive::PlaceCornerOrEdge(i32 x, i32 y, i32 level, u8 direction, i8 pieceSide) {
  side = pieceSide;
  PlaceAtCell(x, y, level, direction, 1);
  return 1;
}

i32 CPassive::PlaceRailroad(i32 x, i32 y, i32 level, u16 z, u8 direction, u8 tilt1, u8 tilt2) {
  CMapObject::PlaceAtCell(x, y, level, direction, 1);
  angles.values[1] = tilt1;
  position.z = z;
  angles.values[2] = tilt2;
  MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  return 1;
}

i32 CPassive::WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) {
  const u32 kind = GetPassiveFlags();
  const i32 x = CellOf(position.x) - x0;
  const i32 y = CellOf(position.y) - y0;
  const i32 direction = angles.values[0];
  if (kind & kPassiveBridgeBits) {
    FormatString(line, "bridge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y, direction,
                 i32(position.z), i32(side));
  } else if (kind & kPassiveCornerOrEdgeBits) {
    FormatString(line, "CornerOrEdge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.z >> 13), direction, i32(side));
  } else if (kind & kPassiveRailroadBits) {
    FormatString(line, "railroad %s %d, %d, %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.z >> 13), direction, i32(position.z), i32(angles.values[1]),
                 i32(angles.values[2]));
  } else {
    return 0;
  }
  return 1;
}

void UpdateNightLight(CGeneric& object) { (void)object; }

CPassive* AsPassive(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPassive) ? dynamic_cast<CPassive*>(object)
                                                                 : nullptr;
}

const char* RecordNameOf(const CGeneric& object) {
  const CRecordEntry* entry = GetRecordEntry(object.recordId);
  return entry && entry->GetName() ? entry->GetName() : "";
}
