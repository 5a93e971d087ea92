// Running totals of the fighting since the last game start or load, for the console's game
// summary: hull hit points lost, objects destroyed, shots fired. Not part of a saved game.
#pragma once

#include "platform/types.h"

struct CBattleStatistics {
  u64 hitPointsLost = 0;
  u32 objectsDestroyed = 0;
  u32 shotsFired = 0;
};

extern CBattleStatistics battleStatistics;

void ResetBattleStatistics();
