// Cell occupancy, passage edges and object search on the block lists.
#include "objects/cell_occupancy.h"

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "objects/object_services.h"

CCellSearchServices cellSearchServices;

namespace {

bool CellLevelOk(i32 x, i32 y, i32 level) { return IsCellOnMap(x, y) && level >= 0 && level < 2; }

u32 Word(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }

bool IsHumanSquad(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassHumanSquad); }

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
      return IsOfClass(id, kClassPassive) && cellSearchServices.isBridgePassive &&
             cellSearchServices.isBridgePassive(object);
    case 5:
      return IsOfClass(id, kClassUnit) && !IsHumanSquad(object);
    case 6:
      return IsOfClass(id, kClassUnit) && cellSearchServices.passesFlightClass &&
             cellSearchServices.passesFlightClass(object, level);
    case 8:
      return IsHumanSquad(object);
    default:
      return false;
  }
}

bool StandsExactlyOn(CMapObject& object, i32 x, i32 y, i32 level) {
  return (object.position.x >> 8) == x && (object.position.y >> 8) == y &&
         (object.position.z >> 13) == level;
}

bool StandsOn(CMapObject& object, i32 x, i32 y, i32 level) {
  return object.IsOneCell() ? StandsExactlyOn(object, x, y, level)
                            : object.OccupiesCell(x, y, level);
}

template <class F>
void WalkTopObjects(i32 block, F&& visit) {
  bool stop = false;
  WalkBlockList(block, [&](CObjectBase* entry) {
    if (stop) return;
    auto* generic = dynamic_cast<CGeneric*>(entry);
    CGeneric* top = generic ? generic->GetTopObject() : nullptr;
    auto* object = top && IsOfClass(top->GetClassId(), kClassMapObject)
                       ? static_cast<CMapObject*>(top)
                       : nullptr;
    if (object && visit(*object)) stop = true;
  });
}

i32 PlayerBit(CMapObject& object) {
  CObjectBase* player = object.GetPlayer();
  if (!player || !objectServices.playerIffNumber) return -1;
  return objectServices.playerIffNumber(player);
}

}  // namespace

u32 GetOccupancyKind(i32 x, i32 y, i32 level) {
  if (!CellLevelOk(x, y, level)) return kOccupancyFree;
  return (Word(x, y) >> (12 + 3 * level)) & 7;
}

void SetOccupancyKind(i32 x, i32 y, i32 level, u32 kind) {
  if (!CellLevelOk(x, y, level)) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  u32 shift = u32(12 + 3 * level);
  word = (word & ~(7u << shift)) | ((kind & 7) << shift);
}

u32 GetCellKind(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y)) return 15;
  if (level <= 0) return Word(x, y) & 15;
  return (Word(x, y) >> (18 + level)) & 1 ? 0 : 15;
}

i32 CanStepBetweenCells(i32 x0, i32 y0, i32 level0, i32 x1, i32 y1, i32 level1) {
  if (level0 != level1) return 0;
  i32 dx = x1 - x0;
  i32 dy = y1 - y0;
  if (dx == 0 && dy == 0) return 1;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || level0 < 0 || level0 > 1) return 0;
  static constexpr i32 kCodes[9] = {4, 0, 5, 3, 3, 1, 7, 2, 6};
  i32 code = kCodes[dx + 3 * dy + 4];
  i32 bit = (code % 2) + 2 * (code / 4 + 2 * level0 + 2);
  i32 rx = x0 + (code == 1 || code == 6 ? 1 : code == 7 ? -1 : 0);
  i32 ry = y0 + (code == 2 || code == 6 || code == 7 ? 1 : 0);
  if (!IsCellOnMap(rx, ry)) return 0;
  return (Word(rx, ry) >> bit) & 1;
}

void MarkObjectCells(CMapObject& object, u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  if (x == -1 || y == -1 || level == -1) {
    x = object.position.x >> 8;
    y = object.position.y >> 8;
    level = object.position.z >> 13;
  }
  if (object.IsOneCell()) {
    SetOccupancyKind(x, y, level, kind);
    return;
  }
  u8 facing = direction == -1 ? object.angles.values[0] : u8(direction);
  ForEachFootprintCell(object.GetFootprintCode(facing), x, y,
                       [&](i32 cx, i32 cy) { SetOccupancyKind(cx, cy, level, kind); });
}

CMapObject* FindObjectAtCell(i32 category, i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out,
                             const CGeneric* excluded) {
  out.Release();
  if (!IsCellOnMap(x, y) || level < 0) return nullptr;
  i32 cellLevel = level > 1 ? 1 : level;
  u32 occupancy = GetOccupancyKind(x, y, cellLevel);
  bool bridgeCell = level == 0 && GetCellKind(x, y, 0) == kCellKindBridge;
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

void CollectObjectsInCell(u16 playerMask, u32 flagMask, i32 x, i32 y, i32 level,
                          CObjectRefArray& out, u16* outMask) {
  out.RemoveAll();
  if (outMask) *outMask = 0;
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return;
  u16 presence = cellMaps.squadPresence[level][CellIndex(x, y)];
  if (presence == 0) return;
  bool squadsOnly = (presence & 0xFF) == 0;
  i32 bx = x >> 2;
  i32 by = y >> 2;
  i32 dxLow = !squadsOnly && (x & 3) == 0 ? -1 : 0;
  i32 dxHigh = !squadsOnly && (x & 3) == 3 ? 1 : 0;
  i32 dyLow = !squadsOnly && (y & 3) == 0 ? -1 : 0;
  i32 dyHigh = !squadsOnly && (y & 3) == 3 ? 1 : 0;
  for (i32 dy = dyLow; dy <= dyHigh; ++dy)
    for (i32 dx = dxLow; dx <= dxHigh; ++dx) {
      if (!IsBlockOnMap(bx + dx, by + dy)) continue;
      i32 block = BlockIndex(bx + dx, by + dy);
      if ((cellMaps.blockPlayerMask[block] & playerMask) == 0) continue;
      WalkTopObjects(block, [&](CMapObject& object) {
        if (squadsOnly && (!IsHumanSquad(object) || !StandsExactlyOn(object, x, y, level)))
          return false;
        if (!squadsOnly && !StandsOn(object, x, y, level)) return false;
        i32 bit = PlayerBit(object);
        if (bit < 0 || bit > 15 || !(playerMask & (1u << bit))) return false;
        if (flagMask && !(object.flags & flagMask)) return false;
        out.Add(CObjectRef<>(&object));
        if (outMask) *outMask |= u16(1u << bit);
        return false;
      });
    }
}

namespace {

bool KindSuitsMode(u32 kind, i32 mode) {
  if (mode == 0) return kind <= 7;
  if (mode == 1) return kind <= 10;
  if (mode == 2) return kind >= 8 && kind <= 10;
  return false;
}

bool StepAllowed(i32 x, i32 y, i32 nx, i32 ny, i32 level) {
  bool bridge = GetCellKind(x, y, level) == kCellKindBridge ||
                (level == 0 && GetCellKind(nx, ny, 0) == kCellKindBridge);
  if (bridge && GetOccupancyKind(x, y, level) != kOccupancyBuilding &&
      !CanStepBetweenCells(x, y, level, nx, ny, level))
    return false;
  bool walled = (cellMaps.cellFlags[CellIndex(x, y)] & kCellFlagSideBlocking) ||
                (cellMaps.cellFlags[CellIndex(nx, ny)] & kCellFlagSideBlocking);
  return !walled || !cellSearchServices.isStepBlockedByWall ||
         !cellSearchServices.isStepBlockedByWall(x, y, nx, ny, level);
}

}  // namespace

i32 FindFreeNeighbourCell(i32 x, i32 y, i32 level, u8 direction, i32 mode, i32 checkUnits,
                          CMapPos* out, i32 ignoreUnits) {
  if (!CellLevelOk(x, y, level)) return 0;
  static constexpr i32 kTryOrder[8] = {0, 1, -1, 2, -2, 3, -3, 4};
  i32 d = direction >> 5;
  for (i32 step : kTryOrder) {
    i32 n = (d + step) & 7;
    i32 nx = x + kNeighbourDx[n];
    i32 ny = y + kNeighbourDy[n];
    if (!IsCellOnMap(nx, ny) || GetOccupancyKind(nx, ny, level) != kOccupancyFree) continue;
    if (checkUnits && !ignoreUnits && cellMaps.squadPresence[level][CellIndex(nx, ny)] != 0)
      continue;
    if (!KindSuitsMode(GetCellKind(nx, ny, level), mode) || !StepAllowed(x, y, nx, ny, level))
      continue;
    *out = CMapPos{u16(nx), u16(ny), u16(level)};
    return 1;
  }
  return 0;
}
