// The search for a free cell next to an object's footprint.
#include "units/place_near_object.h"

#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/approach_cells.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "terrain_analysis/flatness_tests.h"

namespace {

// Finds a cell touching an object's footprint where a unit of a given movement class can stand.
// FindPlaceNearObject passes the object's present cell, level and facing to
// FindPlaceNextToFootprint, which filters the surrounding cells and ranks the rest by slope, then
// distance. FootprintReferenceHeight computes a height that can drive the slope ranking, and
// CellCentreOnGround turns a cell into a fine position. Occupancy and ground come from the shared
// cellMaps, so an answer holds only until those change.
constexpr i32 kFootprintReach = 5;
constexpr u16 kUpperLevelHeight = 0x800;

}  // namespace

i32 TerrainClassOfCell(i32 x, i32 y, i32 level) {
  // The map test comes first because CellIndex is used on the cell table right after it.
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return i32(kCellKindBorder);
  return i32(CellKindOnLayer(cellMaps.cellWords[CellIndex(x, y)], level));
}

bool MovementClassAccepts(i32 movementClass, i32 terrainClass) {
  switch (movementClass) {
    case 0:
      return terrainClass >= 0 && terrainClass <= 7;
    case 2:
      return terrainClass >= 8 && terrainClass <= 10;
    case 1:
    case 3:
    case 4:
    case 5:
      return terrainClass >= 0 && terrainClass <= 10;
    default:
      return false;
  }
}

bool FindPlaceNextToFootprint(CMapObject& object, i32 x0, i32 y0, i32 level, u8 direction,
                              const CMapPos& from, i32 movementClass, i32 referenceHeight,
                              const CPlaceCell* own, CPlaceCell* out) {
  const CFootprintStand stand{object.GetFootprintCode(direction), object.IsOneCell(), x0, y0, level};
  i32 best = 0x7FFFFFFF;
  i32 bestSlope = 0;
  for (i32 y = y0 - kFootprintReach; y <= y0 + kFootprintReach; ++y) {
    for (i32 x = x0 - kFootprintReach; x <= x0 + kFootprintReach; ++x) {
      if (!IsCellOnMap(x, y)) continue;
      if (!IsCellNextToFootprint(object, x0, y0, level, direction, x, y, level)) continue;
      if (!MovementClassAccepts(movementClass, TerrainClassOfCell(x, y, level))) continue;
      // A unit already standing beside the object would otherwise be shut out by its own marker.
      const bool ownCell = own && own->x == x && own->y == y && own->level == level;
      if (!ownCell && CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], level) != 0) continue;
      // A cell is 256 fine units wide, so cell 3 has its centre at 3 * 256 + 128 = 896.
      const i32 d = OctagonalDistance(x * 256 + 128 - i32(from.x), y * 256 + 128 - i32(from.y));
      const i32 slope = referenceHeight == kNoReferenceHeight
                            ? 0
                            : ApproachCellSlope(stand, referenceHeight, x, y);
      // Slope outranks distance: slope 2 at distance 900 beats slope 3 at distance 100. An equal
      // pair keeps the earlier cell.
      if (best != 0x7FFFFFFF && (slope > bestSlope || (slope == bestSlope && d >= best))) continue;
      best = d;
      bestSlope = slope;
      *out = {x, y, level};
    }
  }
  return best != 0x7FFFFFFF;
}

bool FindPlaceNearObject(CMapObject& object, const CMapPos& from, i32 movementClass,
                         const CPlaceCell* own, CPlaceCell* out) {
  return FindPlaceNextToFootprint(object, object.GetCellX(), object.GetCellY(), object.GetLevel(),
                                  object.angles.values[0], from, movementClass, kNoReferenceHeight,
                                  own, out);
}

i32 FootprintReferenceHeight(u32 code, i32 x, i32 y, i32 level, const CCellRect& bounds) {
  // The condition covers both tests, so a level 0 cell off the map also starts from 0x800.
  i32 height = level == 0 && IsCellOnMap(x, y) ? i32(cellMaps.altitude[CellIndex(x, y)])
                                               : kUpperLevelHeight;
  i32 spare = 0;
  ScanTerrainSlope(GetFootprintRectAt(code, x, y), bounds, height, spare);
  return height;
}

CMapPos CellCentreOnGround(const CPlaceCell& cell) {
  // The altitude is read without a map test, so a level 0 cell must be on the map.
  const u16 z = cell.level == 0 ? cellMaps.altitude[CellIndex(cell.x, cell.y)]
                                : u16(kUpperLevelHeight | (cell.level << kLayerShift));
  return {u16(cell.x * 256 + 128), u16(cell.y * 256 + 128), z};
}
