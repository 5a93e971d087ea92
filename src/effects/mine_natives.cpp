// CreateMine for player scripts: the receiver must be a player, the name a mine record.
#include "effects/mine_natives.h"

#include <span>

#include "effects/mine.h"
#include "objects/object_owner.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

// Lets a player script lay a mine by record name. The body charges the script's budget, turns the
// handle and the name's address into a player and text, and passes them to CreateMine. The
// installer pair puts the body into the runtime and takes it out again.
constexpr i32 kCreateMineNative = 1242;
constexpr u64 kCreateMineWork = 16;
constexpr u32 kMaxRecordName = 256;

CObjectOwner* PlayerOfHandle(sandbox::Machine& machine, u32 handle) {
  void* entry = handle ? machine.Handles().Resolve(handle) : nullptr;
  // The handle may name any script object, so the dynamic cast answers null for one that is no
  // player.
  return entry ? dynamic_cast<CObjectOwner*>(static_cast<CSerializable*>(entry)) : nullptr;
}

u32 CreateMineBody(sandbox::Machine& machine, std::span<const u32> args) {
  if (!machine.ChargeBudget(kCreateMineWork)) return 0;
  CObjectOwner* player = PlayerOfHandle(machine, Arg(args, 0));
  const u32 nameAddress = Arg(args, 4);
  // Argument 0 is the player, 1 to 3 are x, y and level, and 4 is the name.
  if (!player || nameAddress == 0) return 0;
  char name[kMaxRecordName] = {};
  if (!machine.ReadText(nameAddress, name, sizeof(name))) return 0;
  const MineLaying laid = CreateMine(player, i32(Arg(args, 1)), i32(Arg(args, 2)),
                                     i32(Arg(args, 3)), name);
  // Only this outcome is reported to the script's author.
  if (laid == MineLaying::kBadRecord) {
    ReportScriptErrorString(machine, "CreateMine - bad mine ID", Arg(args, 0), name);
    return 0;
  }
  // A cell already taken also answers 1, though no new mine was laid.
  return laid == MineLaying::kOffMap ? 0 : 1;
}

bool InstallMineNatives() {
  return InstallNamedNative(kCreateMineNative, "CreateMine", &CreateMineBody);
}

void UninstallMineNatives() {
  const NativeBody bodies[] = {&CreateMineBody};
  RestoreStandIns(bodies);
}

}  // namespace

void RegisterMineNatives() { AddNativeInstaller({&InstallMineNatives, &UninstallMineNatives}); }
