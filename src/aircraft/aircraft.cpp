// The aircraft base: its two bytes, placing, moving and removing with the cell bit, the
// spinning part, and the distance and direction rules of the family.
#include "aircraft/aircraft.h"

#include "core/direction_math.h"
#include "core/trace_log.h"
#include "core/transfer.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_distance.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/owner_questions.h"
#include "objects/target_command_table.h"
#include "objects/top_objects.h"

namespace {

// Shared by Save and Load, so the field order here is the stored layout and both directions change
// together.
void TransferAircraft(CTransfer& t, CAircraft& aircraft) {
  t.U8(aircraft.spinFlags).U8(aircraft.spinPhase);
}

}  // namespace

CAircraft* AsAircraft(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassAircraft) ? static_cast<CAircraft*>(object)
                                                                   : nullptr;
}

void SetAircraftCellBit(i32 x, i32 y) {
  // Cells off the map are ignored, so a flight may cross the edge without its callers testing for
  // it.
  if (IsCellOnMap(x, y)) cellMaps.flier[CellIndex(x, y)] |= kAircraftCellBit;
}

void ClearAircraftCellBit(i32 x, i32 y) {
  // The complement is computed as an int, and the cast brings it back to 16 bits; the other flier
  // bits of the cell are kept.
  if (IsCellOnMap(x, y)) cellMaps.flier[CellIndex(x, y)] &= u16(~kAircraftCellBit);
}

bool HasAircraftCellBit(i32 x, i32 y) {
  return IsCellOnMap(x, y) && (cellMaps.flier[CellIndex(x, y)] & kAircraftCellBit) != 0;
}

u8 DirectionBetween(const CMapPos& from, const CMapPos& to) {
  return BearingOfDelta(i32(to.x) - i32(from.x), i32(to.y) - i32(from.y));
}

// For differences of 30 and 40 this gives 40 + 15 = 55, where EuclideanFineDistance gives 50, so
// limits meant for one do not carry over to the other.
i32 OctagonalFineDistance(const CMapPos& a, const CMapPos& b) {
  return OctagonalDistance(i32(a.x) - i32(b.x), i32(a.y) - i32(b.y));
}

i32 EuclideanFineDistance(const CMapPos& a, const CMapPos& b) {
  return EuclideanDistance(i32(a.x) - i32(b.x), i32(a.y) - i32(b.y));
}

u16 BlockPlayersAt(const CMapPos& at) {
  // There is no map test here as there is in the cell bit functions; the position has to lie on
  // the map.
  return cellMaps.blockPlayerMask[BlockIndex(at.BlockX(), at.BlockY())];
}

bool CAircraft::InitFromRecord(i32 id) {
  if (!COwnedObject::InitFromRecord(id)) return false;
  spinFlags = u8(RecordValue(*this, kAircraftValueSpinFlags));
  SetFlagByte(kFlagByteFlying);
  return true;
}

bool CAircraft::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferAircraft);
  return true;
}

bool CAircraft::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferAircraft);
  return true;
}

void CAircraft::RegisterSlot() {
  COwnedObject::RegisterSlot();
  // An aircraft outside the block grid must leave no bit behind, since Remove clears it only for
  // aircraft in the grid.
  if (IsInBlockGrid()) SetAircraftCellBit(GetCellX(), GetCellY());
}

bool CAircraft::IsAnotherAircraftOnCell() {
  const i32 x = position.CellX();
  const i32 y = position.CellY();
  bool found = false;
  // Blocks are 4 by 4 cells, so any aircraft on the same cell is in this one block's list. found
  // is overwritten for each object, so the result relies on the walk ending at the first true.
  WalkTopObjectsOfClass(BlockIndex(x >> 2, y >> 2), kClassAircraft, [&](CMapObject& other) {
    found = &other != this && other.position.CellX() == x && other.position.CellY() == y;
    return found;
  });
  return found;
}

// A move within one cell leaves the bits alone. Otherwise the old cell is dealt with before
// SetPosition, because IsAnotherAircraftOnCell reads the current position; its bit stays if a
// second aircraft is still there.
i32 CAircraft::MoveTo(const CMapPos& to, const CByte3& turn) {
  if (to.CellX() == GetCellX() && to.CellY() == GetCellY()) return SetPosition(to, turn, 3);
  if (!IsAnotherAircraftOnCell()) ClearAircraftCellBit(GetCellX(), GetCellY());
  SetAircraftCellBit(to.CellX(), to.CellY());
  return SetPosition(to, turn, 3);
}

void CAircraft::Remove(i32 reason, CObjectOwner* killer) {
  // Must come before the base removal, while the position and the grid membership still describe
  // the cell being left.
  if (IsInBlockGrid() && !IsAnotherAircraftOnCell()) ClearAircraftCellBit(GetCellX(), GetCellY());
  COwnedObject::Remove(reason, killer);
}

// Clears no old cell, so it is meant for an aircraft that is not yet on the map; MoveTo handles
// later changes.
void CAircraft::PlaceAt(const CMapPos& at, const CByte3& turn) {
  SetPosition(at, turn, 1);
  SetAircraftCellBit(at.CellX(), at.CellY());
  Register();
  ChooseVariant();
}

void CAircraft::AdvanceSpin() {
  if (!(spinFlags & kSpinFlagSpinning)) return;
  // The byte wraps: after 242 comes 264 - 256 = 8. The phase advances even when there is no mesh.
  spinPhase = u8(spinPhase + kSpinPhaseStep);
  CObjectMesh* mesh = GetMesh(0);
  // Pose 24 exists only when the mesh has at least 25 poses; with fewer, the frame is left
  // unchanged.
  if (mesh && mesh->GetPoseCount() > kSpinningPose) animationFrame = kSpinningPose;
}

void CAircraft::FillTargetCommands(CTargetCommandTable& table) { table.SetInterfaceDefault(); }

i32 CAircraft::GetSpeed() {
  const i32 speed = i32(RecordValue(*this, kAircraftValueSpeed));
  if (speed >= 1) return speed;
  // Shared by all aircraft, so only the first bad record met is logged and not one line for each.
  static bool logged = false;
  if (!logged) {
    logged = true;
    WriteTraceLog("aircraft record %d: speed %d counts as 1\n", recordId, speed);
  }
  return 1;
}

CCellRect CAircraft::GetLevelRect() {
  // Falls back from the owner's world to the current world, and only then to the whole map.
  const CLevel* world = WorldOfOwner(player);
  if (!world) world = currentWorld;
  return world ? world->rect : CCellRect{0, 0, kMapSize, kMapSize};
}
