// Where a carrier stands to set a building down or to lift one off: the cell the site's
// direction and the approach side name, else the nearest cell beside the footprint.
#include "buildings/building.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "units/place_near_object.h"
#include "units/transport.h"

namespace {

constexpr i32 kOtherSide = 128;

// The rectangle of the owner's world, else of the current one, else the whole map.
CCellRect TransportWorldRect(CObjectOwner* owner) {
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  CLevel* world = index >= 0 && index < kWorldCount && worlds[index] ? worlds[index] : currentWorld;
  return world ? world->rect : CCellRect{0, 0, kMapSize, kMapSize};
}

bool IsSiteOnMap(i32 x, i32 y, i32 level) { return IsCellOnMap(x, y) && level >= 0 && level <= 1; }

// The neighbour of (x, y) on the side the quarter of direction and the approach angle choose;
// the cell itself for a direction outside 0..255.
CPlaceCell FixedNeighbour(i32 x, i32 y, i32 level, i32 direction, i32 approach) {
  static constexpr i32 kOffsets[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  const i32 quarter = direction >> 6;
  if (quarter < 0 || quarter > 3) return CPlaceCell{x, y, level};
  const i32 sign = approach == kOtherSide ? -1 : 1;
  return CPlaceCell{x + sign * kOffsets[quarter][0], y + sign * kOffsets[quarter][1], level};
}

CMapPos CellOf(const CPlaceCell& cell) { return CMapPos{u16(cell.x), u16(cell.y), u16(cell.level)}; }

}  // namespace

i32 CTransport::FindDropPosition(i32 x, i32 y, i32 level, i32 direction) {
  if (!IsSiteOnMap(x, y, level) || !GetCarriedBuilding()) return 0;
  const i32 approach = i32(RecordValue(*this, kTransportValueApproachAngle));
  const CPlaceCell fixed = FixedNeighbour(x, y, level, direction, approach);
  if (CanDropBuildingFrom(fixed.x, fixed.y, level, x, y, level, u8(direction))) {
    lastDropPosition = CellOf(fixed);
    return 1;
  }
  const CPlaceCell own{GetCellX(), GetCellY(), GetLevel()};
  CMapObject& building = *GetReportedBuilding();
  const i32 height = FootprintReferenceHeight(building.GetFootprintCode(u8(direction)), x, y, level,
                                              TransportWorldRect(player));
  CPlaceCell found;
  if (FindPlaceNextToFootprint(building, x, y, level, u8(direction), position,
                               GetMovementClassOfRecord(), height, &own, &found)) {
    lastDropPosition = CellOf(found);
    return 1;
  }
  lastDropPosition = CMapPos{u16(x), u16(y), u16(level)};
  return 0;
}

i32 CTransport::FindPickUpPosition(CGeneric* object) {
  const CPlaceCell own{GetCellX(), GetCellY(), GetLevel()};
  CBuilding* building = AsBuilding(object);
  if (!building) {
    lastPickUpPosition = CellOf(own);
    return 0;
  }
  const i32 approach = i32(RecordValue(*this, kTransportValueApproachAngle));
  const i32 level = building->GetLevel();
  const CPlaceCell fixed =
      FixedNeighbour(building->GetCellX(), building->GetCellY(), level, building->angles.values[0], approach);
  const bool isOwn = fixed.x == own.x && fixed.y == own.y && level == own.level;
  CObjectRef<CMapObject> occupant;
  const bool free = isOwn || (IsSiteOnMap(fixed.x, fixed.y, level) &&
                              GetOccupancyKind(fixed.x, fixed.y, level) == kOccupancyFree &&
                              !FindObjectAtCell(1, fixed.x, fixed.y, level, occupant, nullptr));
  if (free && IsCellNextToObject(*building, fixed.x, fixed.y, level)) {
    lastPickUpPosition = CellOf(fixed);
    return 1;
  }
  CPlaceCell found;
  if (FindPlaceNearObject(*building, position, GetMovementClassOfRecord(), &own, &found)) {
    lastPickUpPosition = CellOf(found);
    return 1;
  }
  lastPickUpPosition = CellOf(fixed);
  return 0;
}
