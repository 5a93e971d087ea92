// Not built yet: the work steps of the depot, money source, strike building and gate, run each
// tick while the building works; the bodies are stand-ins.
#include "buildings/building.h"

i32 CBuilding::WorkSupplyDepot() { return 1; }

i32 CBuilding::WorkMoneySource() { return 1; }

i32 CBuilding::WorkStrikeBuilding() { return 1; }
