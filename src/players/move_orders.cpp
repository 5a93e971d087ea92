// A player's move orders: the formations of a group, or the one order to every unit.
#include "players/move_orders.h"

#include "gamedata/level.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "players/owned_object_calls.h"
#include "players/player.h"

// Turns one order for a group into orders for its units. ExecuteMoveOrder picks the way: a
// formation collects the units' goals, plans a destination for each and passes the plan to
// DeliverMoves, which gives every accepted unit an order of its own. Otherwise all units receive
// the same order object. Both ways check that a unit is still active and of the player's slot just
// before handing over, since scripts run by earlier deliveries can change that.
bool BelongsToSlotOf(const CObjectOwner& player, CGeneric& object) {
  CObjectOwner* owner = object.GetPlayer();
  // Bit 0 means no slot; without this test two owners lacking a slot would count as the same one.
  return owner && owner->GetPlayerBit() != 0 && owner->GetPlayerBit() == player.GetPlayerBit();
}

i32 DeliverMoves(const CObjectOwner& player, const CFormationGroup& group,
                 const std::vector<CMoveAssignment>& plan, const CMoveDelivery& delivery) {
  for (const CMoveAssignment& move : plan) {
    // The plan names units by their index in the group, so the group must stay unchanged between
    // planning and delivery.
    const CFormationUnit& unit = group.units[size_t(move.unit)];
    CGeneric& object = *unit.object;
    // An earlier unit's script may have ended this one.
    if (!object.IsInitialized() || !object.IsActive() || !BelongsToSlotOf(player, object))
      continue;
    CObjectRef<COrder> order;
    order.Attach(new COrder(kCommandMove));
    if (!order) continue;
    // Each coordinate is narrowed to a byte, so planned destinations have to lie within 0 to 255.
    order->firstPoint[0] = u8(move.destination.x);
    order->firstPoint[1] = u8(move.destination.y);
    // A negative layer leaves the unit on its own: with -1, a unit on layer 1 is sent to layer 1.
    order->firstPoint[2] = u8(delivery.layer < 0 ? unit.layer : delivery.layer);
    order->parameter = delivery.parameter;
    DeliverOrder(object, *order, delivery.replaceLastMove);
  }
  // Tells whether there was a plan, not whether anyone moved: it is 1 even if every unit was
  // passed over.
  return plan.empty() ? 0 : 1;
}

namespace {

CCellPoint TargetOf(const COrder& order) { return {order.firstPoint[0], order.firstPoint[1]}; }

}  // namespace

CPlayableRect PlayerPlayableRect(const CPlayer& player) {
  return player.world ? PlayableRectOf(*player.world)
                      : CPlayableRect{0, 0, kMapSize - 1, kMapSize - 1};
}

i32 CPlayer::ExecuteMoveOrder(COrder* order, const CObjectRefArray& objects) {
  if (!order) return 1;
  // A single unit has no formation to keep, so it takes the plain order below, as does a group
  // whose parameter names none of the three formations.
  if (objects.GetSize() > 1) {
    switch (order->parameter) {
      case kFormationKeep:
        MoveKeepFormation(order, objects);
        return 1;
      case kFormationSquare:
        MoveInSquare(order, objects);
        return 1;
      case kFormationLine:
        MoveInLine(order, objects);
        return 1;
      default:
        break;
    }
  }
  // The list's own references keep every entry alive while scripts take the order.
  for (const CObjectRef<>& entry : objects) {
    CObjectBase* base = entry.Get();
    CGeneric* object = base && base->IsInitialized() ? AsGeneric(base) : nullptr;
    if (object && object->IsActive() && BelongsToSlotOf(*this, *object))
      DeliverOrder(*object, *order, 0);
  }
  return 1;
}

// Reads the order without a null test; ExecuteMoveOrder has made that test before calling.
i32 CPlayer::MoveKeepFormation(COrder* order, const CObjectRefArray& objects) {
  CFormationGroup group = CollectUnitGoals(objects);
  const auto plan = PlanKeepFormation(group, TargetOf(*order), PlayerPlayableRect(*this));
  return DeliverMoves(*this, group, plan, {order->firstPoint[2], order->parameter, 0});
}

i32 CPlayer::MoveInSquare(COrder* order, const CObjectRefArray& objects) {
  CFormationGroup group = CollectUnitGoals(objects);
  const auto plan = PlanSquare(group, TargetOf(*order), PlayerPlayableRect(*this));
  // The units' orders carry parameter 0 rather than the formation asked for, unlike
  // MoveKeepFormation, which passes the parameter on.
  return DeliverMoves(*this, group, plan, {order->firstPoint[2], 0, 0});
}

i32 CPlayer::MoveInLine(COrder* order, const CObjectRefArray& objects) {
  CFormationGroup group = CollectUnitGoals(objects);
  const auto plan = PlanLine(group, TargetOf(*order), PlayerPlayableRect(*this));
  return DeliverMoves(*this, group, plan, {order->firstPoint[2], 0, 0});
}
