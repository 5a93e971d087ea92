// The script-visible unit methods as every unit class inherits them: relations to other
// objects, the world's edges, what the owner sees of a cell, and distances.
#include "objects/commandable_object.h"

#include <algorithm>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"
#include "objects/mini_map_marks.h"

namespace {

// Script coordinates may be anything; far outside the map they all measure alike.
constexpr i32 kCoordinateLimit = 1 << 20;
i32 Clamped(i32 v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

i32 FineCentre(i32 cell) { return Clamped(cell) * 256 + 128; }

i32 Distance(i32 dx, i32 dy) { return OctagonalDistance(dx, dy); }
i32 Distance3D(i32 dx, i32 dy, i32 dz) { return OctagonalDistance3(dx, dy, dz); }

u16 PlayerBitOf(CGeneric* object) {
  CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  return owner ? owner->GetPlayerBit() : 0;
}

// Where a multi-cell object is measured from this cell: its covered cell nearest to it.
bool NearestFootprintCell(CGeneric& other, i32 x, i32 y, i32& cx, i32& cy) {
  auto* map = dynamic_cast<CMapObject*>(&other);
  if (!map || map->IsOneCell()) return false;
  map->GetNearestFootprintCell(x, y, &cx, &cy);
  return true;
}

}  // namespace

CLevel* CCommandableObject::World() {
  const i32 index = player ? player->GetWorldIndex() : -1;
  return index >= 0 && index < kWorldCount ? worlds[index] : nullptr;
}

i32 CCommandableObject::GetPlayerColour() { return player ? player->GetColourIndex() : 0; }

i32 CCommandableObject::IsEnemyOf(CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return player && bit ? bit & player->GetEnemyMask() : 0;
}

i32 CCommandableObject::IsNeutralTo(CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return player && bit ? bit & player->GetNeutralMask() : 0;
}

i32 CCommandableObject::IsFriendOf(CGeneric* other) {
  const u16 bit = PlayerBitOf(other);
  return player && bit ? bit & player->friendMask : 0;
}

i32 CCommandableObject::CanSee(CGeneric* other) {
  auto* map = dynamic_cast<CMapObject*>(other);
  return map && player ? map->IsVisibleTo(player->GetPlayerBit()) : 0;
}

namespace {

struct CEdges {
  i32 minX = 0;
  i32 minY = 0;
  i32 maxX = 0;
  i32 maxY = 0;
};

// The world's rectangle inside its border; all 0 without a world.
CEdges EntryEdges(CLevel* world) {
  if (!world) return {};
  const i32 inset = world->borderWidth + 1;
  return {world->rect.x0 + inset, world->rect.y0 + inset, world->rect.x1 - inset,
          world->rect.y1 - inset};
}

// The entry edges narrowed by the mission's game rectangle, a pair of sides only where its
// far edge is set.
CEdges AreaEdges(CLevel* world) {
  CEdges edges = EntryEdges(world);
  const CGameRect game =
      world && world->missionHost ? world->missionHost->GetGameRect() : CGameRect{};
  if (game.right > 0) {
    edges.minX = std::max(edges.minX, game.left);
    edges.maxX = std::min(edges.maxX, game.right);
  }
  if (game.bottom > 0) {
    edges.minY = std::max(edges.minY, game.top);
    edges.maxY = std::min(edges.maxY, game.bottom);
  }
  return edges;
}

}  // namespace

i32 CCommandableObject::GetEntryMinX() { return EntryEdges(World()).minX; }
i32 CCommandableObject::GetEntryMinY() { return EntryEdges(World()).minY; }
i32 CCommandableObject::GetEntryMaxX() { return EntryEdges(World()).maxX; }
i32 CCommandableObject::GetEntryMaxY() { return EntryEdges(World()).maxY; }
i32 CCommandableObject::GetAreaMinX() { return AreaEdges(World()).minX; }
i32 CCommandableObject::GetAreaMinY() { return AreaEdges(World()).minY; }
i32 CCommandableObject::GetAreaMaxX() { return AreaEdges(World()).maxX; }
i32 CCommandableObject::GetAreaMaxY() { return AreaEdges(World()).maxY; }

u16 CCommandableObject::OwnerBlockVisibility(i32 x, i32 y, i32 level) {
  return miniMapMarks->BlockVisibility(level, x / kBlockSize, y / kBlockSize) &
         (player ? player->GetPlayerBit() : 0);
}

i32 CCommandableObject::IsCellVisible(i32 x, i32 y, i32 level) {
  return IsInsideWorld(x, y, level) ? OwnerBlockVisibility(x, y, level) : 0;
}

i32 CCommandableObject::GetCellMemory(i32 x, i32 y, i32 level) {
  if (!IsInsideWorld(x, y, level) || level != 0 || OwnerBlockVisibility(x, y, level)) return 0;
  return cellMaps.cellValue[CellIndex(x, y)];
}

i32 CCommandableObject::IsCellKnown(i32 x, i32 y, i32 level) {
  return GetCellMemory(x, y, level) > 0 ? 1 : 0;
}

i32 CCommandableObject::CellDistanceToCell(i32 x, i32 y) {
  return Distance(GetCellX() - Clamped(x), GetCellY() - Clamped(y));
}

i32 CCommandableObject::CellDistanceToObject(CGeneric* other) {
  return other ? Distance(GetCellX() - other->GetCellX(), GetCellY() - other->GetCellY()) : 0;
}

i32 CCommandableObject::CellDistanceToFootprint(CGeneric* other) {
  if (!other) return 0;
  i32 cx = 0;
  i32 cy = 0;
  if (!NearestFootprintCell(*other, GetCellX(), GetCellY(), cx, cy)) {
    return CellDistanceToObject(other);
  }
  return Distance(GetCellX() - cx, GetCellY() - cy);
}

i32 CCommandableObject::FineDistanceToCell(i32 x, i32 y) {
  return Distance(position.x - FineCentre(x), position.y - FineCentre(y));
}

i32 CCommandableObject::FineDistance3DToCell(i32 x, i32 y) {
  const i32 level = position.Layer();
  CLevel* world = World();
  if (!world || !IsInsideWorld(x, y, level)) return FineDistanceToCell(x, y);
  i32 height = kEmptyGroundHeight;
  if (level == 0) {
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
  return FineDistanceToCell(cx, cy);
}

i32 CCommandableObject::FineDistance3DToFootprint(CGeneric* other) {
  if (!other) return 0;
  i32 cx = 0;
  i32 cy = 0;
  if (!NearestFootprintCell(*other, GetCellX(), GetCellY(), cx, cy)) {
    return FineDistance3DToObject(other);
  }
  if (position.Layer() != other->position.Layer()) return FineDistanceToCell(cx, cy);
  return Distance3D(position.x - FineCentre(cx), position.y - FineCentre(cy),
                    position.Height() - other->position.Height());
}
