// The mission natives that restore hit points and ammunition around a cell, take the world's
// production-point objects off the map and back, and hand a commandable on as a unit handle.
#include "gamedata/level.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "players/area_regeneration.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"

namespace {

using Args = std::span<const u32>;
using RegenerationWalk = u32 (*)(CLevel*, u32, i32, i32, i32, i32);

constexpr u32 kRegenerationMask = 0xFFFF;

// A null host does nothing and prints nothing; the walk takes care of any other value.
template <RegenerationWalk Walk>
u32 RegenerateBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (CLevel* world = CallWorld(machine, args)) {
    ChargeNativeCall(machine, Walk(world, Arg(args, 1) & kRegenerationMask, IntArg(args, 2),
                                   IntArg(args, 3), IntArg(args, 4), IntArg(args, 5)));
  }
  return 0;
}

u32 EnableProductionPointsBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (CLevel* world = CallWorld(machine, args)) world->SetProductionPointsPlaced(IntArg(args, 1));
  return 0;
}

// A global: the object is its only word, and the handle stays the same.
u32 GetUnitHandleBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  return HandOutObject(machine, ResolveObject(machine, Arg(args, 0)));
}

constexpr CNamedNative kRegenerationNatives[] = {
    {2241, "GetUnitHandle", &GetUnitHandleBody},
    {2242, "EnableProductionPoints", &EnableProductionPointsBody},
    {2243, "RegenerateAmmoInArea", &RegenerateBody<&RegenerateAmmoInArea>},
    {2244, "RegenerateHPInArea", &RegenerateBody<&RegenerateHPInArea>},
};

}  // namespace

std::span<const CNamedNative> RegenerationNatives() { return kRegenerationNatives; }
