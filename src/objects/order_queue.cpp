// Order reception and the owned object's order queue.
#include "objects/owned_object.h"

i32 COwnedObject::ReceiveOrder(COrder* order, i32) { return order ? BeginOrder(order) : 0; }

void COwnedObject::AdvanceOrderQueue(COrder*, i32) {}
