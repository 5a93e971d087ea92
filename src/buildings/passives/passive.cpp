// The passive root: creation from a record, placement with cell-hashed variation, removal,
// damage, visibility, record switches and the level line.
#include "buildings/passives/passive.h"

#include "buildings/building.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "buildings/passives/passive_cells.h"
#include "core/random.h"
#include "gamedata/cell_distance.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "objects/top_objects.h"

namespace {

// An entrance cell that a structure holds, or that something stands on higher than the
// target point lies above the ground.
bool IsBlockedEntrance(i32 x, i32 y, i32 level, i32 pointHeight) {
  if (!IsCellOnMap(x, y)) return false;
  const u32 marker = passive_cells::Marker(x, y, level);
  if (marker == kOccupancyStructure) return true;
  if (marker == 0) return false;
  const i32 ground = level == 0 ? passive_cells::Altitude(x, y) : kEmptyGroundHeight;
  const i32 standing = cellMaps.floor[level != 0][CellIndex(x, y)];
  return pointHeight - ground < 2 * (standing - ground);
}

void TransferPassive(CTransfer& t, CPassive& passive) {
  t.U8(passive.side).U32(passive.lastDamageTick);
}

}  // namespace

u32 CPassive::GetPassiveFlags() const { return RecordValue(*this, kValuePassiveFlags); }
u32 CPassive::GetPlacementFlags() const { return RecordValue(*this, kValuePlacementFlags); }

bool CPassive::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferPassive);
  return true;
}

bool CPassive::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferPassive);
  return true;
}

bool CPassive::InitFromRecord(i32 id) {
  if (!CMapObject::InitFromRecord(id)) return false;
  const u32 footprint = GetFootprintCode(0) & 0xFFFF;
  mapFlags = u8((footprint & (footprint - 1)) == 0 ? mapFlags | kMapOneCell : mapFlags & ~kMapOneCell);
  CObjectMesh* mesh = GetMesh(0);
  const bool single = !mesh || mesh->GetPoint(35, 0).x == kUndefinedMeshPoint;
  mapFlags = u8(single ? mapFlags | kMapSingleTargetPoint : mapFlags & ~kMapSingleTargetPoint);
  visibleMask = (GetPassiveFlags() & kPassiveHidden) ? 0 : 0xFFFF;
  return true;
}

i32 CPassive::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  const u32 flags = GetPassiveFlags();
  u8 facing = direction;
  if ((flags & kPassiveCornerOrEdgeBits) && (side < 0 || side > 3)) {
    facing = (flags & kPassiveEdge) ? direction : 0;
    side = i8(direction >> 6);
  }
  CMapObject::PlaceAtCell(x, y, level, facing, placeFlags);
  position.z = u16(level << 13 | (level == 0 ? passive_cells::Altitude(x, y) : kEmptyGroundHeight));
  if (placeFlags & 1) MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  if (flags & kPassiveConnecting) UpdateConnectedNeighbours();
  ApplyPlacementVariation(x, y);
  const u32 placement = GetPlacementFlags();
  if (placement == 1 || placement == 2)
    ConformToTerrain(position, angles, -1, 1, 0, nullptr);
  else if ((flags & (kPassiveTrack | kPassiveNotSolid)) == (kPassiveTrack | kPassiveNotSolid))
    ConformToTerrain(position, angles, -1, 0, 0, nullptr);
  if (side >= 0 && side <= 3) {
    static constexpr u8 kCorner[4][2] = {{0, 0}, {0xFF, 0}, {0xFF, 0xFF}, {0, 0xFF}};
    static constexpr u8 kEdge[4][2] = {{0x80, 0}, {0xFF, 0x80}, {0x80, 0xFF}, {0, 0x80}};
    const u8* at = (flags & kPassiveCorner) ? kCorner[side] : (flags & kPassiveEdge) ? kEdge[side] : nullptr;
    if (at) {
      position.x = u16((position.x & 0xFF00) | at[0]);
      position.y = u16((position.y & 0xFF00) | at[1]);
    }
    if ((flags & kPassiveEdge) && !(flags & kPassiveCorner)) SetEdgeMarkers(1);
  }
  AttachPlacementEffect();
  return 1;
}

void CPassive::ApplyPlacementVariation(i32 x, i32 y) {
  const u32 placement = GetPlacementFlags();
  const i32 h = (y + 1) * x + y;
  if (placement & kPlacementRandomDirection) angles.values[0] = RandomByte(u8(h));
  static constexpr i32 kJitter[4] = {0, 16, 32, 64};
  if (const i32 a = kJitter[(placement >> 8) & 3]) {
    position.x = u16(position.x + RandomByte(u8(h)) * 2 * a / 255 - a);
    const i32 xl = position.x & 0xFF;
    position.y = u16(position.y + RandomByte(u8((x * y + xl + h * xl + x + y) % 255)) * 2 * a / 255 - a);
  }
  CMapPos ground = position;
  ComputeGroundHeight(ground);
  position.z = u16((position.z & ~kHeightMask) | ground.Height());
  static constexpr i32 kSinkDivisor[4] = {0, 10, 3, 2};
  if (const i32 divisor = kSinkDivisor[(placement >> 4) & 3]) {
    const i32 d = GetMeshHeight() / divisor;
    const i32 zl = position.z & 0xFF;
    const i32 height = position.Height();
    const i32 sunk = height - RandomByte(u8((x * y + zl + h * zl + x + y) % 255)) * d / 255;
    // The sinking moves the height alone; the layer stays.
    if (sunk >= 0) position.z = u16((position.z & ~kHeightMask) | sunk);
  }
}

void CPassive::AttachPlacementEffect() {
  const i32 effect = i32(RecordValue(*this, kValuePassiveAttachedEffect));
  if (!(GetPassiveFlags() & kPassiveAttachedEffect) || effect == -1) return;
  CMapPos at = position;
  if (CObjectMesh* mesh = GetMesh(0)) {
    const CMeshPoint point = mesh->GetPoint(38, angles.values[0]);
    if (point.x != kUndefinedMeshPoint)
      at = CMapPos{u16(at.x + point.x), u16(at.y + point.y), u16(at.z + point.z)};
  }
  objectEffects->SpawnAttachedEffect(effect, visibleMask, at, angles, this);
}

void CPassive::Remove(i32 reason, CObjectOwner* killer) {
  AddRef();
  const bool placed = IsInBlockGrid();
  CMapObject::Remove(reason, killer);
  if (placed) MarkCells(0, -1, -1, -1, -1);
  const u32 flags = GetPassiveFlags();
  if (flags & kPassiveBridgeBits) CrushWhatStandsOn();
  if (flags & kPassiveEdge) SetEdgeMarkers(0);
  if (placed) RestoreMarksAround();
  Release();
}

CCellRect CPassive::GetMarkedRect() {
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(angles.values[0]);
  return GetFootprintRectAt(footprint, position.CellX(), position.CellY());
}

void CPassive::RestoreMarksAround() {
  // The cell maps keep no owner of a mark, so the passives still standing on the cells this
  // one cleared write theirs again; edge bits across this piece's edge too.
  CCellRect cleared = GetMarkedRect();
  if ((GetPassiveFlags() & kPassiveEdge) && side >= 0 && side <= 3) cleared = cleared.Grown(1);
  const i32 level = position.Layer();
  // Footprints reach up to three cells from their anchor.
  const CCellRect area = ClampToMap(cleared.Grown(3));
  if (area.IsEmpty()) return;
  CObjectRefArray again;
  for (i32 by = area.y0 >> 2; by <= (area.y1 - 1) >> 2; ++by)
    for (i32 bx = area.x0 >> 2; bx <= (area.x1 - 1) >> 2; ++bx)
      WalkTopObjects(BlockIndex(bx, by), [&](CMapObject& object) {
        CPassive* other = AsPassive(&object);
        if (!other || other == this || !other->IsInBlockGrid() || other->position.Layer() != level ||
            IsOfClass(other->GetClassId(), kClassTriggerPassive))
          return false;
        CCellRect marked = other->GetMarkedRect();
        if (other->GetPassiveFlags() & kPassiveEdge) marked = marked.Grown(1);
        if (!Intersect(marked, cleared).IsEmpty()) again.Add(CObjectRef<>(other));
        return false;
      });
  for (i32 i = 0; i < again.GetSize(); ++i) {
    CPassive* other = AsPassive(static_cast<CGeneric*>(again[i].Get()));
    if (!other) continue;
    other->MarkCells(kOccupancyStructure, -1, -1, -1, -1);
    if (other->GetPassiveFlags() & kPassiveEdge) other->SetEdgeMarkers(1);
  }
}

void CPassive::CrushWhatStandsOn() {
  static const CByte3 kNoHit{};
  const i32 level = 0;
  CObjectRefArray victims;
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(angles.values[0]);
  ForEachFootprintCell(footprint, position.CellX(), position.CellY(), [&](i32 cx, i32 cy) {
    if (!IsCellOnMap(cx, cy)) return;
    CObjectRef<CMapObject> found;
    CMapObject* vehicle = FindObjectAtCell(5, cx, cy, level, found, this);
    CObjectRef<CMapObject> approaching;
    if (!vehicle)
      for (i32 ny = cy - 1; ny <= cy + 1 && !approaching; ++ny)
        for (i32 nx = cx - 1; nx <= cx + 1 && !approaching; ++nx) {
          CMapObject* near = FindObjectAtCell(5, nx, ny, level, approaching, this);
          if (near && !(IsOfClass(near->GetClassId(), kClassUnit) && near->IsCellInFront(cx, cy, level)))
            approaching.Release();
        }
    CMapObject* unit = vehicle ? vehicle : approaching.Get();
    if (unit && IsOfClass(unit->GetClassId(), kClassUnit)) {
      const u32 movement = RecordValue(*unit, kValueMovementWord) & 0x38;
      const u32 kind = GetCellKind(cx, cy, level);
      if (!(movement == 8 && kind >= 8 && kind <= 10)) victims.Add(CObjectRef<>(unit));
    }
    CObjectRefArray squads;
    CollectHumanSquadsInCell(0xFFFF, 0, cx, cy, level, squads);
    for (i32 i = 0; i < squads.GetSize(); ++i) victims.Add(squads[i]);
    // A unit about to drive on counts as found: the squads around are left alone then too.
    if (vehicle || approaching) return;
    for (i32 ny = cy - 1; ny <= cy + 1; ++ny)
      for (i32 nx = cx - 1; nx <= cx + 1; ++nx) {
        if (!IsCellOnMap(nx, ny) || (nx == cx && ny == cy)) continue;
        CObjectRefArray around;
        CollectHumanSquadsInCell(0xFFFF, 0, nx, ny, level, around);
        for (i32 i = 0; i < around.GetSize(); ++i)
          if (auto* squad = static_cast<CMapObject*>(around[i].Get());
              squad && squad->IsCellInFront(cx, cy, level))
            victims.Add(around[i]);
      }
  });
  for (i32 i = 0; i < victims.GetSize(); ++i)
    if (auto* victim = static_cast<CMapObject*>(victims[i].Get()); victim && victim->IsActive())
      victim->TakeDamage(position, kNoHit, 0, 32767, 32767, 0, 1, -1);
  victims.RemoveAll();
}

CGeneric* CPassive::SpawnRemains(i32 damage) {
  if (!(GetPassiveFlags() & (kPassiveBridgeBits | kPassiveFlatBits)))
    return CGeneric::SpawnRemains(damage);
  const i32 remains = i32(RecordValue(*this, kValueRemains));
  if (remains == -1) return nullptr;
  CGeneric* object = CreateObjectFromRecord(remains, GetPlayer(), 1);
  if (!object) return nullptr;
  if (IsOfClass(object->GetClassId(), kClassMapObject))
    static_cast<CMapObject*>(object)->SetVisibleMask(visibleMask);
  if (CPassive* piece = AsPassive(object)) {
    const i32 x = position.CellX(), y = position.CellY();
    piece->CMapObject::PlaceAtCell(x, y, 0, angles.values[0], 1);
    piece->position.z = position.z;
    piece->MarkFlatCells(kOccupancyStructure, x, y, angles.values[0]);
    static const CByte3 kNoHit{};
    if (damage > 0) piece->TakeDamage(position, kNoHit, 0, damage, 0, 0, 1, -1);
  } else if (IsOfClass(object->GetClassId(), kClassFlyingEffect)) {
    CByte3 heading;
    heading.values[0] = angles.values[0];
    objectEffects->LaunchFlyingEffect(*object, position, heading);
  } else {
    object->SetPosition(position, angles, 1);
  }
  object->Release();
  return object;
}

void CPassive::RegisterSlot() {
  Register();
  if (!IsInBlockGrid()) return;
  MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  CountInBlock();
  if (GetPassiveFlags() & kPassiveEdge) SetEdgeMarkers(1);
}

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


i32 CPassive::GetMeshHeight() {
  CObjectMesh* mesh = GetMesh(0);
  return mesh ? mesh->GetCellHeight(0) : 0;
}

i32 CPassive::GetDrawZ() {
  return position.z + (IsNarrowBridge() ? GetMeshHeight() : 0);
}

i32 CPassive::NearestMeshPoint(i32 first, const CMapPos& from, CMapPos* out) {
  CObjectMesh* mesh = GetMesh(0);
  i32 best = -1, bestDistance = 0;
  *out = position;
  for (i32 i = 0; i < 4 && mesh; ++i) {
    const CMeshPoint point = mesh->GetPoint(first + i, angles.values[0]);
    if (point.x == kUndefinedMeshPoint) continue;
    const CMapPos at{u16(position.x + point.x), u16(position.y + point.y), u16(position.z + point.z)};
    const i32 distance = OctagonalDistance(i32(at.x) - from.x, i32(at.y) - from.y);
    if (best >= 0 && distance >= bestDistance) continue;
    best = i;
    bestDistance = distance;
    *out = at;
  }
  return best < 0 ? 0 : best;
}

i32 CPassive::GetNearestTargetPoint(const CMapPos& from, CMapPos* out) {
  if (mapFlags & kMapSingleTargetPoint) return NearestMeshPoint(kFirstEntranceMeshPoint, from, out);
  CObjectMesh* mesh = GetMesh(0);
  *out = position;
  if (!mesh) return 0;
  const u8 snapped = u8(angles.values[0] & 0xC0);
  const i32 quarter = snapped >> 6;
  i16 entrances[kEntranceOffsets][2] = {};
  GetEntranceCellsOf(*this, recordId, snapped, entrances);
  const i32 x = position.CellX(), y = position.CellY(), level = position.Layer();
  i32 best = -1, bestDistance = 0;
  bool normalTaken = false;
  for (i32 i = 0; i < 4; ++i) {
    const CMeshPoint point = mesh->GetPoint(kFirstEntranceMeshPoint + i, snapped);
    if (point.x == kUndefinedMeshPoint) continue;
    const CMapPos at{u16(position.x + point.x), u16(position.y + point.y), u16(position.z + point.z)};
    const i32 cx = x + entrances[quarter * 4 + i][0], cy = y + entrances[quarter * 4 + i][1];
    if (IsBlockedEntrance(cx, cy, level, at.Height())) {
      // A blocked slot serves only while no free one has been found.
      if (!normalTaken) {
        best = i;
        *out = at;
      }
      continue;
    }
    const i32 distance = OctagonalDistance(i32(at.x) - from.x, i32(at.y) - from.y);
    if (normalTaken && distance >= bestDistance) continue;
    normalTaken = true;
    best = i;
    bestDistance = distance;
    *out = at;
  }
  return best < 0 ? 0 : best;
}

i32 CPassive::GetNearestEffectPoint(const CMapPos& from, CMapPos* out) {
  return NearestMeshPoint(38, from, out);
}

void CPassive::ChangeRecord(i32 id) {
  const CRecordEntry* entry = ::GetRecordEntry(id);
  if (!entry) return;
  recordId = id;
  record = entry->GetValues();
  TakeRecordMeshes();
  animationFrame = 0;
}

i32 CPassive::PlaceBridge(i32 x, i32 y, u8 direction, u16 z, i8 landSide) {
  // A land side that no piece table knows is kept for the line but links nothing.
  side = landSide;
  CMapObject::PlaceAtCell(x, y, 0, direction, 1);
  position.z = z;
  MarkBridgeCells(kOccupancyStructure, x, y, direction);
  if (GetPassiveFlags() & (kPassiveWideBridge | kPassiveNarrowBridge)) LinkBridge();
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
  const i32 x = position.CellX() - x0;
  const i32 y = position.CellY() - y0;
  const i32 direction = angles.values[0];
  if (kind & kPassiveBridgeBits) {
    FormatString(line, "bridge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y, direction,
                 i32(position.z), i32(side));
  } else if (kind & kPassiveCornerOrEdgeBits) {
    FormatString(line, "CornerOrEdge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.Layer()), direction, i32(side));
  } else if (kind & kPassiveRailroadBits) {
    FormatString(line, "railroad %s %d, %d, %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.Layer()), direction, i32(position.z), i32(angles.values[1]),
                 i32(angles.values[2]));
  } else {
    return 0;
  }
  return 1;
}

void UpdateNightLight(CGeneric& object) {
  const u32 t = (CurrentGameTick() >> 6) & 0xFF;
  if (t > 80 && t < 195) {
    object.lightsLevel = 0;
  } else if (t < 70 || t > 205) {
    object.lightsLevel = 0xFF;
  } else {
    // Dusk and dawn switch about one call in ten, only while the light is still to change.
    const bool dusk = t <= 80;
    if ((object.lightsLevel != 0) != dusk) return;
    const u32 r = RandomDraw(kRandomGame);
    if (32767 / ((r + 1) * 10) != 0) object.lightsLevel = dusk ? 0 : 0xFF;
  }
}

CPassive* AsPassive(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPassive) ? dynamic_cast<CPassive*>(object)
                                                                 : nullptr;
}

const char* RecordNameOf(const CGeneric& object) {
  const CRecordEntry* entry = GetRecordEntry(object.recordId);
  return entry && entry->GetName() ? entry->GetName() : "";
}
