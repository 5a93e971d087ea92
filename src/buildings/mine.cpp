// Mines and their layers.
#include "buildings/mine.h"

#include "gamedata/cell_maps.h"
#include "objects/top_objects.h"

i32 CMine::GetLayerNumber() const {
  if (!layerPlayer) return 0;
  // A negative player number is raised to 0, the same result as for a mine without a layer.
  const i32 number = layerPlayer->GetIffNumber();
  return number < 0 ? 0 : number;
}

CMine* AsMine(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMine) ? dynamic_cast<CMine*>(object) : nullptr;
}

// Returns the first match in the cell's block. A mine without a layer has a player bit of 0, so no
// mask finds it.
CMine* FindMineAt(i32 x, i32 y, i32 layer, u16 playerMask) {
  if (!IsCellOnMap(x, y)) return nullptr;
  CMine* found = nullptr;
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
    CMine* mine = AsMine(&object);
    if (!mine || mine->GetCellX() != x || mine->GetCellY() != y || mine->GetLevel() != layer ||
        !(mine->GetLayerBit() & playerMask))
      return false;
    found = mine;
    return true;
  });
  return found;
}
