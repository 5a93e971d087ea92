// The orders a building carries out and its target-command table.
#include "buildings/building.h"

#include "objects/target_command_table.h"

i32 CBuilding::BeginOrder(COrder* order) {
  (void)order;
  return 0;
}
void CBuilding::FillTargetCommands(CTargetCommandTable& table) { (void)table; }
