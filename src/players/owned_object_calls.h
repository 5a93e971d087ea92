// The few owned-object operations that the group moves need, each answered for objects that
// are not owned objects too.
#pragma once

#include "platform/types.h"

class CGeneric;
class COrder;

// Hands the order to the object (which takes its own reference); replaceLastMove asks a
// recording or running queue to replace its last entry when that is a move.
void DeliverOrder(CGeneric& object, COrder& order, i32 replaceLastMove);
// The cell a unit is already heading for: the last move still ahead in a recording or
// running queue. False when it has none.
bool FindHeadingCell(CGeneric& unit, i32* x, i32* y);
