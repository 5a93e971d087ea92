// Groups and selection act only for the local user's player and reach the interface through
// the scriptInterface slot; for any other player they do nothing and print nothing.
#include "natives/player/player_interface_natives.h"

#include <algorithm>

#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "natives/script_interface.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"


namespace player_interface {

using enum PlayerLine;

// Serves scripts that put units into groups, change the selection, capture a production point, or
// read and set recycling percentages and the build radius. The group and selection natives resolve
// the player, leave early unless it is the local one, and pass the objects on to scriptInterface.
// LocalWithOwned holds the checks that AddUnitToGroup and SelectUnit share. The remaining natives
// work on the player object directly, whether or not it is local.
constexpr i32 kLowestPercent = 0;
constexpr i32 kHighestPercent = 100;

// Both ends belong to the span, so low equal to high holds exactly one cell.
struct CCellSpan {
  i32 low = 0;
  i32 high = 0;
  bool Holds(i32 value) const { return low <= value && value <= high; }
};

// Sorting the ends lets a script name any two opposite corners: 9 and 4 give the span 4 to 9.
CCellSpan SpanOf(i32 a, i32 b) { return {std::min(a, b), std::max(a, b)}; }

u32 AddUnitsToGroup(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "AddUnitsToGroup", kNone);
  // The call is already charged here, so it costs the script a unit even for a player that is not
  // local.
  if (!player || !player->IsLocal()) return 0;
  // Words 1 and 2 are one corner, words 3 and 4 the opposite one, so the x values are words 1 and
  // 3.
  const CCellSpan xs = SpanOf(IntArg(args, 1), IntArg(args, 3));
  const CCellSpan ys = SpanOf(IntArg(args, 2), IntArg(args, 4));
  const i32 layer = IntArg(args, 5);
  const i32 group = IntArg(args, 6);
  WalkPlayerList(machine, player->units, [&](CGeneric& unit) {
    const CMapPos& at = unit.position;
    if (unit.IsActive() && xs.Holds(at.CellX()) && ys.Holds(at.CellY()) && at.Layer() == layer)
      scriptInterface->AddObjectToGroup(*player, &unit, group);
    // False means go on; true would end the walk at the first unit.
    return false;
  });
  return 0;
}

// The local user's player and the owned object of word 1. A null player or, for the local
// user's player, an object that is not owned prints the line; any other player is passed
// over quietly.
CPlayer* LocalWithOwned(sandbox::Machine& machine, PlayerArgs args, const char* name,
                        bool objectRequired, CGeneric*& object) {
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  // Tested before the object is resolved, so a bad object passed for another player stays silent.
  if (player && !player->IsLocal()) return nullptr;
  CGeneric* resolved = ResolveObject(machine, Arg(args, 1));
  object = AsOwned(resolved);
  // A handle that resolves to nothing is an error only if the caller needs an object; one that
  // resolves to something not owned is an error in both cases. SelectUnit can therefore receive a
  // player together with a null object.
  const bool badObject = !object && (resolved != nullptr || objectRequired);
  if (!player || badObject) {
    ReportPlayerLine(machine, name, kHex, args);
    return nullptr;
  }
  return player;
}

u32 AddUnitToGroup(sandbox::Machine& machine, PlayerArgs args) {
  CGeneric* object = nullptr;
  // An object is required here, so a non-null player guarantees a non-null object.
  if (CPlayer* player = LocalWithOwned(machine, args, "AddUnitToGroup", true, object))
    scriptInterface->AddObjectToGroup(*player, object, IntArg(args, 2));
  return 0;
}

u32 SelectUnit(sandbox::Machine& machine, PlayerArgs args) {
  CGeneric* object = nullptr;
  CPlayer* player = LocalWithOwned(machine, args, "SelectUnit", false, object);
  if (!player) return 0;
  // Word 2 asks to extend the selection, but only if there is an object to add. A null object goes
  // to SelectSingle whatever the flag says.
  if (object && IntArg(args, 2) != 0)
    scriptInterface->AddToSelection(*player, object);
  else
    scriptInterface->SelectSingle(*player, object);
  return 0;
}

u32 CaptureProductionPoint(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, "CaptureProductionPoint", kInt))
    player->CaptureProductionPoint(IntArg(args, 1));
  return 0;
}

// Out-of-range values are pulled to the nearest end and not refused: 150 is stored as 100 and -5
// as 0.
template <const char* Name, i32 CPlayer::*Percent>
u32 SetRecyclePercent(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, Name, kInt))
    player->*Percent = std::clamp(IntArg(args, 1), kLowestPercent, kHighestPercent);
  return 0;
}

template <const char* Name, i32 CPlayer::*Percent>
u32 GetRecyclePercent(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kNone);
  return player ? u32(player->*Percent) : 0;
}
constexpr char kSetUnits[] = "SetUnitsRecyclePercent";
constexpr char kGetUnits[] = "GetUnitsRecyclePercent";
constexpr char kSetBuildings[] = "SetBuildingsRecyclePercent";
constexpr char kGetBuildings[] = "GetBuildingsRecyclePercent";
constexpr auto kUnitsPercent = &CPlayer::unitsRecyclePercent;
constexpr auto kBuildingsPercent = &CPlayer::buildingsRecyclePercent;

u32 SetBuildRadius(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  // A negative radius is ignored and the old one stays; zero is accepted.
  if (player && IntArg(args, 1) >= 0) player->buildRadius = IntArg(args, 1);
  return 0;
}

// Gives 0 for a null player, the same answer as for a radius of zero, and prints nothing.
u32 GetBuildRadius(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  return player ? u32(player->buildRadius) : 0;
}

// The name arrays appear twice in a row, once for registration and once for the error line, and
// the percentage must belong to the same pair.
constexpr CNamedNative kInterfaceNatives[] = {
    {1184, kGetBuildings, &GetRecyclePercent<kGetBuildings, kBuildingsPercent>},
    {1185, kSetBuildings, &SetRecyclePercent<kSetBuildings, kBuildingsPercent>},
    {1186, kGetUnits, &GetRecyclePercent<kGetUnits, kUnitsPercent>},
    {1187, kSetUnits, &SetRecyclePercent<kSetUnits, kUnitsPercent>},
    {1188, "CaptureProductionPoint", &CaptureProductionPoint},
    {1194, "SelectUnit", &SelectUnit},
    {1195, "AddUnitToGroup", &AddUnitToGroup},
    {1196, "AddUnitsToGroup", &AddUnitsToGroup},
    {1235, "GetBuildRadius", &GetBuildRadius},
    {1236, "SetBuildRadius", &SetBuildRadius},
};

}  // namespace player_interface

bool InstallPlayerInterfaceNatives() {
  return InstallNamedNatives(player_interface::kInterfaceNatives);
}

void UninstallPlayerInterfaceNatives() {
  RestoreNamedStandIns(player_interface::kInterfaceNatives);
}
