// The script-visible unit methods as every unit class inherits them: relations to other
// objects, the world's edges, what the owner sees of a cell, and distances.
#include "objects/commandable_object.h"

#include <algorithm>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "objects/footprints.h"
#include "objects/mini_map_marks.h"
#include "objects/owner_questions.h"

namespace {

// Script coordinates may be anything; far outside the map they all measure alike.
constexpr i32 kCoordinateLimit = 1 << 20;
// Keeps the fine coordinates within 32 bits: the limit gives 1048576 * 256 + 128 = 268435584.
i32 Clamped(i32 v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// A cell is 256 fine units wide, so cell 3 has its centre at 3 * 256 + 128 = 896.
i32 FineCentre(i32 cell) { return Clamped(cell) * 256 + 128; }

i32 Distance(i32 dx, i32 dy) { return OctagonalDistance(dx, dy); }
i32 Distance3D(i32 dx, i32 dy, i32 dz) { return OctagonalDistance3(dx, dy, dz); }

// Where a multi-cell object is measured from this cell: its covered cell nearest to it.
bool NearestFootprintCell(CGeneric& other, i32 x, i32 y, i32& cx, i32& cy) {
  // Answering false leaves cx and cy untouched; callers then measure to the object's own position
  // instead.
  auto* map = dynamic_cast<CMapObject*>(&other);
  if (!map || map->IsOneCell()) return false;
  map->GetNearestFootprintCell(x, y, &cx, &cy);
  return true;
}

}  // namespace

CLevel* CCommandableObject::World() { return WorldOfOwner(player); }

// 0 also stands for an object without an owner.
i32 CCommandableObject::GetPlayerColour() { return player ? player->GetColourIndex() : 0; }

i32 CCommandableObject::IsEnemyOf(CGeneric* other) { return OwnerEnemyBit(player, other); }
i32 CCommandableObject::IsNeutralTo(CGeneric* other) { return OwnerNeutralBit(player, other); }
i32 CCommandableObject::IsFriendOf(CGeneric* other) { return OwnerFriendBit(player, other); }
i32 CCommandableObject::CanSee(CGeneric* other) { return OwnerCanSee(player, other); }

i32 CCommandableObject::GetEntryMinX() { return WorldEdgesOf(World()).minX; }
i32 CCommandableObject::GetEntryMinY() { return WorldEdgesOf(World()).minY; }
i32 CCommandableObject::GetEntryMaxX() { return WorldEdgesOf(World()).maxX; }
i32 CCommandableObject::GetEntryMaxY() { return WorldEdgesOf(World()).maxY; }
i32 CCommandableObject::GetAreaMinX() { return AreaEdgesOf(World()).minX; }
i32 CCommandableObject::GetAreaMinY() { return AreaEdgesOf(World()).minY; }
i32 CCommandableObject::GetAreaMaxX() { return AreaEdgesOf(World()).maxX; }
i32 CCommandableObject::GetAreaMaxY() { return AreaEdgesOf(World()).maxY; }

// Does no bounds check, so callers test IsInsideWorld first. Without an owner the mask is 0 and no
// block counts as visible.
u16 CCommandableObject::OwnerBlockVisibility(i32 x, i32 y, i32 level) {
  return miniMapMarks->BlockVisibility(level, x / kBlockSize, y / kBlockSize) &
         (player ? player->GetPlayerBit() : 0);
}

// A visible cell answers with the owner's bit rather than 1, so callers should test for non-zero.
i32 CCommandableObject::IsCellVisible(i32 x, i32 y, i32 level) {
  return IsInsideWorld(x, y, level) ? OwnerBlockVisibility(x, y, level) : 0;
}

i32 CCommandableObject::GetCellMemory(i32 x, i32 y, i32 level) {
  // The order matters: the world check guards the visibility lookup, and all three guard the read
  // below. Only a level 0 cell that the owner does not see at present gives its stored value.
  if (!IsInsideWorld(x, y, level) || level != 0 || OwnerBlockVisibility(x, y, level)) return 0;
  return cellMaps.cellValue[CellIndex(x, y)];
}

i32 CCommandableObject::IsCellKnown(i32 x, i32 y, i32 level) {
  return GetCellMemory(x, y, level) > 0 ? 1 : 0;
}

i32 CCommandableObject::CellDistanceToCell(i32 x, i32 y) {
  return Distance(GetCellX() - Clamped(x), GetCellY() - Clamped(y));
}

// A null object measures 0, just like one on this very cell; callers that care must check for null
// themselves.
i32 CCommandableObject::CellDistanceToObject(CGeneric* other) {
  return other ? Distance(GetCellX() - other->GetCellX(), GetCellY() - other->GetCellY()) : 0;
}

// Measures to the covered cell nearest to this object, so a large building is as close as its
// nearest edge.
i32 CCommandableObject::CellDistanceToFootprint(CGeneric* other) {
  if (!other) return 0;
  i32 cx = 0;
  i32 cy = 0;
  if (!NearestFootprintCell(*other, GetCellX(), GetCellY(), cx, cy)) {
    return CellDistanceToObject(other);
  }
  return Distance(GetCellX() - cx, GetCellY() - cy);
}

// Runs from the exact position to the cell's centre, so it need not be 0 inside the target cell:
// at fine x 800 in cell 3 the x difference is 800 - 896 = -96.
i32 CCommandableObject::FineDistanceToCell(i32 x, i32 y) {
  return Distance(position.x - FineCentre(x), position.y - FineCentre(y));
}

// The cell is taken to lie on this object's own level, as the caller passes none.
i32 CCommandableObject::FineDistance3DToCell(i32 x, i32 y) {
  const i32 level = position.Layer();
  CLevel* world = World();
  // Besides choosing the flat distance, this keeps unchecked script coordinates away from
  // CellIndex below.
  if (!world || !IsInsideWorld(x, y, level)) return FineDistanceToCell(x, y);
  i32 height = kEmptyGroundHeight;
  if (level == 0) {
    // Ground below sea level is measured at the water surface.
    height = std::max<i32>(cellMaps.altitude[CellIndex(x, y)] & kHeightMask, world->seaLevel);
  }
  return Distance3D(position.x - FineCentre(x), position.y - FineCentre(y),
                    position.Height() - height);
}

i32 CCommandableObject::FineDistanceToObject(CGeneric* other) {
  if (!other) return 0;
  return Distance(position.x - other->position.x, position.y - other->position.y);
}

i32 CCommandableObject::FineDistance3DToObject(CGeneric* other) {
  if (!other) return 0;
  // Heights are compared only within one layer; across layers the flat distance is the answer.
  if (position.Layer() != other->position.Layer()) return FineDistanceToObject(other);
  return Distance3D(position.x - other->position.x, position.y - other->position.y,
                    position.Height() - other->position.Height());
}

i32 CCommandableObject::FineDistanceToFootprint(CGeneric* other) {
  if (!other) return 0;
  i32 cx = 0;
  i32 cy = 0;
  if (!NearestFootprintCell(*other, GetCellX(), GetCellY(), cx, cy)) {
    return FineDistanceToObject(other);
  }
  // The nearest cell is chosen by whole-cell distance, then measured to its centre in fine units.
  return FineDistanceToCell(cx, cy);
}

i32 CCommandableObject::FineDistance3DToFootprint(CGeneric* other) {
  if (!other) return 0;
  i32 cx = 0;
  i32 cy = 0;
  if (!NearestFootprintCell(*other, GetCellX(), GetCellY(), cx, cy)) {
    return FineDistance3DToObject(other);
  }
  // The footprint cell sets the flat part of the distance, while the height comes from the other
  // object itself and not from the ground under that cell.
  if (position.Layer() != other->position.Layer()) return FineDistanceToCell(cx, cy);
  return Distance3D(position.x - FineCentre(cx), position.y - FineCentre(cy),
                    position.Height() - other->position.Height());
}
