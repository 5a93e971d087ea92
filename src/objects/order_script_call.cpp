// The order's parameters laid out for its command's script function.
#include "objects/order_script_call.h"

#include "objects/commandable_object.h"
#include "objects/order.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

// Turns an order into a call of the script function whose number is the order's command id. The
// argument kind decides what goes along: nothing, bytes of the two points widened to u32, a script
// handle for the target, or a value from the caller. The script's answer is passed back unchanged.
u32 SignExtended(u8 byte) { return u32(i32(i8(byte))); }

// Parameter byte i: bytes 0..2 are the first point, 3..5 the second.
u32 Param(const COrder& order, i32 i) {
  // Only 0 to 5 are valid for i, as nothing checks it; i = 4 reads secondPoint[1].
  return i < 3 ? order.firstPoint[i] : order.secondPoint[i - 3];
}

u32 ScriptHandleOf(CGeneric* object) {
  // An order without a target hands the script 0.
  return object ? ScriptObjectHandle(ScriptMachine(), object) : 0;
}

}  // namespace

u32 CallOrderFunction(CScriptInstance& script, const COrder& order, i32 argumentKind,
                      u32 kindSixValue, u32& flags) {
  const u32 n = order.commandId;
  switch (argumentKind) {
    case 0:
      return script.CallFunction(n);
    case 1:
      flags |= kFlagScriptArgument;
      // The sign is kept here: a byte of 0xFF arrives as 0xFFFFFFFF, while kind 2 passes it as
      // 255.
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
                                  Param(order, 3), kindSixValue);
    case 7:
      return script.CallFunction6(n, Param(order, 0), Param(order, 1), Param(order, 2),
                                  Param(order, 3), Param(order, 4), Param(order, 5));
    default:
      return 0;
  }
}
