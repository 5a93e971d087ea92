// An open world over the whole map for the movement benchmarks: every step open, the path
// sectors built and the movement budgets fresh; and its teardown.
#pragma once

#include <cstring>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/path_regions.h"
#include "gamedata/search_pass.h"
#include "gamedata/worlds.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"

inline void OpenBenchWorld(CLevel& level) {
  level.SetRectangle(0, 0, kMapSize, kMapSize);
  currentWorld = &level;
  ClearBlockGrid();
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  testing_support::OpenSteps({0, 0, kMapSize, kMapSize}, true);
  UpdatePathSectors(level, {0, 0, kMapSize, kMapSize}, 0);
  movementBudgets->ResetForGame();
  movementBudgets->InitUnitBudgets();
  ResetSearchPass();
}

inline void CloseBenchWorld() {
  ClearPathSectors();
  ClearBlockGrid();
  currentWorld = nullptr;
}
