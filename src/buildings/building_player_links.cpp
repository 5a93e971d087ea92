// A building's calls into its player.
#include "buildings/building_player_links.h"

#include <vector>

#include "buildings/building_supply_requests.h"
#include "objects/generic.h"
#include "players/player.h"
#include "players/player_operations.h"
#include "players/statistics_values.h"

namespace {

// Passes a building's calls on to its player, so that building code needs no test of its own for
// the kind of owner. Calls about money, counts, limits and supplies go through AsPlayer, and an
// owner that is null or no player makes them do nothing or answer 0 or false. The limit calls pick
// one of the player's two budgets here, where any number but 0 means the civil one.
CPlayerLimit* LimitOf(CPlayer* player, i32 limit) {
  if (!player) return nullptr;
  return limit == 0 ? &player->militaryBuildingsLimit : &player->civilBuildingsLimit;
}

}  // namespace

// The class id is tested before the cast, so another kind of owner gives null instead of a wrongly
// typed pointer.
CPlayer* AsPlayer(CObjectOwner* owner) {
  return owner && owner->GetClassId() == kClassPlayer ? static_cast<CPlayer*>(owner) : nullptr;
}

void AddWorkingBuilding(CObjectOwner* owner, CGeneric& building) {
  if (CPlayer* player = AsPlayer(owner)) player->AddBuildingCount(building);
}

void LowerWorkingBuilding(CObjectOwner* owner, CGeneric& building) {
  if (CPlayer* player = AsPlayer(owner)) player->RemoveBuildingCount(building);
}

i32 CountWorkingBuildings(CObjectOwner* owner, i32 recordId) {
  CPlayer* player = AsPlayer(owner);
  if (!player) return 0;
  CBuildingTypeCount count{};
  player->buildingTypeCounts.Lookup(TypeKeyOf(recordId), count);
  return count.count;
}

void RequestSupplyForBuilding(CObjectOwner* owner, CGeneric& building, CSupplyRequestList& list) {
  CPlayer* player = AsPlayer(owner);
  if (!player || list.IsEmpty()) return;
  // The list still holds every requester while the player moves them on.
  std::vector<CSupplyHandOff> requests;
  requests.reserve(size_t(list.GetSize()));
  for (i32 i = 0; i < list.GetSize(); ++i)
    requests.push_back({list[i].GetRequester(), list[i].time, i32(list[i].priority)});
  player->RequestSupplyForBuilding(&building, requests);
}

bool IsLimitOn(CObjectOwner* owner, i32 limit) {
  CPlayerLimit* budget = LimitOf(AsPlayer(owner), limit);
  return budget && budget->enabled != 0;
}

// Counts whether or not the limit is on, unlike SubtractFromLimit.
void AddToLimit(CObjectOwner* owner, i32 limit, i32 amount) {
  if (CPlayerLimit* budget = LimitOf(AsPlayer(owner), limit)) budget->count += amount;
}

void SubtractFromLimit(CObjectOwner* owner, i32 limit, i32 amount) {
  CPlayerLimit* budget = LimitOf(AsPlayer(owner), limit);
  if (budget && budget->enabled) budget->count -= amount;
}

i32 GetMoney(CObjectOwner* owner) {
  CPlayer* player = AsPlayer(owner);
  // Without a player the money is 0, so an action with a price above 0 counts as too dear.
  return player ? playerOperations->GetMoney(*player) : 0;
}

i32 StoreMoney(CObjectOwner* owner, i32 amount) {
  CPlayer* player = AsPlayer(owner);
  return player ? playerOperations->StoreMoney(*player, amount) : 0;
}

i32 SpendBuildingMoney(CObjectOwner* owner, i32 amount, i32 statistic) {
  CPlayer* player = AsPlayer(owner);
  if (!player) return 0;
  const i32 taken = playerOperations->SpendMoney(*player, amount);
  // Both entries book the sum really taken: if 100 is asked and 60 is taken, each gets 60.
  AddStatisticValue(player->statistics, statistic, 0, taken);
  AddStatisticValue(player->statistics, kStatisticMoneySpent, 0, taken);
  return taken;
}

i32 DeliverObject(CObjectOwner* owner, CGeneric& object) {
  CPlayer* player = AsPlayer(owner);
  return player ? playerOperations->DeliverObject(*player, object) : 0;
}

void AddStatistic(CObjectOwner* owner, i32 number, i32 subIndex, i32 amount) {
  // Works on the owner itself, so an owner that is no player is counted as well.
  if (owner) AddStatisticValue(owner->statistics, number, subIndex, amount);
}
