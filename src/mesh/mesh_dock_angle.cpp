// The cell heights and the dock angle that buildings read of their mesh.
#include "mesh/mesh.h"

u16 CMesh::GetCellHeight(i32 index) const { return u32(index) < 16 ? cellHeights[index] : 0; }

u8 CMesh::GetDockAngle() const { return slots[58].direction; }
