// The computer player's think: the script step, then every behaviour on its period. Periods
// are offset by the player number so that computer players work on different ticks; an offset
// beyond its period never matches.
#include "ai/ai_player.h"

#include "ai/ai_behaviours.h"
#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Limits for the squads that RegisterExistingUnits orders to divide.
constexpr i32 kMostGatheredSquads = 6;
constexpr u16 kMinGatheredMembers = 4;

}  // namespace

// Periodic steps compare a remainder with the player number plus an offset. With period 40 and
// offset 3, player 2 acts when t % 40 is 5, so at ticks 45, 85 and so on. When changing a period,
// keep it above the largest offset or some players lose the step.
void CAIPlayer::Think() {
  CAIBehaviours& b = AIBehaviours();
  const u32 t = GetWorldTick();
  const u32 p = u32(GetPlayerNumber());
  // Sits ahead of the tick 10 gate, so a requested replan is carried out even in the first ticks.
  // The flag is cleared last, which also drops a request raised during these calls.
  if (replanRequest) {
    b.CollectSites(*this);
    b.GetBasePosition(*this);
    b.CollectProductionPoints(*this);
    if (IsEnemyPresent()) {
      b.CountSiteOwners(*this);
      b.SurveyProductionPoints(*this);
    }
    b.MeasureSites(*this);
    replanRequest = 0;
  }
  RunScriptStep();
  if (t < 10) return;
  // Both counts start from zero each tick, so what they record lasts only for the current think.
  reservedCellsCurrent = 0;
  plannedCellsCurrent = 0;

  // Even-numbered players update their groups on even ticks and odd-numbered ones on odd ticks.
  if (((t ^ p) & 1) == 0) {
    for (i32 type = 0; type < 4; ++type) {
      CAIGroupList& list = groupLists[type];
      // Walks backwards and tests the index again before use, because updating one group may
      // shorten the list by more than one entry.
      for (i32 i = list.GetSize() - 1; i >= 0; --i)
        if (i < list.GetSize()) b.UpdateGroup(*this, list[i].Get());
    }
  }
  if (t % 40 == p + 3) b.TrackEnemyBuildings(*this);
  // BuildTypeTable appends without clearing, so it must run only once; the exact tick test ensures
  // that here. Registration waits for a later tick and clears its own bit.
  if (t == 15) {
    BuildTypeTable();
    b.CollectSites(*this);
    b.MeasureSites(*this);
  } else if ((featureWord2 & kAIRegistrationBit) && t > 15) {
    RegisterExistingUnits();
  }

  ++firstStrikeCounter;
  // FireStrike resets this counter, so more than 1200 ticks pass between a slot 4 strike and the
  // next plan. On a tick that takes this branch the second counter does not advance.
  if (firstStrikeCounter > 1200 && t % 120 == 4 * p + 24) {
    b.PlanSlot4Strike(*this);
  } else {
    ++secondStrikeCounter;
    if (secondStrikeCounter > 1800 && t % 120 == 5 * p + 33)
      b.PlanSlot6Strike(*this);
    else if (t % 3000 == 12 * p + 39)
      b.PlanSlot5Strike(*this);
  }

  if (t % 24 == p + 7) {
    b.BuildBase(*this);
  } else if (t % 100 == p + 63) {
    if (siteList.IsEmpty() || ownSites != 0) b.FortifySites(*this);
  } else if (t % 60 == p + 8 && t > 6000 && !siteList.IsEmpty() && ownSites == 0) {
    bool noSpecialUnits = true;
    for (i32 category = 14; category <= 23; ++category)
      noSpecialUnits &= Pool(category).IsEmpty();
    if (noSpecialUnits) {
      const i32 type = ChooseSpecialUnitType();
      if (type == -1 || b.BuyUnit(*this, type, 0, 0) != 1) b.EvacuateSlotBuilding(*this);
    }
  }

  if (IsEnemyPresent()) {
    if (t % 300 == p + 12)
      b.CountSiteOwners(*this);
    else if (t % 300 == p + 122)
      b.SurveyProductionPoints(*this);
    if (t % 31 == p + 11) b.ManageLoneSoldier(*this);
    // attackPeriod must not be zero, and it must exceed 2 * p + 38 for an attack to come round:
    // player 3 needs at least 45.
    if (t % u32(attackPeriod) == 2 * p + 38) {
      b.PlanAttack(*this);
    } else if (!siteList.IsEmpty()) {
      // Captures are planned every 20 ticks while free sites remain, and every 200 once there are
      // none.
      if (freeSites != 0) {
        if (t % 20 == p + 3)
          b.PlanSiteCapture(*this);
        else if (t % 600 == p + 24)
          b.DirectCrewUnits(*this);
      } else if (t % 200 == p + 49) {
        b.PlanSiteCapture(*this);
      }
    }
    if (t % 140 == 2 * p + 65) b.InterceptEnemyMoves(*this);
    if ((featureWord2 & kAIDefendBit) && t % 60 == 2 * p + 13) b.DefendBase(*this);
  }

  if (t % 50 == p + 5) {
    if (productionMode <= 0)
      b.ServeRequestQueue(*this);
    else
      b.StartPlannedConstruction(*this);
  }

  if (t % 200 == p + 100) {
    if (developmentLevel >= 8) {
      // Levels 8 to 11 allow one unit of category 0, and level 12 upwards two. Pending requests
      // count along with owned units, so repeated passes do not overfill the queue.
      const i32 limit = developmentLevel >= 12 ? 2 : 1;
      const i32 type = FindTypeOfCategory(0);
      if (type != -1 && b.CountPendingOfRecord(*this, type) + Pool(0).GetSize() < limit)
        requestQueue.InsertAt(0, CAIRequest{CMapPos{}, type, 0});
    }
  } else if (t % 500 == p + 175) {
    const i32 type = FindTypeOfCategory(4);
    if ((featureWord & kAICategory4Bit) && developmentLevel > 20 && type != -1 &&
        b.CountPendingOfRecord(*this, type) + Pool(4).GetSize() < 2)
      b.QueueRequest(*this, type, 4, 0, 0, 0);
  } else if (t % 452 == 2 * p + 168) {
    b.MaintainSpecialUnits(*this);
  }

  if (t % 120 == 2 * p + 62) b.ManEmptyObjects(*this);
  if (t % 270 == p + 207) b.RallyAtGatheringPosition(*this, 10);
  if (t % 50 == 2 * p + 30) ProductionPass(t);
}

void CAIPlayer::RegisterExistingUnits() {
  // Cleared before anything else, so Think does not repeat the registration on the next tick, even
  // when there is no player.
  featureWord2 &= ~kAIRegistrationBit;
  if (!player) return;
  CObjectList& units = *player->GetUnits();
  for (i32 i = -1; NextLive(units, i);)
    AIBehaviours().OnUnitAdded(*this, AsGenericOrNull((*units)[i].Get()), 0);
  i32 gathered = 0;
  // The limit is tested before NextLive advances the index. Squads that fail the class or crew
  // test do not use up one of the six places.
  for (i32 i = -1; gathered < kMostGatheredSquads && NextLive(units, i);) {
    auto* squad = dynamic_cast<COwnedObject*>((*units)[i].Get());
    if (!squad || squad->GetClassId() != kClassHumanSquad || squad->GetCrewCount() < kMinGatheredMembers)
      continue;
    ++gathered;
    COrder* order = new COrder(kCommandSquadDivide);
    if (!order) continue;
    squad->BeginOrder(order);
    // Gives up this function's own reference once the squad has been handed the order.
    order->Release();
  }
  developmentLevel = 0;
}
