// The building's stream form, with its two supply-request lists, built byte by byte from its
// field table for expected-bytes tests; it shares no code with the engine's writer.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/owned_object_form.h"

namespace testing_support {

// Member order is not stream order: the writer puts the number of planned codes before
// codesGrowBy, and the codes themselves last.
struct SupplyRequestForm {
  std::vector<u8> requester = NullReference();
  u32 priority = 0;
  u32 level = 0;
  u32 time = 0;
  u32 inRange = 0;
  u32 codesGrowBy = 0;
  std::vector<u32> plannedCodes;
};

struct SupplyRequestListForm {
  u32 growBy = 0;
  std::vector<SupplyRequestForm> entries;
};
std::vector<u8> BuildSupplyRequestListData(const SupplyRequestListForm& list);

// The bomber and paratrooper forms hold this type too, and their writer has its own helper for it,
// so a change of width or order must be made in both writers.
struct MapPosForm {
  u16 x = 0, y = 0, z = 0;
};

// A test sets just the fields it cares about. The others are still written with the defaults
// below, so changing a default changes the expected bytes of tests that rely on it.
struct BuildingForm {
  OwnedObjectForm owned;
  u32 typeNumber = 0xFFFFFFFF;
  u32 kind = 0;
  MapPosForm topPoint;
  u32 enabled = 1;
  u32 active = 0;
  u8 removalMode = 0;
  u16 countdown = 0x7FFF;
  // These hold encoded bytes, so no object is expressed by NullReference(). An emptied vector
  // would drop the field and shift all that follow.
  std::vector<u8> attachedEffects[2] = {NullReference(), NullReference()};
  u32 hasAttachedEffects = 0;
  u16 effectsVisibleMask = 0;
  u8 visibilityTimer = 30;
  u32 state = 0;
  u32 terrainChanged = 0;
  u32 clearExit[2] = {};
  u32 timer = 0;
  u8 playerLinks = 0;
  std::vector<u8> outgoingUnit = NullReference();
  MapPosForm orderPoint;
  u32 paymentTimer = 0;
  u32 waitingForMoney = 0;
  u32 instalment = 0;
  u32 paid = 0;
  u32 totalCost = 0;
  std::vector<u8> contained = NullReference();
  MapPosForm targetCell;
  u32 targetDirection = 0;
  u32 levellingPending = 0;
  u32 levelRect[4] = {};
  u32 buildTicks = 0;
  u32 groundLevel = 0;
  u32 levelStep = 0;
  u32 depotValue = 0;
  SupplyRequestListForm primaryRequests;
  SupplyRequestListForm secondaryRequests;
  u8 gateMode = 0;
  u32 limitCharge = 0;
  u8 animationFlags = 0;
  u32 storedMoney = 0;
  u32 moneyProduced = 0;
  MapPosForm strikeTarget;
  u32 ownerChangeMark = 0;
};
std::vector<u8> BuildBuildingData(const BuildingForm& building);

}  // namespace testing_support
