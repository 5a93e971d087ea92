// The dock angle that supply depots add to their direction, and the angle of any attachment
// point: the slot's direction byte.
#include "mesh/mesh.h"

#include <iterator>

u8 CMesh::GetDockAngle() const { return slots[58].direction; }

u8 CMesh::GetPointAngle(i32 point) const {
  return point >= 0 && point < i32(std::size(slots)) ? slots[point].direction : 0;
}
