// Cell occupancy, passage edges and object search on the block lists.
#include "objects/cell_occupancy.h"

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "objects/object_services.h"
#include "objects/side_walls.h"
#include "objects/top_objects.h"


namespace {

// Keeps and reads the packed word of each map cell, and finds the objects that stand on a cell.
// The word holds the ground kind in bits 0 to 3, the open passages in bits 4 to 11 and the
// occupancy of two levels in bits 12 to 17. Searches test these cell maps first and walk a block's
// object list only when the maps promise a hit, so the maps must be kept in step with the objects.
// Neighbour searches combine occupancy, kind, passages and walls, while the edge code at the end
// closes passages around a placed object.
bool CellLevelOk(i32 x, i32 y, i32 level) { return IsCellOnMap(x, y) && level >= 0 && level < 2; }

u32 Word(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }

bool IsHumanSquad(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassHumanSquad); }

constexpr u32 kFlagsAirborne = (1u << 17) | (1u << 18);

// Flying units count on a cell only while they are up (flag bits 17 or 18).
bool IsGroundedFlier(CMapObject& unit) {
  return HasFlyingUnitCategory(unit) && (unit.flags & kFlagsAirborne) == 0;
}

// Decides whether an object fits a search category. viaOccupancy matters for category 0 alone:
// with it the obstacle test of category 1 applies, without it only aircraft that are not flying
// match.
bool Predicate(CMapObject& object, i32 category, bool viaOccupancy, i32 level) {
  u32 id = object.GetClassId();
  switch (category) {
    case 0:
      if (!viaOccupancy) return object.IsAircraft() && !object.IsFlying();
      [[fallthrough]];
    case 1:
      return object.CountsAsObstacle() == 1 && !(object.IsAircraft() && !object.IsFlying()) &&
             !IsHumanSquad(object);
    case 2:
      return object.IsStructure() == 1;
    case 3:
      return IsOfClass(id, kClassBuilding);
    case 4:
      return IsOfClass(id, kClassPassive) && passiveQueries->IsBridgePassive(object);
    case 5:
      return IsOfClass(id, kClassUnit) && !IsHumanSquad(object) && !IsGroundedFlier(object);
    case 6:
      return IsOfClass(id, kClassUnit) && unitQueries->PassesFlightClass(object, level);
    case 8:
      return IsHumanSquad(object);
    default:
      return false;
  }
}

bool StandsExactlyOn(CMapObject& object, i32 x, i32 y, i32 level) {
  return object.position.CellX() == x && object.position.CellY() == y &&
         object.position.Layer() == level;
}

// A one-cell object is compared by position; a larger one is asked, since its position names only
// the anchor cell.
bool StandsOn(CMapObject& object, i32 x, i32 y, i32 level) {
  return object.IsOneCell() ? StandsExactlyOn(object, x, y, level)
                            : object.OccupiesCell(x, y, level);
}

// The cell's block and, when wide, the blocks beside it that the cell borders.
template <class F>
void ForEachBlockAtCell(i32 x, i32 y, bool wide, F&& visit) {
  // A cell on a block's rim borders the next block: x = 4 has x & 3 = 0, so the walk covers block
  // columns 0 and 1. A cell in a block's corner gives up to four blocks, and those off the map are
  // dropped.
  i32 bx = x >> 2;
  i32 by = y >> 2;
  i32 dxLow = wide && (x & 3) == 0 ? -1 : 0;
  i32 dxHigh = wide && (x & 3) == 3 ? 1 : 0;
  i32 dyLow = wide && (y & 3) == 0 ? -1 : 0;
  i32 dyHigh = wide && (y & 3) == 3 ? 1 : 0;
  for (i32 dy = dyLow; dy <= dyHigh; ++dy)
    for (i32 dx = dxLow; dx <= dxHigh; ++dx)
      if (IsBlockOnMap(bx + dx, by + dy)) visit(BlockIndex(bx + dx, by + dy));
}

i32 PlayerBit(CMapObject& object) {
  CObjectOwner* player = object.GetPlayer();
  return player ? player->GetIffNumber() : -1;
}

// The object's player bit when its player is in the mask and it carries a flag of the flag
// mask (0: any); else -1.
i32 CollectedBit(CMapObject& object, u16 playerMask, u32 flagMask) {
  i32 bit = PlayerBit(object);
  // The player mask has 16 bits, so numbers outside 0 to 15 cannot be in it.
  if (bit < 0 || bit > 15 || !(playerMask & (1u << bit))) return -1;
  if (flagMask && !(object.flags & flagMask)) return -1;
  return bit;
}

u16 PresenceAt(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return 0;
  return cellMaps.squadPresence[level][CellIndex(x, y)];
}

}  // namespace

// Three bits per level, from bit 12 for level 0 and bit 15 for level 1. A cell off the map reads
// as free, so callers that need a real cell must check the map themselves.
u32 GetOccupancyKind(i32 x, i32 y, i32 level) {
  if (!CellLevelOk(x, y, level)) return kOccupancyFree;
  return (Word(x, y) >> (12 + 3 * level)) & 7;
}

void SetOccupancyKind(i32 x, i32 y, i32 level, u32 kind) {
  if (!CellLevelOk(x, y, level)) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  u32 shift = u32(12 + 3 * level);
  // Only the three bits of this level change; kind, passages and the other level stay.
  word = (word & ~(7u << shift)) | ((kind & 7) << shift);
}

// Ground cells give their stored kind. Above the ground one bit (19 for level 1) decides between 0
// and 15, and 15, also the answer off the map, suits no mode in KindSuitsMode.
u32 GetCellKind(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y)) return 15;
  if (level <= 0) return Word(x, y) & 15;
  return (Word(x, y) >> (18 + level)) & 1 ? 0 : 15;
}

// Answers whether the passage between two cells of the same level is open; staying in place counts
// as open. Each passage is stored once, as a set bit on one of its two cells, so half of the
// directions must read a neighbour's word.
i32 CanStepBetweenCells(i32 x0, i32 y0, i32 level0, i32 x1, i32 y1, i32 level1) {
  if (level0 != level1) return 0;
  i32 dx = x1 - x0;
  i32 dy = y1 - y0;
  if (dx == 0 && dy == 0) return 1;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || level0 < 0 || level0 > 1) return 0;
  static constexpr i32 kCodes[9] = {4, 0, 5, 3, 3, 1, 7, 2, 6};
  // A step east, dx = 1 and dy = 0, has index 5 and code 1. That gives bit 1 + 2 * 2 = 5, the west
  // edge, read from the cell at x0 + 1. On level 1 the same edge is bit 9.
  i32 code = kCodes[dx + 3 * dy + 4];
  i32 bit = (code % 2) + 2 * (code / 4 + 2 * level0 + 2);
  i32 rx = x0 + (code == 1 || code == 6 ? 1 : code == 7 ? -1 : 0);
  i32 ry = y0 + (code == 2 || code == 6 || code == 7 ? 1 : 0);
  if (!IsCellOnMap(rx, ry)) return 0;
  return (Word(rx, ry) >> bit) & 1;
}

void CMapObject::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  // A -1 in any of the three replaces them all with the object's own cell and level.
  if (x == -1 || y == -1 || level == -1) {
    x = position.CellX();
    y = position.CellY();
    level = position.Layer();
  }
  if (IsOneCell()) {
    SetOccupancyKind(x, y, level, kind);
    return;
  }
  // The facing selects the footprint, so clearing cells needs the direction they were marked with.
  u8 facing = direction == -1 ? angles.values[0] : u8(direction);
  ForEachFootprintCell(GetFootprintCode(facing), x, y,
                       [&](i32 cx, i32 cy) { SetOccupancyKind(cx, cy, level, kind); });
}

// Finds an object of the category on the cell and returns the one that out then refers to, or null
// with out empty. An excluded object is passed over, even if it is the one that caused the mark on
// the cell.
CMapObject* FindObjectAtCell(i32 category, i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out,
                             const CGeneric* excluded) {
  out.Release();
  if (!IsCellOnMap(x, y) || level < 0) return nullptr;
  i32 cellLevel = level > 1 ? 1 : level;
  u32 occupancy = GetOccupancyKind(x, y, cellLevel);
  // Bridges are recognised by the cell's ground kind, so they are searched for even where the
  // occupancy is 0.
  bool bridgeCell = level == 0 && GetCellKind(x, y, 0) == kCellKindBridge;
  // passA means the cell maps announce an object that can be found by the cells it covers. Without
  // such a mark the block is not walked on this path.
  bool passA = false;
  switch (category) {
    case 0:
    case 1:
    case 2:
      passA = occupancy != 0 || bridgeCell;
      break;
    case 3:
      passA = occupancy == kOccupancyBuilding;
      break;
    case 4:
      passA = bridgeCell;
      break;
    case 5:
      passA = occupancy != 0;
      break;
    case 8:
      passA = level < 2 && cellMaps.squadPresence[level][CellIndex(x, y)] != 0;
      break;
    default:
      break;
  }
  u16 flier = cellMaps.flier[CellIndex(x, y)];
  // The flier map serves as second chance, and only when passA failed. Category 6 needs the bit of
  // its level: level 3 tests bit 3, and levels from 16 up find nothing.
  bool passB = !passA && ((category == 0 && flier != 0) ||
                          (category == 6 && level < 16 && ((flier >> level) & 1) != 0));
  if (!passA && !passB) return nullptr;
  i32 block = BlockIndex(x >> 2, y >> 2);
  CMapObject* found = nullptr;
  WalkTopObjects(block, [&](CMapObject& object) {
    if (&object == excluded) return false;
    bool match = false;
    if (passA)
      match = Predicate(object, category, true, level) && StandsOn(object, x, y, level);
    else if (category == 6)
      match = StandsExactlyOn(object, x, y, 0) && Predicate(object, 6, false, level);
    else
      match = Predicate(object, 0, false, level) && StandsExactlyOn(object, x, y, level);
    if (match) found = &object;
    return match;
  });
  out.Reset(found);
  return found;
}

// Collects what stands on the cell for the players in the mask. outMask, when given, gathers the
// player bits of the objects that passed, and both outputs are emptied before any early return.
void CollectObjectsInCell(u16 playerMask, u32 flagMask, i32 x, i32 y, i32 level,
                          CObjectRefArray& out, u16* outMask) {
  out.RemoveAll();
  if (outMask) *outMask = 0;
  u16 presence = PresenceAt(x, y, level);
  if (presence == 0) return;
  // With an empty low byte only human squads are looked at. They must stand exactly on the cell,
  // so its own block is enough; otherwise larger objects may reach in from blocks nearby.
  bool squadsOnly = (presence & 0xFF) == 0;
  ForEachBlockAtCell(x, y, !squadsOnly, [&](i32 block) {
    if ((cellMaps.blockPlayerMask[block] & playerMask) == 0) return;
    WalkTopObjects(block, [&](CMapObject& object) {
      if (squadsOnly && (!IsHumanSquad(object) || !StandsExactlyOn(object, x, y, level)))
        return false;
      if (!squadsOnly && !StandsOn(object, x, y, level)) return false;
      i32 bit = CollectedBit(object, playerMask, flagMask);
      if (bit < 0) return false;
      // In the mixed case a squad is handed over to be collected by its members, whereas in the
      // squads-only case the squad itself is added.
      if (!squadsOnly && IsHumanSquad(object))
        squadMembers->CollectSquadMembers(object, out);
      else
        out.Add(CObjectRef<>(&object));
      if (outMask) *outMask |= u16(1u << bit);
      return false;
    });
  });
}

// Unlike CollectObjectsInCell this adds the squads themselves, whatever else is on the cell. One
// block suffices because a squad must stand exactly here.
void CollectHumanSquadsInCell(u16 playerMask, u32 flagMask, i32 x, i32 y, i32 level,
                              CObjectRefArray& out) {
  out.RemoveAll();
  if (PresenceAt(x, y, level) == 0) return;
  i32 block = BlockIndex(x >> 2, y >> 2);
  if ((cellMaps.blockPlayerMask[block] & playerMask) == 0) return;
  WalkTopObjects(block, [&](CMapObject& object) {
    if (IsHumanSquad(object) && StandsExactlyOn(object, x, y, level) &&
        CollectedBit(object, playerMask, flagMask) >= 0)
      out.Add(CObjectRef<>(&object));
    return false;
  });
}

// Looks for the unit behind occupancy kind 1; with any other kind the walk is skipped and out ends
// up empty. Human squads are passed over, and each other unit is asked whether it claims the cell.
void FindUnitOnCell(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out) {
  CMapObject* found = nullptr;
  if (CellLevelOk(x, y, level) && GetOccupancyKind(x, y, level) == 1)
    ForEachBlockAtCell(x, y, true, [&](i32 block) {
      // The visitor of blocks cannot stop the loop, so the remaining blocks are skipped here once
      // a unit is found.
      if (found) return;
      WalkTopObjects(block, [&](CMapObject& object) {
        if (!IsOfClass(object.GetClassId(), kClassUnit) || IsHumanSquad(object)) return false;
        bool claims = unitQueries->ClaimsCell(object, x, y, level);
        if (!claims) return false;
        found = &object;
        return true;
      });
    });
  out.Reset(found);
}

// Mode 0 takes kinds 0 to 7, mode 1 kinds 0 to 10 and mode 2 kinds 8 to 10; an unknown mode takes
// none.
bool KindSuitsMode(u32 kind, i32 mode) {
  if (mode == 0) return kind <= 7;
  if (mode == 1) return kind <= 10;
  if (mode == 2) return kind >= 8 && kind <= 10;
  return false;
}

// Judges only the crossing between two cells, not whether the target is free. The wall flags are
// read without a map test here, so both cells must lie on the map.
bool IsStepAllowed(i32 x, i32 y, i32 nx, i32 ny, i32 level) {
  bool bridge = GetCellKind(x, y, level) == kCellKindBridge ||
                (level == 0 && GetCellKind(nx, ny, 0) == kCellKindBridge);
  bool neighbours =
      (x != nx || y != ny) && nx - x >= -1 && nx - x <= 1 && ny - y >= -1 && ny - y <= 1;
  // The stored passages count only where a bridge is involved, and not when the step starts on a
  // cell occupied by a building.
  if (bridge && neighbours && GetOccupancyKind(x, y, level) != kOccupancyBuilding &&
      !CanStepBetweenCells(x, y, level, nx, ny, level))
    return false;
  // The wall search runs only if one of the two cells carries the side-blocking flag.
  bool walled = (cellMaps.cellFlags[CellIndex(x, y)] & kCellFlagSideBlocking) ||
                (cellMaps.cellFlags[CellIndex(nx, ny)] & kCellFlagSideBlocking);
  return !walled || !IsStepBlockedByWall(x, y, level, nx, ny, level);
}

namespace {

// True means that the neighbour can be chosen: on the map, unoccupied, of a suitable kind and
// reachable by one step. Squad presence rules it out only when checkUnits is set and ignoreUnits
// is not.
bool NeighbourTaken(i32 x, i32 y, i32 nx, i32 ny, i32 level, i32 mode, i32 checkUnits,
                    i32 ignoreUnits) {
  // The map test has to come first, since GetOccupancyKind reports cells off the map as free.
  if (!IsCellOnMap(nx, ny) || GetOccupancyKind(nx, ny, level) != kOccupancyFree) return false;
  if (checkUnits && !ignoreUnits && cellMaps.squadPresence[level][CellIndex(nx, ny)] != 0)
    return false;
  return KindSuitsMode(GetCellKind(nx, ny, level), mode) && IsStepAllowed(x, y, nx, ny, level);
}

}  // namespace

// Takes the first usable neighbour, starting in the given direction and fanning out to both sides.
// The result is in cell numbers, not in 1/256 cell, and out is left untouched on 0.
i32 FindFreeNeighbourCell(i32 x, i32 y, i32 level, u8 direction, i32 mode, i32 checkUnits,
                          CMapPos* out, i32 ignoreUnits) {
  if (!CellLevelOk(x, y, level)) return 0;
  static constexpr i32 kTryOrder[8] = {0, 1, -1, 2, -2, 3, -3, 4};
  // The 256 directions fall into eight sectors. Direction 70 gives sector 2, so the order of trial
  // is 2, 3, 1, 4, 0, 5, 7, 6; the & 7 wraps -1 to 7.
  i32 d = direction >> 5;
  for (i32 step : kTryOrder) {
    i32 n = (d + step) & 7;
    i32 nx = x + kNeighbourDx[n];
    i32 ny = y + kNeighbourDy[n];
    if (!NeighbourTaken(x, y, nx, ny, level, mode, checkUnits, ignoreUnits)) continue;
    *out = CMapPos{u16(nx), u16(ny), u16(level)};
    return 1;
  }
  return 0;
}

// Picks the usable neighbour whose centre is nearest to the target. The target is given in 1/256
// cell, but out receives cell numbers.
i32 FindFreeNeighbourCellToward(i32 x, i32 y, i32 level, const CMapPos& target, i32 mode,
                                i32 checkUnits, CMapPos* out, i32 ignoreUnits) {
  if (!CellLevelOk(x, y, level)) return 0;
  i32 tx = target.CellX();
  i32 ty = target.CellY();
  // A target in this cell or next to it is taken at once if the step is allowed; occupancy, kind
  // and units are not tested on this path.
  if (tx - x >= -1 && tx - x <= 1 && ty - y >= -1 && ty - y <= 1 &&
      IsStepAllowed(x, y, tx, ty, level)) {
    *out = CMapPos{u16(tx), u16(ty), u16(level)};
    return 1;
  }
  i32 best = 0x7FFFFFFF;
  for (i32 ny = y - 1; ny <= y + 1; ++ny)
    for (i32 nx = x - 1; nx <= x + 1; ++nx) {
      if ((nx == x && ny == y) ||
          !NeighbourTaken(x, y, nx, ny, level, mode, checkUnits, ignoreUnits))
        continue;
      i32 distance = OctagonalDistance(nx * 256 + 128 - target.x, ny * 256 + 128 - target.y);
      // On equal distance the earlier cell stays, so rows from low y, then low x, win ties.
      if (distance >= best) continue;
      best = distance;
      *out = CMapPos{u16(nx), u16(ny), u16(level)};
    }
  return best != 0x7FFFFFFF ? 1 : 0;
}

void SetCellHeightNibble(i32 set, i32 x, i32 y, i32 height) {
  if (!set) {
    SetElevationStep(x, y, 0);
    return;
  }
  // Heights up to 384 leave the stored step as it is; only a call with set 0 clears it.
  if (height <= 384) return;
  // Rounds up in units of 64: 385 and 448 both give step 1, 449 gives 2. Anything above 1344 would
  // pass 15 and is capped.
  i32 step = (height - 384 + 63) / 64;
  SetElevationStep(x, y, u32(step > 15 ? 15 : step));
}

void SetCellMarkerAndFloor(u32 kind, i32 x, i32 y, i32 level, i32 height) {
  if (!CellLevelOk(x, y, level)) return;
  SetOccupancyKind(x, y, level, kind);
  // The floor starts from the terrain altitude on the ground and from a fixed 2048 on level 1.
  // Kind 0 puts the floor back to that base, whatever the height.
  i32 base = level == 0 ? cellMaps.altitude[CellIndex(x, y)] : 2048;
  cellMaps.floor[level][CellIndex(x, y)] = u16(kind ? base + height : base);
  if (level == 0 && height > 384) SetCellHeightNibble(1, x, y, height);
}

namespace {

// Bit numbers in the cell word for level 0; level 1 uses the same ones plus 4. CanStepBetweenCells
// computes these numbers by itself, so both must change together.
constexpr i32 kEdgeNorth = 4;
constexpr i32 kEdgeWest = 5;
constexpr i32 kDiagonalNorthWest = 6;
constexpr i32 kDiagonalNorthEast = 7;

// Clears the bit and nothing here sets it again, so closing twice is harmless but reopening is
// left to the caller. Cells off the map are ignored, which lets callers pass neighbours unchecked.
void ClosePassage(i32 x, i32 y, i32 level, i32 bit) {
  if (IsCellOnMap(x, y)) cellMaps.cellWords[CellIndex(x, y)] &= ~(1u << (bit + 4 * level));
}

bool KeepsCornerOpen(i32 x, i32 y, i32 level) {
  return GetOccupancyKind(x, y, level) == kOccupancyBuilding ||
         (level == 0 && GetCellKind(x, y, 0) == kCellKindBridge);
}

// Shuts the eight passages between the cell and its neighbours, then the diagonals that cut past
// its corners. Four of the eight are bits of the cell itself, the others belong to the cells east,
// south, south-west and south-east.
void CloseAroundCell(i32 x, i32 y, i32 level, u32 openCorners) {
  ClosePassage(x, y, level, kEdgeNorth);
  ClosePassage(x, y, level, kEdgeWest);
  ClosePassage(x, y, level, kDiagonalNorthWest);
  ClosePassage(x, y, level, kDiagonalNorthEast);
  ClosePassage(x + 1, y, level, kEdgeWest);
  ClosePassage(x, y + 1, level, kEdgeNorth);
  ClosePassage(x - 1, y + 1, level, kDiagonalNorthEast);
  ClosePassage(x + 1, y + 1, level, kDiagonalNorthWest);
  // Per corner: the two cells beside it, and the diagonal through it (cell,
  // bit).
  struct Corner {
    i32 ax, ay, bx, by, cx, cy, bit;
  };
  static constexpr Corner kCorners[4] = {
      {0, -1, -1, 0, -1, 0, kDiagonalNorthEast},  // north-west
      {0, -1, 1, 0, 1, 0, kDiagonalNorthWest},    // north-east
      {0, 1, 1, 0, 0, 1, kDiagonalNorthEast},     // south-east
      {-1, 0, 0, 1, 0, 1, kDiagonalNorthWest},    // south-west
  };
  for (i32 n = 0; n < 4; ++n) {
    const Corner& c = kCorners[n];
    // Bit 3 stands for the first corner, north-west, and bit 0 for the last, south-west; a set bit
    // leaves that diagonal alone.
    if (openCorners >> (3 - n) & 1) continue;
    // A building or ground bridge on either cell beside the corner also leaves it alone. The
    // result therefore depends on the occupancy at the time of the call, so cells should be marked
    // before their edges are computed.
    if (KeepsCornerOpen(x + c.ax, y + c.ay, level) || KeepsCornerOpen(x + c.bx, y + c.by, level))
      continue;
    ClosePassage(x + c.cx, y + c.cy, level, c.bit);
  }
}

}  // namespace

// Closes passages around each cell the object covers in the given direction. Without a mesh the
// corner mask is 0, so no corner is kept open on its account.
void ComputeCellEdgeBits(CMapObject& object, i32 x, i32 y, i32 level, u8 direction) {
  if (level < 0 || level > 1) return;
  u32 code = object.IsOneCell() ? kOneCellFootprint : object.GetFootprintCode(direction);
  CObjectMesh* mesh = object.GetMesh(0);
  u64 corners = mesh ? mesh->GetCornerMask(direction >> 6) : 0;
  i32 ax = FootprintAnchorColumn(code);
  i32 ay = FootprintAnchorRow(code);
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col)
      if (FootprintHasCell(code, col, row))
        CloseAroundCell(x - ax + col, y - ay + row, level,
                        u32(corners >> (60 - 4 * (4 * row + col))) & 15);
}

// Uses the object's current position and facing, so both must be final before the call.
void CMapObject::UpdateEdgeBits() {
  ComputeCellEdgeBits(*this, position.CellX(), position.CellY(), position.Layer(), angles.values[0]);
}
