// CSupplyUnit: the unit that carries a depot's deliveries. It holds its depot, the point it
// loads at and its route: the requesters it carries goods for, in serving order, with what
// each receives. The depot fills the route through the supply-unit service the units serve.
#pragma once

#include "buildings/building_supply_units.h"
#include "core/grow_array.h"
#include "units/unit.h"

// Route entries own their requester reference and their items.
struct CSupplyRouteTraits {
  // A null reference, two words and an empty item array.
  static constexpr u32 kMinStreamBytes = 4 + 8 + 8;
  static void Construct(CSupplyRouteEntry* entry) { new (entry) CSupplyRouteEntry; }
  static void Destroy(CSupplyRouteEntry* entry) { entry->~CSupplyRouteEntry(); }
  // Requester reference, u32 priority, u32 request tick, the items with records by name.
  static void Load(CStream& stream, CSupplyRouteEntry& entry);
  static void Save(CStream& stream, const CSupplyRouteEntry& entry);
};
using CSupplyRouteArray = CGrowArray<CSupplyRouteEntry, CSupplyRouteTraits>;

class CSupplyUnit : public CUnit {
 public:
  CSupplyUnit();
  ~CSupplyUnit() override;

  u32 GetClassId() const override { return kClassSupplyUnit; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Drops the depot and the route without handing anything back.
  void ReleaseLinks(i32 reason) override;

  // Re-queues every requester still on the route, refunds every item still carried to the
  // depot, empties the route; the record's cargo capacity.
  i32 UnloadRoute();
  // 0 and nothing taken when the amount does not fit and force is 0. remaining becomes the
  // capacity less routeLoad.
  i32 AddRouteEntry(const CSupplyRouteEntry& entry, i32 amount, i32& remaining, i32 force);
  // Sorts the route by nearest next stop from the unit; the first requester becomes current.
  void StartRoute();
  // The requester of the current entry; null without one.
  CGeneric* GetCurrentRequester() const;
  i32 GetCapacity() const { return i32(RecordValue(*this, kValueSupplyCapacity)); }

  CRefPtr<CGeneric> supplyCenter;
  CMapPos loadingPoint;
  u8 loadingDirection = 0;
  u16 reservedWord = 0;
  CSupplyRouteArray route;
  i32 routeIndex = -1;
  i32 routeLoad = 0;
  u8 destinationKind = 0;
  i32 supplyTicks = 0;
  i32 animTicks = 0;
  i8 animStep = 0;
  u16 hoverHeight = 0;
  i32 servedIndex = -1;

 private:
  void SortRoute();
};

CSupplyUnit* AsSupplyUnit(CGeneric* object);
// Serves the depots' supply-unit slot.
void RegisterSupplyUnitServices();
