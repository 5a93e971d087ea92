// Showing and hiding the blocks around a cell in the hidden-block map, with the mini-map
// redrawn where the player it shows is concerned.
#include <algorithm>

#include "gamedata/block_grid.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "objects/top_objects.h"
#include "players/area_operations.h"
#include "players/hidden_blocks.h"
#include "players/player_interface.h"

namespace {

// Inclusive block coordinates; the defaults, with last below first, describe an empty span.
struct CBlockSpan {
  i32 firstX = 0, lastX = -1, firstY = 0, lastY = -1, centreX = 0, centreY = 0, radius = 0;
};

// The blocks of the world within the rounded-up block radius, margin blocks in from its edge.
bool SpanAround(const CLevel* world, i32 x, i32 y, i32 layer, i32 radius, i32 margin, CBlockSpan& span) {
  // The layer later indexes the hidden-block map, so it is refused here before either caller
  // touches the map.
  if (!world || layer < 0 || layer >= kHiddenBlockLayers || radius < 0) return false;
  const CCellRect& r = world->rect;
  span.radius = (radius >> 2) + ((radius & 3) != 0 ? 1 : 0);
  span.centreX = x >> 2, span.centreY = y >> 2;
  // The margin is counted from the world's edge, not the map's. A world from cell 0 to 64 has
  // blocks 0 to 15; margin 2 leaves 2 to 13.
  span.firstX = std::max({span.centreX - span.radius, (r.x0 >> 2) + margin, 0});
  span.lastX = std::min({span.centreX + span.radius, ((r.x1 - 1) >> 2) - margin, kBlocksPerSide - 1});
  span.firstY = std::max({span.centreY - span.radius, (r.y0 >> 2) + margin, 0});
  span.lastY = std::min({span.centreY + span.radius, ((r.y1 - 1) >> 2) - margin, kBlocksPerSide - 1});
  // False when clipping leaves no block, so callers can stop at once.
  return span.firstX <= span.lastX && span.firstY <= span.lastY;
}

// The span is a rectangle; the distance test trims its corners to the octagon around the centre
// block.
template <class Visit>
void ForEachBlockWithin(const CBlockSpan& span, Visit visit) {
  for (i32 by = span.firstY; by <= span.lastY; ++by)
    for (i32 bx = span.firstX; bx <= span.lastX; ++bx)
      if (OctagonalDistance(bx - span.centreX, by - span.centreY) <= span.radius) visit(bx, by);
}

constexpr i32 kLocatePassives = 1;
constexpr i32 kLocateBuildings = 2;
constexpr i32 kLocateUnits = 4;

bool IsSelected(u32 classId, i32 kinds) {
  return ((kinds & kLocatePassives) && IsOfClass(classId, kClassPassive)) ||
         ((kinds & kLocateBuildings) && IsOfClass(classId, kClassBuilding)) ||
         ((kinds & kLocateUnits) && IsOfClass(classId, kClassUnit));
}

// Whole blocks count: the objects of the selected families on the layer that none of the
// players has located yet.
void LocateInBlock(i32 block, u16 mask, i32 layer, i32 kinds) {
  // Bits 0 to 14 stand for owned objects, bit 15 for passives: kinds 1 wants 0x8000, kinds 2 wants
  // 0x7FFF, kinds 5 wants both. A block with none of the wanted bits is skipped without walking
  // its objects.
  const u16 wanted = u16(((kinds & (kLocateBuildings | kLocateUnits)) ? 0x7FFF : 0) |
                         ((kinds & kLocatePassives) ? 0x8000 : 0));
  if ((cellMaps.blockPlayerMask[block] & wanted) == 0) return;
  // Per call: a class's reaction to being located may reach another area walk.
  CObjectRefArray found;
  WalkTopObjects(block, [&](CMapObject& object) {
    if (IsSelected(object.GetClassId(), kinds) && object.position.Layer() == layer &&
        !object.IsLocatedBy(mask))
      found.Add(CObjectRef<>(&object));
    return false;
  });
  // Locating starts only after the walk has ended. Each entry is checked again because an earlier
  // one's reaction may have ended it; the cast holds since only map objects were listed.
  for (CObjectRef<>& entry : found)
    if (CObjectBase* object = entry.Get(); object && object->IsInitialized())
      static_cast<CMapObject*>(AsGeneric(object))->LocateBy(mask);
}

}  // namespace

void ShowAreaToPlayers(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius, i32 kinds) {
  CBlockSpan span;
  if (!SpanAround(world, x, y, layer, radius, 2, span)) return;
  const u16 mask = u16(playerMask);
  const bool viewed = (playerInterfaces->MiniMapViewerMask() & mask) != 0;
  ForEachBlockWithin(span, [&](i32 bx, i32 by) {
    u16& hidden = hiddenBlockMap[layer][by][bx];
    // Read before the bits are cleared, so that blocks already visible to the mask's players are
    // not redrawn.
    const bool wasHidden = (hidden & mask) != 0;
    hidden = u16(hidden & ~mask);
    if (viewed && wasHidden) RedrawMapBlock(bx, by, layer);
    // Runs for blocks that were already visible too, as objects there may still be unlocated.
    if (kinds != 0) LocateInBlock(BlockIndex(bx, by), mask, layer, kinds);
  });
}

void HideAreaFromPlayers(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  CBlockSpan span;
  // Margin 0 lets hiding reach the outermost blocks, which showing leaves untouched.
  if (!SpanAround(world, x, y, layer, radius, 0, span)) return;
  const u16 mask = u16(playerMask);
  ForEachBlockWithin(span, [&](i32 bx, i32 by) { hiddenBlockMap[layer][by][bx] |= mask; });
  // The map is already updated here; only the redraw depends on the viewer. It covers the whole
  // rectangle, including corners the octagon left unchanged.
  if ((playerInterfaces->MiniMapViewerMask() & mask) == 0) return;
  for (i32 by = span.firstY; by <= span.lastY; ++by)
    for (i32 bx = span.firstX; bx <= span.lastX; ++bx) RedrawMapBlock(bx, by, layer);
}
