// The supply unit's script methods (natives 241-263): its centre and loading point, the
// current requester, the approach point and moving on along the route.
#include <iterator>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "gamedata/cell_distance.h"
#include "players/player.h"
#include "script/native_slots.h"
#include "units/kind_natives.h"
#include "units/place_near_object.h"
#include "units/supply_unit.h"
#include "units/supply_unit_natives.h"

namespace {

// Three cells, since positions run at 256 units to the cell.
constexpr i32 kWaitReach = 768;
constexpr i32 kWaitTicks = 60;

// Shared by every supply unit: the X getter computes it, the Y and level getters read it.
CMapPos gSupplyApproachPoint;

// Null for any building of another kind, which sends the three order-point getters to their
// fallback, the unit's own cell and level.
CBuilding* SupplyBuilding(CGeneric* object) {
  CBuilding* building = AsBuilding(object);
  return building && building->kind == kBuildingKindSupply ? building : nullptr;
}

}  // namespace

// The point is global, not per unit, so without this a value from an earlier game would stay
// readable through the Y and level getters until some unit next asks for X.
void ResetSupplyApproachPoint() { gSupplyApproachPoint = {}; }

// Measured from the unit's own cell and limited to what its player finds; a unit without a player
// gets null.
CGeneric* CSupplyUnit::FindNearestSupplyCenter() {
  CPlayer* owner = AsPlayer(player);
  return owner ? owner->FindNearestBuildingOfKind(i32(kBuildingKindSupply), GetCellX(), GetCellY())
               : nullptr;
}

// Holds the current requester in place while the unit closes in. It acts only on the same level
// and below 768 units, so a requester at exactly 768 is not asked, and one that is no unit is left
// alone.
void CSupplyUnit::MakeRequesterWait() {
  CGeneric* requester = GetCurrentRequester();
  if (!requester || requester->GetLevel() != GetLevel()) return;
  // Both coordinates become signed before the subtraction, so a requester on the lower side gives
  // a negative difference and not a huge one.
  const i32 d = OctagonalDistance(i32(requester->position.x) - i32(position.x),
                                  i32(requester->position.y) - i32(position.y));
  if (d >= kWaitReach) return;
  if (CUnit* unit = AsUnit(requester)) unit->RequestWait(kWaitTicks);
}

// The hover height goes to a throwaway variable, so a script's question leaves hoverHeight, which
// the turn and supply states steer by, unchanged.
i32 CSupplyUnit::IsCurrentRequesterInReach() {
  u16 discarded = 0;
  return IsRequesterInReach(routeIndex, discarded);
}

// Valid only for the unit whose GetRequesterApproachX ran last; a call for another unit in between
// replaces the point for both getters.
i32 CSupplyUnit::GetRequesterApproachLevel() { return gSupplyApproachPoint.z >> kLayerShift; }
i32 CSupplyUnit::GetRequesterApproachY() { return gSupplyApproachPoint.CellY(); }

i32 CSupplyUnit::GetRequesterApproachX() {
  // Starting from the unit's own position makes it the answer whenever there is no requester, no
  // attach point or no free place: the unit is then told to stay where it is.
  gSupplyApproachPoint = position;
  CGeneric* requester = GetCurrentRequester();
  if (!requester) return gSupplyApproachPoint.CellX();
  // A flying unit heads for the requester's attach point itself; a ground unit needs a place near
  // it that its movement class can use.
  if (IsFlyingClass()) {
    if (COwnedObject* owned = AsOwnedObject(requester)) {
      u8 direction = 0;
      owned->GetAttachPointPosition(&gSupplyApproachPoint, &direction);
    }
  } else if (auto* placed = dynamic_cast<CMapObject*>(requester)) {
    const CPlaceCell own{GetCellX(), GetCellY(), GetLevel()};
    CPlaceCell cell;
    if (FindPlaceNearObject(*placed, position, GetMovementClassOfRecord(), &own, &cell))
      gSupplyApproachPoint = CellCentreOnGround(cell);
  }
  return gSupplyApproachPoint.CellX();
}

// Gives the current requester back to the player and steps to the next entry that still has one.
// With three entries, routeIndex 0 and entry 1 already served, the call registers requester 0,
// passes over entry 1, links requester 2 and returns 1. The next call registers requester 2, runs
// off the end, sets routeIndex to -1 and returns 0.
i32 CSupplyUnit::NextRequester() {
  if (IsValidIndex(routeIndex)) {
    CPlayer* owner = AsPlayer(player);
    for (;;) {
      CSupplyRouteEntry& entry = route[routeIndex];
      if (CGeneric* requester = entry.requester.Get()) {
        // The entry may own the last reference, so this one keeps the requester alive from the
        // release until the player has registered it.
        CObjectRef<CGeneric> hold(requester);
        entry.requester.Release();
        // The original request tick goes along, so the requester keeps its age in the queue.
        // Without a player it is simply let go.
        if (owner) owner->RegisterSupplyUnit(this, requester, entry.requestTick);
      }
      if (++routeIndex >= route.GetSize()) break;
      if (CGeneric* next = route[routeIndex].requester.Get()) {
        SetLinkedObject(next);
        return 1;
      }
    }
  }
  // Reached at the end of the route and also when there was no current entry, so the linked object
  // is cleared in both cases.
  routeIndex = -1;
  SetLinkedObject(nullptr);
  return 0;
}

// Having no current entry is not a loss and gives 0; only an entry whose requester is not active
// on the map gives 1.
i32 CSupplyUnit::IsCurrentRequesterLost() {
  if (!IsValidIndex(routeIndex)) return 0;
  return IsActiveOnMap(route[routeIndex].requester.Get()) ? 0 : 1;
}

// The requester must still belong to the unit's own player, as it may have changed hands since it
// was queued.
i32 CSupplyUnit::IsCurrentRequesterReady() {
  COwnedObject* requester = AsOwnedObject(RequesterAt(routeIndex));
  if (!IsActiveOnMap(requester) || requester->player != player) return 0;
  if (!IsFlyingClass()) return 1;
  CMapPos point;
  u8 direction = 0;
  requester->GetAttachPointPosition(&point, &direction);
  // A flying unit also needs the attach point on the lowest layer.
  return point.Layer() == 0 ? 1 : 0;
}

// The order point already holds cells and a level, so unlike the approach point it is returned
// without shifting.
i32 CSupplyUnit::GetSupplyCenterOrderLevel(CGeneric* center) {
  const CBuilding* building = SupplyBuilding(center);
  return building ? building->orderPoint.z : GetLevel();
}

i32 CSupplyUnit::GetSupplyCenterOrderY(CGeneric* center) {
  const CBuilding* building = SupplyBuilding(center);
  return building ? building->orderPoint.y : GetCellY();
}

i32 CSupplyUnit::GetSupplyCenterOrderX(CGeneric* center) {
  const CBuilding* building = SupplyBuilding(center);
  return building ? building->orderPoint.x : GetCellX();
}

// Without a centre this moves the loading point to the unit itself. The Y and level getters only
// read the point, so X has to be asked first for the three to agree.
i32 CSupplyUnit::GetLoadingPointX() {
  if (!supplyCenter) loadingPoint = position;
  return loadingPoint.CellX();
}

i32 CSupplyUnit::HasRequesters() {
  if (!IsValidIndex(routeIndex)) return 0;
  // The whole route is searched, but entries already passed or served have released their
  // requester and do not count.
  for (const CSupplyRouteEntry& entry : route)
    if (entry.requester) return 1;
  return 0;
}

// Folding after the last requester still counts as serving, because destinationKind stays set
// until the unit leaves work or ends it.
i32 CSupplyUnit::IsServingRequesters() {
  if (destinationKind != kSupplyForServing) return 0;
  switch (GetState()) {
    case kSupplyTurn:
    case kSupplyTurning:
    case kSupplyUnfold:
    case kSupplySupplying:
    case kSupplyFoldThenIdle:
    case kSupplyFoldThenTurn:
      return 1;
    default:
      return 0;
  }
}

i32 CSupplyUnit::IsGoingToSupplyCenter() {
  if (destinationKind != kSupplyForLoading) return 0;
  const i32 state = GetState();
  // State 31 counts because a loading command given to an unfolded unit folds it first and then
  // turns it at the centre.
  return state == kSupplyTurn || state == kSupplyTurning || state == kSupplyWaitAtCenter ||
                 state == kSupplyFoldThenTurn
             ? 1
             : 0;
}

namespace {

// The index appears twice in each row below, as the table number and as the template argument, and
// the two are kept equal.
template <i32 Index, auto Method>
constexpr NativeBody kSupply = &KindNative<&AsSupplyUnit, Index, Method>;

using S = CSupplyUnit;

// Script names need not match the methods: IsRequesterInReach is bound to
// IsCurrentRequesterInReach, which takes no index.
const CNamedNative kSupplyNatives[] = {
    {241, "FindNearestSupplyCenter", kSupply<241, &S::FindNearestSupplyCenter>},
    {242, "MakeRequesterWait", kSupply<242, &S::MakeRequesterWait>},
    {243, "IsRequesterInReach", kSupply<243, &S::IsCurrentRequesterInReach>},
    {244, "GetRequesterApproachLevel", kSupply<244, &S::GetRequesterApproachLevel>},
    {245, "GetRequesterApproachY", kSupply<245, &S::GetRequesterApproachY>},
    {246, "GetRequesterApproachX", kSupply<246, &S::GetRequesterApproachX>},
    {247, "NextRequester", kSupply<247, &S::NextRequester>},
    {248, "IsCurrentRequesterLost", kSupply<248, &S::IsCurrentRequesterLost>},
    {249, "IsCurrentRequesterReady", kSupply<249, &S::IsCurrentRequesterReady>},
    {250, "GetCurrentRequester", kSupply<250, &S::GetCurrentRequester>},
    {251, "GetSupplyCenterOrderLevel", kSupply<251, &S::GetSupplyCenterOrderLevel>},
    {252, "GetSupplyCenterOrderY", kSupply<252, &S::GetSupplyCenterOrderY>},
    {253, "GetSupplyCenterOrderX", kSupply<253, &S::GetSupplyCenterOrderX>},
    {254, "GetLoadingPointLevel", kSupply<254, &S::GetLoadingPointLevel>},
    {255, "GetLoadingPointY", kSupply<255, &S::GetLoadingPointY>},
    {256, "GetLoadingPointX", kSupply<256, &S::GetLoadingPointX>},
    {257, "GetSupplyCenter", kSupply<257, &S::GetSupplyCenter>},
    {258, "SetSupplyCenter", kSupply<258, &S::SetSupplyCenter>},
    {259, "HasRequesters", kSupply<259, &S::HasRequesters>},
    {260, "IsServingRequesters", kSupply<260, &S::IsServingRequesters>},
    {261, "IsGoingToSupplyCenter", kSupply<261, &S::IsGoingToSupplyCenter>},
    {262, "StartSupplying", kSupply<262, &S::StartSupplying>},
    {263, "StartLoading", kSupply<263, &S::StartLoading>},
};

}  // namespace

// Installing and uninstalling walk the same table, so a row added there is covered by both.
bool InstallSupplyUnitNatives() { return InstallNamedNatives(kSupplyNatives); }

void UninstallSupplyUnitNatives() { RestoreNamedStandIns(kSupplyNatives); }

void AddSupplyUnitNativeInstaller() {
  AddNativeInstaller({&InstallSupplyUnitNatives, &UninstallSupplyUnitNatives});
}
