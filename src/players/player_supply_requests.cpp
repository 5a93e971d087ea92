// Supply requests on the player's side: which supply building a requester is queued at, the
// waiting list while none works, and requests handed back by buildings and supply units.
#include <algorithm>
#include <vector>

#include "gamedata/cell_distance.h"
#include "objects/command_ids.h"
#include "objects/commandable_object.h"
#include "objects/driven_commandable.h"
#include "objects/object_services.h"
#include "objects/order.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/supply_places.h"

namespace {

constexpr i32 kSupplyBuildingKind = 1;
constexpr u32 kEventSupplyEngaged = 10;
// An engaged depot is kept unless it is farther than the free one by more than 25 cells.
constexpr i64 kEngagedSlack = 6400;

i32 DistanceBetween(const CGeneric& a, const CGeneric& b) {
  return OctagonalDistance(i32(a.position.x) - i32(b.position.x), i32(a.position.y) - i32(b.position.y));
}

bool IsSupplyBuilding(CGeneric* building) {
  return building && playerObjectQueries->GetFunctionKind(*building) == kSupplyBuildingKind;
}

bool IsCandidate(CGeneric* building, const CGeneric* excluded) {
  return building != excluded && IsSupplyBuilding(building) &&
         playerObjectQueries->IsOperational(*building) != 0;
}

// The active supply units with their driver, as the pairing reads them: those whose script
// says they are engaged (query 10, asked once per choice) count as engaged with every depot,
// those driving to a depot for loading with that one, the others with none.
struct CPairingUnits {
  CSupplyPlaces engagedEverywhere, free;
  std::vector<const CGeneric*> loading;
  std::vector<const CGeneric*> loadingAt;

  void Add(CCommandableObject& unit) {
    const COrder* order = unit.GetCurrentOrder();
    if (unit.CallScriptEvent(kEventSupplyEngaged) != 0) {
      engagedEverywhere.Add(unit.position.x, unit.position.y);
    } else if (order && order->commandId == kCommandCollectSupplies && order->GetTarget()) {
      loading.push_back(&unit);
      loadingAt.push_back(order->GetTarget());
    } else {
      free.Add(unit.position.x, unit.position.y);
    }
  }
};

bool IsWaiting(const CObjectRefArray& waiting, const CGeneric* requester) {
  for (const CObjectRef<>& entry : waiting)
    if (entry.Get() == requester) return true;
  return false;
}

void AddWaiting(CObjectRefArray& waiting, CGeneric* requester) {
  if (!IsWaiting(waiting, requester)) waiting.Add(CObjectRef<>(requester));
}

i32 CurrentTick() { return i32(CurrentGameTick()); }

}  // namespace

i32 CPlayer::RequestSupply(CGeneric* requester, i32 flag) {
  if (!requester) return 0;
  CObjectList list = buildings;
  for (i32 i = -1; NextLive(list, i);) {
    CGeneric* building = AsGenericOrNull((*list)[i].Get());
    if (IsSupplyBuilding(building) && playerObjectQueries->HasSupplyRequest(*building, requester)) {
      playerObjectQueries->AddSupplyRequest(*building, requester, CurrentTick(), flag);
      return 0;
    }
  }
  if (CGeneric* building = FindSupplyBuilding(requester, nullptr)) {
    playerObjectQueries->AddSupplyRequest(*building, requester, CurrentTick(), flag);
    return 0;
  }
  AddWaiting(waitingSupplyRequests, requester);
  return 0;
}

CGeneric* CPlayer::FindSupplyBuilding(CGeneric* requester, CGeneric* excluded) {
  if (!requester) return nullptr;
  // The candidates in list order, kept for the pairing.
  std::vector<CGeneric*> candidates;
  CObjectList list = buildings;
  CGeneric* nearest = nullptr;
  i32 nearestDistance = 0x7FFFFFFF;
  for (i32 i = -1; NextLive(list, i);) {
    CGeneric* building = AsGenericOrNull((*list)[i].Get());
    if (!IsCandidate(building, excluded)) continue;
    const i32 d = DistanceBetween(*requester, *building);
    if (i64(d) < i64(playerObjectQueries->GetSupplyRadius(*building)) * 256) return building;
    candidates.push_back(building);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = building;
    }
  }
  if (!nearest) return nullptr;

  CObjectList units = supplyUnits;
  bool anyDriven = false;
  for (i32 i = -1; !anyDriven && NextLive(units, i);)
    anyDriven = ActiveDrivenCommandable(AsGenericOrNull((*units)[i].Get())) != nullptr;
  if (!anyDriven) return nearest;
  if (playerObjectQueries->FindTravellingSupplyUnit(*nearest, requester)) return nearest;
  CPairingUnits pairing;
  units = supplyUnits;
  for (i32 i = -1; NextLive(units, i);)
    if (CCommandableObject* unit = ActiveDrivenCommandable(AsGenericOrNull((*units)[i].Get())))
      pairing.Add(*unit);
  pairing.engagedEverywhere.Sort();
  pairing.free.Sort();

  // Per depot only the nearest engaged and the nearest free unit count; a depot replaces
  // the choice only with a strictly smaller sum, so ties keep the earlier depot.
  CGeneric* engaged = nullptr;
  CGeneric* free = nullptr;
  i64 engagedSum = 0x7FFFFFFF;
  i64 freeSum = 0x7FFFFFFF;
  for (CGeneric* building : candidates) {
    const i32 bx = building->position.x, by = building->position.y;
    i32 nearestEngaged = pairing.engagedEverywhere.NearestTo(bx, by);
    i32 nearestFree = pairing.free.NearestTo(bx, by);
    for (size_t u = 0; u < pairing.loading.size(); ++u) {
      const CGeneric& unit = *pairing.loading[u];
      i32& nearest = pairing.loadingAt[u] == building ? nearestEngaged : nearestFree;
      nearest = std::min(nearest, OctagonalDistance(unit.position.x - bx, unit.position.y - by));
    }
    const i64 d1 = DistanceBetween(*requester, *building);
    if (nearestEngaged != 0x7FFFFFFF && d1 + nearestEngaged < engagedSum)
      engagedSum = d1 + nearestEngaged, engaged = building;
    if (nearestFree != 0x7FFFFFFF && d1 + nearestFree < freeSum)
      freeSum = d1 + nearestFree, free = building;
  }
  if (!engaged) return free;
  if (free && engagedSum - freeSum > kEngagedSlack) return free;
  return engaged;
}

void CPlayer::RequestSupplyForBuilding(CGeneric* building, std::span<const CSupplyHandOff> requests) {
  for (const CSupplyHandOff& request : requests) {
    CGeneric* requester = request.requester;
    if (!requester || !requester->IsActive()) continue;
    if (CGeneric* other = FindSupplyBuilding(requester, building))
      playerObjectQueries->AddSupplyRequest(*other, requester, i32(request.tick), request.flag);
    else
      AddWaiting(waitingSupplyRequests, requester);
  }
}

void CPlayer::RegisterSupplyUnit(CGeneric* unit, CGeneric* requester, u32 tick) {
  (void)unit;
  if (!requester || !requester->IsActive()) return;
  if (CGeneric* building = FindSupplyBuilding(requester, nullptr))
    playerObjectQueries->AddSupplyRequest(*building, requester, i32(tick), 0);
  else
    AddWaiting(waitingSupplyRequests, requester);
}

void CPlayer::QueueWaitingRequests(CGeneric& building) {
  if (!IsSupplyBuilding(&building) || waitingSupplyRequests.IsEmpty()) return;
  // The list is emptied first: a requester the building cannot take comes back to it anew.
  CObjectRefArray waiting;
  for (const CObjectRef<>& entry : waitingSupplyRequests) waiting.Add(CObjectRef<>(entry.Get()));
  waitingSupplyRequests.RemoveAll();
  for (const CObjectRef<>& entry : waiting) {
    CGeneric* requester = AsGenericOrNull(entry.Get());
    if (requester && requester->IsActive())
      playerObjectQueries->AddSupplyRequest(building, requester, CurrentTick(), 0);
  }
}

void IPlayerObjectQueries::TellResearchAdded(CGeneric& building, i32 research) {
  (void)research;
  if (GetFunctionKind(building) == kSupplyBuildingKind) RecheckWaitingRequests(building);
}
