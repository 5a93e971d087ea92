// The player-level orders: diplomacy, gifts of units and money, marks, unit scripts and the
// hand-over of purchases, points, standing orders and strikes.
#include "players/player_orders.h"

#include <algorithm>

#include "core/file_system.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/slot_lookup.h"
#include "players/statistics_values.h"
#include "players/vehicle_operations.h"

// Carries out the orders that address the player rather than single units. DispatchOrders first
// asks IsOrderOfThisPlayer, then calls ExecuteListOrder for orders with an object list or
// ExecuteOrder for the rest. Diplomacy and purchases leave through the playerOperations service,
// and the purchases return to ExecuteEconomyOrder when the players' own server is installed. Gifts
// check the giver's permission and ally mask before anything moves. The service slots that these
// paths use are defined here as well.
CServiceSlot<IPlayerOperations> playerOperations("player operations");
CServiceSlot<IPlayerObjectQueries> playerObjectQueries("player object queries");
CServiceSlot<IVehicleOperations> vehicleOperations("vehicle operations");

i32 IPlayerObjectQueries::MoveStoredMoney(CGeneric& building, i32 wanted, bool storing,
                                          bool& hasRoom) {
  const i32 held = GetStoredMoney(building);
  // Storing 150 into a building that holds 900 of 1000 gives limit 100: 100 are moved and hasRoom
  // is false. Storing 60 moves 60 and leaves hasRoom true. A building filled above its capacity
  // has limit 0 and is left unchanged.
  const i32 limit = storing ? std::max(0, GetStorageCapacity(building) - held) : std::max(0, held);
  hasRoom = limit > wanted;
  const i32 take = hasRoom ? wanted : limit;
  if (take > 0) SetStoredMoney(building, storing ? held + take : held - take);
  return take;
}

// This body ignores the list code and the talk flag; a server that needs them has to override it.
i32 IPlayerObjectQueries::PlaceUnit(CGeneric& unit, i32 x, i32 y, i32 layer, u8 facing, i32,
                                    i32) {
  return unit.PlaceAtCell(x, y, layer, facing, 1);
}

i32 IPlayerOperations::StoreMoney(CPlayer& player, i32 amount) {
  return player.AddMoney(amount, 0);
}

namespace {

constexpr u32 kFlagOnMap = 4;
constexpr i32 kGiveUnits = 0;
constexpr i32 kGiveMoney = 1;

// Asks only this player's own mask, not whether the other side also counts it as an ally. A player
// without a slot has no allies.
bool IsInAllyMask(const CPlayer& player, i32 number) {
  return player.globalPlayer && GetSlot(number) &&
         (player.globalPlayer->allyMask & (1u << number)) != 0;
}

// An object of this player that is active and on the map, of the class given.
CGeneric* OwnObjectOfClass(const CPlayer& player, CObjectRef<>& entry, u32 classId) {
  CGeneric* object = entry ? AsGeneric(entry.Get()) : nullptr;
  if (!object || !object->IsInitialized()) return nullptr;
  // Both bits must be set; a plain non-zero test would let through an active object that is off
  // the map.
  if ((object->flags & (kFlagActive | kFlagOnMap)) != (kFlagActive | kFlagOnMap)) return nullptr;
  if (!IsOfClass(object->GetClassId(), classId)) return nullptr;
  CObjectOwner* owner = object->GetPlayer();
  return owner == &player ? object : nullptr;
}

// A stamp of 0 means the file system knows no such file.
bool ScriptFileExists(const CInt4& fileId) {
  u8 bytes[16];
  fileId.ToBytes(bytes);
  const CNarrowString name = FileSystem().GetNameByGuid(bytes);
  // The stamp is asked only for an id that has a name.
  return !name.IsEmpty() && FileSystem().GetFileStamp(name.Text()) != 0;
}

}  // namespace

// Guards the diplomacy orders, whose bytes name the acting player. A proposal from 2 to 5 carries
// 2, 5 and is valid only in player 2's queue; the answer carries the same 2, 5 but is valid only
// in player 5's, so actor and other are swapped for it.
bool IsOrderOfThisPlayer(const CPlayer& player, const COrder& order) {
  i32 actor = -1;
  i32 other = -1;
  switch (order.commandId) {
    case kOrderDeclareEnemy:
    case kOrderDeclareNeutral:
    case kOrderAlly:
      actor = order.firstPoint[0];
      other = order.firstPoint[1];
      break;
    case kOrderAnswerAlliance:
      actor = order.firstPoint[1];
      other = order.firstPoint[0];
      break;
    default:
      // Other orders name no actor: they act on the player whose queue holds them.
      return true;
  }
  // Also refuses an order aimed at the player itself or at an empty slot.
  return actor == player.GetIffNumber() && other != actor && GetSlot(other) != nullptr;
}

// The result says whether the id was recognised, not whether the order had an effect: a refused
// gift returns 1 too.
i32 CPlayer::ExecuteOrder(COrder* order) {
  if (!order) return 0;
  const u8* b = order->firstPoint;
  switch (order->commandId) {
    case kOrderDeclareEnemy:
      playerOperations->DeclareEnemy(b[0], b[1]);
      return 1;
    case kOrderDeclareNeutral:
      playerOperations->DeclareNeutral(b[0], b[1]);
      return 1;
    case kOrderAlly:
      playerOperations->ProposeAlliance(b[0], b[1]);
      return 1;
    case kOrderAnswerAlliance:
      playerOperations->AnswerAllianceProposal(b[0], b[1], order->secondPoint[0] != 0);
      return 1;
    case kOrderGiveMoney:
      // An amount that turns negative in the cast is dropped by the check in GiveMoneyToPlayer.
      GiveMoneyToPlayer(b[0], i32(order->parameter));
      return 1;
    case kOrderSetActiveProductionPoint:
      SetActiveProductionPoint(b[0], b[1], b[2]);
      return 1;
    case kOrderSetAssemblyPoint:
      SetAssemblyPoint(b[0], b[1], b[2]);
      return 1;
    default:
      break;
  }
  // Comes after the switch, so an id with a case of its own never gets here, even if it lies in
  // this range.
  if (order->commandId >= kFirstPurchaseOrder && order->commandId <= kLastPlayerOrder) {
    playerOperations->ExecutePurchaseOrder(*this, *order);
    return 1;
  }
  return 0;
}

void CPlayer::ExecuteEconomyOrder(const COrder& order) {
  const u8* b = order.firstPoint;
  const i32 record = order.firstRecordId;
  switch (order.commandId) {
    case kOrderBuyUnit:
      BuyUnit(record);
      break;
    case kOrderBuyUnitForTarget:
      BuyUnitForTarget(record, b[0], b[1], b[2]);
      break;
    case kOrderCancelUnitPurchase:
      CancelUnitPurchase(record);
      break;
    case kOrderBuyBuilding:
      // The byte counts quarter turns of a 256-step circle: 1 gives 64, 3 gives 192, and 4 wraps
      // round to 0.
      BuyBuilding(record, b[0], b[1], b[2], u8(order.secondPoint[0] * 64));
      break;
    case kOrderCancelBuildingPurchase:
      CancelBuildingPurchase(record);
      break;
    case kOrderStandingOrder:
      SetStandingOrder(record, order.parameter, b[0]);
      break;
    case kOrderCallStrike:
    case kOrderCallAirStrike:
      // Both strike orders take the same path; what to launch comes from the order's parameter,
      // not from its record id.
      CallStrike(i32(order.parameter), b[0], b[1], b[2]);
      break;
    default:
      break;
  }
}

i32 CPlayer::ExecuteListOrder(COrder* order, CObjectRefArray& objects) {
  if (!order) return 0;
  switch (order->commandId) {
    case kOrderReturnMarked: {
      // The byte is read as signed, so 255 becomes -1. Negative marks stop here because -1 is what
      // capturedFrom holds once cleared; otherwise unmarked objects would match and be notified.
      const i32 mark = i32(i8(order->firstPoint[0]));
      if (mark < 0) return 1;
      for (i32 n = 0; n < objects.GetSize(); ++n) {
        COwnedObject* object = objects[n] ? AsOwnedObject(AsGeneric(objects[n].Get())) : nullptr;
        // Only the queueing player's own objects: the order may come from a peer.
        if (!object || !object->IsInitialized() || object->GetPlayer() != this) continue;
        if (object->capturedFrom != mark) continue;
        // Cleared before the notice, so whoever handles it already sees the object without a mark.
        object->capturedFrom = -1;
        playerObjectQueries->OnOwnerMarkCleared(*object);
      }
      return 1;
    }
    case kOrderGiveUnits:
      GiveUnitsToPlayer(order->firstPoint[0], objects);
      return 1;
    case kOrderChangeScript: {
      u32 values[4];
      order->GetPlayerValues(values);
      CInt4 fileId;
      for (i32 n = 0; n < 4; ++n) fileId.values[n] = values[n];
      ChangeUnitsScript(fileId, objects);
      return 1;
    }
    default:
      return 0;
  }
}

void CPlayer::GiveUnitsToPlayer(i32 playerNumber, CObjectRefArray& objects) {
  if (!globalPlayer || !playerOperations->AllowsGiving(*globalPlayer, kGiveUnits)) return;
  if (!IsInAllyMask(*this, playerNumber)) return;
  // The slot's player in the same world as the giver; without one there, nothing is handed over.
  CPlayer* receiver = GetSlotPlayerInWorldOf(*this, playerNumber);
  if (!receiver || receiver == this) return;
  const i32 count = objects.GetSize();
  // Tests the starting count and the current size, so a list that shrinks during the hand-over is
  // not read past its end and one that grows does not lengthen the loop.
  for (i32 n = 0; n < count && n < objects.GetSize(); ++n) {
    COwnedObject* unit = AsOwnedObject(OwnObjectOfClass(*this, objects[n], kClassUnit));
    // Room is asked for each unit in turn; one that does not fit stays with the giver, and later
    // ones may still pass.
    if (!unit || !playerOperations->HasRoomForUnit(*receiver, *unit)) continue;
    unit->ChangePlayer(receiver, 1);
  }
}

void CPlayer::GiveMoneyToPlayer(i32 playerNumber, i32 amount) {
  if (!globalPlayer || !playerOperations->AllowsGiving(*globalPlayer, kGiveMoney)) return;
  if (!IsInAllyMask(*this, playerNumber)) return;
  const i32 money = playerOperations->GetMoney(*this);
  // A gift larger than the purse is cut down to what the giver has, not refused.
  if (amount > money) amount = money;
  if (amount <= 0) return;
  CPlayer* receiver = GetSlotPlayerInWorldOf(*this, playerNumber);
  if (!receiver || receiver == this) return;
  const i32 stored = playerOperations->StoreMoney(*receiver, amount);
  AddStatisticValue(receiver->statistics, kStatisticMoneyEarned, 0, stored);
  AddStatisticValue(receiver->statistics, kStatisticMoneyFromAllies, 0, stored);
  // Storing comes first, and only the stored part is taken from the giver. With 300 in the purse,
  // a gift of 500 becomes 300; if the receiver has room for 200, the giver pays 200 and keeps 100.
  const i32 spent = playerOperations->SpendMoney(*this, stored);
  AddStatisticValue(statistics, kStatisticMoneyToAllies, 0, spent);
  AddStatisticValue(statistics, kStatisticMoneySpent, 0, spent);
}

void CPlayer::ChangeUnitsScript(const CInt4& fileId, CObjectRefArray& objects) {
  if (fileId == CInt4()) return;
  // Checked once before the loop, so an unknown file leaves all the objects with their present
  // script.
  if (!ScriptFileExists(fileId)) return;
  for (i32 n = 0; n < objects.GetSize(); ++n) {
    // Objects of other players, and those inactive or off the map, are passed over one by one; the
    // rest of the list still changes.
    CGeneric* object = OwnObjectOfClass(*this, objects[n], kClassCommandableObject);
    if (object) playerObjectQueries->ChangeScript(*object, fileId);
  }
}
