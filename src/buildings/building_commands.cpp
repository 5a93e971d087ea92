// Not built yet: the building's command list and its fire mode; the bodies are stand-ins.
#include "buildings/building.h"

void CBuilding::SetAttackMode(i32 mode) { (void)mode; }

void CBuilding::BuildCommandList(CCommandEntryList* list) { (void)list; }

i32 CBuilding::IsCommandAvailable(i32 command) {
  (void)command;
  return 0;
}
