// Hit points and ammunition brought back to their maximum for the objects of some players
// around a cell of one world: the workers of the mission natives and of the players' own.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CLevel;

// The area callbacks: every listed object gets its hit points back (passives included); only
// owned objects get their ammunition.
void RegenerateHPOfList(CObjectRefArray& objects, i32 argument);
void RegenerateAmmoOfList(CObjectRefArray& objects, i32 argument);

// The walk of ForEachObjectInArea with the callback; nothing is checked beyond what the walk
// checks itself. Both answer the walk's work (blocks visited and objects listed).
u32 RegenerateHPInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
u32 RegenerateAmmoInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius);
