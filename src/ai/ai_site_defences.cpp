// Defences at the capturable sites the player holds: one defensive building at the held site
// nearest the enemy by route, slot-11 buildings when the enemy has its slot-4 building, and
// slot-9 buildings at sites already crowded with defences.
#include "ai/ai_player.h"

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

constexpr i32 kFarRoute = 10000;
constexpr i32 kCrowdRange = 10;
constexpr i32 kFacingRings = 6;
constexpr i32 kNeighbourRange = 6;
constexpr u8 kPassiveSiteMark = 0x08;

struct CDefenceKind {
  i32 slot;
  i32 plannedLimit;
  i32 perSiteLimit;
  i32 crowdLimit;
};

constexpr CDefenceKind kSlot10{10, 4, 4, 2};
constexpr CDefenceKind kSlot12{12, 2, 2, 2};
constexpr CDefenceKind kSlot13{13, 2, 2, 4};
constexpr i32 kSlot12Level = 12;
constexpr i32 kSlot13Level = 51;

bool Bit(u32 word, i32 bit) { return (word >> bit) & 1; }

// A cell a defensive building may take: open ground, no editor paint, no passive's mark, not
// planned over and nothing standing on it.
bool IsOpenDefenceCell(const CAIBitMap& planned, i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return false;
  const i32 cell = CellIndex(x, y);
  const u32 word = cellMaps.cellWords[cell];
  const u32 kind = CellKind(word);
  return (kind <= 4 || kind == 7) && cellMaps.cellValue[cell] == 0 &&
         !(cellMaps.cellFlags[cell] & kPassiveSiteMark) && !planned.Test(x, y) &&
         CellObjectMarker(word, 0) == 0;
}

}  // namespace

i32 CAIPlayer::FortifySites() {
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemyAI || ownSites == 0) return 0;
  const CDefenceKind* kind = nullptr;
  if (Bit(featureWord3, 13) && CanBuildSlot(13) >= 1 && developmentLevel >= kSlot13Level)
    kind = &kSlot13;
  else if (Bit(featureWord3, 12) && CanBuildSlot(12) >= 1)
    kind = &kSlot12;
  else if (Bit(featureWord3, 11) && CanBuildSlot(10) >= 1)
    kind = &kSlot10;
  if (kind == &kSlot12 && developmentLevel < kSlot12Level) kind = nullptr;

  // The player's own registered sites, in list order.
  auto forOwnSites = [&](auto&& visit) {
    for (const CObjectRef<>& entry : siteList) {
      auto* site = AsGenericOrNull(entry.Get());
      if (site && (site->flags & kFlagActive) && site->GetPlayer() == player &&
          visit(site->GetCellX(), site->GetCellY()))
        return true;
    }
    return false;
  };
  auto direction = [&](i32 x, i32 y) {
    i32 tx = 0, ty = 0;
    return GetDirectionToEnemy(x, y, tx, ty);
  };

  bool crowded = false;
  if (kind && CountPlannedOfSlot(kind->slot) < kind->plannedLimit) {
    CMapPos enemyHome = enemyAI->homePosition;
    enemyAI->GetBasePosition(enemyHome);
    i32 best = kFarRoute, bestX = 0, bestY = 0, crowdedSites = 0;
    forOwnSites([&](i32 x, i32 y) {
      const i32 d = GetRouteDistance(enemyHome.x, enemyHome.y, x, y);
      i32 ax = x, ay = y, sx = 0, sy = 0;
      if (GetFirstStepToEnemyBase(x, y, sx, sy)) {
        ax = x + (sx - x) / 3;
        ay = y + (sy - y) / 3;
      }
      const i32 n = CountSlotSitesNear(kind->slot, ax, ay, kCrowdRange) +
                    CountSlotBuildingsNear(kind->slot, ax, ay, kCrowdRange);
      if (n < kind->perSiteLimit) {
        i32 fx = 0, fy = 0;
        if (FindSiteFacingEnemy(kind->slot, ax, ay, 0, kFacingRings, fx, fy, 0) && d < best) {
          best = d;
          bestX = fx;
          bestY = fy;
        }
        return false;
      }
      if (++crowdedSites >= kind->crowdLimit) crowded = true;
      return crowded;
    });
    if (bestX > 0 && !crowded && IsOpenDefenceCell(plannedFootprints, bestX, bestY))
      PlanBuildingAt(kind->slot, bestX, bestY, direction(bestX, bestY));
  }

  // Plans slot near every (or the first) own site without one within reach.
  auto planBesideSites = [&](i32 slot, bool firstOnly) {
    return forOwnSites([&](i32 x, i32 y) {
      if (CountSlotBuildingsNear(slot, x, y, kNeighbourRange) +
              CountSlotSitesNear(slot, x, y, kNeighbourRange) >
          0)
        return false;
      i32 fx = 0, fy = 0;
      if (!FindSiteInSquareRings(slot, x, y, kNeighbourRange, fx, fy, 0)) return false;
      if (IsOpenDefenceCell(plannedFootprints, fx, fy))
        PlanBuildingAt(slot, fx, fy, direction(fx, fy));
      return firstOnly;
    });
  };
  if (Bit(featureWord3, 9) && EnemyHasSlotBuilding(4, 4) && CanBuildSlot(11) == 1 &&
      CountPlannedOfSlot(11) < 3 && planBesideSites(11, true))
    return 1;
  if (crowded && Bit(featureWord3, 10)) {
    if (CanBuildSlot(9) != 1) return 1;
    if (CountPlannedOfSlot(9) > 2) return 0;
    planBesideSites(9, false);
  }
  return 1;
}
