// Stream form of the production queues.
#include "players/production_queues.h"

#include "core/stream.h"

// Reads and writes a queue by position, so Load and Save must keep the same field order and
// widths.
void CProductionQueue::Load(CStream& stream) {
  LoadRecordReference(stream, typeKey);
  stream.ReadU32(buildingFlag).ReadU32(noProductionPointFlag).ReadI32(productionTicks);
  // After a failed read the orders are not attempted.
  if (stream.IsGood()) orders.Load(stream);
}

void CProductionQueue::Save(CStream& stream) {
  SaveRecordReference(stream, i32(typeKey));
  stream.WriteU32(buildingFlag).WriteU32(noProductionPointFlag).WriteI32(productionTicks);
  orders.Save(stream);
}
