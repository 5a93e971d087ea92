// The cell search that puts a unit next to an object: among the cells that touch the object's
// footprint edge-wise, the nearest one that a unit of a movement class can stand on.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CMapObject;
struct CCellRect;

// The terrain class of a cell on a level: the cell kind on level 0; level 1 is level ground
// where it has a floor and border elsewhere. 15 off the map.
i32 TerrainClassOfCell(i32 x, i32 y, i32 level);
// Movement class 0 stands on classes 0..7, class 2 on 8..10, classes 1 and 3..5 on 0..10,
// classes 6 and 7 on none.
bool MovementClassAccepts(i32 movementClass, i32 terrainClass);

struct CPlaceCell {
  i32 x = 0;
  i32 y = 0;
  i32 level = 0;
};

// The ground a footprint is levelled to, when the search has one: the corners of a candidate
// are then compared with the footprint's own corners at that height.
inline constexpr i32 kNoReferenceHeight = -1;

// The footprint stands on (x0, y0, level) facing direction; from is a fine position. The
// nearest free cell next to it that the class accepts (ties: the first row by row), or
// false; with a reference height the flattest such cell first (as FindFlatApproachCellAt
// scores them), the nearest among equals. A cell taken by an object counts as free when it
// is own's cell.
bool FindPlaceNextToFootprint(CMapObject& object, i32 x0, i32 y0, i32 level, u8 direction,
                              const CMapPos& from, i32 movementClass, i32 referenceHeight,
                              const CPlaceCell* own, CPlaceCell* out);
// The reference height of a footprint of the code standing on (x, y, level): the cell's
// altitude on level 0, 2048 above, replaced by the level ScanTerrainSlope finds for the
// footprint's cells within bounds.
i32 FootprintReferenceHeight(u32 code, i32 x, i32 y, i32 level, const CCellRect& bounds);
// The same around the object where it stands.
bool FindPlaceNearObject(CMapObject& object, const CMapPos& from, i32 movementClass,
                         const CPlaceCell* own, CPlaceCell* out);
// A cell's centre as a fine position: the ground altitude on level 0, 0x800 on level 1.
CMapPos CellCentreOnGround(const CPlaceCell& cell);
