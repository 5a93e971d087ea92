// The editor's point markers and the search for one under a clicked cell.
#include "aircraft/player_structure.h"

#include "gamedata/block_grid.h"
#include "objects/top_objects.h"

i32 CPlayerStructure::GetMarkerKind() const {
  return i32(RecordValue(*this, kMarkerValueKind));
}

i32 CPlayerStructure::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  CMapObject::PlaceAtCell(x, y, level, direction, placeFlags);
  MarkOnMiniMap(kMiniMapMarkerCode, x, y, level, 1);
  ConformToTerrain(position, angles, -1, 1, 0, nullptr);
  // The marker is flagged here directly because SetSelected ignores mark points. This is what
  // keeps one selected from the moment it is placed.
  if (GetMarkerKind() == kMarkerMarkPoint) flags |= kFlagSelected;
  return 1;
}

// Clears the mark at the object's present cell and level before the base class takes the object
// away.
void CPlayerStructure::Remove(i32 reason, CObjectOwner* killer) {
  MarkOnMiniMap(kMiniMapMarkerCode, GetCellX(), GetCellY(), GetLevel(), 0);
  COwnedObject::Remove(reason, killer);
}

void CPlayerStructure::RefreshMiniMapCells(i32 show) {
  MarkOnMiniMap(kMiniMapMarkerCode, GetCellX(), GetCellY(), GetLevel(), show);
}

void CPlayerStructure::SetSelected(bool on, bool withVoice) {
  if (GetMarkerKind() != kMarkerMarkPoint) COwnedObject::SetSelected(on, withVoice);
}

u32 FindPlayerStructureAt(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out) {
  out.Reset(nullptr);
  if (!IsCellOnMap(x, y)) return 0;
  CMapObject* found = nullptr;
  // A block covers 4 by 4 cells, so cell (13, 6) is looked up in block (3, 1). The walk can
  // therefore meet markers of neighbouring cells, and x, y and level must all be compared exactly.
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
    if (IsOfClass(object.GetClassId(), kClassPlayerStructure) && object.GetCellX() == x &&
        object.GetCellY() == y && object.GetLevel() == level)
      found = &object;
    return found != nullptr;
  });
  if (!found) return 0;
  out.Reset(found);
  return 1;
}
