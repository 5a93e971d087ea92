// The mission natives on the world's map signs and the host's unit and building sound
// switches.
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

// A script may not grow a world's sign list without end; the signs are game state.
constexpr i32 kMaxWorldMapSigns = 4096;

u32 AddWorldMapSignBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CLevel* world = CallWorld(machine, args);
  // The limit is tested before the add, so a world with 4095 signs takes one more and one with
  // 4096 gets the error line. A null world passes this test.
  if (!CallHost(machine, args) || (world && world->signs.GetSize() >= kMaxWorldMapSigns)) {
    ReportScriptError(machine, "AddWorldMapSign", Arg(args, 0));
    return 0;
  }
  // A host without a world is no error here: the call ends quietly with no sign added.
  if (world)
    world->AddWorldMapSign(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                           IntArg(args, 5));
  return 0;
}

u32 RemoveWorldMapSignBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportScriptError(machine, "RemoveWorldMapSign", 0);
    return 0;
  }
  CLevel* world = CallWorld(machine, args);
  // Removal is charged a second time by the length of the list, so 300 signs cost a further 300.
  // The charge comes first: if it is refused, no sign is removed.
  if (world && ChargeNativeCall(machine, u64(world->signs.GetSize())))
    world->RemoveWorldMapSign(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
  return 0;
}

// Only the switch's own bit changes: 0 switches the sounds off.
template <const char* Name, u32 OffBit>
u32 SoundSwitchBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = CallHost(machine, args);
  const i32 on = IntArg(args, 1);
  if (!host) {
    ReportScriptErrorInt(machine, Name, 0, on);
    return 0;
  }
  // The stored bit means off, the reverse of the script's argument: 0 sets it, and anything else,
  // such as 1 or -1, clears it. A host with neither bit set therefore has both sounds on.
  host->interfaceSwitches = on == 0 ? host->interfaceSwitches | OffBit
                                    : host->interfaceSwitches & ~OffBit;
  return 0;
}

// The names are arrays because a string literal cannot be a template argument; the same array
// serves the table and the error line.
constexpr char kEnableBuildingSounds[] = "EnableBuildingSounds";
constexpr char kEnableUnitSounds[] = "EnableUnitSounds";

constexpr CNamedNative kMapSignNatives[] = {
    {2246, "RemoveWorldMapSign", &RemoveWorldMapSignBody},
    {2247, "AddWorldMapSign", &AddWorldMapSignBody},
    {2260, kEnableBuildingSounds, &SoundSwitchBody<kEnableBuildingSounds, kBuildingSoundsOff>},
    {2261, kEnableUnitSounds, &SoundSwitchBody<kEnableUnitSounds, kUnitSoundsOff>},
};

}  // namespace

// The span points to a constant table that lives as long as the program, so callers may keep it.
std::span<const CNamedNative> MapSignNatives() { return kMapSignNatives; }
