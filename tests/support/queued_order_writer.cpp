// The queued order's stream form laid out from its field table.
#include "support/queued_order_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildQueuedOrderData(const QueuedOrderForm& record) {
  std::vector<u8> out;
  PutU32(out, record.skip);
  out.insert(out.end(), record.order.begin(), record.order.end());
  PutU32(out, u32(record.objects.size()));
  PutU32(out, record.growBy);
  for (const std::vector<u8>& object : record.objects)
    out.insert(out.end(), object.begin(), object.end());
  return out;
}

}  // namespace testing_support
