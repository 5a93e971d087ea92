// The object model serving the worlds and the terrain analysis: the tick of every object in a
// world's blocks, footprint marking, production-point objects, deferred creations and the
// objects' answers to terrain edits.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CLevelMaps;

// Installs the object model's services; called once from the start-up order.
void RegisterObjectServices();

// The production-point object standing on a cell, found through its block's list: its class
// is a production point's, its record has the passive flag of the mode (0: 0x200, 1: 0x40),
// its layer is layer and it covers (x, y). 1 and a counted reference in out, or 0.
i32 FindProductionPointObject(i32 x, i32 y, i32 layer, CObjectRef<>& out, i32 mode);
