// The player's production list of units, read through its slot's technology.
#include "ai/ai_production_list.h"

#include "players/global_player.h"
#include "players/player.h"
#include "players/player_technology.h"

namespace {

const CPlayerTechnology* TechnologyOf(const CPlayer* player) {
  return player && player->globalPlayer ? player->globalPlayer->technology : nullptr;
}

bool Holds(const CIntArray& list, i32 recordId) {
  for (auto entry : list)
    if (i32(entry) == recordId) return true;
  return false;
}

}  // namespace

bool IsInProductionUnits(const CPlayer* player, i32 recordId) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && Holds(technology->productionUnits, recordId);
}

bool IsInProductionBuildings(const CPlayer* player, i32 recordId) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && Holds(technology->productionBuildings, recordId);
}

bool HasProductionUnits(const CPlayer* player) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && !technology->productionUnits.IsEmpty();
}
