// Indices out of range are ignored on store and read as 0 or null; the slot bounds them.
// A unit read back is handed out as a plain handle: the script takes no reference on it.
#include "natives/player/player_script_data_natives.h"

#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace player_script_data {

using enum PlayerLine;

// Keeps numbers and units for scripts under an index, per global player. Each native resolves the
// player with CalledPlayer and goes through SlotOf to the slot, so values stored through one
// world's player can be read through another that shares the slot. The natives pass the index on
// unchecked and rely on the slot for its range. This one name serves the reading and both storing
// forms, in the table and in error lines.
constexpr char kGetScriptUnit[] = "GetScriptUnit";

// Folds two cases into one null: no player, which CalledPlayer has reported, and a player without
// a global player, which passes silently.
CGlobalPlayer* SlotOf(CPlayer* player) { return player ? player->globalPlayer : nullptr; }

u32 SetScriptData(sandbox::Machine& machine, PlayerArgs args) {
  if (CGlobalPlayer* slot = SlotOf(CalledPlayer(machine, args, "SetScriptData", kInt2)))
    slot->SetScriptData(IntArg(args, 1), IntArg(args, 2));
  return 0;
}

u32 GetScriptData(sandbox::Machine& machine, PlayerArgs args) {
  CGlobalPlayer* slot = SlotOf(CalledPlayer(machine, args, "GetScriptData", kInt));
  return slot ? u32(slot->GetScriptData(IntArg(args, 1))) : 0;
}

// The two forms differ in word 3: it is read only when WithKeep is true, and otherwise keep is 0.
template <bool WithKeep>
u32 StoreScriptUnit(sandbox::Machine& machine, PlayerArgs args) {
  if (CGlobalPlayer* slot = SlotOf(CalledPlayer(machine, args, kGetScriptUnit, kInt))) {
    const i32 keep = WithKeep ? IntArg(args, 3) : 0;
    // The handle is not checked here, so one that resolves to nothing reaches the slot as a null
    // unit.
    slot->SetScriptUnit(IntArg(args, 1), ResolveObject(machine, Arg(args, 2)), keep);
  }
  return 0;
}

u32 ReadScriptUnit(sandbox::Machine& machine, PlayerArgs args) {
  CGlobalPlayer* slot = SlotOf(CalledPlayer(machine, args, kGetScriptUnit, kInt));
  CGeneric* unit = slot ? slot->GetScriptUnit(IntArg(args, 1)) : nullptr;
  // An empty place gives the script handle 0, and no handle is requested for a null unit.
  return unit ? ScriptObjectHandle(machine, unit) : 0;
}

// Three rows carry the same name and are told apart by number: 1345 reads, 1346 stores with word
// 3, 1347 stores without it.
constexpr CNamedNative kScriptDataNatives[] = {
    {1345, kGetScriptUnit, &ReadScriptUnit},
    {1346, kGetScriptUnit, &StoreScriptUnit<true>},
    {1347, kGetScriptUnit, &StoreScriptUnit<false>},
    {1348, "GetScriptData", &GetScriptData},
    {1349, "SetScriptData", &SetScriptData},
};

}  // namespace player_script_data

bool InstallPlayerScriptDataNatives() {
  return InstallNamedNatives(player_script_data::kScriptDataNatives);
}

void UninstallPlayerScriptDataNatives() {
  RestoreNamedStandIns(player_script_data::kScriptDataNatives);
}
