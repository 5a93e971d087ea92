// The behaviour table in use, and what its default answers beyond "not now".
#include "ai/ai_behaviours.h"

#include "ai/ai_group.h"
#include "ai/ai_player.h"

namespace {

CAIBehaviours defaultBehaviours;
CAIBehaviours* behaviours = &defaultBehaviours;

}  // namespace

i32 CAIBehaviours::GetBasePosition(CAIPlayer& ai) {
  CMapPos home = ai.homePosition;
  return ai.GetBasePosition(home);
}

i32 CAIBehaviours::CheckEnemy(CAIPlayer& ai) {
  ai.CheckEnemy();
  return 1;
}

i32 CAIBehaviours::RallyAtGatheringPosition(CAIPlayer& ai, i32 halfWidth) {
  ai.RallyAtGatheringPosition(halfWidth);
  return 1;
}

i32 CAIBehaviours::UpdateGroup(CAIPlayer& ai, CObjectBase* group) {
  (void)ai;
  auto* aiGroup = dynamic_cast<CAIGroup*>(group);
  if (!aiGroup) return 0;
  // The update may disband the group, whose list held the last reference.
  CObjectRef<> held(aiGroup);
  return aiGroup->Update(0);
}
i32 CAIBehaviours::PlanAttack(CAIPlayer& ai) { return ai.PlanAttack(); }
i32 CAIBehaviours::InterceptEnemyMoves(CAIPlayer& ai) { return ai.InterceptEnemyMoves(); }
i32 CAIBehaviours::PlanSiteCapture(CAIPlayer& ai) { return ai.PlanSiteCapture(); }
i32 CAIBehaviours::PlanSlot4Strike(CAIPlayer& ai) { return ai.PlanSlot4Strike(); }
i32 CAIBehaviours::PlanSlot5Strike(CAIPlayer& ai) { return ai.PlanSlot5Strike(); }
i32 CAIBehaviours::PlanSlot6Strike(CAIPlayer& ai) { return ai.PlanSlot6Strike(); }
i32 CAIBehaviours::EvacuateSlotBuilding(CAIPlayer& ai) { return ai.EvacuateSlotBuilding(); }
i32 CAIBehaviours::DirectCrewUnits(CAIPlayer& ai) { return ai.DirectCrewUnits(); }
i32 CAIBehaviours::ManEmptyObjects(CAIPlayer& ai) { return ai.ManEmptyObjects(); }
i32 CAIBehaviours::ManageLoneSoldier(CAIPlayer& ai) { return ai.ManageLoneSoldier(); }
i32 CAIBehaviours::DefendBase(CAIPlayer& ai) { return ai.DefendBase(); }

i32 CAIBehaviours::OnEliminated(CAIPlayer& ai) {
  ai.featureWord &= ~kAIInGameBit;
  return 1;
}

CAIBehaviours& AIBehaviours() { return *behaviours; }

void SetAIBehaviours(CAIBehaviours* table) { behaviours = table ? table : &defaultBehaviours; }
