// The dock angle that supply depots add to their direction: the dock slot's direction byte.
#include "mesh/mesh.h"

u8 CMesh::GetDockAngle() const { return slots[58].direction; }
