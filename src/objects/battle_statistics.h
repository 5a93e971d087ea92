// Running totals of the fighting since the last game start or load, for the console's game
// summary: hull hit points lost, objects destroyed, shots fired, cells that units entered.
// Not part of a saved game.
#pragma once

#include "platform/types.h"

inline constexpr i32 kStatisticsPlayers = 16;

struct CBattleStatistics {
  u64 hitPointsLost = 0;
  u32 objectsDestroyed = 0;
  u32 shotsFired = 0;
  u32 cellsEntered[kStatisticsPlayers] = {};  // by the owner's number
};

extern CBattleStatistics battleStatistics;

void ResetBattleStatistics();
// A unit of that player (its number; others are not counted) stepped into a new cell.
void CountCellEntered(i32 player);
