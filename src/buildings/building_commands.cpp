// Not built yet: the building's command list, its fire mode and the strike building's special
// action; the bodies are stand-ins.
#include "buildings/building.h"

void CBuilding::SetAttackMode(i32 mode) { (void)mode; }

void CBuilding::BuildCommandList(CCommandEntryList* list) { (void)list; }

i32 CBuilding::IsCommandAvailable(i32 command) {
  (void)command;
  return 0;
}

i32 CBuilding::GetActionCost() { return 0; }

void CBuilding::LaunchSpecialAction(i32 x, i32 y, i32 layer) { (void)x, (void)y, (void)layer; }
