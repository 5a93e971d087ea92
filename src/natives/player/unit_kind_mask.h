// The kind mask scripts count a player's units by: one kind bit (miner, build robot, supply
// or tool unit, the equipment a unit carries, armed or unarmed) and one movement bit (ground
// kinds 0, 1 and 2, the flying kinds 3 to 5) must both be set. Kinds 6 and 7 never count.
#pragma once

#include "platform/types.h"

class CGeneric;
class CPlayer;

// The unit's kind bit and movement bit; 0 for units of movement kinds 6 and 7.
u32 UnitKindBits(CGeneric& unit);
// The player's units on the map that the mask admits; walked, the list entries passed.
i32 CountUnitsOfMask(CPlayer& player, u32 mask, u64& walked);
