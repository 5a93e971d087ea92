// The supply unit's route: what the depot hands it, the order it serves the requesters in,
// what it gives back when it unloads or goes, and its stream form.
#include "units/supply_unit.h"

#include <utility>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "core/archive_stream.h"
#include "core/transfer.h"
#include "gamedata/cell_distance.h"
#include "gamedata/parameter_streams.h"
#include "objects/world_links.h"
#include "players/player.h"
#include "units/supply_unit_natives.h"

namespace {

// Keeps a supply unit's route, a list of requesters with the items meant for each. AddRouteEntry
// fills it up to the capacity, and StartRoute sorts it and points routeIndex at the first entry;
// -1 there means the unit is not travelling. When the unit is removed for a reason other than 1,
// changes player or loses its driver, RequeueRoute gives the requests back to the owning player
// before DropRoute clears them. UnloadRoute also refunds the items to the supply center. Other
// code reaches these methods through the supplyUnits slot.
void TransferRouteHead(CTransfer& t, CSupplyRouteEntry& entry) {
  t.Ref(entry.requester, kClassGeneric).U32(entry.priority).U32(entry.requestTick);
}

// Load and Save share this one list, so the order and widths here are the stream format; changing
// either makes existing saves unreadable.
void TransferSupplyUnit(CTransfer& t, CSupplyUnit& unit) {
  t.Ref(unit.supplyCenter, kClassGeneric).Position(unit.loadingPoint);
  t.U8(unit.loadingDirection).U16(unit.reservedWord).Nested(unit.route);
  t.U32(unit.routeIndex).U32(unit.routeLoad).U8(unit.destinationKind).U32(unit.supplyTicks);
  t.U32(unit.animTicks).U8(unit.animStep).U16(unit.hoverHeight).U32(unit.servedIndex);
}

i32 DistanceToRequester(const CMapPos& from, const CSupplyRouteEntry& entry) {
  const CGeneric* requester = entry.requester.Get();
  // An entry without a requester counts as farthest away, so sorting leaves it behind the live
  // ones.
  if (!requester) return 0x7FFFFFFF;
  return OctagonalDistance(i32(requester->position.x) - i32(from.x),
                           i32(requester->position.y) - i32(from.y));
}

// The requester references are moved by Detach and Attach, so neither object loses its reference
// midway. The item lists are copied through a third array.
void SwapEntries(CSupplyRouteEntry& a, CSupplyRouteEntry& b) {
  CGeneric* held = a.requester.Detach();
  a.requester.Attach(b.requester.Detach());
  b.requester.Attach(held);
  std::swap(a.priority, b.priority);
  std::swap(a.requestTick, b.requestTick);
  CRecordCountArray items;
  items.CopyFrom(a.items);
  a.items.CopyFrom(b.items);
  b.items.CopyFrom(items);
}

class CSupplyUnitService : public ISupplyUnits {
 public:
  i32 UnloadRoute(CGeneric& unit) override {
    CSupplyUnit* supply = AsSupplyUnit(&unit);
    // A unit of another class falls back to the interface's own default answer.
    return supply ? supply->UnloadRoute() : ISupplyUnits::UnloadRoute(unit);
  }
  i32 AddRouteEntry(CGeneric& unit, const CSupplyRouteEntry& entry, i32 amount, i32& remaining,
                    i32 force) override {
    CSupplyUnit* supply = AsSupplyUnit(&unit);
    return supply ? supply->AddRouteEntry(entry, amount, remaining, force)
                  : ISupplyUnits::AddRouteEntry(unit, entry, amount, remaining, force);
  }
  void StartRoute(CGeneric& unit) override {
    if (CSupplyUnit* supply = AsSupplyUnit(&unit)) supply->StartRoute();
  }
  CGeneric* GetCurrentRequester(CGeneric& unit) override {
    CSupplyUnit* supply = AsSupplyUnit(&unit);
    return supply ? supply->GetCurrentRequester() : nullptr;
  }
};

CSupplyUnitService theSupplyUnitService;

}  // namespace

void CSupplyRouteTraits::Load(CStream& stream, CSupplyRouteEntry& entry) {
  // The head comes before the items, the same order in which Save writes them.
  ReadForm(stream, entry, TransferRouteHead);
  if (!stream.IsGood() || !entry.items.LoadItems(stream, ReadRecordId))
    stream.SetState(kStreamFailed);
}

void CSupplyRouteTraits::Save(CStream& stream, const CSupplyRouteEntry& entry) {
  WriteForm(stream, entry, TransferRouteHead);
  entry.items.SaveItems(stream, WriteRecordId);
}

CSupplyUnit::CSupplyUnit() {
  armedFlags |= kKindSupplyUnit;
  SetLinkedObject(nullptr);
}

CSupplyUnit::~CSupplyUnit() {
  route.RemoveAll();
  supplyCenter.Release();
}

bool CSupplyUnit::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  WriteForm(stream, *this, TransferSupplyUnit);
  return true;
}

bool CSupplyUnit::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  supplyCenter.Release();
  ReadForm(stream, *this, TransferSupplyUnit);
  // The stream form accepts any generic object here, but the rest of the class treats the center
  // as a building, so another kind is released and fails the load.
  if (supplyCenter && !AsBuilding(supplyCenter.Get())) {
    supplyCenter.Release();
    stream.SetState(kStreamFailed);
  }
  for (CSupplyRouteEntry& entry : route) {
    // Requesters get the same check: each must be an owned object.
    if (entry.requester && !IsOfClass(entry.requester->GetClassId(), kClassOwnedObject)) {
      entry.requester.Release();
      stream.SetState(kStreamFailed);
    }
  }
  if (!stream.IsGood()) {
    stream.SetState(kStreamFailed);
    // Indices past a refused route would read outside it.
    if (!IsValidIndex(routeIndex)) routeIndex = -1;
    if (!IsValidIndex(servedIndex)) servedIndex = -1;
  }
  return true;
}

void CSupplyUnit::ReleaseLinks(i32 reason) {
  supplyCenter.Release();
  route.RemoveAll();
  routeIndex = -1;
  CUnit::ReleaseLinks(reason);
}

void CSupplyUnit::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  // The center and the requesters are released only when they belong to the given world; links to
  // objects elsewhere stay.
  if (BelongsToWorld(supplyCenter.Get(), world)) supplyCenter.Release();
  bool anyLeft = false;
  for (CSupplyRouteEntry& entry : route) {
    // Only the reference goes, not the entry, so routeIndex still points at the same place in the
    // list.
    if (BelongsToWorld(entry.requester.Get(), world)) entry.requester.Release();
    anyLeft = anyLeft || entry.requester;
  }
  // With no requester left there is nowhere to travel, so the unit counts as idle.
  if (!anyLeft) routeIndex = -1;
}

void CSupplyUnit::RequeueRoute() {
  // The unit stops travelling before anything is handed back: a re-queued request looks for
  // a travelling unit again and must not find this one.
  routeIndex = -1;
  CPlayer* owner = AsPlayer(player);
  for (i32 i = 0; i < route.GetSize(); ++i) {
    CGeneric* requester = route[i].requester.Get();
    // Each request goes back with its original tick. The entries themselves stay in the route, so
    // callers can still read the items before clearing it.
    if (requester && owner) owner->RegisterSupplyUnit(this, requester, route[i].requestTick);
  }
}

void CSupplyUnit::DropRoute() {
  route.RemoveAll();
  routeIndex = -1;
}

void CSupplyUnit::Remove(i32 reason, CObjectOwner* killer) {
  // Reason 1 skips the hand-back and leaves the route to the base class's removal.
  if (reason != 1) {
    // Holds a reference to the unit while the player is handed its requests and the links are
    // released.
    CObjectRef<CSupplyUnit> hold(this);
    RequeueRoute();
    DropRoute();
    supplyCenter.Release();
  }
  CUnit::Remove(reason, killer);
}

void CSupplyUnit::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // This must come before the base call: RequeueRoute registers with the current player, which is
  // still the old owner here.
  RequeueRoute();
  DropRoute();
  supplyCenter.Release();
  CUnit::ChangePlayer(newPlayer, reason);
}

void CSupplyUnit::OnDriverLost() {
  // The requests go back to the player, but the supply center stays linked, unlike in StopCommand.
  RequeueRoute();
  DropRoute();
  WindDown();
  destinationKind = kSupplyForNothing;
}

// Stops the work and lets go of the center, but neither requeues nor clears the route.
void CSupplyUnit::StopCommand() {
  CUnit::StopCommand();
  WindDown();
  destinationKind = kSupplyForNothing;
  supplyCenter.Release();
}

i32 CSupplyUnit::IsCommandAvailable(i32 command) {
  // Command 6 depends only on whether the unit's class flies; the base class is not asked.
  if (command == 6) return IsFlyingClass() ? 1 : 0;
  return CUnit::IsCommandAvailable(command);
}

bool CSupplyUnit::ServesRequester(const CGeneric* object) const {
  if (!object || !IsValidIndex(routeIndex)) return false;
  // Entries before routeIndex are already behind the unit and do not count. With routeIndex 2 in a
  // route of 4, only entries 2 and 3 are searched.
  for (i32 i = routeIndex; i < route.GetSize(); ++i)
    if (route[i].requester.Get() == object) return true;
  return false;
}

i32 CSupplyUnit::UnloadRoute() {
  routeLoad = 0;
  // Requeueing and refunding both read the route, so they must run before RemoveAll.
  RequeueRoute();
  CBuilding* center = AsBuilding(supplyCenter.Get());
  // Without a center the items are dropped with no refund.
  if (center)
    for (const CSupplyRouteEntry& entry : route)
      for (const CRecordCount& item : entry.items) center->RefundSupplies(item.recordId, item.count);
  route.RemoveAll();
  routeIndex = -1;
  routeLoad = 0;
  // The route is now empty, so the whole capacity is free again.
  return GetCapacity();
}

i32 CSupplyUnit::AddRouteEntry(const CSupplyRouteEntry& entry, i32 amount, i32& remaining,
                               i32 force) {
  const i64 capacity = GetCapacity();
  // The sum is made in 64 bits so that it cannot wrap. With capacity 10 and load 8, an amount of 3
  // is refused and remaining is 2; with force it is taken, the load becomes 11 and remaining is
  // -1.
  if (capacity < i64(routeLoad) + amount && !force) {
    remaining = i32(capacity - routeLoad);
    return 0;
  }
  route.SetSize(route.GetSize() + 1);
  // The reference is taken after SetSize, since growing the array may move its entries.
  CSupplyRouteEntry& added = route[route.GetSize() - 1];
  added.requester.Reset(entry.requester.Get());
  added.priority = entry.priority;
  added.requestTick = entry.requestTick;
  added.items.CopyFrom(entry.items);
  routeLoad += amount;
  remaining = i32(capacity - routeLoad);
  return 1;
}

// Picks the nearest requester again and again, measuring each time from the one picked before. On
// a line, a unit at 10 with requesters at 2, 14 and 19 visits 14, then 19, then 2, although 2 is
// closer to its start than 19. This keeps legs short but does not promise the shortest tour.
void CSupplyUnit::SortRoute() {
  CMapPos from = position;
  for (i32 i = 0; i + 1 < route.GetSize(); ++i) {
    i32 best = i;
    i32 bestDistance = DistanceToRequester(from, route[i]);
    for (i32 j = i + 1; j < route.GetSize(); ++j) {
      const i32 d = DistanceToRequester(from, route[j]);
      // The strict comparison leaves the earlier entry in front when distances are equal.
      if (d < bestDistance) {
        best = j;
        bestDistance = d;
      }
    }
    if (best != i) SwapEntries(route[i], route[best]);
    // An entry without a requester leaves the measuring point where it was.
    if (const CGeneric* requester = route[i].requester.Get()) from = requester->position;
  }
}

void CSupplyUnit::StartRoute() {
  // Sorting must come first, because entry 0 then becomes both the current stop and the linked
  // object. An empty route clears both.
  SortRoute();
  routeIndex = route.IsEmpty() ? -1 : 0;
  SetLinkedObject(route.IsEmpty() ? nullptr : route[0].requester.Get());
}

CGeneric* CSupplyUnit::GetCurrentRequester() const {
  // Covers the idle value -1 as well as an index past the end.
  if (routeIndex < 0 || routeIndex >= route.GetSize()) return nullptr;
  return route[routeIndex].requester.Get();
}

bool IsActiveOnMap(const CGeneric* object) {
  return object && object->IsActive() && (object->flags & kUnitOnMap) != 0;
}

CSupplyUnit* AsSupplyUnit(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassSupplyUnit)) return nullptr;
  return static_cast<CSupplyUnit*>(object);
}

// Installs the service behind the slot and adds the installer for the script natives.
void RegisterSupplyUnitServices() {
  supplyUnits.Install(&theSupplyUnitService);
  AddSupplyUnitNativeInstaller();
}
