// The few owned-object operations that the area actions and the group moves need, gathered
// so that each has one call site while the owned object's own operations are arriving.
#pragma once

#include "platform/types.h"

class CGeneric;
class COrder;

// The summed hit points of the humans in the object's crew seats; 0 without crew.
u16 CrewHitPoints(CGeneric& object);
// Hands the order to the object (which takes its own reference); replaceLastMove asks a
// recording or running queue to replace its last entry when that is a move.
void DeliverOrder(CGeneric& object, COrder& order, i32 replaceLastMove);
// The cell a unit is already heading for: the last queued move of a recording or running
// queue, else its current move. False when it has none.
bool FindHeadingCell(CGeneric& unit, i32* x, i32* y);
