// Strike targets: clusters of standing enemy units, defensive and capturable buildings with a
// free approach for the area strikes, single units of a few categories for the unit strike.
// A target is never near an enemy shelter (slot 11) or a unit of category 10, and never a cell
// that a computer player of the world has chosen and not fired at yet.
#include "ai/ai_player.h"

#include <cstdlib>

#include "ai/ai_cells.h"
#include "ai/ai_enemy_clusters.h"
#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

constexpr i32 kClusterMargin = 6;
constexpr i32 kProtectionRadius = 12;
// One cell wider than kProtectionRadius. It applies to shelters near the buildings of the unit
// strike; the radius for guarding units stays at 12.
constexpr i32 kUnitStrikeShelterRadius = 13;
constexpr i32 kApproachStep = 10;
constexpr i32 kApproachCells = 4;
constexpr i32 kApproachRadius = 10;

// Entries that are not generic objects are passed over, and a visitor that returns true ends the
// walk.
template <class Visit>
void ForLiveUntil(CObjectList& list, Visit&& visit) {
  for (i32 i = -1; NextLive(list, i);)
    if (auto* object = AsGenericOrNull((*list)[i].Get()))
      if (visit(*object)) return;
}

}  // namespace

// Fills the front of out and returns how many entries are valid; the rest stay unwritten, so
// callers must loop to the count. A null or unknown world gives 0.
i32 CAIPlayer::ComputerPlayersOfWorld(CLevel* world, CAIPlayer* out[kPlayerSlotCount]) {
  const i32 index = world ? FindWorldIndex(world) : -1;
  i32 count = 0;
  if (index < 0) return 0;
  for (CGlobalPlayer* slot : globalPlayers) {
    if (!slot || slot->kind != kPlayerComputer) continue;
    CPlayer* player = slot->GetWorldPlayer(index);
    auto* ai = player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr;
    if (ai && (ai->featureWord & kAIInGameBit)) out[count++] = ai;
  }
  return count;
}

i32 CAIPlayer::FindStrikeTarget(i32 x, i32 y) const {
  for (i32 i = 0; i < strikeTargets.GetSize(); ++i)
    if (strikeTargets[i].x == x && strikeTargets[i].y == y) return i;
  return -1;
}

// Asks each computer player of the world, whichever side it is on, so that two of them do not
// spend a strike on one cell. Without a player there is no world to ask, and the answer is false.
bool CAIPlayer::IsStrikeTargeted(i32 x, i32 y) const {
  CAIPlayer* computers[kPlayerSlotCount];
  const i32 count = ComputerPlayersOfWorld(player ? player->world : nullptr, computers);
  for (i32 i = 0; i < count; ++i)
    if (computers[i]->FindStrikeTarget(x, y) >= 0) return true;
  return false;
}

i32 CAIPlayer::EnemyHasSlotBuildingNear(i32 slot, i32 x, i32 y, i32 r) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemy || !enemyAI) return 0;
  // The slot is looked up in the enemy's own table, because the record is compared with the
  // enemy's buildings.
  const i32 record = enemyAI->GetSlotRecord(slot);
  // A negative record means no building for the slot; let through, it could match a building that
  // has the same negative record.
  if (record < 0) return 0;
  i32 found = 0;
  ForLiveUntil(*enemy->GetBuildings(), [&](CGeneric& building) {
    found =
        building.recordId == record && InSquare(building.GetCellX(), building.GetCellY(), x, y, r);
    return found != 0;
  });
  return found;
}

// The category comes from this player's own classification, not the enemy's, so an enemy without a
// computer player can be examined too.
i32 CAIPlayer::EnemyHasUnitCategoryNear(i32 category, i32 x, i32 y, i32 r) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!enemy) return 0;
  i32 found = 0;
  ForLiveUntil(*enemy->GetUnits(), [&](CGeneric& unit) {
    found = InSquare(unit.GetCellX(), unit.GetCellY(), x, y, r) &&
            GetTypeCategory(unit.recordId) == category;
    return found != 0;
  });
  return found;
}

bool CAIPlayer::IsStrikeProtected(i32 x, i32 y, i32 shelterRadius, i32 guardRadius) {
  return EnemyHasSlotBuildingNear(kAIShelterSlot, x, y, shelterRadius) ||
         EnemyHasUnitCategoryNear(kAIGuardCategory, x, y, guardRadius);
}

// Samples points from the target back towards home along the longer axis. For a target 40 cells
// off in x and 20 in y, n is 4 and the steps are 10 and 5, so the tests lie at (x - 10, y - 5)
// through (x - 40, y - 20). The target cell itself is left to the caller.
bool CAIPlayer::IsApproachFree(i32 x, i32 y) {
  const i32 dx = x - i32(homePosition.x), dy = y - i32(homePosition.y);
  const bool alongY = std::abs(dx) < std::abs(dy);
  const i32 d = alongY ? dy : dx;
  const i32 e = alongY ? dx : dy;
  i32 n = std::abs(d) / kApproachStep;
  // A target less than 10 cells away on both axes has no sample to test; leaving here also keeps
  // the division by n below from dividing by zero.
  if (n == 0) return true;
  const i32 mainStep = d >= 0 ? kApproachStep : -kApproachStep;
  // With dx = 80 and dy = 24, n is 8 and the side step 3, which follows the line home. Taken after
  // the cap to 4 it would be 6, and the samples would drift off that line.
  const i32 sideStep = e / n;  // from the count before its cap
  if (n > kApproachCells) n = kApproachCells;
  const i32 stepX = alongY ? sideStep : mainStep;
  const i32 stepY = alongY ? mainStep : sideStep;
  for (i32 k = 1; k <= n; ++k)
    if (IsStrikeProtected(x - k * stepX, y - k * stepY, kApproachRadius, kApproachRadius))
      return false;
  return true;
}

// Tries unit clusters, then slot-12 and slot-13 buildings, then capturable sites, and stops at the
// first stage that yields a target. The outputs stay untouched when it returns 0.
i32 CAIPlayer::ChooseStrikeTarget(i32& outX, i32& outY) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemy || !enemyAI) return 0;
  CAIEnemyClusterList clusters;
  ForLiveUntil(*enemy->GetUnits(), [&](CGeneric& unit) {
    // Moving units are left out, since a cluster's position is read from where its units stand
    // now.
    if ((unit.flags & kAIFlagLive) && !(unit.flags & kAIFlagMoving))
      AddToCluster(clusters, &unit, unit.GetCellX(), unit.GetCellY(), kClusterMargin);
    return false;
  });
  // Runs backwards because entries are removed on the way.
  for (i32 c = clusters.GetSize() - 1; c >= 0; --c) {
    bool guarded = false;
    // A single unit of the guard category is enough to drop the whole cluster.
    for (const CObjectRef<>& entry : clusters[c].units)
      guarded |= GetTypeCategory(RecordOf(entry.Get())) == kAIGuardCategory;
    if (guarded) {
      clusters.RemoveAt(c);
      continue;
    }
    auto* first = static_cast<CGeneric*>(clusters[c].units[0].Get());
    if (EnemyHasSlotBuildingNear(kAIShelterSlot, first->GetCellX(), first->GetCellY(),
                                 kProtectionRadius)) {
      clusters.RemoveAt(c);
      break;
    }
  }
  // The nearest cluster to home wins, measured to its first unit, which stands for the whole
  // cluster. On equal distances the earlier one stays.
  i32 best = kAIFarAway;
  for (CAIEnemyCluster& cluster : clusters) {
    auto* first = static_cast<CGeneric*>(cluster.units[0].Get());
    const i32 d = OctagonalDistance(first->GetCellX() - i32(homePosition.x),
                                    first->GetCellY() - i32(homePosition.y));
    if (d >= best) continue;
    best = d;
    outX = first->GetCellX();
    outY = first->GetCellY();
  }
  if (best < kAIFarAway) return 1;

  const i32 slot12 = enemyAI->GetSlotRecord(12), slot13 = enemyAI->GetSlotRecord(13);
  auto usable = [&](CGeneric& building) {
    const i32 x = building.GetCellX(), y = building.GetCellY();
    return !IsStrikeTargeted(x, y) &&
           !IsStrikeProtected(x, y, kProtectionRadius, kProtectionRadius);
  };
  auto take = [&](CGeneric& building) {
    outX = building.GetCellX();
    outY = building.GetCellY();
    return true;
  };
  bool found = false;
  // Slots 12 and 13 rank equally: the first usable building in list order is taken, not the
  // nearest. The approach is tested for these defences but not for the sites further down.
  ForLiveUntil(*enemy->GetBuildings(), [&](CGeneric& building) {
    const i32 record = building.recordId;
    if (record < 0 || (record != slot13 && record != slot12)) return false;
    if (!usable(building) || !IsApproachFree(building.GetCellX(), building.GetCellY()))
      return false;
    return found = take(building);
  });
  if (found) return 1;
  ForLiveUntil(*enemy->GetBuildings(), [&](CGeneric& building) {
    // The tests run from left to right, so take writes the outputs only for a building that has
    // passed the others.
    return found = IsSiteBuilding(&building) && usable(building) && take(building);
  });
  return found ? 1 : 0;
}

i32 CAIPlayer::ChooseUnitStrikeTarget(i32& outX, i32& outY) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemy || !enemyAI) return 0;
  // Categories by this player's classification, refreshed for the call.
  CGrowArray<i32> categories;
  // Filled in step with categories: index i means the same unit in both, so the passes below need
  // not classify a unit again.
  CAIObjectRefArray units;
  ForLiveUntil(*enemy->GetUnits(), [&](CGeneric& unit) {
    units.Add(CObjectRef<>(&unit));
    categories.Add(GetTypeCategory(unit.recordId));
    return false;
  });
  auto usable = [&](CGeneric& object, i32 shelterRadius) {
    const i32 x = object.GetCellX(), y = object.GetCellY();
    if (IsStrikeTargeted(x, y) || IsStrikeProtected(x, y, shelterRadius, kProtectionRadius))
      return false;
    outX = x;
    outY = y;
    return true;
  };
  // The order is a priority: a usable unit of category 8 anywhere in the list beats one of
  // category 7, and 9 comes last.
  for (const i32 category : {8, 7, 9}) {
    for (i32 i = 0; i < units.GetSize(); ++i) {
      auto* unit = static_cast<CGeneric*>(units[i].Get());
      if (categories[i] == category && !(unit->flags & kAIFlagMoving) &&
          usable(*unit, kProtectionRadius))
        return 1;
    }
  }
  const i32 slot10 = enemyAI->GetSlotRecord(10), slot12 = enemyAI->GetSlotRecord(12);
  bool found = false;
  // Reached only when no unit qualified. Buildings of slots 10 and 12 are taken in list order,
  // without an approach test.
  ForLiveUntil(*enemy->GetBuildings(), [&](CGeneric& building) {
    const i32 record = building.recordId;
    if (record < 0 || (record != slot10 && record != slot12)) return false;
    return found = usable(building, kUnitStrikeShelterRadius);
  });
  return found ? 1 : 0;
}
