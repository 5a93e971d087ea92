// Gates: the cells they close and open.
#include "buildings/building.h"

void CBuilding::UpdateGateNow() {}

i32 CBuilding::GetGateCells(CMapPos out[kMaxGateCells], i32 asCells) {
  CObjectMesh* mesh = GetMesh(0);
  if (!mesh) return 0;
  const u8 snapped = u8(angles.values[0] & 0xC0);
  i32 count = 0;
  for (i32 slot = kFirstGateMeshPoint; slot < kFirstGateMeshPoint + kMaxGateCells; ++slot) {
    const CMeshPoint point = mesh->GetPoint(slot, snapped);
    if (point.x == kUndefinedMeshPoint) continue;
    const CMapPos at{u16(position.x + point.x), u16(position.y + point.y), u16(position.z + point.z)};
    out[count++] = asCells ? CMapPos{u16(at.CellX()), u16(at.CellY()), u16(at.Layer())} : at;
  }
  return count;
}

void CBuilding::SetGateCellsClosed(i32 closed, i32 immediate) { (void)closed, (void)immediate; }

bool CBuilding::OccupiesCell(i32 x, i32 y, i32 level) { return COwnedObject::OccupiesCell(x, y, level); }
