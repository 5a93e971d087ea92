// Orders handed to a commandable object: the script function of the command runs with the
// order's parameters, and an order the script does not take ends at once.
#include "objects/commandable_object.h"

#include "objects/order.h"
#include "objects/order_script_call.h"
#include "objects/unit_commands.h"
#include "objects/unit_script_catalogue.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

i32 CCommandableObject::BeginOrder(COrder* order) {
  if ((statusFlags & kStatusOrderBlocking) == 0) RunCommandScript(order, false);
  return 1;
}

i32 CCommandableObject::BeginImmediateOrder(COrder* order) {
  RunCommandScript(order, true);
  return 1;
}

void CCommandableObject::RunCommandScript(COrder* order, bool immediate) {
  if (!order || !IsUnitCommandId(order->commandId)) return;
  CUnitCommandEntry entry;
  if (!FindUnitCommand(order->commandId, entry)) return;
  // The order is held for the call: the script may end the command and so drop it.
  CRefPtr<COrder> held(order);
  u32 answer = 0;
  if (!entry.driverRequired || HasDriver()) {
    if (!immediate) currentOrder.Reset(order);
    answer = CallOrderFunction(*order, entry.argumentKind);
    if (answer != 0) return;
  }
  if (immediate) return;
  CRefPtr<COrder> finished(currentOrder.Get());
  currentOrder.Release();
  AdvanceOrderQueue(finished.Get(), 0);
}

u32 CCommandableObject::CallOrderFunction(COrder& order, i32 argumentKind) {
  if (!scriptInstance) return 0;
  return ::CallOrderFunction(*scriptInstance, order, argumentKind, order.parameter, flags);
}

i32 CCommandableObject::ChangeScript(const CInt4& scriptId) {
  if (scriptId == CInt4{}) return 0;
  if (scriptId == GetScriptId()) return 1;
  CScriptInstance* created = CreateUnitScriptFor(this, scriptId, OwnerHandle());
  if (!created) return 0;
  CallScript(4);
  EndScript();
  SetLightsMode(1);
  scriptInstance = created;
  CallScript(3);
  StopCommand();
  return 1;
}

void CCommandableObject::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  COwnedObject::ChangePlayer(newPlayer, reason);
  const bool keepsScript =
      reason == 3 && newPlayer && newPlayer->GetIffNumber() == kNeutralPlayer;
  if (!keepsScript) {
    const bool humanOwner = newPlayer && newPlayer->GetPlayerKind() == kOwnerHuman;
    ChangeScript(objectOwners->DefaultUnitScript(*this, humanOwner));
  }
  CallScriptEvent(9);
}
