// Orders a platoon carries out through its script, the script it runs, and the questions the
// script asks of the platoon on behalf of its player.
#include "humans/platoon.h"

#include "gamedata/cell_distance.h"
#include "objects/order.h"
#include "objects/order_script_call.h"
#include "objects/owner_questions.h"
#include "objects/unit_commands.h"
#include "objects/unit_script_catalogue.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

// Set when a script replaced the running one.
constexpr u32 kFlagScriptReplaced = 1u << 8;

}  // namespace

// Runs one order through the script. The script's answer decides its fate: non-zero leaves the
// order current, to be ended later through EndCommand, while 0 finishes it here with result 0. A
// platoon without a script, or an argument kind above 7, takes the same finishing path without any
// call.
i32 CPlatoon::BeginOrder(COrder* order) {
  if (!order || order->commandId < kFirstUnitCommand || order->commandId > kLastUnitCommand)
    return 0;
  // Held for the call: the script may end the order and so drop it.
  CRefPtr<COrder> held(order);
  // Set before the script runs, because EndCommand finds the order to finish through currentOrder.
  currentOrder.Reset(order);
  CUnitCommandEntry entry;
  if (!FindUnitCommand(order->commandId, entry)) return 0;
  if (script && entry.argumentKind <= 7) {
    ++scriptCallDepth;
    const u32 answer =
        CallOrderFunction(*script, *order, entry.argumentKind, u32(order->firstRecordId), flags);
    EndScriptCall();
    if (answer != 0) return i32(answer);
  }
  FinishOrder(order, 0);
  return 0;
}

// Lets go of currentOrder only while it still holds this order, so finishing one that has been
// replaced does not drop its successor. The queue advances in both cases.
void CPlatoon::FinishOrder(COrder* order, i32 result) {
  if (currentOrder.Get() == order) currentOrder.Release();
  AdvanceOrderQueue(order, result);
}

// The extra reference keeps the order alive after FinishOrder clears currentOrder, since the
// pointer is still handed to the queue.
void CPlatoon::EndCommand(i32 result) {
  CRefPtr<COrder> finished(currentOrder.Get());
  FinishOrder(finished.Get(), result);
}

// Builds the new script before touching the old one, so a failed creation answers 0 and leaves the
// old one running. Asking for the script already in use answers 1 without restarting it.
i32 CPlatoon::SetScript(const CInt4& scriptId) {
  if (scriptId == CInt4{}) return 0;
  if (scriptId == GetScriptId()) return 1;
  CScriptInstance* created = CreateUnitScriptFor(this, scriptId, OwnerHandle());
  if (!created) return 0;
  // This call still reaches the old script; the one after the swap reaches the new one.
  CallScript(4);
  DestroyScript();
  script = created;
  CallScript(3);
  flags |= kFlagScriptReplaced;
  return 1;
}

i32 CPlatoon::IsEnemyOf(CGeneric* other) { return OwnerEnemyBit(player, other); }
i32 CPlatoon::IsNeutralTo(CGeneric* other) { return OwnerNeutralBit(player, other); }
i32 CPlatoon::IsFriendOf(CGeneric* other) { return OwnerFriendBit(player, other); }
i32 CPlatoon::CanSee(CGeneric* other) { return OwnerCanSee(player, other); }

i32 CPlatoon::GetEntryMinX() { return WorldEdgesOf(World()).minX; }
i32 CPlatoon::GetEntryMinY() { return WorldEdgesOf(World()).minY; }
i32 CPlatoon::GetEntryMaxX() { return WorldEdgesOf(World()).maxX; }
i32 CPlatoon::GetEntryMaxY() { return WorldEdgesOf(World()).maxY; }
i32 CPlatoon::GetAreaMinX() { return AreaEdgesOf(World()).minX; }
i32 CPlatoon::GetAreaMinY() { return AreaEdgesOf(World()).minY; }
i32 CPlatoon::GetAreaMaxX() { return AreaEdgesOf(World()).maxX; }
i32 CPlatoon::GetAreaMaxY() { return AreaEdgesOf(World()).maxY; }

// Without a leader the answer is 0, the same as for a leader standing on the cell.
i32 CPlatoon::CellDistanceToCell(i32 x, i32 y) {
  CGeneric* leader = GetLeader();
  if (!leader) return 0;
  return OctagonalDistance(leader->position.CellX() - ClampScriptCell(x),
                           leader->position.CellY() - ClampScriptCell(y));
}
