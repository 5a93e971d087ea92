// The object model's service table and its start-up reset.
#include "objects/object_services.h"

CObjectServices objectServices;
u32 liveGenericCount = 0;

void InitObjectGlobals() { liveGenericCount = 0; }

u32 CurrentGameTick() { return objectServices.currentTick ? objectServices.currentTick() : 0; }
