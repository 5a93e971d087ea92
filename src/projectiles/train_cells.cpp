// The cells under a wagon: object kind 3, the floor raised by the wagon's height, elevation
// nibbles, the mini-map and the extra cell that an end wagon holds beyond its footprint.
#include "projectiles/train_controller.h"

#include "buildings/passives/passive.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "projectiles/train.h"

namespace {

// A passive on a railroad line counts as covering the wagon: MarkTrackCell and ShowOnMiniMap leave
// such cells alone.
bool IsPassThrough(CMapObject* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassPassive)) return false;
  return (static_cast<CPassive*>(object)->GetPassiveFlags() & kPassiveRailroadLine) != 0;
}

bool UnderPassThrough(i32 x, i32 y, i32 level, CMapObject* self) {
  CRefPtr<CMapObject> found;
  return IsPassThrough(FindObjectAtCell(2, x, y, level, found, self));
}

// Floors are kept for levels 0 and 1 only; SetTrackFloor ignores the others.
bool HasFloor(i32 level) { return level >= 0 && level < 2; }

void SetTrackFloor(i32 x, i32 y, i32 level, i32 height) {
  if (HasFloor(level)) cellMaps.floor[level][CellIndex(x, y)] = u16(height);
}

void RepaintRailroad(i32 x, i32 y, i32 level, u8 direction) {
  if (CPassive* rail = CTrainController::FindRailroadAt(x, y, level, direction))
    rail->RefreshMiniMapCells(1);
}

// The squads of a freed cell; per call, since a squad's height query may reach another train.
void StandSquadsOnCell(i32 x, i32 y, i32 level) {
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, x, y, level, squads);
  // Only the first squad is measured, and the one floor value for the cell comes from it.
  if (squads.GetSize() == 0) return;
  CMapObject* squad = static_cast<CMapObject*>(AsGeneric(squads[0].Get()));
  const i32 height = squad->GetStandingHeight(x, y, level) + MeshCellHeightFacing(squad->GetMesh(0), 0, 0, 1);
  SetTrackFloor(x, y, level, height);
  squads.RemoveAll();
}

}  // namespace

// Marks the footprint for a nonzero kind and clears it for 0. A -1 in x, y or level replaces all
// three with the wagon's own, while direction falls back separately. Each cell is offset by the
// anchor: with anchor column 1 and x 10, column 0 lands on cell 9.
void CTrainController::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  if (!owner) return;
  if (x == -1 || y == -1 || level == -1) {
    x = owner->position.CellX();
    y = owner->position.CellY();
    level = owner->position.Layer();
  }
  const u8 d = direction == -1 ? owner->angles.values[0] : u8(direction);
  const u32 code = owner->GetFootprintCode(d);
  // The top two bits of the angle give the quarter turn, so 64 yields 1.
  const i32 ox = FootprintAnchorColumn(code), oy = FootprintAnchorRow(code), q = d >> 6;
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c)
      if (FootprintHasCell(code, c, r))
        MarkTrackCell(kind != 0, x - ox + c, y - oy + r, level, CellHeight(r, c, q));
}

// Sets or clears one cell in step across occupancy, floor, height nibble and mini-map. The height
// h must be the one used for marking when the cell is cleared.
void CTrainController::MarkTrackCell(bool mark, i32 x, i32 y, i32 level, i32 h) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 7) return;
  CRefPtr<CMapObject> bridgeRef;
  CMapObject* bridge = FindObjectAtCell(4, x, y, level, bridgeRef, owner);
  // A bridge takes precedence: with one in the cell, the covering passive is not even looked for.
  if (!bridge && UnderPassThrough(x, y, level, owner)) return;
  // In a tunnel marking is refused, but clearing still works, so cells taken before the entry can
  // be freed.
  if (mark && inTunnel) return;
  SetOccupancyKind(x, y, level, mark ? kOccupancyTrain : kOccupancyFree);
  const i32 i = CellIndex(x, y);
  if (bridge && IsOfClass(bridge->GetClassId(), kClassPassive)) {
    const i32 deck = static_cast<CPassive*>(bridge)->GetDrawZ();
    const i32 layerHeight = cellMaps.heightLayer[i] & 0x1FFF;
    // On level 0 the deck is measured from the higher of terrain altitude and height layer.
    const i32 base = level == 0 ? (cellMaps.altitude[i] > layerHeight ? cellMaps.altitude[i] : layerHeight)
                                : kEmptyGroundHeight;
    const i32 floor = mark ? deck + h : deck;
    SetTrackFloor(x, y, level, floor);
    if (floor - base > 384) SetCellHeightNibble(mark ? 1 : 0, x, y, floor - base);
  } else {
    const i32 ground = level == 0 ? cellMaps.altitude[i] : kEmptyGroundHeight;
    SetTrackFloor(x, y, level, mark ? ground + h : ground);
    if (level == 0 && h > 384) SetCellHeightNibble(mark ? 1 : 0, x, y, h);
  }
  const u8 code = GetMiniMapCode();
  if (code != kMiniMapUndrawn) {
    owner->MarkOnMiniMap(code, x, y, level, mark ? 1 : 0);
    // Clearing the wagon's dot also removes the rail drawn there, so the rail is painted again.
    if (!mark) RepaintRailroad(x, y, level, owner->angles.values[0]);
  }
  // Must follow the floor reset above: squads still present need their own standing height written
  // over the bare floor.
  if (!mark && !inTunnel && HasFloor(level) && cellMaps.squadPresence[level][i] != 0)
    StandSquadsOnCell(x, y, level);
}

// Without an owner nothing is unmarked, but the stored cell is still forgotten.
void CTrainController::FreeEndCell() {
  if (endCellX != -1 && owner)
    MarkTrackCell(false, endCellX, endCellY, owner->position.Layer(), EndCellHeight());
  endCellX = endCellY = -1;
}

// Here o and n are the old and new fraction of the position along the track, with 128 as the
// cell's middle. Only a wagon with an uncoupled end holds an extra cell: the one ahead after the
// middle, the one behind before it.
void CTrainController::ApplyEndCellRules(i32 o, i32 n) {
  const bool front = !LeadLink(), rear = !TrailLink();
  if (!front && !rear) return;
  // Headings 0 and 3 run towards lower fractions.
  const bool down = heading == 0 || heading == 3;
  // For heading 1, a step from 120 to 130 passes the middle and takes the cell ahead.
  const bool enterAhead = front && (down ? (o >= 128 && n < 128) : (o <= 128 && n > 128));
  // For heading 1, a step from 250 to 4 enters the next cell. The cell held ahead is now part of
  // the footprint, so it is forgotten without being cleared.
  const bool absorbed = front && (down ? (o < 128 && n > 128) : (o > 128 && n < 128));
  const bool releaseBehind = rear && (down ? (o > 128 && n <= 128) : (o < 128 && n >= 128));
  const bool takeBehind = rear && (down ? (o < 128 && n > 128) : (o > 128 && n < 128));
  if (!enterAhead && !absorbed && !releaseBehind && !takeBehind) return;
  const i32 x = owner->position.CellX(), y = owner->position.CellY();
  const CCellRect r = owner->GetFootprintRect();
  // Has to come first: a wagon with both ends free uses the same two fields for the cell behind
  // and the cell ahead.
  if (releaseBehind) FreeEndCell();
  if (absorbed) endCellX = endCellY = -1;
  if (enterAhead) {
    // The rectangle's upper bounds are exclusive, so r.x1 is the first column beyond the wagon and
    // r.x1 - 1 the last one inside.
    const i32 ax[4] = {x, r.x1, x, r.x0 - 1}, ay[4] = {r.y0 - 1, y, r.y1, y};
    endCellX = ax[heading];
    endCellY = ay[heading];
    MarkTrackCell(true, endCellX, endCellY, owner->position.Layer(), EndCellHeight());
  } else if (takeBehind) {
    const i32 bx[4] = {x, r.x0, x, r.x1 - 1}, by[4] = {r.y1 - 1, y, r.y0, y};
    endCellX = bx[heading];
    endCellY = by[heading];
  }
}

// Finds the end cell from the position alone, without a previous step. Heading 1 with fraction 200
// takes the cell ahead, with 50 the one behind. At exactly 128 neither applies and a cell already
// held is kept.
void CTrainController::UpdateEndCell() {
  if (!owner) return;
  const CCellRect r = owner->GetFootprintRect();
  const i32 fx = owner->position.x & 255, fy = owner->position.y & 255;
  i32 cx = -1, cy = -1;
  if (heading >= 0 && heading <= 3) {
    if (!LeadLink()) {
      const bool past[4] = {fy < 128, fx > 128, fy > 128, fx < 128};
      const i32 ax[4] = {r.x0, r.x1, r.x0, r.x0 - 1}, ay[4] = {r.y0 - 1, r.y0, r.y1, r.y0};
      if (past[heading]) cx = ax[heading], cy = ay[heading];
    }
    if (cx == -1 && !TrailLink()) {
      const bool before[4] = {fy > 128, fx < 128, fy < 128, fx > 128};
      const i32 bx[4] = {r.x0, r.x0 - 1, r.x0, r.x1}, by[4] = {r.y1, r.y0, r.y0 - 1, r.y0};
      if (before[heading]) cx = bx[heading], cy = by[heading];
    }
  }
  if (cx != -1) {
    FreeEndCell();
    endCellX = cx;
    endCellY = cy;
    MarkTrackCell(true, cx, cy, owner->position.Layer(), EndCellHeight());
  }
  // Marked last, since freeing the old end cell may have cleared a cell that the footprint covers.
  MarkCells(3, -1, -1, -1, -1);
}

void CTrainController::ShowOnMiniMap(bool show) {
  const u8 code = GetMiniMapCode();
  if (!owner || code == kMiniMapUndrawn || inTunnel) return;
  const i32 level = owner->position.Layer();
  auto paint = [&](i32 x, i32 y) {
    if (!IsCellOnMap(x, y) || UnderPassThrough(x, y, level, owner)) return;
    owner->MarkOnMiniMap(code, x, y, level, show ? 1 : 0);
    if (!show) RepaintRailroad(x, y, level, owner->angles.values[0]);
  };
  ForEachFootprintCell(owner->GetFootprintCode(owner->angles.values[0]), owner->position.CellX(),
                       owner->position.CellY(), paint);
  // The end cell lies outside the footprint walk and needs its own call.
  if (endCellX != -1) paint(endCellX, endCellY);
}
