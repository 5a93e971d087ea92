// The transport's own fields after the unit part, laid out from its field table: the cargo
// groups (record reference, humans, owner slot, source squad) and the delivery fields.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct CargoGroupForm {
  std::string squadRecord;                // empty: -1
  std::vector<std::vector<u8>> humans;    // object references
  u32 humansGrowBy = 0;
  u32 ownerSlot = 0;
  std::vector<u8> sourceSquad = NullReference();
};

struct TransportForm {
  std::vector<CargoGroupForm> cargo;
  u32 cargoGrowBy = 0;
  u32 passengerCount = 0;
  u32 isPurchaseCarrier = 0;
  u32 isBuildingCarrier = 0;
  u16 dropSite[3] = {};
  u8 dropDirection = 0;
  u32 siteReserved = 0;
  u8 carryDirection = 0;
  u32 deliveryReported = 0;
  u32 isObjectCarrier = 0;
  std::vector<u8> deliveredObject = NullReference();
  u32 unloadSingle = 0;
};
std::vector<u8> BuildTransportTail(const TransportForm& transport);

}  // namespace testing_support
