// A player's group turns: every unit moves to its place a quarter turn about the reference.
#include "objects/order.h"
#include "players/move_orders.h"
#include "players/player.h"

i32 CPlayer::ExecuteGroupOrder(COrder* order, const CObjectRefArray& objects, i32 form) {
  if (!order) return 0;
  CFormationGroup group = CollectUnitGoals(objects);
  const auto plan = PlanGroupTurn(group, form, order->parameter == kFormationKeep,
                                  PlayerPlayableRect(*this));
  return DeliverMoves(*this, group, plan, {-1, 0, 1});
}
