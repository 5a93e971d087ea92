// Base building: a fixed order of steps, each making sure one building of a key-building slot
// stands, is planned or is under construction, and planning one near home when none is. A
// step that has to wait ends the walk, so the order is the order in which a base rises.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "core/object_list.h"
#include "players/player.h"

namespace {

constexpr i32 kStepOrder[] = {5, 7, 1, 3, 2, 4, 3, 0, 3, 3, 6, 8, 3};
constexpr i32 kRivalLevel = 30;
constexpr u32 kSitesFirstBit = 1u << 11;

// The bit of the third feature word that switches each slot's step on.
constexpr i32 kStepBit[9] = {5, 2, 6, 8, 3, 0, 7, 1, 4};

bool IsSet(u32 word, i32 bit) { return (word >> bit) & 1; }

i32 LiveCount(CObjectList& list) {
  i32 count = 0;
  for (i32 i = -1; NextLive(list, i);) ++count;
  return count;
}

}  // namespace

i32 CAIPlayer::BuildBase() {
  // A slot is served by a key building of its record, manned or not; else by one standing or
  // planned; else one is planned near home.
  auto present = [&](i32 slot) {
    const i32 recordId = GetSlotRecord(slot);
    for (const CObjectRef<>& entry : specialBuildings)
      if (RecordOf(entry.Get()) == recordId) return true;
    return false;
  };
  auto ensure = [&](i32 slot) {
    if (CountBuildingsOfSlot(slot) + CountPlannedOfSlot(slot) > 0) return 1;
    return PlanBuildingNear(slot, -1, -1, 0);
  };
  auto common = [&](i32 slot) {
    if (present(slot)) return 1;
    return ensure(slot);
  };
  const bool regressed = developmentLevel < 0;
  const bool waitForSites = (plannerCounter < 4 && !siteList.IsEmpty() &&
                             (featureWord3 & kSitesFirstBit)) ||
                            regressed;
  auto step = [&](i32 slot) -> i32 {
    if (!IsSet(featureWord3, kStepBit[slot])) return 1;
    switch (slot) {
      case 0:
        if (developmentLevel > 15 && plannerCounter > 3 && CountBuildingsOfSlot(0) == 0 &&
            CountPlannedOfSlot(0) == 0)
          return PlanBuildingNear(0, -1, -1, 0);
        return 1;
      case 1:
        return common(1);
      case 2:
      case 4:
        return waitForSites ? 0 : common(slot);
      case 3: {
        const i32 wanted = CountBuildingsOfSlot(0) == 0 ? 1 : 3;
        if (CountBuildingsOfSlot(3) + CountPlannedOfSlot(3) < wanted)
          return PlanBuildingNear(3, -1, -1, 0);
        return 1;
      }
      case 5:
        if (present(5)) return 1;
        return regressed ? 0 : ensure(5);
      case 7:
        return regressed ? 0 : common(7);
      case 6:
      case 8:
        if (!player || player->capacityTotal < kAIExpensiveStorage) return 0;
        if (!(developmentLevel > 29 && LiveCount(*player->GetUnits()) > 5) &&
            EnemyHasSlotBuilding(6, 8))
          developmentLevel = kRivalLevel;
        return developmentLevel < kRivalLevel ? 0 : common(slot);
      default:
        return 0;
    }
  };
  for (i32 slot : kStepOrder)
    if (step(slot) != 1) break;
  return 1;
}
