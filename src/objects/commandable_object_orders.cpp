// Orders handed to a commandable object: the script function of the command runs with the
// order's parameters, and an order the script does not take ends at once.
#include "objects/commandable_object.h"

#include "objects/order.h"
#include "objects/unit_commands.h"
#include "objects/unit_script_catalogue.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

u32 SignExtended(u8 byte) { return u32(i32(i8(byte))); }

// Parameter byte i: bytes 0..2 are the first point, 3..5 the second.
u32 Param(const COrder& order, i32 i) {
  return i < 3 ? order.firstPoint[i] : order.secondPoint[i - 3];
}

u32 ScriptHandleOf(CGeneric* object) {
  return object ? ScriptObjectHandle(ScriptMachine(), object) : 0;
}

}  // namespace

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
  const u32 n = order.commandId;
  CScriptInstance& script = *scriptInstance;
  switch (argumentKind) {
    case 0:
      return script.CallFunction(n);
    case 1:
      flags |= kFlagScriptArgument;
      return script.CallFunction1(n, SignExtended(order.firstPoint[0]));
    case 2:
      flags |= kFlagScriptArgument;
      return script.CallFunction1(n, order.firstPoint[0]);
    case 3:
      return script.CallFunction1(n, ScriptHandleOf(order.GetTarget()));
    case 4:
      return script.CallFunction3(n, Param(order, 0), Param(order, 1), Param(order, 2));
    case 5:
      return script.CallFunction4(n, Param(order, 0), Param(order, 1), Param(order, 2),
                                  Param(order, 3));
    case 6:
      return script.CallFunction5(n, Param(order, 0), Param(order, 1), Param(order, 2),
                                  Param(order, 3), order.parameter);
    case 7:
      return script.CallFunction6(n, Param(order, 0), Param(order, 1), Param(order, 2),
                                  Param(order, 3), Param(order, 4), Param(order, 5));
    default:
      return 0;
  }
}

i32 CCommandableObject::ChangeScript(const CInt4& scriptId) {
  if (scriptId == CInt4{}) return 0;
  if (scriptId == GetScriptId()) return 1;
  if (!IsUnitScriptForObject(this, scriptId)) return 0;
  CScriptCode* code = GetScriptCodeById(scriptId);
  if (!code) return 0;
  CScriptInstance* created = CScriptInstance::Create(code, OwnerHandle());
  code->Release();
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
