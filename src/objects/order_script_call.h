// Handing an order to a script: the function numbered by its command id, called with the
// order's parameters as the command's argument kind lays them out.
#pragma once

#include "platform/types.h"

class COrder;
class CScriptInstance;

// Kinds: 0 none; 1 parameter byte 0 signed; 2 byte 0 unsigned; 3 the target object; 4 bytes
// 0..2; 5 bytes 0..3; 6 bytes 0..3 and kindSixValue (units pass the order's parameter,
// platoons its first record id); 7 bytes 0..5. Kinds 1 and 2 also set the script-argument bit
// in flags. The script's answer; 0 for a kind above 7.
u32 CallOrderFunction(CScriptInstance& script, const COrder& order, i32 argumentKind,
                      u32 kindSixValue, u32& flags);
