// The mission natives on the objects and blocks around a cell of the host's world: kill,
// clear, damage, show and hide. The checks keep their order: host, player mask, cell in the
// world, layer, then the percentage.
#include <algorithm>

#include "gamedata/level.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "players/area_operations.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"

namespace {

using Args = std::span<const u32>;

constexpr i32 kHighestPlayerMask = 0xFFFF;
constexpr i32 kBlocksPerMapSide = 64;

// The area's words after the host: mask, x, y, layer, range and a last value.
struct CAreaCall {
  CLevel* world = nullptr;
  u32 mask = 0;
  i32 x = 0, y = 0, layer = 0, range = 0, last = 0;
};

CAreaCall AreaCallOf(sandbox::Machine& machine, Args args) {
  return {CallWorld(machine, args), Arg(args, 1), IntArg(args, 2), IntArg(args, 3),
          IntArg(args, 4), IntArg(args, 5), IntArg(args, 6)};
}

// False after the line with the printed count of ints.
bool AreaChecks(sandbox::Machine& machine, Args args, const char* name, std::size_t printed,
                const CAreaCall& call) {
  const bool passed = CallHost(machine, args) && IntArg(args, 1) >= 0 &&
                      IntArg(args, 1) <= kHighestPlayerMask && call.world &&
                      call.world->ContainsCell(call.x, call.y) && IsScriptLayer(call.layer);
  if (!passed) ReportIntArgs(machine, name, Arg(args, 0), args, printed);
  return passed;
}

// What a walk over the blocks of the range costs at most, for the walks that answer nothing.
u64 BlockWork(i32 range) {
  const i64 side = std::min<i64>(2 * ((i64(std::max(range, 0)) + 3) / 4) + 1, kBlocksPerMapSide);
  return u64(side * side);
}

using ObjectWalk = u32 (*)(CLevel*, u32, i32, i32, i32, i32);

template <const char* Name, ObjectWalk Walk>
u32 ObjectAreaBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CAreaCall call = AreaCallOf(machine, args);
  if (!AreaChecks(machine, args, Name, 5, call)) return 0;
  ChargeNativeCall(machine, Walk(call.world, call.mask, call.x, call.y, call.layer, call.range));
  return 0;
}

constexpr char kKillArea[] = "KillArea";
constexpr char kKillAreaEx[] = "KillAreaEx";
constexpr char kClearArea[] = "ClearArea";
constexpr char kClearAreaEx[] = "ClearAreaEx";

u32 DamageAreaBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CAreaCall call = AreaCallOf(machine, args);
  if (!AreaChecks(machine, args, "DamageArea", 6, call)) return 0;
  if (call.last < 0 || call.last > 100) {
    ReportIntArgs(machine, "DamageArea", Arg(args, 0), args, 6);
    return 0;
  }
  ChargeNativeCall(machine, DamageObjectsInArea(call.world, call.mask, call.x, call.y, call.layer,
                                                call.range, call.last));
  return 0;
}

template <bool WithMode>
u32 ShowAreaBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CAreaCall call = AreaCallOf(machine, args);
  if (!AreaChecks(machine, args, "ShowArea", 5, call) ||
      !ChargeNativeCall(machine, BlockWork(call.range)))
    return 0;
  ShowAreaToPlayers(call.world, call.mask, call.x, call.y, call.layer, call.range,
                    WithMode ? call.last : 0);
  return 0;
}

u32 HideAreaBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CAreaCall call = AreaCallOf(machine, args);
  if (!AreaChecks(machine, args, "HideArea", 5, call) ||
      !ChargeNativeCall(machine, BlockWork(call.range)))
    return 0;
  HideAreaFromPlayers(call.world, call.mask, call.x, call.y, call.layer, call.range);
  return 0;
}

constexpr CNamedNative kAreaNatives[] = {
    {2292, "HideArea", &HideAreaBody},
    {2293, "ShowArea", &ShowAreaBody<true>},
    {2294, "ShowArea", &ShowAreaBody<false>},
    {2295, "DamageArea", &DamageAreaBody},
    {2296, kClearAreaEx, &ObjectAreaBody<kClearAreaEx, &ClearObjectsInAreaEx>},
    {2297, kClearArea, &ObjectAreaBody<kClearArea, &ClearObjectsInArea>},
    {2298, kKillAreaEx, &ObjectAreaBody<kKillAreaEx, &KillObjectsInAreaEx>},
    {2299, kKillArea, &ObjectAreaBody<kKillArea, &KillObjectsInArea>},
};

}  // namespace

std::span<const CNamedNative> AreaNatives() { return kAreaNatives; }
