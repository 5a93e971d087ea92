// Records and research are named by their names in the parameter database, looked up per
// call. A list keeps one record a group: a second of the same group changes nothing, and so
// does a group the player's technology does not offer.
#include "natives/player/production_natives.h"

#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "natives/text/text_format.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "script/script_error_report.h"

namespace production {

using enum PlayerLine;

// Carries out the script calls that edit a player's production lists, its research, its command
// switches and its building requirement. Calls that name something go through ReadNamedCall, which
// pays for the call, resolves the player and copies the name; production calls then turn the name
// into a record through RecordOfClass before a CPlayer method changes the list. Research is kept
// in the player's slot, so those bodies also need a slot, and a computer player's catalog is told
// after a change. The table at the end binds the native numbers to the bodies and serves both
// installing and removing.
constexpr i32 kAppend = -1;

// The name of word 1, and the player; a null player prints the line with the name.
struct CNamedCall {
  CPlayer* player = nullptr;
  char name[kTextKeyBytes] = {};
  bool hasName = false;
  // False leaves the player null as well, so a caller that tests the player also stops on an
  // unpaid call.
  bool charged = false;

  // Null, not an empty string, when no name was read. The pointer leads into this struct, so it
  // must not outlive the call.
  const char* Name() const { return hasName ? name : nullptr; }
};

// Charges before it touches script memory; an unpaid call comes back with no player, no name and
// no printed line.
CNamedCall ReadNamedCall(sandbox::Machine& machine, PlayerArgs args, const char* native) {
  CNamedCall call;
  call.charged = ChargeNativeCall(machine);
  if (!call.charged) return call;
  call.player = ResolvePlayer(machine, Arg(args, 0));
  // Read even when the player is null, because the line for a null player prints the name. A
  // missing name prints nothing here; each caller decides what it means.
  call.hasName = ReadTextKey(machine, Arg(args, 1), call.name);
  if (!call.player) ReportScriptErrorString(machine, native, Arg(args, 0), call.Name());
  return call;
}

// The record the call names when it is of the class; -1 after the bad-ID line.
i32 RecordOfClass(sandbox::Machine& machine, PlayerArgs args, const CNamedCall& call,
                  const char* badId, u32 classPath) {
  // A missing name and an unknown one both become -1 and end in the same bad-ID line.
  const i32 record = call.hasName ? GetRecordIdByName(call.name) : -1;
  const CRecordEntry* entry = record != -1 ? GetRecordEntry(record) : nullptr;
  // Class path 0 accepts a record of whatever class, as the removals do; the class value is then
  // not read.
  if (entry && (classPath == 0 || IsOfClass(entry->GetValue(kValueClassId), classPath)))
    return record;
  ReportScriptErrorString(machine, badId, Arg(args, 0), call.Name());
  return -1;
}

using ListAdd = i32 (CPlayer::*)(i32, i32);
using ListRemove = i32 (CPlayer::*)(i32);

// One body serves both lists and both forms of the call: the template arguments choose the printed
// names, the class a record must have, the list method and whether word 2 is a position.
template <const char* Name, const char* BadId, u32 ClassPath, ListAdd Add, bool AtPosition>
u32 AddProduction(sandbox::Machine& machine, PlayerArgs args) {
  CNamedCall call = ReadNamedCall(machine, args, Name);
  if (!call.player) return 0;
  const i32 record = RecordOfClass(machine, args, call, BadId, ClassPath);
  // The position goes on as the script gave it, so the positioned form called with -1 makes the
  // same list call as the form without a position.
  if (record != -1) (call.player->*Add)(record, AtPosition ? IntArg(args, 2) : kAppend);
  return 0;
}

// Shares the name lookup with AddProduction but takes no position.
template <const char* Name, const char* BadId, ListRemove Remove>
u32 RemoveProduction(sandbox::Machine& machine, PlayerArgs args) {
  CNamedCall call = ReadNamedCall(machine, args, Name);
  if (!call.player) return 0;
  // Class path 0: a known record of another class passes here and is left to the list method, with
  // no bad-ID line.
  const i32 record = RecordOfClass(machine, args, call, BadId, 0);
  if (record != -1) (call.player->*Remove)(record);
  return 0;
}

// Takes no name, so it needs neither ReadNamedCall nor a record lookup.
template <const char* Name, void (CPlayer::*Empty)()>
u32 RemoveAllProduction(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, Name, kNone)) (player->*Empty)();
  return 0;
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char kAddUnit[] = "AddProductionUnit";
constexpr char kAddUnitBad[] = "AddProductionUnit - bad ID";
constexpr char kRemoveUnit[] = "RemoveProductionUnit";
constexpr char kRemoveUnitBad[] = "RemoveProductionUnit - bad ID";
constexpr char kRemoveAllUnits[] = "RemoveAllProductionUnits";
constexpr char kAddBuilding[] = "AddProductionBuilding";
constexpr char kAddBuildingBad[] = "AddProductionBuilding - bad ID";
constexpr char kRemoveBuilding[] = "RemoveProductionBuilding";
constexpr char kRemoveBuildingBad[] = "RemoveProductionBuilding - bad ID";
constexpr char kRemoveAllBuildings[] = "RemoveAllProductionBuildings";

// True is the form with a position (1230), false the one that appends (1231).
template <bool AtPosition>
constexpr auto kAddUnitBody = &AddProduction<kAddUnit, kAddUnitBad, kClassUnit,
                                             &CPlayer::AddProductionUnit, AtPosition>;
// The building counterpart: true for 1226, false for 1227.
template <bool AtPosition>
constexpr auto kAddBuildingBody = &AddProduction<kAddBuilding, kAddBuildingBad, kClassBuilding,
                                                 &CPlayer::AddProductionBuilding, AtPosition>;

// Validates the name and keeps nothing: the player has no count limit per record.
u32 SetObjectCountLimit(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  char name[kTextKeyBytes] = {};
  // The name is word 2 here, not word 1, so ReadNamedCall does not fit.
  const bool hasName = ReadTextKey(machine, Arg(args, 2), name);
  // A null player and a missing name share one line; a name the database does not know gets the
  // bad-ID line.
  if (!player || !hasName)
    ReportScriptError(machine, "SetObjectCountLimit", Arg(args, 0));
  else if (GetRecordIdByName(name) == -1)
    ReportScriptError(machine, "SetObjectCountLimit - bad ID", Arg(args, 0));
  return 0;
}

// Call it after the technology has changed, so that the catalog does not go on with research
// values from before. Slots of other players, and computer slots without a catalog, are left
// alone.
void RefreshComputerCatalog(CGlobalPlayer& slot) {
  if (slot.IsComputer() && slot.GetCatalog()) slot.GetCatalog()->InvalidateResearchValues();
}

u32 AddResearch(sandbox::Machine& machine, PlayerArgs args) {
  CNamedCall call = ReadNamedCall(machine, args, "AddResearch");
  CGlobalPlayer* slot = call.player ? call.player->globalPlayer : nullptr;
  // No slot, no name and an unknown name all give a negative index and end the call quietly; of
  // the failures after the charge, a null player alone prints a line.
  const i32 research = slot && call.hasName ? GetResearchIndexByName(call.name) : -1;
  if (research < 0) return 0;
  slot->AddResearch(research);
  RefreshComputerCatalog(*slot);
  return 0;
}

// Hands the name itself to the player instead of an index. A null player or a missing name answers
// 0, the same as research not invented.
u32 IsResearchInvented(sandbox::Machine& machine, PlayerArgs args) {
  CNamedCall call = ReadNamedCall(machine, args, "IsResearchInvented");
  return call.player && call.hasName ? u32(call.player->IsResearchInvented(call.name)) : 0;
}

u32 CopyResearch(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayerQuietly(machine, args);
  // The second player is resolved when the first one exists, and both need a slot for the copy.
  CPlayer* other = player ? ResolvePlayer(machine, Arg(args, 1)) : nullptr;
  if (!other || !player->globalPlayer || !other->globalPlayer) return 0;
  // Word 0 receives and word 1 gives, so the receiver's catalog is the one to refresh.
  player->globalPlayer->CopyTechnologyFrom(other->globalPlayer);
  RefreshComputerCatalog(*player->globalPlayer);
  return 0;
}

u32 EnableCommand(sandbox::Machine& machine, PlayerArgs args) {
  // Word 2 becomes a plain yes or no: 5 enables just as 1 does.
  if (CPlayer* player = CalledPlayer(machine, args, "EnableCommand", kInt2))
    player->EnableCommand(IntArg(args, 1), IntArg(args, 2) != 0);
  return 0;
}

u32 IsCommandEnabled(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "IsCommandEnabled", kInt);
  return player ? u32(player->IsCommandEnabled(IntArg(args, 1)) != 0) : 0;
}

// Asks its own player method instead of negating IsCommandEnabled. A call without a player answers
// 0 to both questions.
u32 IsCommandDisabled(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "IsCommandDisabled", kInt);
  return player ? u32(player->IsCommandDisabled(IntArg(args, 1)) != 0) : 0;
}

constexpr char kRequiresBuildings[] = "SetRequiresBuildingsForProduction";

// Stores the word unchanged, so a script that sets 5 reads 5 back.
u32 SetRequiresBuildings(sandbox::Machine& machine, PlayerArgs args) {
  if (CPlayer* player = CalledPlayer(machine, args, kRequiresBuildings, kInt))
    player->requiresBuildings = Arg(args, 1);
  return 0;
}

u32 GetRequiresBuildings(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, kRequiresBuildings, kNone);
  return player ? player->requiresBuildings : 0;
}

// A name may stand in two rows, as a getter and setter or as two forms of one call; the number
// tells them apart.
constexpr CNamedNative kProductionNatives[] = {
    {1180, kRequiresBuildings, &GetRequiresBuildings},
    {1181, kRequiresBuildings, &SetRequiresBuildings},
    {1223, "SetObjectCountLimit", &SetObjectCountLimit},
    {1224, kRemoveAllBuildings,
     &RemoveAllProduction<kRemoveAllBuildings, &CPlayer::RemoveAllProductionBuildings>},
    {1225, kRemoveBuilding,
     &RemoveProduction<kRemoveBuilding, kRemoveBuildingBad, &CPlayer::RemoveProductionBuilding>},
    {1226, kAddBuilding, kAddBuildingBody<true>},
    {1227, kAddBuilding, kAddBuildingBody<false>},
    {1228, kRemoveAllUnits,
     &RemoveAllProduction<kRemoveAllUnits, &CPlayer::RemoveAllProductionUnits>},
    {1229, kRemoveUnit,
     &RemoveProduction<kRemoveUnit, kRemoveUnitBad, &CPlayer::RemoveProductionUnit>},
    {1230, kAddUnit, kAddUnitBody<true>},
    {1231, kAddUnit, kAddUnitBody<false>},
    {1258, "CopyResearch", &CopyResearch},
    {1281, "IsCommandDisabled", &IsCommandDisabled},
    {1282, "IsCommandEnabled", &IsCommandEnabled},
    {1283, "EnableCommand", &EnableCommand},
    {1284, "IsResearchInvented", &IsResearchInvented},
    {1285, "AddResearch", &AddResearch},
};

}  // namespace production

bool InstallProductionNatives() { return InstallNamedNatives(production::kProductionNatives); }

// Must walk the same table as the installation, so that each row put in is also taken out.
void UninstallProductionNatives() { RestoreNamedStandIns(production::kProductionNatives); }
