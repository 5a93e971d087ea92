// Not built yet: delivery planning, the supply units that carry a depot's requests; these
// bodies are stand-ins.
#include "buildings/building.h"

CGeneric* CBuilding::FindTravellingSupplyUnit(CGeneric* requester) {
  (void)requester;
  return nullptr;
}

void CBuilding::AssignRequestsToSupplyUnit(CGeneric* unit, i32 index) { (void)unit, (void)index; }
