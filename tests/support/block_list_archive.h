// A world's block lists written and read back as a saved game keeps them: for each block of
// the rectangle, rows outer, whether it has a list and then the list.
#pragma once

#include "core/archive_stream.h"
#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "objects/map_scans.h"

namespace testing_support {

inline void WriteBlockLists(CArchiveStream& archive, const CBlockRect& blocks) {
  for (i32 by = blocks.by0; by <= blocks.by1; ++by)
    for (i32 bx = blocks.bx0; bx <= blocks.bx1; ++bx) {
      CClassedObjectArray* list = blockGrid[BlockIndex(bx, by)];
      archive.WriteU8(list ? 1 : 0);
      if (list) list->Save(archive);
    }
}

// Into an empty grid; false when a list fails to load.
inline bool ReadBlockLists(CArchiveStream& archive, const CBlockRect& blocks) {
  for (i32 by = blocks.by0; by <= blocks.by1; ++by)
    for (i32 bx = blocks.bx0; bx <= blocks.bx1; ++bx) {
      u8 present = 0;
      archive.ReadU8(present);
      if (!present) continue;
      auto* list = new CClassedObjectArray;
      if (!list->Load(archive)) {
        delete list;
        return false;
      }
      blockGrid[BlockIndex(bx, by)] = list;
    }
  return archive.IsGood();
}

}  // namespace testing_support
