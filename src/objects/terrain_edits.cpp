// Objects of the blocks around an edited rectangle; a multi-cell object counts wherever it
// stands in those blocks, since its footprint may reach into the rectangle.
#include "objects/terrain_edits.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/top_objects.h"

namespace {

// Asks the objects around an edited rectangle to adapt to it. The walk picks the objects by block,
// level and cell, while the callback of each public function does the work and says whether the
// object counts. One counted object is enough for the answer 1; without a current world nothing is
// asked and the answer is 0.
template <class F>
i32 ForEachObjectAround(i32 x0, i32 y0, i32 x1, i32 y1, i32 level, F&& ask) {
  if (!currentWorld) return 0;
  const CCellRect area = Intersect(CellsThrough(x0, y0, x1, y1).Grown(1), currentWorld->rect);
  i32 asked = 0;
  // The area's far edges are exclusive, hence the - 1. An edit of rows 4 to 7 grows to 3 to 8,
  // which touches block rows 0 to 2.
  for (i32 by = area.y0 >> 2; by <= (area.y1 - 1) >> 2; ++by)
    for (i32 bx = area.x0 >> 2; bx <= (area.x1 - 1) >> 2; ++bx) {
      if (!IsBlockOnMap(bx, by)) continue;
      WalkTopObjects(BlockIndex(bx, by), [&](CMapObject& object) {
        if (object.position.Layer() != level) return false;
        if (object.IsOneCell()) {
          i32 x = object.position.CellX();
          i32 y = object.position.CellY();
          if (!area.Contains(x, y)) return false;
        }
        if (ask(object)) asked = 1;
        // False keeps the walk going, so one object that counts does not keep the rest from being
        // asked.
        return false;
      });
    }
  return asked;
}

}  // namespace

i32 ReapplyStructureEdges(i32 x0, i32 y0, i32 x1, i32 y1, i32 level) {
  return ForEachObjectAround(x0, y0, x1, y1, level, [](CMapObject& object) {
    CMapPos at;
    // The copied position is not used; the call only tests that the structure has one to give.
    if (object.IsStructure() != 1 || !object.GetPositionCopy(&at, 0, 0)) return false;
    object.UpdateEdgeBits();
    return true;
  });
}

i32 ResettleObjectsInRect(i32 x0, i32 y0, i32 x1, i32 y1, i32 level) {
  return ForEachObjectAround(x0, y0, x1, y1, level, [](CMapObject& object) {
    object.SettleOnTerrain();
    return true;
  });
}
