// Gates: the cells they close and open.
#include "buildings/building.h"

void CBuilding::UpdateGateNow() {}

void CBuilding::SetGateCellsClosed(i32 closed, i32 immediate) { (void)closed, (void)immediate; }

bool CBuilding::OccupiesCell(i32 x, i32 y, i32 level) { return COwnedObject::OccupiesCell(x, y, level); }
