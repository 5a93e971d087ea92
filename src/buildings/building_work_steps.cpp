// The money source's work step, run each tick while the building works. The depot's step is
// still a stand-in.
#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "objects/player_record.h"

i32 CBuilding::WorkSupplyDepot() { return 1; }

i32 CBuilding::WorkMoneySource() {
  const i32 total = i32(RecordValue(*this, kValueMoneyTotal));
  if (total != -1 && moneyProduced >= total) return 0;
  if (++timer < i32(RecordValue(*this, kValueMoneyInterval))) return 0;
  timer = 0;
  const i32 stored = StoreMoney(player, i32(RecordValue(*this, kValueMoneyAmount)));
  AddStatistic(player, kStatisticMoneyEarned, 0, stored);
  AddStatistic(player, kStatisticMoneyProduced, 0, stored);
  moneyProduced += stored;
  return 0;
}
