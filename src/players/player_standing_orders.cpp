// Standing orders: per object type, commands 13 (hold position) and 54 (lights) that every
// delivered object of the type starts at once, and the cache of what the records' unit
// scripts offer.
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/player_operations.h"

namespace {


}  // namespace

// Answers from a cache kept per record id and filled on the first question about a record. Other
// commands than the two are refused before the cache is touched.
bool CPlayer::CommandTakesStandingOrder(i32 recordId, u32 command) {
  if (command != kCommandHoldPosition && command != kCommandLights) return false;
  i32 at = standingOrderCommands.Find(u32(recordId));
  if (at < 0) {
    const u32 offers = playerOperations->ScriptCommandOffers(*this, recordId);
    // The entry goes in at its sorted position, and its record id must be written at once because
    // later searches rely on that order.
    at = standingOrderCommands.LowerBound(u32(recordId));
    CScriptCommandInfo& entry = standingOrderCommands.InsertNew(at);
    entry.recordId = recordId;
    entry.offersCommand13 = offers & 1;
    // Bit 0 stands for command 13 and bit 1 for command 54: offers of 2 stores 0 and 1.
    entry.offersCommand54 = (offers >> 1) & 1;
  }
  const CScriptCommandInfo& entry = standingOrderCommands[at];
  return (command == kCommandHoldPosition ? entry.offersCommand13 : entry.offersCommand54) != 0;
}

// Returns 0 when the order is refused and 1 otherwise, even if nothing changed. Offers are cached
// by record id, but the orders are kept by type key, so records sharing a key share their orders.
i32 CPlayer::SetStandingOrder(i32 recordId, u32 command, u32 value) {
  if (recordId == -1 || !CommandTakesStandingOrder(recordId, command)) return 0;
  const u32 key = TypeKeyOf(recordId);
  i32 set = standingOrders.Find(key);
  if (set < 0) {
    // Clearing an order that was never set succeeds without creating an empty set.
    if (value == 0) return 1;
    set = standingOrders.LowerBound(key);
    standingOrders.InsertNew(set).typeKey = key;
  }
  CStandingOrderArray& orders = standingOrders[set].orders;
  i32 pair = 0;
  while (pair < orders.GetSize() && orders[pair].commandId != command) ++pair;
  if (pair == orders.GetSize()) {
    if (value != 0) {
      CStandingOrder& added = orders.AddNew();
      added.commandId = command;
      added.value = value;
    }
  } else if (value != 0) {
    orders[pair].value = value;
  } else {
    orders.RemoveAt(pair);
  }
  // A set lives only as long as it has a pair, so an entry found for a type has something to
  // start.
  if (orders.IsEmpty()) standingOrders.RemoveAt(set);
  return 1;
}

void CPlayer::ApplyStandingOrders(CGeneric& object) {
  const i32 set = standingOrders.Find(TypeKeyOf(object.recordId));
  COwnedObject* owned = AsOwnedObject(&object);
  if (set < 0 || !owned) return;
  // Starting an order may run the object's script: the pairs are copied first.
  CStandingOrderArray pairs;
  for (i32 n = 0; n < standingOrders[set].orders.GetSize(); ++n) pairs.Add(standingOrders[set].orders[n]);
  for (i32 n = 0; n < pairs.GetSize(); ++n) {
    if (pairs[n].commandId == kCommandHoldPosition && pairs[n].value == 0) continue;
    CObjectRef<COrder> order;
    order.Attach(new COrder(u16(pairs[n].commandId)));
    if (!order) continue;
    // Only the low byte of the value reaches the order: 257 arrives as 1.
    order->firstPoint[0] = u8(pairs[n].value);
    owned->BeginOrder(order.Get());
  }
}
