/*
 * Defines the slot for the player value service and its fallback test, which also refuses null.
 */
#include "script/player_values.h"

#include "core/base_objects.h"
#include "script/script_arrays.h"

CServiceSlot<IScriptPlayerValues> scriptPlayerValues("script player values");

bool IScriptPlayerValues::IsPlayerValue(const CSerializable* value) {
  return dynamic_cast<const CObjectBase*>(value) && !dynamic_cast<const CScriptArray*>(value);
}
