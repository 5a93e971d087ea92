// What a depot asks of the supply units that carry its deliveries, which the units serve:
// one delivery (a route entry the depot fills and the unit copies), the unit's route and its
// capacity. Without the units no delivery is taken.
#pragma once

#include "core/base_objects.h"
#include "core/record_count_array.h"
#include "core/service.h"
#include "objects/command_ids.h"
#include "platform/types.h"

class CCommandableObject;
class CGeneric;

// Supply-unit record word: the cargo capacity.
inline constexpr i32 kValueSupplyCapacity = 110;
// One stop of a supply trip: the requester and what it receives, each item {mount code,
// ammunition or mine record, count}.
struct CSupplyRouteEntry {
  CSupplyRouteEntry() = default;
  CSupplyRouteEntry(const CSupplyRouteEntry&) = delete;
  CSupplyRouteEntry& operator=(const CSupplyRouteEntry&) = delete;

  CRefPtr<CGeneric> requester;
  i32 priority = 0;
  u32 requestTick = 0;
  CRecordCountArray items;
};

class ISupplyUnits {
 public:
  virtual ~ISupplyUnits() = default;
  // Hands back what the unit still carries (re-queued, refunded) and empties its route; the
  // unit's capacity.
  virtual i32 UnloadRoute(CGeneric& unit);
  // 0 and nothing taken when the amount does not fit and force is 0; remaining is the
  // capacity less the load now committed (negative when forced past it).
  virtual i32 AddRouteEntry(CGeneric& unit, const CSupplyRouteEntry& entry, i32 amount,
                            i32& remaining, i32 force) {
    (void)unit, (void)entry, (void)amount, (void)force;
    remaining = 0;
    return 0;
  }
  // The route is put in serving order and its first requester becomes current.
  virtual void StartRoute(CGeneric& unit) { (void)unit; }
  // The unit's script's answer to a supply event: 10 comes for supplies, 11 takes requests
  // on its trip.
  virtual u32 AnswerEvent(CCommandableObject& unit, u32 event);
  // The requester the unit is on its way to; null when it has none.
  virtual CGeneric* GetCurrentRequester(CGeneric& unit) {
    (void)unit;
    return nullptr;
  }
};
extern CServiceSlot<ISupplyUnits> supplyUnits;
