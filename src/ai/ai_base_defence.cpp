// Base defence: idle units of chosen categories answer an armed enemy unit that attacked
// something near home; without an attacker, a shelter (slot 11) is planned near home while the
// enemy owns or orders a slot-4 building.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_orders.h"
#include "ai/ai_production_list.h"
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

constexpr i32 kHomeReach = 24;
constexpr i32 kEnemyStrikeSlot = 4;
constexpr i32 kShelterRings = 16;
constexpr i32 kLeastDevelopment = 15;
constexpr u32 kPlanSheltersBit = 1u << 9;
constexpr u32 kSquadAnswerFlags = 0x0F00;
constexpr u32 kVehicleAnswerFlags = 0xF000;
constexpr u8 kShelterSiteMarkBit = 0x08;

// Cell kinds 0..4 and 7, no editor mark, no site mark, nothing planned, no layer-0 object.
bool IsShelterCellFree(const CAIBitMap& planned, i32 x, i32 y) {
  // The map test comes first because the cell arrays below are indexed from x and y.
  if (!IsCellOnMap(x, y)) return false;
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  const u32 kind = CellKind(word);
  if (kind > 4 && kind != 7) return false;
  return cellMaps.cellValue[CellIndex(x, y)] == 0 &&
         !(cellMaps.cellFlags[CellIndex(x, y)] & kShelterSiteMarkBit) && !planned.Test(x, y) &&
         CellObjectMarker(word, 0) == 0;
}

}  // namespace

// A record can match several entries of typeClasses, so an entry whose rating lacks the bits does
// not end the search. One shared bit is enough: a rating of 0x0100 passes a mask of 0x0F00.
bool CAIPlayer::HasClassificationFlags(CObjectBase* object, u32 mask) const {
  const i32 record = RecordOf(object);
  for (const CAITypeClass& entry : typeClasses)
    if (entry.recordId == record && (u32(entry.rating) & mask)) return true;
  return false;
}

// Looks at recent attacker 0 alone and gives it back only if it is a live unit with a weapon
// firing, visible to this player and not owned by a friend. A failed test gives null, and no other
// attacker of the victim is tried.
CGeneric* CAIPlayer::AcceptedAttackerOf(CGeneric& victim) {
  auto* owned = dynamic_cast<COwnedObject*>(&victim);
  CGeneric* attacker = owned ? owned->GetRecentAttacker(0) : nullptr;
  if (!IsLiveObject(attacker) || !IsOfClassPath(attacker, kClassUnit) ||
      !HasEngagedWeapon(attacker))
    return nullptr;
  auto* attackerOwned = dynamic_cast<COwnedObject*>(attacker);
  if (!attackerOwned || !player || !attackerOwned->IsVisibleTo(player->GetPlayerBit()))
    return nullptr;
  const i32 number = OwnerNumberOf(attacker);
  // The range test keeps the shift within the sixteen player bits; owner 3 tests bit 0x0008. An
  // attacker without an owning player has number -1, skips the friend test and is accepted.
  if (number >= 0 && number < 16 && (player->friendMask & (1u << number))) return nullptr;
  return attacker;
}

// Buildings are searched before units and the first accepted attacker wins, so the result is
// neither the nearest nor the strongest one.
CGeneric* CAIPlayer::FindAttackerNearHome() {
  if (!player) return nullptr;
  CObjectList* lists[] = {player->GetBuildings(), player->GetUnits()};
  for (CObjectList* list : lists) {
    for (i32 i = -1; NextLive(*list, i);) {
      auto* object = AsGenericOrNull((**list)[i].Get());
      if (!object || !InSquare(object->GetCellX(), object->GetCellY(), homePosition.x,
                               homePosition.y, kHomeReach))
        continue;
      if (CGeneric* attacker = AcceptedAttackerOf(*object)) return attacker;
    }
  }
  return nullptr;
}

// Orders every suitable unit of the listed pools to attack, with no limit on their number. The
// attacker's class picks both the pools and the rating bits a unit must have.
void CAIPlayer::AnswerAttacker(CGeneric* attacker) {
  static constexpr i32 kSquadAnswer[] = {5, 20, 21, 9};
  static constexpr i32 kVehicleAnswer[] = {8, 7, 18, 21, 6, 9};
  const bool squad = IsOfClassPath(attacker, kClassHumanSquad);
  const u32 flags = squad ? kSquadAnswerFlags : kVehicleAnswerFlags;
  const i32* categories = squad ? kSquadAnswer : kVehicleAnswer;
  // These counts must match the lengths of the two arrays above, since the loop walks a bare
  // pointer.
  const i32 count = squad ? 4 : 6;
  // The references here and in the loop keep attacker and unit alive while orders are given,
  // whatever an order does to the pools.
  CObjectRef<> heldAttacker(attacker);
  for (i32 c = 0; c < count; ++c) {
    CAIUnitPool& pool = Pool(categories[c]);
    for (i32 i = 0; i < pool.GetSize(); ++i) {
      CObjectRef<> held(pool[i].Get());
      auto* unit = AsGenericOrNull(held.Get());
      // A unit whose weapon is already firing keeps its present fight.
      if (unit && !HasEngagedWeapon(unit) && HasClassificationFlags(unit, flags))
        BeginAIOrder(unit, kCommandAttack, {.payload = attacker});
    }
  }
}

// An attacker near home takes precedence: it is answered and the shelter part is skipped for this
// call, with 1 returned even if no unit was free to go. Otherwise each unmet condition returns 0,
// and the cheap tests come before the site search.
i32 CAIPlayer::DefendBase() {
  if (CGeneric* attacker = FindAttackerNearHome()) {
    AnswerAttacker(attacker);
    return 1;
  }
  if (developmentLevel < kLeastDevelopment || !IsEnemyPresent()) return 0;
  CMapPos home = homePosition;
  GetBasePosition(home);
  if (!EnemyHasSlotBuilding(kEnemyStrikeSlot, kEnemyStrikeSlot) ||
      !(featureWord3 & kPlanSheltersBit))
    return 0;
  const i32 record = GetSlotRecord(kAIShelterSlot);
  if (IsInProductionBuildings(player, record) && !player->HasRequiredBuildings(record)) return 0;
  i32 planned = 0;
  // Waiting and started constructions count together and wherever they lie. One of them still lets
  // a second shelter through; two stop it.
  for (const CAIBuildSiteArray* list : {&constructionPlan, &startedConstructions})
    for (const CAIBuildSite& site : *list) planned += site.recordId == record;
  if (planned > 1) return 0;
  const i32 hx = homePosition.x, hy = homePosition.y;
  // This limit is local: sites and standing shelters near home are added, so one of each already
  // makes two and ends the planning.
  if (CountSlotSitesNear(kAIShelterSlot, hx, hy, 16) +
          CountSlotBuildingsNear(kAIShelterSlot, hx, hy, 16) >=
      2)
    return 0;
  i32 x = 0, y = 0;
  if (!FindSiteInSquareRings(kAIShelterSlot, hx, hy, kShelterRings, x, y, 0)) return 0;
  // Only the found cell itself is tested here. If it is taken, the call gives up instead of
  // searching on for another.
  if (!IsShelterCellFree(plannedFootprints, x, y)) return 0;
  i32 sx = 0, sy = 0;
  return PlanBuildingAt(kAIShelterSlot, x, y, GetDirectionToEnemy(x, y, sx, sy));
}
