// The player's production lists, read through its slot's technology.
#include "ai/ai_production_list.h"

#include "players/global_player.h"
#include "players/player.h"
#include "players/player_technology.h"

namespace {

// Answers whether a unit or building record is on a player's production list, and whether its
// required buildings stand. The lookup goes from the player through its global player to the
// technology, and a gap in that chain counts as an empty list. The state queries run the
// membership test first and ask about buildings only for a listed record.
const CPlayerTechnology* TechnologyOf(const CPlayer* player) {
  return player && player->globalPlayer ? player->globalPlayer->technology : nullptr;
}

bool IsListed(const CIntArray& list, i32 recordId) {
  for (u32 entry : list)
    if (i32(entry) == recordId) return true;
  return false;
}

i32 StateOf(const CPlayer* player, bool listed, i32 recordId) {
  if (!listed) return -1;
  // A listed record proves the player is not null, since the list was reached through it, so the
  // test on listed must stay first.
  return player->HasRequiredBuildings(recordId) ? 1 : 0;
}

}  // namespace

bool IsInProductionUnits(const CPlayer* player, i32 recordId) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && IsListed(technology->productionUnits, recordId);
}

bool IsInProductionBuildings(const CPlayer* player, i32 recordId) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && IsListed(technology->productionBuildings, recordId);
}

i32 ProductionStateOfUnit(const CPlayer* player, i32 recordId) {
  return StateOf(player, IsInProductionUnits(player, recordId), recordId);
}

i32 ProductionStateOfBuilding(const CPlayer* player, i32 recordId) {
  return StateOf(player, IsInProductionBuildings(player, recordId), recordId);
}

bool HasProductionUnits(const CPlayer* player) {
  const CPlayerTechnology* technology = TechnologyOf(player);
  return technology && !technology->productionUnits.IsEmpty();
}
