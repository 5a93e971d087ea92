// The building's tick: removal countdowns, the collapse, exits, and its kind's work; switching
// its work on and off.
#include "buildings/building.h"

i32 CBuilding::Tick(u32 tickFlags) { return COwnedObject::Tick(tickFlags); }
void CBuilding::SetActive(i32 on) { (void)on; }
