// A wall is a passive with a side byte: 0 north, 1 east, 2 south, 3 west.
#include "objects/side_walls.h"

#include "objects/cell_occupancy.h"
#include "objects/object_services.h"
#include "objects/top_objects.h"

namespace {

// Whether side faces the cell (tx, ty) from (x, y).
bool SideFaces(i32 side, i32 x, i32 y, i32 tx, i32 ty) {
  // Rows grow southwards. Only a straight neighbour can match: side 1 at (5, 5) faces (6, 5),
  // while a diagonal cell or an unknown side answers false.
  switch (side) {
    case 0: return tx == x && ty == y - 1;
    case 1: return tx == x + 1 && ty == y;
    case 2: return tx == x && ty == y + 1;
    case 3: return tx == x - 1 && ty == y;
    default: return false;
  }
}

// The blocks of the two cells, each once.
template <class F>
void ForEachBlockOfCells(i32 x0, i32 y0, i32 x1, i32 y1, F&& visit) {
  // A block is 4 cells wide, so x 3 and 4 fall into blocks 0 and 1 and both are visited, while 4
  // and 5 share block 1, which is visited once.
  i32 first = BlockIndex(x0 >> 2, y0 >> 2);
  if (IsBlockOnMap(x0 >> 2, y0 >> 2)) visit(first);
  if (IsBlockOnMap(x1 >> 2, y1 >> 2) && BlockIndex(x1 >> 2, y1 >> 2) != first)
    visit(BlockIndex(x1 >> 2, y1 >> 2));
}

}  // namespace

i32 IsSideBlockedByPassive(i32 x0, i32 y0, i32 level, i32 x1, i32 y1) {
  bool blocked = false;
  ForEachBlockOfCells(x0, y0, x1, y1, [&](i32 block) {
    // The visitor cannot stop the block loop, so a wall found in the first block turns the second
    // visit into a no-op.
    if (blocked) return;
    WalkTopObjects(block, [&](CMapObject& object) {
      if (!IsOfClass(object.GetClassId(), kClassPassive) || object.position.Layer() != level)
        return false;
      i32 x = object.position.CellX();
      i32 y = object.position.CellY();
      bool onFirst = x == x0 && y == y0;
      bool onSecond = x == x1 && y == y1;
      if (!onFirst && !onSecond) return false;
      i32 side = passiveQueries->BlockingSide(object);
      // A wall counts from either cell: the step from (5, 5) to (6, 5) is closed by side 1 on the
      // first or side 3 on the second.
      blocked = (onFirst && SideFaces(side, x0, y0, x1, y1)) ||
                (onSecond && SideFaces(side, x1, y1, x0, y0));
      return blocked;
    });
  });
  return blocked ? 1 : 0;
}

i32 IsStepBlockedByWall(i32 x0, i32 y0, i32 level0, i32 x1, i32 y1, i32 level1) {
  if (level0 != level1) return 0;
  i32 dx = x1 - x0;
  i32 dy = y1 - y0;
  if (dx == 0 && dy == 0) return 1;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
  if (dx == 0 || dy == 0) return IsSideBlockedByPassive(x0, y0, level0, x1, y1);
  // A diagonal step is closed by any one of the four sides that meet at the corner. From (5, 5) to
  // (6, 6) these lie between each of the two cells and both (6, 5) and (5, 6).
  return IsSideBlockedByPassive(x0, y0, level0, x0 + dx, y0) ||
                 IsSideBlockedByPassive(x0, y0, level0, x0, y0 + dy) ||
                 IsSideBlockedByPassive(x1, y1, level0, x1 - dx, y1) ||
                 IsSideBlockedByPassive(x1, y1, level0, x1, y1 - dy)
             ? 1
             : 0;
}
