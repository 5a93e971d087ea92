// Not built yet: construction frames (building, unpacking, dismantling and packing what they
// hold); the bodies are stand-ins.
#include "buildings/building.h"

i32 CBuilding::WorkFrame() { return 1; }

i32 CBuilding::StartConstruction() { return 0; }
