// Handle resolution, class tests, error lines and player handles of the natives.
#include "natives/native_calls.h"

#include "core/base_objects.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "objects/script_object_handles.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

bool ChargeNativeCall(sandbox::Machine& machine, u64 work) { return machine.ChargeBudget(work); }

CGeneric* ResolveObject(sandbox::Machine& machine, u32 handle) {
  return ResolveGameObject(machine, handle);
}

// A null object belongs to no class, so callers may pass the result of ResolveObject straight in.
bool IsClassPath(const CGeneric* object, u32 classPath) {
  return object && IsOfClass(object->GetClassId(), classPath);
}

bool IsActiveObject(const CGeneric* object) { return object && object->IsActive(); }

// The class path names the class, as for every native of the object model.
COwnedObject* AsOwned(CGeneric* object) {
  // The class test has to come before the cast, since static_cast checks nothing at run time. Null
  // fails the test and comes back as null.
  return IsClassPath(object, kClassOwnedObject) ? static_cast<COwnedObject*>(object) : nullptr;
}

void ReportNativeError(sandbox::Machine& machine, const char* name, ArgumentPattern pattern,
                       std::span<const u32> args) {
  const u32 object = Arg(args, 0);
  // The pattern decides how many words after the handle are read: kTwoCells takes words 1 to 6,
  // kNone takes none. A caller must pick the pattern that fits its native's arguments.
  switch (pattern) {
    case ArgumentPattern::kNone:
      ReportScriptError(machine, name, object);
      return;
    case ArgumentPattern::kValue:
      ReportScriptErrorInt(machine, name, object, IntArg(args, 1));
      return;
    case ArgumentPattern::kCell:
      ReportScriptErrorInt3(machine, name, object, IntArg(args, 1), IntArg(args, 2),
                            IntArg(args, 3));
      return;
    case ArgumentPattern::kTwoCells:
      ReportScriptErrorInt6(machine, name, object, IntArg(args, 1), IntArg(args, 2),
                            IntArg(args, 3), IntArg(args, 4), IntArg(args, 5), IntArg(args, 6));
      return;
    case ArgumentPattern::kTarget:
      ReportScriptErrorHex(machine, name, object, Arg(args, 1));
      return;
  }
}

// The player is registered as its CSerializable base because ResolvePlayer casts the table's
// pointer back to that same type; the two must change together. A null player becomes handle 0,
// which ResolvePlayer turns back into null.
u32 PlayerHandle(sandbox::Machine& machine, CPlayer* player) {
  return player ? machine.Handles().Register(static_cast<CSerializable*>(player)) : 0;
}

CPlayer* ResolvePlayer(sandbox::Machine& machine, u32 handle) {
  if (handle == 0) return nullptr;
  // The dynamic_cast turns a handle to some other kind of object into null, so callers need only
  // one null test.
  return dynamic_cast<CPlayer*>(static_cast<CSerializable*>(machine.Handles().Resolve(handle)));
}

// Null is not a player value here, as both casts then yield null.
bool IsPlayerValue(const CSerializable* value) {
  return dynamic_cast<const CPlayer*>(value) || dynamic_cast<const CGlobalPlayer*>(value);
}
