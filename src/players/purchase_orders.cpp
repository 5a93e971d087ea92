// Stream form of the purchase orders.
#include "players/purchase_orders.h"

#include "core/stream.h"

// Reads and writes a purchase order by position, so a field added to Load needs the same place and
// width in Save.
void CPurchaseOrder::Load(CStream& stream) {
  stream.ReadU32(serial).ReadU32(siteFlag).ReadU32(secondDeliveryFlag);
  LoadRecordReference(stream, recordId);
  site.Load(stream);
  stream.ReadU8(direction).ReadU64(occupiedMask).ReadU64(secondMask);
  stream.ReadU32(footprintX).ReadU32(footprintY);
  // Progress is read as signed because -1 marks an order whose production has not started.
  stream.ReadI32(price).ReadI32(productionTicks).ReadI32(progress);
}

void CPurchaseOrder::Save(CStream& stream) {
  stream.WriteU32(serial).WriteU32(siteFlag).WriteU32(secondDeliveryFlag);
  SaveRecordReference(stream, recordId);
  site.Save(stream);
  stream.WriteU8(direction).WriteU64(occupiedMask).WriteU64(secondMask);
  stream.WriteU32(footprintX).WriteU32(footprintY);
  stream.WriteI32(price).WriteI32(productionTicks).WriteI32(progress);
}
