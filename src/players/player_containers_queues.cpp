// Copying a queued order: the order and every object gain a reference.
#include "players/player_containers_queues.h"

CQueuedOrder& CQueuedOrder::operator=(const CQueuedOrder& other) {
  if (this == &other) return *this;
  skip = other.skip;
  order.Reset(other.order.Get());
  objects.RemoveAll();
  for (const CObjectRef<>& object : other.objects) objects.Add(CObjectRef<>(object.Get()));
  return *this;
}
