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
