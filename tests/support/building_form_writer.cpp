// The building's stream form laid out from its field table.
#include "support/building_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

void PutPos(std::vector<u8>& out, const MapPosForm& at) {
  PutU16(out, at.x);
  PutU16(out, at.y);
  PutU16(out, at.z);
}

}  // namespace

// Entries differ in length, because each ends with a nested array that has its own count and
// grow-by. An entry with three planned codes is 12 bytes longer than one with none.
std::vector<u8> BuildSupplyRequestListData(const SupplyRequestListForm& list) {
  std::vector<u8> out;
  PutU32(out, u32(list.entries.size()));
  PutU32(out, list.growBy);
  for (const SupplyRequestForm& entry : list.entries) {
    PutBytes(out, entry.requester);
    for (u32 value : {entry.priority, entry.level, entry.time, entry.inRange}) PutU32(out, value);
    PutU32(out, u32(entry.plannedCodes.size()));
    PutU32(out, entry.codesGrowBy);
    for (u32 code : entry.plannedCodes) PutU32(out, code);
  }
  return out;
}

std::vector<u8> BuildBuildingData(const BuildingForm& b) {
  // The owned-object part comes first, and the building's own fields are appended to the same
  // buffer.
  std::vector<u8> out = BuildOwnedObjectData(b.owned);
  PutU32(out, b.typeNumber);
  PutU32(out, b.kind);
  PutPos(out, b.topPoint);
  PutU32(out, b.enabled);
  PutU32(out, b.active);
  // Widths change from field to field and nothing is aligned: this byte and the 16-bit countdown
  // take three bytes together.
  out.push_back(b.removalMode);
  PutU16(out, b.countdown);
  PutBytes(out, b.attachedEffects[0]);
  PutBytes(out, b.attachedEffects[1]);
  // The flag is written as given and is not derived from the two references before it, so a test
  // must set both to agree.
  PutU32(out, b.hasAttachedEffects);
  PutU16(out, b.effectsVisibleMask);
  out.push_back(b.visibilityTimer);
  for (u32 value : {b.state, b.terrainChanged, b.clearExit[0], b.clearExit[1], b.timer})
    PutU32(out, value);
  out.push_back(b.playerLinks);
  PutBytes(out, b.outgoingUnit);
  PutPos(out, b.orderPoint);
  for (u32 value : {b.paymentTimer, b.waitingForMoney, b.instalment, b.paid, b.totalCost})
    PutU32(out, value);
  PutBytes(out, b.contained);
  PutPos(out, b.targetCell);
  PutU32(out, b.targetDirection);
  PutU32(out, b.levellingPending);
  // The rectangle has a fixed size, so its four words go out without a count.
  for (u32 value : b.levelRect) PutU32(out, value);
  for (u32 value : {b.buildTicks, b.groundLevel, b.levelStep, b.depotValue}) PutU32(out, value);
  // An empty list still takes two words here, its zero count and its grow-by.
  PutBytes(out, BuildSupplyRequestListData(b.primaryRequests));
  PutBytes(out, BuildSupplyRequestListData(b.secondaryRequests));
  out.push_back(b.gateMode);
  PutU32(out, b.limitCharge);
  out.push_back(b.animationFlags);
  PutU32(out, b.storedMoney);
  PutU32(out, b.moneyProduced);
  PutPos(out, b.strikeTarget);
  PutU32(out, b.ownerChangeMark);
  return out;
}

}  // namespace testing_support
