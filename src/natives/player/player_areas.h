// The objects of a player that the player natives walk: those around a cell of its world
// (ForEachObjectInArea with its own bit) and those in the blocks of its whole world where it
// is present. Each gathers in block order, then list order, and charges the script one unit
// for each block and object it walked; false, with nothing gathered, once the budget is spent.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CPlayer;

namespace sandbox {
class Machine;
}

struct CPlayerArea {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 radius = 0;
};

bool GatherAreaObjects(sandbox::Machine& machine, CPlayer& player, const CPlayerArea& area,
                       CObjectRefArray& out);

// Blocks by column, then row; only objects of classPath whose owner is the player.
bool GatherWorldObjects(sandbox::Machine& machine, CPlayer& player, u32 classPath,
                        CObjectRefArray& out);
