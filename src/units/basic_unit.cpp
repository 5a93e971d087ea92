// The basic unit's interface entries and orders.
#include "units/basic_unit.h"

#include "objects/command_ids.h"

namespace {

// Changes two of CUnit's answers: attack entries are written over the base fill, and land and
// attack orders are decided before the base is asked.
constexpr u32 kAttackEntryValue = 8;
constexpr i32 kAttackEntries[] = {14, 15, 22, 23, 30, 35};

}  // namespace

void CBasicUnit::FillInterfaceTable(u32* table) {
  CUnit::FillInterfaceTable(table);
  if (IsDeployed()) return;
  // Entry 14 lands in table[15], so the table must reach index 36.
  for (i32 entry : kAttackEntries) table[entry + 1] = kAttackEntryValue;
}

i32 CBasicUnit::IsCommandAvailable(i32 command) {
  if (command == kCommandLand) return IsFlyingClass() ? 1 : 0;
  if (command == kCommandAttack) return i32(crewFlags & kCrewCanDrive);
  return CUnit::IsCommandAvailable(command);
}
