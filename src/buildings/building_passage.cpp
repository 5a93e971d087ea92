// Entrance and exit points of a building, the nearest of them to a unit, and the passage that
// guides a unit out from the passage entrance to its exit and sends it to the order point.
#include "buildings/building.h"
#include "buildings/building_player_links.h"

#include "core/direction_math.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/terrain_queries.h"
#include "objects/cell_occupancy.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

// Object flag bit 23: the unit has joined its player's units.
constexpr u32 kObjectListedWithPlayer = 1u << 23;

constexpr i32 kFirstExitMeshPoint = 38;
constexpr i32 kPassageEntranceMeshPoint = 56;
constexpr i32 kPassageExitMeshPoint = 57;
// Both results are negative, which keeps them apart from the step indexes 0 to 7, and neither
// equals -1, the answer for a unit not being led.
constexpr i32 kPassageHeld = i32(0x80000001u);
constexpr i32 kPassageDone = i32(0x80000002u);
constexpr i32 kPassageDoorTrack = 1;
constexpr u32 kFlagPassageHold = 1u << 11;
constexpr i32 kUnitReadyTalk = 3;
constexpr i32 kLeftThroughPassage = 2;
constexpr u32 kMiniMapPassage = 0x40;
constexpr i32 kUpperGround = 2048;
// Index 0..7 of a step by [dy + 1][dx + 1]: north, east, south, west, then the diagonals.
constexpr i32 kStepIndex[3][3] = {{4, 0, 5}, {3, -1, 1}, {7, 2, 6}};

i32 Distance(const CMapPos& a, const CMapPos& b) {
  return OctagonalDistance(i32(a.x) - i32(b.x), i32(a.y) - i32(b.y));
}

// Reduces a distance to its direction: -5 becomes -1, 7 becomes 1 and 0 stays.
i32 Clamp1(i32 value) { return value < -1 ? -1 : value > 1 ? 1 : value; }

}  // namespace

CMeshPoint CBuilding::MeshPointAt(i32 slot, u8 direction) {
  CObjectMesh* mesh = GetMesh(0);
  return mesh ? mesh->GetPoint(slot, direction) : CMeshPoint{};
}

void CBuilding::PointOfSlot(i32 slot, CMapPos* out) {
  // Masking with 0xC0 rounds the facing down to a quarter turn, so 100 becomes 64. An undefined
  // point leaves the building's own position in out.
  const CMeshPoint point = MeshPointAt(slot, angles.values[0] & 0xC0);
  *out = position;
  if (point.x == kUndefinedMeshPoint) return;
  out->x = u16(position.x + point.x);
  out->y = u16(position.y + point.y);
  out->z = u16(position.z + point.z);
}

void CBuilding::GetEntrancePoint(i32 i, CMapPos* out) { PointOfSlot(kFirstEntranceMeshPoint + i, out); }

void CBuilding::GetExitPoint(i32 i, CMapPos* out) { PointOfSlot(kFirstExitMeshPoint + i, out); }

// Finds the nearest usable entrance. Until one turns up, each defined candidate replaces the one
// before it, so with none usable the last is answered. With no defined point the result is 0 and
// out is left untouched.
i32 CBuilding::FindEntrance(const CMapPos& from, CMapPos* out) {
  i16 cells[kEntranceOffsets][2];
  const u8 facing = angles.values[0];
  GetEntranceCells(recordId, facing, cells);
  const i32 layer = position.Layer();
  i32 best = 0x7FFFFFFF;
  i32 found = 0;
  bool taken = false;
  for (i32 i = 0; i < 4; ++i) {
    const CMeshPoint point = MeshPointAt(kFirstEntranceMeshPoint + i, facing & 0xC0);
    if (point.x == kUndefinedMeshPoint) continue;
    CMapPos candidate = position;
    candidate.x = u16(position.x + point.x);
    candidate.y = u16(position.y + point.y);
    candidate.z = u16(position.z + point.z);
    const i32 d = Distance(candidate, from);
    // best changes only for a usable entrance, so blocked ones do not narrow the search.
    if (d >= best) continue;
    // The offsets come in four groups of four, one group per quarter turn: at facing 64, entrance
    // 2 is row 1 * 4 + 2 = 6.
    const i32 cx = GetCellX() + cells[(facing >> 6) * 4 + i][0];
    const i32 cy = GetCellY() + cells[(facing >> 6) * 4 + i][1];
    // A cell off the map counts as built over and so is not usable.
    const u32 kind = IsCellOnMap(cx, cy) ? GetOccupancyKind(cx, cy, layer) : kOccupancyBuilding;
    bool usable = kind == kOccupancyFree;
    if (kind != kOccupancyFree && kind != kOccupancyBuilding && IsCellOnMap(cx, cy)) {
      const i32 ground = layer == 0 ? cellMaps.altitude[CellIndex(cx, cy)] : kUpperGround;
      const i32 standing = GetCellFloorHeight(cx, cy, layer);
      // Over other occupants the entrance must lie at least twice as high above the ground as the
      // cell's floor does: with ground 100 and floor 150, at 200 or more. The mask drops the layer
      // bits from z.
      usable = (i32(candidate.z & 0x1FFF) - ground) >= 2 * (standing - ground);
    }
    if (usable) {
      best = d;
      taken = true;
    } else if (taken) {
      continue;
    }
    found = i;
    *out = candidate;
  }
  return found;
}

// Goes by distance alone, without looking at what occupies the cells. An undefined exit takes part
// as the building's own position, and on a tie the first one stays.
i32 CBuilding::FindExit(const CMapPos& from, CMapPos* out) {
  i32 best = 0x7FFFFFFF;
  i32 found = 0;
  for (i32 i = 0; i < 4; ++i) {
    CMapPos candidate;
    GetExitPoint(i, &candidate);
    const i32 d = Distance(candidate, from);
    if (d < best) {
      best = d;
      found = i;
      *out = candidate;
    }
  }
  return found;
}

void CBuilding::GetPassagePoint(i32 slot, CMapPos* out, u8* direction) {
  const CMeshPoint point = MeshPointAt(slot, angles.values[0] & 0xC0);
  const bool defined = point.x != kUndefinedMeshPoint;
  // Replaces the low byte with 0x80 to land on the cell's centre: 0x0534 becomes 0x0580. An
  // undefined point yields the centre of the building's own cell.
  out->x = u16(((position.x + (defined ? point.x : 0)) & 0xFF00) | 0x80);
  out->y = u16(((position.y + (defined ? point.y : 0)) & 0xFF00) | 0x80);
  out->z = u16(position.z + (defined ? point.z : 0));
  // The mesh points carry no direction of their own: the building's.
  *direction = RoundToEighth(angles.values[0]);
}

void CBuilding::GetPassageEntrance(CMapPos* out, u8* direction) {
  GetPassagePoint(kPassageEntranceMeshPoint, out, direction);
}

void CBuilding::GetPassageExit(CMapPos* out, u8* direction) {
  GetPassagePoint(kPassageExitMeshPoint, out, direction);
}

// Tells the unit being led out which neighbouring cell comes next. Any other unit, or a building
// not in the leading-out state, gets -1. On the exit cell the call has a side effect: it releases
// the unit and ends the passage.
i32 CBuilding::GetPassageStep(CGeneric* unit) {
  if (!unit || unit != outgoingUnit.Get() || state != u32(kPassageLeadingOut)) return -1;
  CMapPos exit;
  u8 direction = 0;
  GetPassageExit(&exit, &direction);
  const i32 dx = i32(exit.x >> 8) - i32(unit->position.x >> 8);
  const i32 dy = i32(exit.y >> 8) - i32(unit->position.y >> 8);
  if (dx == 0 && dy == 0) {
    // While the hold flag is set nothing is released, so the unit stays at the exit and a later
    // call tests again.
    if (unit->flags & kFlagPassageHold) return kPassageHeld;
    ReleaseOutgoingUnit(unit);
    return kPassageDone;
  }
  // With the exit two cells east and one north, dx 2 and dy -1 clamp to row 0, column 2, which
  // holds 5, the north-east step.
  return kStepIndex[Clamp1(dy) + 1][Clamp1(dx) + 1];
}

void CBuilding::ReleaseOutgoingUnit(CGeneric* unit) {
  MarkPassageCells();
  CObjectRef<COrder> order = MakeMoveOrder(orderPoint.x, orderPoint.y, orderPoint.z);
  COwnedObject* owned = AsOwnedObject(unit);
  if (order && owned) owned->BeginOrder(order.Get());
  // Notice and talk event must come before outgoingUnit is released, as the unit is reached
  // through it.
  if (COwnedObject* leaving = AsOwnedObject(outgoingUnit.Get())) {
    leaving->NotifyFromObject(this, kLeftThroughPassage);
    leaving->PlayTalkEventAt(kUnitReadyTalk, leaving->position, 0);
  }
  outgoingUnit.Release();
  const i32 doorFrames = TrackFrameCount(kPassageDoorTrack);
  // A track of fewer than two frames has no closing to play, so the building goes idle at once;
  // otherwise closing starts from the last frame.
  if (doorFrames >= 2) {
    state = kPassageDoorClosing;
    TrackFrame(kPassageDoorTrack) = u16(doorFrames - 1);
  } else {
    state = 0;
  }
}

void CBuilding::AcceptOutgoingUnit(CGeneric* unit) {
  // A unit that never joined its player's units still holds its charge and its type count.
  if (unit && !(unit->flags & kObjectListedWithPlayer))
    if (CPlayer* owner = AsPlayer(player)) {
      owner->ReleaseUnitValue(*unit);
      owner->RemoveTypeCountOf(*unit);
    }
  outgoingUnit.Release();
  MarkPassageCells();
  // Frames, strike buildings and gates carry their work in the state: only a passage or
  // an idle building changes it.
  const bool closing = state == u32(kPassageDoorClosing);
  if (state != 0 && state != u32(kPassageLeadingOut) && !closing) return;
  // A building whose door is already closing goes idle instead of starting to close again.
  state = TrackFrameCount(kPassageDoorTrack) >= 2 && !closing ? kPassageDoorClosing : 0;
}

// Walks in a straight line from the entrance cell towards the exit and marks cells on the mini-map
// until it leaves the footprint, which may be beyond the exit cell. Without both mesh points
// nothing is marked.
void CBuilding::MarkPassageCells() {
  const u8 facing = angles.values[0] & 0xC0;
  const CMeshPoint p = MeshPointAt(kPassageEntranceMeshPoint, facing);
  const CMeshPoint q = MeshPointAt(kPassageExitMeshPoint, facing);
  if (p.x == kUndefinedMeshPoint || q.x == kUndefinedMeshPoint) return;
  // Mesh offsets count from the cell's centre; adding 128 makes them count from its edge, so the
  // shift gives whole cells: 200 becomes 328, cell 1.
  const i32 px = p.x + 128, py = p.y + 128, qx = q.x + 128, qy = q.y + 128;
  const u8 a = BearingOfDelta(qx - px, qy - py);
  // Rounds the bearing, 256 to a full turn, to one of four sides: up to 32 or from 225 is north,
  // up to 96 east, up to 160 south, the rest west.
  const i32 side = (a <= 32 || a >= 225) ? 0 : a <= 96 ? 1 : a <= 160 ? 2 : 3;
  const i32 stepX[4] = {0, 1, 0, -1};
  const i32 stepY[4] = {-1, 0, 1, 0};
  const u32 code = GetFootprintCode(facing);
  const i32 ax = i32(code >> 30) & 3;
  const i32 ay = i32(code >> 28) & 3;
  i32 column = (px >> 8) + ax;
  i32 row = (py >> 8) + ay;
  const i32 layer = position.Layer();
  // The low 16 bits of code are a 4 by 4 grid read row by row from 0x8000, so column 1 of row 2 is
  // bit 0x40. The bounds are tested first to keep the shift within 0 to 15.
  while (column >= 0 && column < 4 && row >= 0 && row < 4 &&
         (code & (0x8000u >> (4 * row + column)))) {
    MarkOnMiniMap(kMiniMapPassage, GetCellX() - ax + column, GetCellY() - ay + row, layer, 1);
    column += stepX[side];
    row += stepY[side];
  }
}
