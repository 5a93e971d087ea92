/*
 * Looks up the mine on a cell by testing the cell's flag byte first and walking the block's list
 * only if the mine bit is set.
 */
#include "buildings/mine_search.h"

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"

namespace {

constexpr u8 kCellHasMine = 0x04;

}  // namespace

bool FindMineAtCell(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out) {
  // Cleared before any test, so a failed search never leaves the caller's old reference behind.
  out.Release();
  if (!IsCellOnMap(x, y) || !(cellMaps.cellFlags[CellIndex(x, y)] & kCellHasMine)) return false;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    if (!IsOfClass(entry->GetClassId(), kClassMine)) return false;
    CMapObject* mine = static_cast<CMapObject*>(entry);
    if ((mine->position.x >> 8) != x || (mine->position.y >> 8) != y ||
        (mine->position.z >> 13) != level)
      return false;
    out.Reset(mine);
    return true;
  });
  return bool(out);
}
