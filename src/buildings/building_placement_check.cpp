// Whether a building may stand at a cell: the cells under and around its footprint, shores,
// depot dock cells; and the footprint masks of the placement cursor.
#include "buildings/building.h"

#include <cstdlib>

#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/level_objects.h"
#include "players/player.h"
#include "terrain_analysis/flatness_tests.h"

namespace {

// Decides whether a building may stand at a cell and supplies the footprint geometry behind that
// answer. CanPlaceAt hands over to CanPlaceAtEx, which turns the footprint code into a 6 by 6 bit
// window, walks the covered cells and, on layer 0, goes on to slope, shore and the ring of
// neighbours; the first failed test ends it with 0. The shore and dock tests are methods of their
// own that read the shared cell maps and the block grid. GetFootprintMask and FootprintsOverlap
// use the same window layout, so a mask from one fits the other.
constexpr u32 kEdgeBitA = 1u << 4;
constexpr u32 kEdgeBitB = 1u << 5;
constexpr u8 kCellFlagTrack = 1u << 3;
constexpr i32 kBorderHeightTolerance = 48;
constexpr u32 kLayerKindUnit = 1;
constexpr u32 kLayerKindTransport = 3;

// Column 0 of row 0 is bit 45, and each row takes eight bits of which six are used: column 5 of
// row 0 is bit 40, column 0 of row 1 is bit 37, and the last cell is bit 0. Both arguments must
// lie in 0 to 5.
constexpr u64 GridBit(i32 c, i32 r) { return 1ull << (45 - 8 * r - c); }

bool IsGroundKindAllowed(u32 kind) { return kind <= 4 || kind == 7; }

// Three bits per layer: 12 to 14 for layer 0, 15 to 17 for layer 1. The callers here pass only
// these two layers.
u32 LayerKindOf(u32 word, i32 layer) { return (word >> (12 + 3 * layer)) & 7; }

bool IsWater(i32 x, i32 y) { return CellKind(CellWordAt(x, y)) == kWaterCellKind; }

// Adds the eight neighbours of each footprint cell, clipped to the window, so a cell in row or
// column 0 or 5 gets no ring on its outer side.
u64 DilatedMask(u64 footprint) {
  u64 grown = 0;
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      if (!(footprint & GridBit(c, r))) continue;
      for (i32 dr = -1; dr <= 1; ++dr)
        for (i32 dc = -1; dc <= 1; ++dc)
          if (c + dc >= 0 && c + dc < 6 && r + dr >= 0 && r + dr < 6) grown |= GridBit(c + dc, r + dr);
    }
  return grown;
}

// What occupies a cell hides it from a human player's view.
bool OccupantHidden(CPlayer& viewer, i32 x, i32 y, i32 layer, u32 word) {
  const u16 mask = viewer.GetPlayerBit() | viewer.friendMask;
  CObjectRef<CMapObject> found;
  CMapObject* occupant = FindObjectAtCell(0, x, y, layer, found, nullptr);
  if (!occupant) {
    if (LayerKindOf(word, layer) == kLayerKindUnit)
      FindUnitOnCell(x, y, layer, found);
    else
      FindObjectAtCell(8, x, y, layer, found, nullptr);
    occupant = found.Get();
  }
  if (occupant) return occupant->IsVisibleTo(mask) == 0;
  // A transport's claim on the cell is the player's own plan: it does not hide the cell.
  if (LayerKindOf(word, layer) == kLayerKindTransport)
    return !viewer.IsCellReservedByTransport(x, y, layer);
  // The direct lookups found nothing, so one unseen map object among those collected is enough to
  // hide the cell. With none the cell counts as visibly occupied and the placement fails.
  CObjectRefArray objects;
  u16 seen = 0;
  CollectObjectsInCell(u16(~mask), 0, x, y, layer, objects, &seen);
  for (const CObjectRef<>& entry : objects) {
    CGeneric* object = entry ? AsGeneric(entry.Get()) : nullptr;
    if (object && IsOfClass(object->GetClassId(), kClassMapObject) &&
        static_cast<CMapObject*>(object)->IsVisibleTo(mask) == 0)
      return true;
  }
  return false;
}

bool IsHumanView(CObjectOwner* owner, i32 forPlayerView) {
  return forPlayerView && owner && owner->GetPlayerKind() == kOwnerHuman;
}

}  // namespace

i32 CBuilding::CanPlaceAt(const CMapPos& position, i32 rotation, i32 ignoreOccupied,
                          i32 forPlayerView) {
  return CanPlaceAtEx(position, rotation, ignoreOccupied, forPlayerView, 0, CMapPos{});
}

// With matchEnabled, an occupied cell equal to matchPosition passes as if it were free, but the
// other tests still apply to it.
i32 CBuilding::CanPlaceAtEx(const CMapPos& at, i32 rotation, i32 ignoreOccupied,
                            i32 forPlayerView, i32 matchEnabled, const CMapPos& matchPosition) {
  const i32 x = at.x;
  const i32 y = at.y;
  const i32 layer = at.z;
  CPlayer* owner = AsPlayer(player);
  if (owner && !owner->IsWithinBuildRadius(x, y, layer)) return 0;
  const u32 recordFlags = RecordValue(*this, kValueBuildingFlags);
  // Record flags guard layers 0 and 1. Layers 2 to 7 need none, but each covered cell must carry
  // the layer's bit, tested below.
  if ((layer == 0 && !(recordFlags & kBuildingOnLayer0)) ||
      (layer == 1 && !(recordFlags & kBuildingOnLayer1)) || layer > 7)
    return 0;
  // The quarter turns go into the top two bits of the direction byte: 1 gives 64, 3 gives 192, and
  // 4 wraps round to 0.
  const u32 code = GetFootprintCode(u8(rotation << 6));
  const u64 footprint = FootprintCodeToMask(code);
  // The anchor cell lies at window column anchor + 1. With x = 20 and an anchor column of 1 the
  // window starts at 18, so column 2 falls on x.
  const i32 ox = x - FootprintAnchorColumn(code) - 1;
  const i32 oy = y - FootprintAnchorRow(code) - 1;
  const CCellRect world = WorldRectOf(*this);
  const bool humanView = IsHumanView(player, forPlayerView);
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      if (!(footprint & GridBit(c, r))) continue;
      const i32 cx = ox + c;
      const i32 cy = oy + r;
      if (!world.Contains(cx, cy) || !IsCellOnMap(cx, cy)) return 0;
      const i32 i = CellIndex(cx, cy);
      const u32 word = cellMaps.cellWords[i];
      if (layer == 0 ? !IsGroundKindAllowed(CellKind(word)) : !(word & (1u << (18 + layer))))
        return 0;
      if (layer != 1 && cellMaps.cellValue[i] != 0) return 0;
      if (cellMaps.cellFlags[i] & kCellFlagTrack) return 0;
      const bool matched = matchEnabled && matchPosition.x == cx && matchPosition.y == cy &&
                           matchPosition.z == layer;
      if (layer <= 1 && !IsCellFree(cx, cy, layer) && !ignoreOccupied && !matched) {
        // In a human view only a visible occupant refuses the place; otherwise the answer would
        // give away an unseen object. Such a hidden cell skips the dock and production point tests
        // as well.
        if (!humanView || !owner || !OccupantHidden(*owner, cx, cy, layer, word)) return 0;
        continue;
      }
      if (IsNearDepotDock(cx, cy, layer, world)) return 0;
      CObjectRef<> point;
      if (FindProductionPointObject(cx, cy, layer, point, 0)) return 0;
    }
  if (layer != 0) return kPlaceAllowed;
  i32 height = GroundOf(x, y, 0);
  CCellRect rect = GetMaskRect(footprint, ox, oy);
  i32 spare = 0;
  if (!ScanTerrainSlope(rect, world, height, spare)) return 0;
  i32 found = 0;
  i32 shore = 0;
  if (!GetShoreAltitude(x, y, 0, u8(rotation << 6), found, shore)) return 0;
  // The neighbours are then measured against the shore's altitude.
  if (found) height = shore;
  // Only a footprint that passed needs its ring of neighbours.
  const u64 border = DilatedMask(footprint) & ~footprint;
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      if (!(border & GridBit(c, r))) continue;
      const i32 cx = ox + c;
      const i32 cy = oy + r;
      if (!world.Contains(cx, cy) || !IsCellOnMap(cx, cy)) return 0;
      if (LayerKindOf(cellMaps.cellWords[CellIndex(cx, cy)], 0) != kMarkBuilding) continue;
      CObjectRef<CMapObject> found3;
      CMapObject* neighbour = FindObjectAtCell(3, cx, cy, 0, found3, this);
      if (!neighbour) continue;
      // With a height of 500, neighbours from 452 to 548 pass. One at 549 refuses the place,
      // unless this is a human view that cannot see it.
      if (std::abs(i32(neighbour->position.Height()) - height) <= kBorderHeightTolerance)
        continue;
      const u16 mask = owner ? u16(owner->GetPlayerBit() | owner->friendMask) : 0;
      if (humanView && neighbour->IsVisibleTo(mask) == 0) continue;
      return 0;
    }
  return kPlaceAllowed;
}

// Answers 0 when two shore cells under the footprint differ in altitude, as with 300, 300 and 310.
// Without a shore cell it answers 1, found stays 0 and height keeps the ground at the given cell.
i32 CBuilding::GetShoreAltitude(i32 x, i32 y, i32 layer, u8 direction, i32& found, i32& height) {
  found = 0;
  height = GroundOf(x, y, layer);
  if (layer == 1) return 1;
  const CCellRect rect = GetFootprintRectAt(GetFootprintCode(direction), x, y);
  // x1 and y1 belong to this rectangle, whereas the world rectangle in IsNearDepotDock ends before
  // them.
  for (i32 py = rect.y0; py <= rect.y1; ++py)
    for (i32 px = rect.x0; px <= rect.x1; ++px) {
      if (!IsCellOnMap(px, py) || !IsShoreCell(px, py, layer)) continue;
      const i32 altitude = cellMaps.altitude[CellIndex(px, py)];
      if (!found) {
        found = 1;
        height = altitude;
      } else if (altitude != height) {
        return 0;
      }
    }
  return 1;
}

// Tests the four edges between the cells that meet at the corner towards (x - 1, y - 1). A cell
// word holds its edge towards x - 1 in bit B and towards y - 1 in bit A, so an edge is read from
// the cell with the higher coordinate. True when a marked edge has water on exactly one side.
bool CBuilding::IsShoreCell(i32 x, i32 y, i32 layer) {
  if (layer != 0) return false;
  const u32 b = CellWordAt(x, y - 1);
  const u32 c = CellWordAt(x - 1, y);
  const u32 d = CellWordAt(x, y);
  const bool wa = IsWater(x - 1, y - 1), wb = IsWater(x, y - 1), wc = IsWater(x - 1, y),
             wd = IsWater(x, y);
  if (wa && ((!wb && (b & kEdgeBitB)) || (!wc && (c & kEdgeBitA)))) return true;
  if (wb && ((!wa && (b & kEdgeBitB)) || (!wd && (d & kEdgeBitA)))) return true;
  if (wc && ((!wa && (c & kEdgeBitA)) || (!wd && (d & kEdgeBitB)))) return true;
  if (wd && ((!wc && (d & kEdgeBitB)) || (!wb && (d & kEdgeBitA)))) return true;
  return false;
}

// Buildings are looked up by blocks of 4 by 4 cells. A cell on a block's rim also asks the block
// across that side, since a depot listed there may have its dock here: x = 7, y = 4 gives blocks
// (1, 1), (2, 1) and (1, 0). Each axis adds one at most, so three slots are enough.
bool CBuilding::IsNearDepotDock(i32 x, i32 y, i32 layer, const CCellRect& world) {
  i32 blocks[3][2] = {};
  i32 count = 0;
  blocks[count][0] = x >> 2;
  blocks[count++][1] = y >> 2;
  if ((x & 3) == 0 && x - 1 >= world.x0) {
    blocks[count][0] = (x - 1) >> 2;
    blocks[count++][1] = y >> 2;
  } else if ((x & 3) == 3 && x + 1 < world.x1) {
    blocks[count][0] = (x + 1) >> 2;
    blocks[count++][1] = y >> 2;
  }
  if ((y & 3) == 0 && y - 1 >= world.y0) {
    blocks[count][0] = x >> 2;
    blocks[count++][1] = (y - 1) >> 2;
  } else if ((y & 3) == 3 && y + 1 < world.y1) {
    blocks[count][0] = x >> 2;
    blocks[count++][1] = (y + 1) >> 2;
  }
  for (i32 b = 0; b < count; ++b) {
    if (!IsBlockOnMap(blocks[b][0], blocks[b][1])) continue;
    CClassedObjectArray* list = blockGrid[BlockIndex(blocks[b][0], blocks[b][1])];
    if (!list) continue;
    for (i32 i = 0; i < list->GetSize(); ++i) {
      CGeneric* object = (*list)[i] ? AsGeneric((*list)[i].Get()) : nullptr;
      CBuilding* building = object && object->IsInitialized() ? AsBuilding(object) : nullptr;
      if (building && building->IsDepotDockCell(x, y, layer)) return true;
    }
  }
  return false;
}

namespace {

bool DockCellIs(CGeneric& meshOwner, const CMapPos& at, u8 direction, i32 x, i32 y) {
  CObjectMesh* mesh = meshOwner.GetMesh(0);
  if (!mesh) return false;
  // The dock point turns with the building in quarter turns, so only the top two direction bits
  // count.
  const CMeshPoint point = mesh->GetPoint(kDockMeshPoint, direction & 0xC0);
  if (point.x == kUndefinedMeshPoint) return false;
  return CellOf(at.x + point.x) == x && CellOf(at.y + point.y) == y;
}

}  // namespace

bool CBuilding::IsDepotDockCell(i32 x, i32 y, i32 layer) {
  if (layer != position.Layer()) return false;
  if (kind == kBuildingSupplyDepot && GetRecordKind() == kBuildingSupplyDepot)
    return DockCellIs(*this, position, angles.values[0], x, y);
  // A frame holding a depot claims the dock cell too. The contained depot supplies the mesh, the
  // frame the position and the angle.
  if (kind == kBuildingFrame && contained && !(contained->flags & kFlagInBlockGrid) &&
      RecordValue(*contained, kValueBuildingKind) == kBuildingSupplyDepot)
    return DockCellIs(*contained, position, angles.values[0], x, y);
  return false;
}

void CBuilding::GetFootprintMask(i32 x, i32 y, u8 direction, u64& mask, u64& cornerBit,
                                 i32& anchorX, i32& anchorY) {
  const u32 code = GetFootprintCode(direction);
  anchorX = FootprintAnchorColumn(code);
  anchorY = FootprintAnchorRow(code);
  mask = FootprintCodeToMask(code);
  // Window column and row of map cell (-1, -1), which the window reaches only near the map's
  // origin: with x = 1 and an anchor column of 1 the window starts at -1 and c is 0. Elsewhere
  // cornerBit is 0.
  const i32 c = -1 - (x - anchorX - 1);
  const i32 r = -1 - (y - anchorY - 1);
  cornerBit = c >= 0 && c < 6 && r >= 0 && r < 6 ? GridBit(c, r) : 0;
}

// A corner bit collides with the other footprint's mask, but two corner bits do not collide with
// each other.
bool CBuilding::FootprintsOverlap(i32 x1, i32 y1, i32 layer1, u64 mask1, u64 cornerBit1,
                                  i32 anchorX1, i32 anchorY1, i32 x2, i32 y2, i32 layer2,
                                  u64 mask2, u64 cornerBit2, i32 anchorX2, i32 anchorY2) {
  if (mask2 == 0 || layer1 != layer2) return false;
  const i32 ox1 = x1 - anchorX1 - 1, oy1 = y1 - anchorY1 - 1;
  const i32 ox2 = x2 - anchorX2 - 1, oy2 = y2 - anchorY2 - 1;
  if (std::abs(ox1 - ox2) >= 6 || std::abs(oy1 - oy2) >= 6) return false;
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      // The same map cell seen from the second window: with windows starting at 10 and 12, column
      // 2 of the first is column 0 of the second, and column 1 lies outside it.
      const i32 c2 = c + ox1 - ox2;
      const i32 r2 = r + oy1 - oy2;
      if (c2 < 0 || c2 >= 6 || r2 < 0 || r2 >= 6) continue;
      const u64 bit1 = GridBit(c, r);
      const u64 bit2 = GridBit(c2, r2);
      if ((mask1 & bit1) && ((mask2 | cornerBit2) & bit2)) return true;
      if ((cornerBit1 & bit1) && (mask2 & bit2)) return true;
    }
  return false;
}
