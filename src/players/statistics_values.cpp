// Statistics counters by number.
#include "players/statistics_values.h"

namespace {

const u32* PerPlayer(const u32 (&counters)[kStatisticPlayers], i32 player) {
  return player >= 0 && player < kStatisticPlayers ? &counters[player] : nullptr;
}

// Maps a value number to the address of its counter, or null, so that adding and reading share one
// set of range checks. subIndex picks a player for the per-player numbers and a level for the
// experience losses; elsewhere it is ignored. Number 26 with subIndex 3 gives the address of
// unitsDestroyed[3].
const u32* Counter(const CPlayerRecord& record, i32 number, i32 subIndex) {
  if (number >= 0 && number < kStatisticSingleCounters) return &record.counters[number];
  switch (number) {
    case kStatisticBuildingsDestroyed: return PerPlayer(record.buildingsDestroyed, subIndex);
    case kStatisticUnitsDestroyed: return PerPlayer(record.unitsDestroyed, subIndex);
    case kStatisticHumansKilled: return PerPlayer(record.humansKilled, subIndex);
    case kStatisticExperienceLosses:
      return subIndex >= 0 && subIndex < kStatisticExperienceLevels ? &record.humansByLevel[subIndex]
                                                                      : nullptr;
    case kStatisticScore: return &record.score;
    case kStatisticBuildingsDestroyedSum: return &record.buildingsDestroyedSum;
    case kStatisticUnitsDestroyedSum: return &record.unitsDestroyedSum;
    case kStatisticHumansKilledSum: return &record.humansKilledSum;
    default: return nullptr;
  }
}

}  // namespace

void AddStatisticValue(CPlayerRecord& record, i32 number, i32 subIndex, i32 amount) {
  // The cast is allowed because this record is not const. A negative amount lowers the counter by
  // unsigned wrap-around: 5 plus u32(-1) is 4.
  if (u32* counter = const_cast<u32*>(Counter(record, number, subIndex)))
    *counter += u32(amount);
}

u32 GetStatisticValue(const CPlayerRecord& record, i32 number, i32 subIndex) {
  const u32* counter = Counter(record, number, subIndex);
  return counter ? *counter : 0;
}
