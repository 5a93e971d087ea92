// Builder of the stream form of a player's queued order from its field table, for
// expected-bytes tests; it shares no code with the engine's writer.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

// u32 skip, the order as an object reference, the objects array (u32 count, u32 grow-by,
// one object reference each).
struct QueuedOrderForm {
  u32 skip = 0;
  std::vector<u8> order = NullReference();
  u32 growBy = 0;
  std::vector<std::vector<u8>> objects;
};
std::vector<u8> BuildQueuedOrderData(const QueuedOrderForm& record);

}  // namespace testing_support
