// Construction frames: building, unpacking, dismantling and packing what they hold.
#include "buildings/building.h"

i32 CBuilding::WorkFrame() { return 1; }

i32 CBuilding::StartConstruction() { return 0; }
