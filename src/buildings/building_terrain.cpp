// Cell-map access for building placement.
#include "buildings/building_terrain.h"

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "players/player.h"

namespace {

// Blocks a cell on both layers, as the flags are not kept per layer.
constexpr u8 kCellFlagNotFree = 1u << 4;

// Writes for a building without a world still reach the shared maps.
CLevelMaps detachedMaps;

}  // namespace

i32 GroundOf(i32 x, i32 y, i32 layer) {
  // The layer is tested before the map bounds, so a cell off the map gives 0 on layer 0 only.
  if (layer != 0) return kEmptyGroundHeight;
  return IsCellOnMap(x, y) ? cellMaps.altitude[CellIndex(x, y)] : 0;
}

u32 CellWordAt(i32 x, i32 y) { return IsCellOnMap(x, y) ? cellMaps.cellWords[CellIndex(x, y)] : 0; }

bool IsCellFree(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  const i32 i = CellIndex(x, y);
  const u32 word = cellMaps.cellWords[i];
  // Each layer has three bits in the cell word: bits 12 to 14 for layer 0 and 15 to 17 for layer
  // 1. The range check above keeps the shift and the squadPresence index valid.
  if (((word >> (12 + 3 * layer)) & 7) != 0) return false;
  if (layer == 0 && CellKind(word) == kWaterCellKind) return false;
  if (cellMaps.cellFlags[i] & kCellFlagNotFree) return false;
  return cellMaps.squadPresence[layer][i] == 0;
}

CLevelMaps& WorldMapsOf(CBuilding& building) {
  if (CPlayer* owner = AsPlayer(building.player); owner && owner->world) return *owner->world;
  if (currentWorld) return *currentWorld;
  return detachedMaps;
}

CCellRect WorldRectOf(CBuilding& building) {
  CLevelMaps& maps = WorldMapsOf(building);
  // The detached maps belong to no world, so the whole map stands in for their rectangle.
  return &maps == &detachedMaps ? CCellRect{0, 0, kMapSize, kMapSize} : maps.rect;
}
