// What a moving wagon hits: the point in front of the train and the cells under each wagon.
// Objects exchange their maximum hit points as damage; squad members inside the crush
// rectangle die. The lists are per call: a destruction can reach another train's check.
#include "projectiles/train_controller.h"

#include <cstdlib>

#include "buildings/passives/passive.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "projectiles/train.h"

namespace {

constexpr u32 kClassSquad = 0x20500101;
constexpr u32 kClassUnitFamily = 0x500101;
constexpr i32 kCrushMargin = 21;

// Lower bounds in, upper bounds out.
bool PointInRect(const CCellRect& r, i32 x, i32 y) { return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1; }

// Includes the upper bounds, so a squad member standing exactly on the edge is crushed.
bool PointInInclusive(const CCellRect& r, i32 x, i32 y) {
  return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1;
}

// A quick look at the cell maps that spares the walk through the block lists when nothing can be
// there.
bool CanHoldAnything(i32 x, i32 y, i32 level) {
  const i32 i = CellIndex(x, y);
  if (GetOccupancyKind(x, y, level) != 0) return true;
  if (level == 0 && (cellMaps.cellWords[i] & 15) == 5) return true;
  if (cellMaps.cellFlags[i] & kCellFlagSideBlocking) return true;
  return level >= 0 && level < 2 && cellMaps.squadPresence[level][i] != 0;
}

void CrushSquadMembers(CMapObject& squad, const CCellRect& crush) {
  if (!squad.IsActive()) return;
  COwnedObject* owned = dynamic_cast<COwnedObject*>(&squad);
  if (!owned) return;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    CGeneric* member = owned->GetCrewMember(seat);
    CObjectHuman* human = member ? dynamic_cast<CObjectHuman*>(member) : nullptr;
    // Empty seats, crew that is not human and the dead are passed over.
    if (!human || !human->IsAlive()) continue;
    CMapPos at;
    member->GetWorldPosition(&at);
    if (PointInInclusive(crush, at.x, at.y)) owned->KillCrewMember(seat, 0);
  }
}

}  // namespace

// The four mesh extents change sides with the facing, each widened by the margin. Extents 10, 20,
// 30 and 40 become 31, 41, 51 and 61; in quadrant 1 the rectangle runs from fx - 61 to fx + 51 and
// from fy - 31 to fy + 41. Without a mesh only the margin remains.
CCellRect CTrainController::GetCrushRect() {
  u16 e[4] = {}, height = 0;
  if (CObjectMesh* mesh = owner->GetMesh(0)) mesh->GetExtents(e, &height);
  const i32 a = e[0] + kCrushMargin, b = e[1] + kCrushMargin, c = e[2] + kCrushMargin,
            d = e[3] + kCrushMargin;
  const i32 fx = owner->position.x, fy = owner->position.y;
  switch (FacingQuadrant()) {
    case 0: return {fx - a, fy - c, fx + b, fy + d};
    case 1: return {fx - d, fy - a, fx + c, fy + b};
    case 2: return {fx - b, fy - d, fx + a, fy + c};
    default: return {fx - c, fy - b, fx + d, fy + a};
  }
}

// Answers false once the wagon has left the block grid, and the caller must then stop using it for
// this check. Squads lose only the members inside the crush rectangle and neither harm nor slow
// the wagon.
bool CTrainController::HandleHit(CMapObject* object, const CCellRect& crush, bool always) {
  // Both references are needed because either side's damage can destroy it, while the code below
  // still reads both.
  CRefPtr<CMapObject> holdObject(object);
  CRefPtr<CMapObject> holdWagon(owner);
  const bool squad = IsOfClass(object->GetClassId(), kClassSquad);
  if (squad) {
    CrushSquadMembers(*object, crush);
  } else {
    object->TakeDamage(object->position, CByte3{}, 0, owner->GetMaxHitPoints(), 0, 0, 1, -1);
    owner->TakeDamage(owner->position, CByte3{}, 0, object->GetMaxHitPoints(), 0, 0, 1, -1);
  }
  if (!owner->IsInBlockGrid()) return false;
  if (!squad) {
    // The object's destruction may have altered the cells, so the wagon writes its marks again.
    if (endCellX != -1) MarkTrackCell(true, endCellX, endCellY, owner->position.Layer(), EndCellHeight());
    MarkCells(3, -1, -1, -1, -1);
    // Loses a third in whole numbers: 100 becomes 67, while 2 stays 2. With always set, the wagon
    // slows in states other than running too.
    if (speed > 0 && (always || state == kTrainRunning)) speed -= speed / 3;
  }
  return true;
}

namespace {

void CollectObjectsAtPoint(CMapObject* wagon, const CMapPos& p, CObjectRefArray& out) {
  out.RemoveAll();
  // The search is bound to the level in which the wagon stands; a point beyond its rectangle finds
  // nothing.
  CLevel* level = FindLevelAt(wagon->position.CellX(), wagon->position.CellY());
  if (!level) return;
  const i32 px = p.CellX(), py = p.CellY(), l = p.Layer();
  if (!level->rect.Contains(px, py) || !CanHoldAnything(px, py, l)) return;
  const i32 bx = px >> 2, by = py >> 2;
  // Blocks are 4 cells wide, and an object listed in the next block can reach over the border.
  // Cell 12 lies first in block 3, so block 2 is searched too; cell 15 adds block 4.
  const i32 bx0 = (px & 3) == 0 && level->rect.Contains(px - 1, py) ? bx - 1 : bx;
  const i32 bx1 = (px & 3) == 3 && level->rect.Contains(px + 1, py) ? bx + 1 : bx;
  const i32 by0 = (py & 3) == 0 && level->rect.Contains(px, py - 1) ? by - 1 : by;
  const i32 by1 = (py & 3) == 3 && level->rect.Contains(px, py + 1) ? by + 1 : by;
  for (i32 y = by0; y <= by1; ++y)
    for (i32 x = bx0; x <= bx1; ++x) {
      if (!IsBlockOnMap(x, y)) continue;
      WalkBlockList(BlockIndex(x, y), [&](CObjectBase* entry) {
        CGeneric* top = AsGeneric(entry)->GetTopObject();
        if (!top || top == wagon || !IsOfClass(top->GetClassId(), kClassMapObject)) return;
        CMapObject* o = static_cast<CMapObject*>(top);
        if (!o->CanBeHit() || (o->IsAircraft() && !o->IsOnGround())) return;
        // Track pieces are no obstacle, but passive wagons are kept as targets.
        if (IsOfClass(o->GetClassId(), kClassPassive) && !IsPassiveTrainObject(o) &&
            (static_cast<CPassive*>(o)->GetPassiveFlags() & kPassiveRailroadBits))
          return;
        bool add = false;
        if (IsTrainWagon(o)) {
          CTrainController* c = TrainControllerOf(o);
          CCellRect r = o->GetFootprintFineRect();
          // Another wagon is struck by its fine rectangle on the same level; derailed ones are
          // ignored.
          add = c->state != kTrainDerailed && PointInRect(r, p.x, p.y) && o->position.Layer() == l;
        } else if (!IsOfClass(o->GetClassId(), kClassUnitFamily)) {
          add = o->IsOneCell() ? o->position.CellX() == px && o->position.CellY() == py &&
                                     o->position.Layer() == l
                               : o->OccupiesCell(px, py, l);
        } else if (o->position.Layer() == l) {
          const i32 dx = std::abs(i32(o->position.x) - p.x), dy = std::abs(i32(o->position.y) - p.y);
          // Approximates the distance as the longer side plus half the shorter. Offsets 100 and 40
          // give 120 and hit; 100 and 60 give 130 and miss.
          add = (dx > dy ? dx + dy / 2 : dy + dx / 2) <= 127;
        }
        // Every block of the range is searched once, so each object is found once.
        for (i32 k = 0; add && k < out.GetSize(); ++k)
          if (out[k].Get() == o) add = false;
        // Objects are only gathered during the walk and damaged afterwards, so a destruction
        // cannot change the block list being walked. The reference keeps each one valid until its
        // turn.
        if (add) out.Add(CObjectRef<>(o));
      });
    }
}

}  // namespace

bool CTrainController::CollideAhead() {
  const CCellRect r = owner->GetFootprintFineRect();
  const i32 fx = owner->position.x, fy = owner->position.y;
  // The point lies on the leading edge of the fine rectangle, in line with the wagon's position.
  const i32 px[4] = {fx, r.x1, fx, r.x0}, py[4] = {r.y0, fy, r.y1, fy};
  // Beyond the map's 16-bit range nothing is hit. Without this test the cast would wrap -1 to
  // 65535, at the opposite side.
  if (px[heading] < 0 || py[heading] < 0 || px[heading] > 0xFFFF || py[heading] > 0xFFFF) return true;
  const CMapPos p{u16(px[heading]), u16(py[heading]), owner->position.z};
  CObjectRefArray found;
  CollectObjectsAtPoint(owner, p, found);
  const CCellRect crush = GetCrushRect();
  for (i32 i = 0; i < found.GetSize(); ++i) {
    CMapObject* o = static_cast<CMapObject*>(AsGeneric(found[i].Get()));
    // The wagon itself was removed, so the remaining objects are left alone.
    if (!HandleHit(o, crush, true)) return false;
  }
  return true;
}

bool CTrainController::CollideUnder() {
  const CCellRect crush = GetCrushRect();
  const i32 level = owner->position.Layer();
  // The footprint walk is not broken off from inside; once this turns false, the remaining cells
  // return at once.
  bool alive = true;
  ForEachFootprintCell(owner->GetFootprintCode(owner->angles.values[0]), owner->position.CellX(),
                       owner->position.CellY(), [&](i32 x, i32 y) {
                         if (!alive || !IsCellOnMap(x, y)) return;
                         CObjectRefArray found;
                         CollectHumanSquadsInCell(0xFFFF, 0, x, y, level, found);
                         CRefPtr<CMapObject> unit;
                         // Squads come from the call above; this adds at most one further object,
                         // with the wagon itself left out.
                         if (FindObjectAtCell(5, x, y, level, unit, owner)) found.Add(CObjectRef<>(unit.Get()));
                         for (i32 i = 0; alive && i < found.GetSize(); ++i) {
                           CMapObject* o = static_cast<CMapObject*>(AsGeneric(found[i].Get()));
                           // Passing false means that a hit under the wagon slows it only while it
                           // is running.
                           alive = HandleHit(o, crush, false);
                         }
                       });
  return alive;
}
