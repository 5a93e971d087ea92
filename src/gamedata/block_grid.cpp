// The block grid's lists, insertion and removal with the neighbourhood search, and the
// unit cache stamp.
#include "gamedata/block_grid.h"

#include <algorithm>

#include "gamedata/block_sight_summary.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level_services.h"

CClassedObjectArray* blockGrid[kBlockCount];
u16 unitCacheStamp = 0;

// Takes an empty list out of its slot, so a block with nothing in it has a null slot.
void DeleteBlockListIfEmpty(i32 block) {
  if (blockGrid[block] && blockGrid[block]->IsEmpty()) {
    delete blockGrid[block];
    blockGrid[block] = nullptr;
  }
}

void ClearBlockGrid() {
  for (auto& list : blockGrid) {
    delete list;
    list = nullptr;
  }
}

namespace {

// A single -1 is enough to have the object's own block looked up. bx and by are references, so the
// caller goes on with the resolved block.
bool ResolveBlock(CObjectBase* object, i32& bx, i32& by) {
  if ((bx == -1 || by == -1) && !levelObjects->ObjectBlock(object, bx, by))
    return false;
  return IsBlockOnMap(bx, by);
}

// Index of the object in the block's list after dropping the dead entries before it, or -1.
i32 FindInBlock(i32 block, CObjectBase* object) {
  // The walk drops dead entries as it goes, so the count of visits matches the position in the
  // list. The visit returns no bool, so the walk reaches the end even after a match.
  i32 found = -1;
  i32 index = 0;
  WalkBlockList(block, [&](CObjectBase* entry) {
    if (found < 0 && entry == object) found = index;
    ++index;
  });
  return found;
}

}  // namespace

i32 CLevelMaps::InsertIntoBlockGrid(CObjectBase* object, i32 bx, i32 by) {
  if (!object || !ResolveBlock(object, bx, by)) return 0;
  const i32 block = BlockIndex(bx, by);
  AddToObjectList(blockGrid[block], object);
  // A side that recorded this block as seen may not have seen the newcomer. Removal needs no such
  // call, as losing an entry leaves the others seen.
  ForgetBlockSightSummary(block);
  return 1;
}

i32 CLevelMaps::RemoveFromBlockGrid(CObjectBase* object, i32 bx, i32 by) {
  if (!object || !ResolveBlock(object, bx, by)) return 0;
  i32 block = BlockIndex(bx, by);
  i32 index = FindInBlock(block, object);
  // The object may be listed under a nearby block, so up to two blocks each way are tried, clipped
  // to the map. Both loops stop on a hit, which leaves block naming the list that index belongs
  // to.
  for (i32 y = std::max(by - 2, 0); index < 0 && y <= std::min(by + 2, kBlockMapSize - 1); ++y)
    for (i32 x = std::max(bx - 2, 0); index < 0 && x <= std::min(bx + 2, kBlockMapSize - 1); ++x) {
      block = BlockIndex(x, y);
      index = FindInBlock(block, object);
    }
  if (index < 0) return 0;
  blockGrid[block]->RemoveAt(index);
  DeleteBlockListIfEmpty(block);
  return 1;
}

void AdvanceUnitCacheStamp() {
  // From 0 the stamp runs over even numbers up to 0xFFFE; after a wrap it runs 1, 3 and on to
  // 0xFFFF. Neither run overflows into 0, the cleared value.
  if (unitCacheStamp < 0xFFFE) {
    unitCacheStamp = u16(unitCacheStamp + 2);
    return;
  }
  for (i32 block = 0; block < kBlockCount; ++block)
    WalkBlockList(block, [](CObjectBase* object) {
      if (ClassIdMatches(object->GetClassId(), kClassUnit))
        unitSearchCaches->ClearUnitCacheStamp(*object);
    });
  unitCacheStamp = 1;
}
