// The behaviour table in use; its default runs the built behaviours.
#include "ai/ai_behaviours.h"

#include "ai/ai_group.h"
#include "ai/ai_player.h"

namespace {

CAIBehaviours defaultBehaviours;
// Set from the start and never null, so AIBehaviours can dereference it without a test.
CAIBehaviours* behaviours = &defaultBehaviours;

}  // namespace

// The behaviour gets a local copy of the home position, not the player's own field.
i32 CAIBehaviours::GetBasePosition(CAIPlayer& ai) {
  CMapPos home = ai.homePosition;
  return ai.GetBasePosition(home);
}

// The answer is 1 whatever the check finds. A caller such as PlanAttack reads the enemy from the
// player afterwards.
i32 CAIBehaviours::CheckEnemy(CAIPlayer& ai) {
  ai.CheckEnemy();
  return 1;
}

i32 CAIBehaviours::RallyAtGatheringPosition(CAIPlayer& ai, i32 halfWidth) {
  ai.RallyAtGatheringPosition(halfWidth);
  return 1;
}

// A null object or one that is not a CAIGroup answers 0 without an update.
i32 CAIBehaviours::UpdateGroup(CAIPlayer& ai, CObjectBase* group) {
  (void)ai;
  auto* aiGroup = dynamic_cast<CAIGroup*>(group);
  if (!aiGroup) return 0;
  // The update may disband the group, whose list held the last reference.
  CObjectRef<> held(aiGroup);
  // The result is computed before held lets go, so the group cannot be destroyed until Update has
  // returned.
  return aiGroup->Update(0);
}
// The entries that only forward pass the behaviour's own answer through unchanged. For this one, 1
// means a group was sent and 0 that no attack started.
i32 CAIBehaviours::PlanAttack(CAIPlayer& ai) { return ai.PlanAttack(); }
i32 CAIBehaviours::InterceptEnemyMoves(CAIPlayer& ai) { return ai.InterceptEnemyMoves(); }
i32 CAIBehaviours::PlanSiteCapture(CAIPlayer& ai) { return ai.PlanSiteCapture(); }
i32 CAIBehaviours::FireStrike(CAIPlayer& ai, i32 code) { return ai.FireStrike(code); }
i32 CAIBehaviours::PlanSlot4Strike(CAIPlayer& ai) { return ai.PlanSlot4Strike(); }
i32 CAIBehaviours::PlanSlot5Strike(CAIPlayer& ai) { return ai.PlanSlot5Strike(); }
i32 CAIBehaviours::PlanSlot6Strike(CAIPlayer& ai) { return ai.PlanSlot6Strike(); }
i32 CAIBehaviours::EvacuateSlotBuilding(CAIPlayer& ai) { return ai.EvacuateSlotBuilding(); }
i32 CAIBehaviours::DirectCrewUnits(CAIPlayer& ai) { return ai.DirectCrewUnits(); }
i32 CAIBehaviours::ManEmptyObjects(CAIPlayer& ai) { return ai.ManEmptyObjects(); }
i32 CAIBehaviours::ManageLoneSoldier(CAIPlayer& ai) { return ai.ManageLoneSoldier(); }
// Answers 1 when an attacker near home was found, even if no unit could be sent; otherwise the
// answer comes from the shelter planning.
i32 CAIBehaviours::DefendBase(CAIPlayer& ai) { return ai.DefendBase(); }

i32 CAIBehaviours::OnEliminated(CAIPlayer& ai) {
  ai.AnnounceElimination();
  return 1;
}

i32 CAIBehaviours::CollectSites(CAIPlayer& ai) { return ai.CollectSites(); }
i32 CAIBehaviours::MeasureSites(CAIPlayer& ai) { return ai.MeasureSites(); }
i32 CAIBehaviours::CollectProductionPoints(CAIPlayer& ai) { return ai.CollectProductionPoints(); }
i32 CAIBehaviours::CountSiteOwners(CAIPlayer& ai) { return ai.CountSiteOwners(); }
i32 CAIBehaviours::SurveyProductionPoints(CAIPlayer& ai) { return ai.SurveyProductionPoints(); }
i32 CAIBehaviours::TrackEnemyBuildings(CAIPlayer& ai) { return ai.TrackEnemyBuildings(); }
// BuildBase answers 1 even when a waiting step ended its walk, so the answer does not tell whether
// the base is complete.
i32 CAIBehaviours::BuildBase(CAIPlayer& ai) { return ai.BuildBase(); }
i32 CAIBehaviours::FortifySites(CAIPlayer& ai) { return ai.FortifySites(); }
i32 CAIBehaviours::MaintainSpecialUnits(CAIPlayer& ai) { return ai.MaintainSpecialUnits(); }
i32 CAIBehaviours::StartPlannedConstruction(CAIPlayer& ai) {
  return ai.StartPlannedConstruction();
}
i32 CAIBehaviours::BuyUnit(CAIPlayer& ai, i32 recordId, i32 x, i32 y) {
  return ai.BuyUnit(recordId, x, y);
}
i32 CAIBehaviours::QueueRequest(CAIPlayer& ai, i32 recordId, i32 mode, i32 x, i32 y,
                                i32 urgent) {
  return ai.QueueRequest(recordId, mode, x, y, urgent);
}
i32 CAIBehaviours::ServeRequestQueue(CAIPlayer& ai) { return ai.ServeRequestQueue(); }
i32 CAIBehaviours::CountPendingOfRecord(CAIPlayer& ai, i32 recordId) {
  return ai.CountPendingOfRecord(recordId);
}
i32 CAIBehaviours::CountPendingCategories5To9(CAIPlayer& ai) {
  return ai.CountPendingCategories5To9();
}
i32 CAIBehaviours::CountPendingCrewCategories(CAIPlayer& ai) {
  return ai.CountPendingCrewCategories();
}
i32 CAIBehaviours::CanProduceUnit(CAIPlayer& ai, i32 recordId) {
  return ai.CanProduceUnit(recordId);
}
// The figures travel back through strength, which belongs to the caller; the 1 is no count.
i32 CAIBehaviours::CountEnemyOrders(CAIPlayer& ai, CAIEnemyStrength& strength) {
  ai.CountEnemyOrders(strength);
  return 1;
}
i32 CAIBehaviours::CountEnemyUnits(CAIPlayer& ai, CAIEnemyStrength& strength) {
  ai.CountEnemyUnits(strength);
  return 1;
}
i32 CAIBehaviours::CountOrderedWithFlags(CAIPlayer& ai, u32 mask) {
  return ai.CountOrderedWithFlags(mask);
}
i32 CAIBehaviours::PickUnitForMode1(CAIPlayer& ai) { return ai.PickUnitForMode1(); }
i32 CAIBehaviours::PickUnitForMode2(CAIPlayer& ai) { return ai.PickUnitForMode2(); }
i32 CAIBehaviours::PickUnitForMode3(CAIPlayer& ai) { return ai.PickUnitForMode3(); }

// The four notices about added and removed objects answer 1 whatever the player does with them, so
// a caller cannot learn from the answer whether the object was listed.
i32 CAIBehaviours::OnUnitAdded(CAIPlayer& ai, CGeneric* unit, i32 argument) {
  ai.AddUnit(unit, argument);
  return 1;
}
i32 CAIBehaviours::OnUnitRemoved(CAIPlayer& ai, CGeneric* unit, i32 argument) {
  ai.RemoveUnit(unit, argument);
  return 1;
}
i32 CAIBehaviours::OnBuildingAdded(CAIPlayer& ai, CGeneric* building, i32 received) {
  ai.AddBuilding(building, received);
  return 1;
}
i32 CAIBehaviours::OnBuildingRemoved(CAIPlayer& ai, CGeneric* building, i32 argument) {
  ai.RemoveBuilding(building, argument);
  return 1;
}
// Layer, direction and the placed argument are dropped here, so the default treats a placed
// building and a forgotten plan alike. A replacement table that must tell them apart has to read
// the last argument.
i32 CAIBehaviours::OnBuildingPlaced(CAIPlayer& ai, i32 x, i32 y, i32, i32, i32 recordId, i32) {
  ai.PlaceBuilding(x, y, recordId);
  return 1;
}
// Goes through the virtual OnBuildingPlaced, so a table that overrides only that entry also
// receives forgotten plans. Mind the argument order: recordId comes first here but follows the
// direction there.
i32 CAIBehaviours::ForgetPlannedBuilding(CAIPlayer& ai, i32 recordId, i32 x, i32 y, i32 layer,
                                         u8 direction) {
  return OnBuildingPlaced(ai, x, y, layer, direction, recordId, 0);
}

// The reference names the table in use at the time of the call; one kept across SetAIBehaviours
// still names the earlier table.
CAIBehaviours& AIBehaviours() { return *behaviours; }

// Only the pointer is stored and nothing is deleted here. The caller keeps ownership and must pass
// null, or another table, before its own table is destroyed.
void SetAIBehaviours(CAIBehaviours* table) { behaviours = table ? table : &defaultBehaviours; }
