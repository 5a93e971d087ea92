// The resets a new and a loaded game share, in the order both need them.
#include "app/game_state_resets.h"

#include "gamedata/search_pass.h"
#include "humans/human_type_cache.h"
#include "objects/battle_statistics.h"
#include "units/movement_budgets.h"
#include "units/supply_unit.h"
#include "units/tool_unit.h"
#include "units/unit_script_cells.h"

void ResetStateForGame() {
  movementBudgets->ResetForGame();
  ResetUnitScriptCells();
  ResetSupplyApproachPoint();
  ResetToolWorkPoint();
  ResetSearchPass();
  ClearHumanTypeCache();
  // The battle's figures are each game's own, however it was started.
  ResetBattleStatistics();
}
