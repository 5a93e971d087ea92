/*
 * Gives scripts numbered natives that read and change the global player slots. Each body charges
 * the machine for the call first and answers 0 if that fails, then takes its words from the
 * argument span and checks slot, world and index numbers before using them. The bodies keep no
 * state of their own: they work on globalPlayers, the worlds table and the game session. One table
 * serves listing, installing and uninstalling, so an entry added there reaches all three.
 */
#include "app/player_slot_natives.h"

#include "app/game_session.h"
#include "app/game_start.h"
#include "app/script_name_args.h"
#include "app/world_tables.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "hud/game_interface.h"
#include "natives/native_calls.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "players/statistics_values.h"
#include "script/native_arguments.h"

namespace {

using Args = std::span<const u32>;

// The last slot is not one a campaign creates.
constexpr i32 kHighestCreatablePlayer = kPlayerSlotCount - 2;
// One past the highest creatable number: with sixteen slots a script creates players 0 to 14 but
// may give out colours 0 to 15.
constexpr i32 kHighestColour = kPlayerSlotCount - 1;

// Null stands for a number out of range as well as for an empty slot, so callers need a single
// test.
CGlobalPlayer* Slot(i32 number) {
  return number >= 0 && number < kPlayerSlotCount ? globalPlayers[number] : nullptr;
}

CGlobalPlayer* SlotArg(Args args) { return Slot(IntArg(args, 0)); }

// Relies on the table statistics being one unbroken run of values; a single counter placed between
// these two ends would be taken for a table.
bool IsTable(i32 value) {
  return value >= kStatisticBuildingsDestroyed && value <= kStatisticExperienceLosses;
}

// The three-word form reads counters only, the four-word form tables only.
u32 StatisticOf(const CPlayerRecord& record, i32 value, i32 index, bool table) {
  if (IsTable(value) != table) return 0;
  return GetStatisticValue(record, value, table ? index : 0);
}

// Searches by player number, since a record's place in the results is not its player's; the first
// match wins. The range test comes before the cast, which would turn -1 into a huge unsigned
// number. The pointer leads into the session's results and must not outlive them.
const CPlayerRecord* FirstResultOf(i32 player) {
  if (player < 0 || player >= kPlayerSlotCount) return nullptr;
  for (const CPlayerRecord& record : GameSession().lastMission.missionResults)
    if (record.playerNumber == u32(player)) return &record;
  return nullptr;
}

u32 CreatePlayerBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const i32 number = IntArg(args, 0);
  const i32 race = IntArg(args, 1);
  // A taken slot is left as it stands. The answer is 0 whether a player was made or not, so a
  // script cannot tell from it.
  if (number < 0 || number > kHighestCreatablePlayer || globalPlayers[number]) return 0;
  if (race < 0 || race >= GetRaceTableSize() || !GetRaceRecord(race)) return 0;
  const u32 kind = Arg(args, 2) != 0 ? kSlotKindComputer : 0;
  CreateGlobalPlayer(number, number, race, kind, 0, 0, CWideString());
  return 0;
}

u32 GetPlayerColorBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CGlobalPlayer* player = SlotArg(args);
  // 0 is also a valid colour, so the answer alone does not show that the slot is empty.
  return player ? u32(player->position) : 0;
}

u32 SetPlayerColorBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CGlobalPlayer* player = SlotArg(args);
  const i32 colour = IntArg(args, 1);
  if (player && colour >= 0 && colour <= kHighestColour) player->position = colour;
  return 0;
}

bool IsLoadedWorld(i32 world) { return world >= 0 && world < kWorldCount && worlds[world]; }

u32 CreatePlayerInterfaceBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CGlobalPlayer* player = SlotArg(args);
  i32 world = IntArg(args, 1);
  // Either fault moves the interface to world 0, but the player is replaced only when it is the
  // one missing: player 3 with unloaded world 2 gets world 0 as player 3, while an empty slot 5
  // with world 1 becomes slot 0's player in world 0.
  if (!player || !IsLoadedWorld(world)) {
    world = 0;
    if (!player) player = Slot(0);
  }
  // A reference to the session's own pointer, so the comparison below sees what the session holds
  // after the call.
  CGameInterface*& local = GameSession().localGameInterface;
  CGameInterface* created = CreateGameInterface(player, world, local);
  // Only the local interface is shown and kept; no one would hold another.
  if (created != local) delete created;
  return 0;
}

u32 SetPlayerScriptDataBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (CGlobalPlayer* player = SlotArg(args)) player->SetScriptData(IntArg(args, 1), IntArg(args, 2));
  return 0;
}

u32 GetPlayerScriptDataBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CGlobalPlayer* player = SlotArg(args);
  return player ? u32(player->GetScriptData(IntArg(args, 1))) : 0;
}

template <bool Table>
u32 GetPlayerStatisticBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CGlobalPlayer* player = SlotArg(args);
  const i32 world = IntArg(args, 1);
  if (!player || world < 0 || world >= kWorldCount) return 0;
  const CPlayer* part = player->GetWorldPlayer(world);
  return part ? StatisticOf(part->statistics, IntArg(args, 2), IntArg(args, 3), Table) : 0;
}

// Needs no live slot: the record comes from the stored results, so it can still be read when the
// player's slot is empty now.
template <bool Table>
u32 GetResultStatisticBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CPlayerRecord* record = FirstResultOf(IntArg(args, 0));
  return record ? StatisticOf(*record, IntArg(args, 1), IntArg(args, 2), Table) : 0;
}

u32 AddPlayerResearchBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CGlobalPlayer* player = SlotArg(args);
  CScriptName name;
  if (!player || !ReadScriptName(machine, Arg(args, 1), name)) return 0;
  const i32 research = GetResearchIndexByName(name);
  if (research >= 0) player->AddResearch(research);
  return 0;
}

// Two forms share one name and differ by number. The template argument must fit the form, because
// StatisticOf answers 0 when the statistic is of the other kind.
const CNamedNative kPlayerSlotNatives[] = {
    {2448, "AddPlayerResearch", &AddPlayerResearchBody},
    {2449, "GetResultStatistic", &GetResultStatisticBody<true>},
    {2450, "GetResultStatistic", &GetResultStatisticBody<false>},
    {2451, "GetPlayerStatistic", &GetPlayerStatisticBody<true>},
    {2452, "GetPlayerStatistic", &GetPlayerStatisticBody<false>},
    {2453, "SetPlayerScriptData", &SetPlayerScriptDataBody},
    {2454, "GetPlayerScriptData", &GetPlayerScriptDataBody},
    {2465, "SetPlayerColor", &SetPlayerColorBody},
    {2466, "GetPlayerColor", &GetPlayerColorBody},
    {2467, "CreatePlayer", &CreatePlayerBody},
    {2470, "CreatePlayerInterface", &CreatePlayerInterfaceBody},
};

}  // namespace

std::span<const CNamedNative> PlayerSlotNatives() { return kPlayerSlotNatives; }

bool InstallPlayerSlotNatives() { return InstallNamedNatives(kPlayerSlotNatives); }

void UninstallPlayerSlotNatives() { RestoreNamedStandIns(kPlayerSlotNatives); }
