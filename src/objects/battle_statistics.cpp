// The totals, stepped on the logic thread inside ticks and read under the frame semaphore.
#include "objects/battle_statistics.h"

CBattleStatistics battleStatistics;

void ResetBattleStatistics() { battleStatistics = CBattleStatistics{}; }

void CountCellEntered(i32 player) {
  if (player >= 0 && player < kStatisticsPlayers) ++battleStatistics.cellsEntered[player];
}
