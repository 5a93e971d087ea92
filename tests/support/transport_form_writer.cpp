// The transport's field table, byte by byte.
#include "support/transport_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Writes the cargo groups and then the delivery fields. Both the group list and the humans inside
// a group start with a count and a grow-by number. Humans, source squad and delivered object come
// as finished bytes and get no length, so each must already be a complete reference.
std::vector<u8> BuildTransportTail(const TransportForm& t) {
  std::vector<u8> out;
  PutU32(out, u32(t.cargo.size()));
  PutU32(out, t.cargoGrowBy);
  for (const CargoGroupForm& group : t.cargo) {
    PutRecordReference(out, group.squadRecord);
    PutU32(out, u32(group.humans.size()));
    PutU32(out, group.humansGrowBy);
    for (const std::vector<u8>& human : group.humans) PutBytes(out, human);
    PutU32(out, group.ownerSlot);
    PutBytes(out, group.sourceSquad);
  }
  for (u32 value : {t.passengerCount, t.isPurchaseCarrier, t.isBuildingCarrier}) PutU32(out, value);
  for (u16 value : t.dropSite) PutU16(out, value);
  // A direction takes one byte with no padding, so siteReserved follows it unaligned.
  out.push_back(t.dropDirection);
  PutU32(out, t.siteReserved);
  out.push_back(t.carryDirection);
  PutU32(out, t.deliveryReported);
  PutU32(out, t.isObjectCarrier);
  PutBytes(out, t.deliveredObject);
  PutU32(out, t.unloadSingle);
  return out;
}

}  // namespace testing_support
