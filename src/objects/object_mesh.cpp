// What an object assumes of a mesh that tells nothing, and the slot of the mesh source.
#include "objects/object_mesh.h"

#include "objects/footprints.h"

CServiceSlot<IMeshSource> meshSource("mesh source");

CMeshPoint CObjectMesh::GetPoint(i32, u8) const { return CMeshPoint{}; }

u32 CObjectMesh::GetFootprintCode(i32) const { return kOneCellFootprint; }

u64 CObjectMesh::GetCornerMask(i32) const { return 0; }

void CObjectMesh::GetExtents(u16 extents[4], u16* height) const {
  for (i32 n = 0; n < 4; ++n) extents[n] = 0;
  *height = 0;
}

u16 MeshCellHeightFacing(const CObjectMesh* mesh, i32 row, i32 column, i32 quadrant) {
  if (!mesh) return 0;
  i32 index = 0;
  switch (quadrant & 3) {
    case 0: index = 3 - row + 4 * column; break;
    case 1: index = 4 * row + column; break;
    case 2: index = 12 + row - 4 * column; break;
    default: index = 15 - 4 * row - column; break;
  }
  return mesh->GetCellHeight(index & 15);
}
