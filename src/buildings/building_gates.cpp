// Gates: the cells they close and open, the approach scan of the automatic mode, the
// immediate update after placement and the animated work step.
#include <algorithm>

#include "buildings/building.h"
#include "buildings/building_terrain.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_distance.h"
#include "objects/cell_occupancy.h"
#include "objects/owned_object.h"

namespace {

constexpr u32 kClosedGateCellKind = 3;
constexpr i32 kFriendReach = 0x500;
constexpr i32 kEnemyReach = 0x580;
constexpr i32 kScanInterval = 10;
constexpr u32 kIgnoredByGates = 1u << 12;

u16& GateFrame(CBuilding& gate) { return gate.extraValues[0]; }

i32 LastGateFrame(CBuilding& gate) {
  CObjectMesh* mesh = gate.GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(1) : 1;
  return count == 0 ? 0 : count - 1;
}

u16 GateCellHeight(CBuilding& gate) {
  CObjectMesh* mesh = gate.GetMesh(0);
  return mesh ? mesh->GetHeight() : 0;
}

// A unit the scan counts: walking or wading, not marked to be ignored, and seen by the gate's
// player.
bool CountsForGate(COwnedObject& unit, u16 ownBit) {
  const u32 word = RecordValue(unit, kValueCrate);
  if (((word >> 3) & 7) > 1 || (word & kIgnoredByGates)) return false;
  return unit.IsVisibleTo(ownBit) != 0;
}

}  // namespace

// The gate cells of the mesh's slots at the direction's quarter, from the base position.
static i32 GateCellsFrom(CBuilding& gate, const CMapPos& base, u8 direction,
                         CMapPos out[kMaxGateCells], i32 asCells) {
  CObjectMesh* mesh = gate.GetMesh(0);
  if (!mesh) return 0;
  const u8 snapped = u8(direction & 0xC0);
  i32 count = 0;
  for (i32 slot = kFirstGateMeshPoint; slot < kFirstGateMeshPoint + kMaxGateCells; ++slot) {
    const CMeshPoint point = mesh->GetPoint(slot, snapped);
    if (point.x == kUndefinedMeshPoint) continue;
    const CMapPos at{u16(base.x + point.x), u16(base.y + point.y), u16(base.z + point.z)};
    out[count++] = asCells ? CMapPos{u16(at.CellX()), u16(at.CellY()), u16(at.Layer())} : at;
  }
  return count;
}

i32 CBuilding::GetGateCells(CMapPos out[kMaxGateCells], i32 asCells) {
  return GateCellsFrom(*this, position, angles.values[0], out, asCells);
}

i32 CBuilding::GetGateCellsAt(i32 x, i32 y, i32 layer, u8 direction, CMapPos out[kMaxGateCells],
                              i32 asCells) {
  u16 height = kEmptyGroundHeight;
  if (layer == 0) {
    const bool onMap = IsCellOnMap(x, y);
    const i32 cell = onMap ? CellIndex(x, y) : 0;
    height = onMap ? std::max(cellMaps.floor[0][cell], cellMaps.altitude[cell]) : 0;
  }
  const CMapPos base{u16(x << 8 | 128), u16(y << 8 | 128), height};
  return GateCellsFrom(*this, base, direction, out, asCells);
}

i32 CBuilding::GetFrontCells(i32 x, i32 y, i32 layer, u8 angle, CMapPos out[kMaxGateCells], i32 asCells) {
  if (kind != kBuildingGate) return 0;
  return GetGateCellsAt(x, y, layer, angle, out, asCells);
}

void CBuilding::SetGateCellsClosed(i32 closed, i32 immediate) {
  CMapPos cells[kMaxGateCells];
  const i32 count = GetGateCells(cells, 1);
  const u16 height = GateCellHeight(*this);
  for (i32 i = 0; i < count; ++i) {
    const i32 layer = cells[i].z;
    if (!IsCellOnMap(cells[i].x, cells[i].y) || layer > 1) continue;
    SetOccupancyKind(cells[i].x, cells[i].y, layer, closed ? kClosedGateCellKind : 0);
    cellMaps.floor[layer][CellIndex(cells[i].x, cells[i].y)] = height;
  }
  if (!immediate || count == 0) return;
  const CCellRect rect = GetFootprintRect();
  WorldMapsOf(*this).UpdateCellMapsInRect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 3, rect.y1 + 3},
                                          GetLevel(), 0);
}

bool CBuilding::AreGateCellsFree() {
  CMapPos cells[kMaxGateCells];
  const i32 count = GetGateCells(cells, 1);
  for (i32 i = 0; i < count; ++i) {
    const i32 x = cells[i].x, y = cells[i].y, layer = cells[i].z;
    if (!IsCellOnMap(x, y) || layer > 1) return false;
    if (GetOccupancyKind(x, y, layer) != 0) return false;
    if (cellMaps.squadPresence[layer][CellIndex(x, y)] != 0) return false;
  }
  return true;
}

i32 CBuilding::ScanGateApproach() {
  CMapPos points[kMaxGateCells];
  const i32 count = GetGateCells(points, 0);
  if (count == 0) return -1;
  const CCellRect world = WorldRectOf(*this);
  i32 bx0 = world.x1, by0 = world.y1, bx1 = -1, by1 = -1;
  // A unit outside the reach around the gate cells' box is farther than the reach from each
  // cell, since the distance is at least the larger axis difference.
  i32 x0 = 0xFFFF, y0 = 0xFFFF, x1 = 0, y1 = 0;
  for (i32 i = 0; i < count; ++i) {
    x0 = std::min<i32>(x0, points[i].x);
    y0 = std::min<i32>(y0, points[i].y);
    x1 = std::max<i32>(x1, points[i].x);
    y1 = std::max<i32>(y1, points[i].y);
    bx0 = std::min(bx0, (i32(points[i].x) - kFriendReach) >> 10);
    by0 = std::min(by0, (i32(points[i].y) - kFriendReach) >> 10);
    bx1 = std::max(bx1, (i32(points[i].x) + kFriendReach) >> 10);
    by1 = std::max(by1, (i32(points[i].y) + kFriendReach) >> 10);
  }
  // Every slot filled, the missing ones with the first cell: the nearest cell is the same and
  // the distances need no loop.
  i32 cellX[kMaxGateCells], cellY[kMaxGateCells];
  for (i32 i = 0; i < kMaxGateCells; ++i) {
    cellX[i] = points[i < count ? i : 0].x;
    cellY[i] = points[i < count ? i : 0].y;
  }
  bx0 = std::max(bx0, world.x0 / kBlockSize);
  by0 = std::max(by0, world.y0 / kBlockSize);
  bx1 = std::min(bx1, (world.x1 - 1) / kBlockSize);
  by1 = std::min(by1, (world.y1 - 1) / kBlockSize);
  const i32 layer = GetLevel();
  const u16 ownBit = player ? player->GetPlayerBit() : 0;
  const u16 friends = player ? player->friendMask : 0;
  bool friendNear = false, enemyNear = false;
  for (i32 by = by0; by <= by1 && !enemyNear; ++by) {
    for (i32 bx = bx0; bx <= bx1 && !enemyNear; ++bx) {
      const i32 block = BlockIndex(bx, by);
      if (!blockGrid[block]) continue;
      WalkBlockList(block, [&](CObjectBase* object, u32 classId) {
        if ((classId & kClassUnit) != kClassUnit) return false;
        auto* unit = static_cast<COwnedObject*>(object);
        auto friendly = [&] { return unit->player && (unit->player->GetPlayerBit() & friends); };
        // Once a friend is near, only an enemy can change the answer: from then on the player
        // sorts out most units, and until then their position does.
        if (friendNear && friendly()) return false;
        const CMapPos at = unit->position;
        if (at.Layer() != layer) return false;
        // Most units of the blocks are out of reach: the box sorts them out before the distances.
        if (at.x + kEnemyReach < x0 || at.x > x1 + kEnemyReach || at.y + kEnemyReach < y0 ||
            at.y > y1 + kEnemyReach)
          return false;
        const bool isFriend = !friendNear && friendly();
        i32 nearest = kEnemyReach + 1;
        for (i32 i = 0; i < kMaxGateCells; ++i)
          nearest = std::min(nearest, OctagonalDistance(at.x - cellX[i], at.y - cellY[i]));
        // A friend farther than its own reach changes nothing, seen or not.
        if (nearest > (isFriend ? kFriendReach : kEnemyReach)) return false;
        if (!CountsForGate(*unit, ownBit)) return false;
        if (!isFriend) return enemyNear = true;
        friendNear = true;
        return false;
      });
    }
  }
  if (enemyNear) return kGateClosed;
  return friendNear ? kGateOpen : -1;
}

void CBuilding::UpdateGateNow() {
  if (gateMode != kGateAutomatic) return;
  const i32 answer = ScanGateApproach();
  if (answer == kGateOpen && state == kGateClosed) {
    SetGateCellsClosed(0, 0);
    GateFrame(*this) = 0;
    state = kGateOpen;
  } else if (answer != kGateOpen && state == kGateOpen && AreGateCellsFree()) {
    SetGateCellsClosed(1, 0);
    GateFrame(*this) = u16(LastGateFrame(*this));
    state = kGateClosed;
  }
}

bool CBuilding::OccupiesCell(i32 x, i32 y, i32 level) {
  if (COwnedObject::OccupiesCell(x, y, level)) return true;
  if (kind != kBuildingGate || state == kGateOpen || level != GetLevel()) return false;
  CMapPos cells[kMaxGateCells];
  const i32 count = GetGateCells(cells, 1);
  for (i32 i = 0; i < count; ++i)
    if (cells[i].x == x && cells[i].y == y) return true;
  return false;
}

// Counts the scan timer down; true when it ran out and was reset.
static bool ScanDue(CBuilding& gate) {
  if (gate.timer-- > 0) return false;
  gate.timer = kScanInterval;
  return true;
}

i32 CBuilding::WorkGate() {
  switch (state) {
    case kGateOpen: {
      if (gateMode == kGateHeldOpen) break;
      if (gateMode == kGateAutomatic && (!ScanDue(*this) || ScanGateApproach() != kGateClosed))
        break;
      if (!AreGateCellsFree()) break;
      SetGateCellsClosed(1, 1);
      state = kGateClosing;
      break;
    }
    case kGateClosing:
      if ((gateMode == kGateAutomatic && ScanDue(*this) && ScanGateApproach() == kGateOpen) ||
          gateMode == kGateHeldOpen) {
        state = kGateOpening;
      } else {
        if (GateFrame(*this) < LastGateFrame(*this)) ++GateFrame(*this);
        if (GateFrame(*this) >= LastGateFrame(*this)) state = kGateClosed;
      }
      break;
    case kGateClosed:
      if ((gateMode == kGateAutomatic && ScanDue(*this) && ScanGateApproach() == kGateOpen) ||
          gateMode == kGateHeldOpen)
        state = kGateOpening;
      break;
    case kGateOpening:
      if ((gateMode == kGateAutomatic && ScanDue(*this) && ScanGateApproach() == kGateClosed) ||
          gateMode == kGateHeldClosed) {
        state = kGateClosing;
      } else if (GateFrame(*this) == 0) {
        SetGateCellsClosed(0, 1);
        state = kGateOpen;
      } else {
        --GateFrame(*this);
      }
      break;
    default:
      break;
  }
  return 0;
}
