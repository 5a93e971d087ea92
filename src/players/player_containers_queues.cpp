// Stream forms of the queued talk events and the queued orders.
#include "players/player_containers_queues.h"

#include "core/stream.h"

void CQueuedTalkEvent::Load(CStream& stream) {
  stream.ReadU32(eventIndex);
  position.Load(stream);
  stream.ReadI32(delay);
}

void CQueuedTalkEvent::Save(CStream& stream) {
  stream.WriteU32(eventIndex);
  position.Save(stream);
  stream.WriteI32(delay);
}

void CQueuedOrder::Load(CStream& stream) {
  stream.ReadU32(skipFlag);
  LoadObjectReference(stream, order, kClassOrder);
  if (stream.IsGood()) objects.Load(stream);
}

void CQueuedOrder::Save(CStream& stream) {
  stream.WriteU32(skipFlag);
  SaveObjectReference(stream, order.Get());
  objects.Save(stream);
}
