// Unit and building orders of the computer player: taken from the order pool, begun at once
// on the object (no queue, no voice) and released. Cells are kept inside the player's world,
// so an offset from a cell near an edge never wraps to the far side of the map.
#pragma once

#include "objects/command_ids.h"
#include "platform/types.h"

class CGeneric;
class CPlayer;


// What an order carries besides its command.
struct CAIOrderArgs {
  CGeneric* payload = nullptr;
  i32 x = 0;
  i32 y = 0;
  u8 parameter = 0;  // the byte after the first cell: the member index of command 48
};

// BeginOrder's answer; 0 for an object that takes no orders or an exhausted pool. The object is
// held for the call, since a unit script may take it out of its lists.
i32 BeginAIOrder(CGeneric* object, u16 command, const CAIOrderArgs& args = {});
// (x, y) moved into the player's world rectangle.
void ClampCellToWorld(const CPlayer* player, i32& x, i32& y);
// The object's current order's command, 0 without one.
u16 CurrentCommandOf(CGeneric* object);
// The current order of a commandable object, null without one.
class COrder;
COrder* CurrentOrderOf(CGeneric* object);
