// Bodies of the order natives: one per row of the command table, each installed on the
// three script classes that carry the row.
#include "natives/unit_command_natives.h"

#include <array>
#include <utility>

#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"

namespace {

using enum ArgumentPattern;

// Commands in numbering order, then the queue controls.
constexpr CCommandNative kCommandTable[] = {
    {"CommandStop", 5, kNone},
    {"CommandLand", 6, kNone},
    {"CommandMove", 7, kCell},
    {"CommandTurnByAngle", 8, kValue},
    {"CommandMoveToSpecialDestination", 9, kCell},
    {"CommandAttack", 10, kTarget},
    {"CommandAttackOnPoint", 11, kCell},
    {"CommandEscort", 12, kTarget},
    {"CommandHoldPosition", 13, kNone},
    {"CommandPatrol", 14, kCell},
    {"CommandRepair", 15, kTarget},
    {"CommandEnter", 21, kTarget},
    {"CommandSupplyAmmo", 22, kNone},
    {"CommandRecycleUnit", 23, kNone},
    {"CommandSiegeMode", 24, kValue},
    {"CommandMoveOnHuman", 25, kTarget},
    {"CommandExitCrew", 26, kNone},
    {"CommandExitSingleCrew", 27, kNone},
    {"CommandBuildTrench", 29, kTwoCells},
    {"CommandBuildFlatTerrain", 30, kTwoCells},
    {"CommandBuildWall", 31, kTwoCells},
    {"CommandBuildRoad", 32, kTwoCells},
    {"CommandBuildWideBridge", 33, kTwoCells},
    {"CommandBuildNarrowBridge", 34, kTwoCells},
    {"CommandMineTerrainClose", 35, kTwoCells},
    {"CommandMineTerrainMedium", 36, kTwoCells},
    {"CommandMineTerrainFar", 37, kTwoCells},
    {"CommandMineTerrainLine", 38, kTwoCells},
    {"CommandMoveToSupplyCenterForLoading", 39, kTarget},
    {"CommandMovingBuildingToSiegeMode", 40, kNone},
    {"CommandEnterCrewObject", 41, kTarget},
    {"CommandEnterSingleCrewObject", 42, kTarget},
    {"CommandMergeWithHumanSquad", 43, kTarget},
    {"CommandMergeSingleWithHumanSquad", 44, kTarget},
    {"CommandDivideHumanSquad", 46, kNone},
    {"CommandDivideSingleHumanSquad", 47, kNone},
    {"CommandDivideHumanFromHumanSquad", 48, kValue},
    {"CommandCrawl", 49, kNone},
    {"CommandExitPassengers", 50, kNone},
    {"CommandExitSinglePassengers", 51, kNone},
    {"CommandSetLights", 54, kValue},
    {"CommandSetAttackMode", 55, kValue},
    {"CommandSetMovementMode", 56, kValue},
    {"CommandDisposePlatoon", 57, kNone},
    {"CommandRotatePlatoonLeft", 60, kNone},
    {"CommandRotatePlatoonRight", 61, kNone},
    {"CommandUserNoParam0", 62, kNone},
    {"CommandUserNoParam1", 63, kNone},
    {"CommandUserNoParam2", 64, kNone},
    {"CommandUserNoParam3", 65, kNone},
    {"CommandUserNoParam4", 66, kNone},
    {"CommandUserNoParam5", 67, kNone},
    {"CommandUserNoParam6", 68, kNone},
    {"CommandUserNoParam7", 69, kNone},
    {"CommandUserNoParam8", 70, kNone},
    {"CommandUserNoParam9", 71, kNone},
    {"CommandUserObject0", 82, kTarget},
    {"CommandUserObject1", 83, kTarget},
    {"CommandUserObject2", 84, kTarget},
    {"CommandUserObject3", 85, kTarget},
    {"CommandUserObject4", 86, kTarget},
    {"CommandUserObject5", 87, kTarget},
    {"CommandUserObject6", 88, kTarget},
    {"CommandUserObject7", 89, kTarget},
    {"CommandUserObject8", 90, kTarget},
    {"CommandUserObject9", 91, kTarget},
    {"CommandUserPoint0", 92, kCell},
    {"CommandUserPoint1", 93, kCell},
    {"CommandUserPoint2", 94, kCell},
    {"CommandUserPoint3", 95, kCell},
    {"CommandUserPoint4", 96, kCell},
    {"CommandUserPoint5", 97, kCell},
    {"CommandUserPoint6", 98, kCell},
    {"CommandUserPoint7", 99, kCell},
    {"CommandUserPoint8", 100, kCell},
    {"CommandUserPoint9", 101, kCell},
    {"CommandUserLine0", 102, kTwoCells},
    {"CommandUserLine1", 103, kTwoCells},
    {"CommandUserLine2", 104, kTwoCells},
    {"CommandUserLine3", 105, kTwoCells},
    {"CommandUserLine4", 106, kTwoCells},
    {"CommandUserLine5", 107, kTwoCells},
    {"CommandUserLine6", 108, kTwoCells},
    {"CommandUserLine7", 109, kTwoCells},
    {"CommandUserLine8", 110, kTwoCells},
    {"CommandUserLine9", 111, kTwoCells},
    {"CommandUserDoubleLine0", 112, kTwoCells},
    {"CommandUserDoubleLine1", 113, kTwoCells},
    {"CommandUserDoubleLine2", 114, kTwoCells},
    {"CommandUserDoubleLine3", 115, kTwoCells},
    {"CommandUserDoubleLine4", 116, kTwoCells},
    {"CommandUserDoubleLine5", 117, kTwoCells},
    {"CommandUserDoubleLine6", 118, kTwoCells},
    {"CommandUserDoubleLine7", 119, kTwoCells},
    {"CommandUserDoubleLine8", 120, kTwoCells},
    {"CommandUserDoubleLine9", 121, kTwoCells},
    {"CommandUserArea0", 122, kTwoCells},
    {"CommandUserArea1", 123, kTwoCells},
    {"CommandUserArea2", 124, kTwoCells},
    {"CommandUserArea3", 125, kTwoCells},
    {"CommandUserArea4", 126, kTwoCells},
    {"CommandUserArea5", 127, kTwoCells},
    {"CommandUserArea6", 128, kTwoCells},
    {"CommandUserArea7", 129, kTwoCells},
    {"CommandUserArea8", 130, kTwoCells},
    {"CommandUserArea9", 131, kTwoCells},
    {"CommandBuildingTurnOnOff", 259, kValue},
    {"CommandSoldBuilding", 261, kNone},
    {"CommandBuildingBombingAttack", 257, kCell},
    {"CommandBuildingSpyFlight", 258, kCell},
    {"CommandBuildingAutodestruction", 260, kNone},
    {"CommandBuildingToMobileMode", 262, kNone},
    {"CommandBuildingSetGateMode", 263, kValue},
    {"ExecuteRecord", 252, kNone},
    {"RepeatRecordExecution", 255, kNone},
    {"EndQuickRecord", 254, kNone},
    {"BeginQuickRecord", 253, kNone},
    {"EndRecord", 251, kNone},
    {"BeginRecord", 250, kNone},
};
// 113 commands and 6 queue controls make 119 rows. A row's position, not its command id, fixes its
// native index: the ids near the end run 259, 261, 257, so sorting the table by id would bind
// bodies to the wrong slots.
static_assert(std::size(kCommandTable) == kCommandNativeCount + kRecordNativeCount);

// Both index arrays are subscripted by the CommandClass value, so their order must follow that
// enum. Commands count down from the first array and controls count up from the second: on
// UnitHandle the commands fill 2608 down to 2496 and the controls 2618 up to 2623.
constexpr i32 kLastCommandIndex[] = {2608, 2752, 463};
constexpr i32 kFirstRecordIndex[] = {2618, 2761, 468};
constexpr CommandClass kClasses[] = {CommandClass::kUnitHandle, CommandClass::kUnitCommandScript,
                                     CommandClass::kPlatoonScript};

// Only the low 8 bits of a script value reach the order, without a range check.
void FillOrder(COrder& order, ArgumentPattern pattern, std::span<const u32> args,
               CGeneric* target) {
  // Argument 0 is the handle of the object that gets the order, so the operands start at argument
  // 1. Each number is cut by the u8 cast: 300 arrives as 44 and -1 as 255.
  switch (pattern) {
    case kNone:
      return;
    case kValue:
      order.firstPoint[0] = u8(Arg(args, 1));
      return;
    case kTwoCells:
      // The second cell comes from arguments 4 to 6; the fall-through then fills the first from
      // arguments 1 to 3. Arguments (handle, 10, 20, 0, 14, 20, 0) give firstPoint {10, 20, 0} and
      // secondPoint {14, 20, 0}. Without the fall-through the first cell would stay unset.
      for (std::size_t i = 0; i < 3; ++i) order.secondPoint[i] = u8(Arg(args, 4 + i));
      [[fallthrough]];
    case kCell:
      for (std::size_t i = 0; i < 3; ++i) order.firstPoint[i] = u8(Arg(args, 1 + i));
      return;
    case kTarget:
      order.SetTarget(target);
      return;
  }
}

// The order is the native's only for the call; what the object keeps it keeps by its own
// references.
u32 RunCommandNative(sandbox::Machine& machine, const CCommandNative& row,
                     std::span<const u32> args) {
  // The charge comes before any lookup or allocation; when it is refused the native ends without
  // an order and without an error line.
  if (!ChargeNativeCall(machine)) return 0;
  COwnedObject* object = AsOwned(ResolveObject(machine, Arg(args, 0)));
  // The order is created only once the object is known, so the error path has nothing to release.
  // A handle that resolves to nothing and an object that is not an owned one both leave the order
  // null and share the one test below.
  COrder* order = object ? new COrder(row.command) : nullptr;
  if (!order) {
    ReportNativeError(machine, row.name, row.pattern, args);
    return 0;
  }
  // Only kTarget rows hold a handle in argument 1. In the other patterns that slot is a
  // coordinate, a plain value or unused, and resolving it could pick up an unrelated object.
  CGeneric* target = row.pattern == kTarget ? ResolveObject(machine, Arg(args, 1)) : nullptr;
  FillOrder(*order, row.pattern, args, target);
  object->ReceiveOrder(order, 0);
  // Drops the native's own reference. This has to stay after ReceiveOrder, because the pointer may
  // be dead once it is released.
  order->Release();
  // The answer is 0 on success as on failure, so a script cannot learn from the result whether the
  // order was given.
  return 0;
}

// A native body receives only the machine and the arguments, with nothing to say which row was
// called. Making the row a template argument gives each row a function of its own that knows its
// place in the table.
template <std::size_t Row>
u32 CommandNativeBody(sandbox::Machine& machine, std::span<const u32> args) {
  return RunCommandNative(machine, kCommandTable[Row], args);
}

// Expands the positions 0 to 118 into one instantiation each, so kBodies[i] runs kCommandTable[i].
// A row added to the table gets its body here without further edits.
constexpr auto kBodies = []<std::size_t... Row>(std::index_sequence<Row...>) {
  return std::array<NativeBody, sizeof...(Row)>{&CommandNativeBody<Row>...};
}(std::make_index_sequence<std::size(kCommandTable)>{});

// Every row on every class: the index, the committed name and the row's body.
std::array<CNamedNative, 3 * std::size(kCommandTable)> NamedCommandNatives() {
  // Sized for 3 classes times 119 rows, 357 entries. The loops below write 113 + 6 entries per
  // class, which fills the array exactly and leaves no default entry for the installer.
  std::array<CNamedNative, 3 * std::size(kCommandTable)> natives{};
  std::size_t n = 0;
  for (CommandClass owner : kClasses) {
    for (i32 k = 0; k < kCommandNativeCount; ++k) {
      natives[n++] = {CommandNativeIndex(owner, k), kCommandTable[k].name, kBodies[std::size_t(k)]};
    }
    for (i32 j = 0; j < kRecordNativeCount; ++j) {
      // The controls follow the commands in the table, so control j is row 113 + j. For j = 0 that
      // is row 113, ExecuteRecord, which lands on 2618, 2761 and 468.
      const std::size_t row = std::size_t(kCommandNativeCount + j);
      natives[n++] = {RecordNativeIndex(owner, j), kCommandTable[row].name, kBodies[row]};
    }
  }
  return natives;
}

}  // namespace

// Both spans view the static table, so callers may keep them; together they cover it without
// overlap.
std::span<const CCommandNative> CommandNatives() {
  return std::span(kCommandTable).first(kCommandNativeCount);
}

std::span<const CCommandNative> RecordNatives() {
  return std::span(kCommandTable).subspan(kCommandNativeCount);
}

// Counts down: k = 2 (CommandMove) is 2606 on UnitHandle, 2750 on UnitCommandScript and 461 on
// PlatoonScript. k is not range-checked; a value of 113 or more would name a slot outside the
// command block.
i32 CommandNativeIndex(CommandClass owner, i32 k) { return kLastCommandIndex[u8(owner)] - k; }

// Counts up, unlike the commands: j = 5 (BeginRecord) is 2623 on UnitHandle. j must stay below 6.
i32 RecordNativeIndex(CommandClass owner, i32 j) { return kFirstRecordIndex[u8(owner)] + j; }

// Installing and uninstalling each build the list anew from the same constants, so both address
// the same slots and no state has to be kept between them.
bool InstallUnitCommandNatives() { return InstallNamedNatives(NamedCommandNatives()); }

void UninstallUnitCommandNatives() { RestoreNamedStandIns(NamedCommandNatives()); }
