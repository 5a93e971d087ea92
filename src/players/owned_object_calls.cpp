// Owned-object operations as the generic object answers them; the owned object's own
// virtual operations take their place here when they arrive.
#include "players/owned_object_calls.h"

#include "objects/generic.h"
#include "objects/order.h"

u16 CrewHitPoints(CGeneric& object) {
  (void)object;
  return 0;
}

void DeliverOrder(CGeneric& object, COrder& order, i32 replaceLastMove) {
  (void)object, (void)order, (void)replaceLastMove;
}

bool FindHeadingCell(CGeneric& unit, i32* x, i32* y) {
  (void)unit, (void)x, (void)y;
  return false;
}
