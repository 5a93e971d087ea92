// Attack planning: the periodic main attack on the nearest enemy target, sized by the armed
// enemy units and defences along the route from home, reinforced for a site it cannot enter.
#include "ai/ai_player.h"

#include "ai/ai_behaviours.h"
#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "ai/ai_orders.h"
#include "core/object_list.h"
#include "gamedata/session_state.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

constexpr u32 kLateAttacksBit = 1u << 16;
constexpr u32 kSurveyingGroupsBit = 1u << 12;
constexpr u32 kLateWindow = 175;

i32 ListCount(CObjectList& list) { return list ? list->GetSize() : 0; }

}  // namespace

CAIGroup* CAIPlayer::NewGroup(bool checkRoute) {
  auto* group = new CAIGroup;
  group->ai = this;
  group->SetFlag(kGroupCheckRoute, checkRoute);
  return group;
}

void CAIPlayer::ListGroup(CAIGroup* group) { groupLists[group->mode].Add(CObjectRef<>(group)); }

void CAIPlayer::SendGroup(CAIGroup* group, CGeneric* goal, i32 x, i32 y) {
  CObjectRef<COrder> order = MakeMoveOrder(x, y, 0);
  if (order) {
    order->SetTarget(goal);
    group->ReceiveOrder(order.Get());
  }
  for (i32 i = 0; i < group->members.GetSize(); ++i)
    if (auto* unit = AsGenericOrNull(group->members[i].unit.Get()))
      unit->SetScriptControlFlag(1);
}

i32 CAIPlayer::PlanAttack() {
  if (!(featureWord & kAIAttackPlanBit)) return 0;
  // The window follows the game's clock, which starts at its preset and goes on across
  // worlds, not the world's own count of ticks.
  if ((featureWord2 & kLateAttacksBit) && ((sessionState->GameTick() >> 6) & 255) < kLateWindow)
    return 0;
  AIBehaviours().CheckEnemy(*this);
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!enemy || ListCount(*enemy->GetBuildings()) > enemyBuildings.GetSize()) return 0;
  i32 distance = 0;
  CGeneric* goal = ChooseNearestEnemyTarget(distance);
  if (!goal) return 0;
  CObjectRef<> heldGoal(goal);
  i32 sx = homePosition.x, sy = homePosition.y;
  FindFreeCellNear(sx, sy, 4);
  CAIObjectRefArray enemies;
  i32 c11 = 0, c12 = 0, c13 = 0;
  SurveyRoute(sx, sy, goal->GetCellX(), goal->GetCellY(), enemies, c11, c12, c13);
  CObjectRef<CAIGroup> group;
  group.Attach(NewGroup((featureWord2 & kSurveyingGroupsBit) != 0));
  const i32 taken = AssembleAttackForce(*group, enemies, c11, c12, c13);
  ListGroup(group.Get());
  if (taken < 1) {
    DisbandGroup(group.Get());
    return 0;
  }
  if (!IsOfClassPath(goal, kClassUnit) &&
      (!IsOfClassPath(goal, kClassBuilding) || IsSiteBuilding(goal)) &&
      !group->HasMemberWithFlags(0x0F00)) {
    if (Pool(9).GetSize() + Pool(5).GetSize() < 3) {
      DisbandGroup(group.Get());
      return 0;
    }
    for (i32 n = 0; n < 2; ++n) {
      CAIUnitPool& pool = Pool(Pool(5).IsEmpty() ? 9 : 5);
      if (!pool.IsEmpty()) TakeFromPool(*group, pool, 0);
    }
  }
  SendGroup(group.Get(), goal, goal->GetCellX(), goal->GetCellY());
  return 1;
}
