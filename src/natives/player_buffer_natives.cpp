// Bodies of the saved-unit buffer natives and of the table that allows moving units between
// worlds. The buffers belong to the player's slot; each native charges one unit of work for
// every record it saves, restores, copies or compares.
#include "natives/player_buffer_natives.h"

#include <algorithm>

#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using enum ArgumentPattern;
using Args = std::span<const u32>;

// Keeps copies of a player's units in numbered buffers of its slot and puts them back into a
// world, and edits the slot's table of transports between worlds. Most calls run the same way:
// BufferOwner charges and finds the slot, SavedRecordArg turns an optional name into a record
// filter, HasRoomFor guards the slot's total where records are added, and the slot does the work.
// The extra charge for records comes before the work, except in SaveMany, which learns the number
// from the result. The value -1 here is the filter that admits every record.
constexpr i32 kAnySavedRecord = -1;
// A script that doubles its buffers again and again stops here: all of a slot's buffers
// together hold no more records than this.
constexpr i32 kMostSavedRecords = 65536;

// The slot of the player the call is on; null, with the native's line, for a null player.
CGlobalPlayer* BufferOwner(sandbox::Machine& machine, Args args, const char* name, CPlayer** player = nullptr) {
  // An unpaid call returns null without a line and leaves the caller's player pointer untouched,
  // so callers start it at null.
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* resolved = ResolvePlayer(machine, Arg(args, 0));
  // Handed out before the slot is checked: a player without a slot still arrives here, so test the
  // returned slot and not this pointer.
  if (player) *player = resolved;
  if (!resolved || !resolved->globalPlayer) {
    ReportNativeError(machine, name, kNone, args);
    return nullptr;
  }
  return resolved->globalPlayer;
}

// The record a name argument names, kAnySavedRecord for a null name; false, with the line, for a
// name the parameter database does not know.
bool SavedRecordArg(sandbox::Machine& machine, Args args, std::size_t i, const char* badName, i32& record) {
  // The filter's "any" is -1, which is also what the name lookup gives for an unknown name. The
  // null word is therefore settled first; a -1 after the lookup then means a bad name and is
  // refused, instead of quietly selecting every record.
  record = kAnySavedRecord;
  if (Arg(args, i) == 0) return true;
  char name[kTextKeyBytes] = {};
  if (ReadTextKey(machine, Arg(args, i), name)) record = GetRecordIdByName(name);
  if (record != kAnySavedRecord) return true;
  ReportScriptErrorString(machine, badName, Arg(args, 0), name);
  return false;
}

// Adds up all buffers of the slot, since the limit is for the slot and not for one buffer.
i32 SavedRecordCount(CGlobalPlayer& slot) {
  i32 total = 0;
  for (const CSavedUnitBuffer& buffer : slot.savedUnitBuffers) total += buffer.units.GetSize();
  return total;
}

// Whether adding records to the buffer keeps the slot within its records; what an empty
// start (append 0) frees counts.
bool HasRoomFor(CGlobalPlayer& slot, i32 buffer, i32 append, i64 records) {
  // With 65,000 records in the slot, 1,000 of them in this buffer, 1,500 more are refused when
  // appending (66,500) but fit when the buffer starts empty (64,000 + 1,500 = 65,500). The 64-bit
  // sum cannot overflow whatever count is asked.
  const i64 kept = SavedRecordCount(slot) - (append ? 0 : slot.savedUnitBuffers.CountOf(buffer));
  return kept + records <= kMostSavedRecords;
}

// Counts list entries, not units that pass a filter, so it is an upper bound for a save; a player
// without a list has 0.
i32 ListedUnitCount(const CPlayer& player) { return player.units ? player.units->GetSize() : 0; }

// SaveUnits and SaveUnitsFromArea: the record name follows the buffer, append and, in the area
// form, the area's four words. Charged for the records the save made.
template <const char* Name, const char* BadName, bool InArea>
u32 SaveMany(sandbox::Machine& machine, Args args) {
  CPlayer* player = nullptr;
  CGlobalPlayer* slot = BufferOwner(machine, args, Name, &player);
  i32 record = kAnySavedRecord;
  // The record name is word 3 in the plain form; in the area form words 3 to 6 are the area and
  // push it to word 7.
  if (!slot || !SavedRecordArg(machine, args, InArea ? 7 : 3, BadName, record)) return 0;
  const i32 buffer = IntArg(args, 1), append = IntArg(args, 2);
  // How many units will match is not known yet, so room is asked for the whole list. A refusal
  // returns 0, prints nothing and leaves the buffer as it was.
  if (!HasRoomFor(*slot, buffer, append, ListedUnitCount(*player))) return 0;
  // Must be read before the save, while the buffer still holds just the old records.
  const i32 kept = append ? slot->savedUnitBuffers.CountOf(buffer) : 0;
  const i32 result = InArea ? slot->SaveUnitsFromArea(player, buffer, append, IntArg(args, 3),
                                                      IntArg(args, 4), IntArg(args, 5),
                                                      IntArg(args, 6), record)
                            : slot->SaveUnits(player, buffer, append, record);
  // The result is taken as the buffer's new total: with 10 kept and 14 returned, 4 are charged.
  // The floor of 0 keeps a smaller result from becoming a huge unsigned charge. The save is
  // already done and stands whatever the charge answers.
  machine.ChargeBudget(u64(std::max(result - kept, 0)));
  return u32(result);
}
constexpr char kSaveUnits[] = "SaveUnits";
constexpr char kBadSaveUnits[] = "SaveUnits - bad unit ID";
constexpr char kSaveUnitsFromArea[] = "SaveUnitsFromArea";
constexpr char kBadSaveUnitsFromArea[] = "SaveUnitsFromArea - bad unit ID";

// SaveUnit and SaveHuman: the object must pass its class test, or the line is printed.
template <const char* Name, u32 ClassPath, i32 (CGlobalPlayer::*Save)(i32, i32, CGeneric*)>
u32 SaveOne(sandbox::Machine& machine, Args args) {
  // Does not use BufferOwner, because the object is checked together with the slot and one line
  // covers either failure.
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  CGeneric* object = ResolveObject(machine, Arg(args, 3));
  CGlobalPlayer* slot = player ? player->globalPlayer : nullptr;
  if (!slot || !IsClassPath(object, ClassPath)) {
    ReportNativeError(machine, Name, kNone, args);
    return 0;
  }
  const i32 buffer = IntArg(args, 1), append = IntArg(args, 2);
  // Room is tested first, so a save refused for lack of it does not pay for a record. Unlike
  // SaveMany, the number is known to be 1 and is charged before the save.
  if (!HasRoomFor(*slot, buffer, append, 1) || !machine.ChargeBudget(1)) return 0;
  return u32((slot->*Save)(buffer, append, object));
}
constexpr char kSaveUnit[] = "SaveUnit";
constexpr char kSaveHuman[] = "SaveHuman";

u32 GetSavedUnitsCount(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "SaveUnit");
  return slot ? u32(slot->GetSavedUnitsCount(IntArg(args, 1), kAnySavedRecord)) : 0;
}

u32 GetSavedUnitsCountOf(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "SaveUnit");
  i32 record = kAnySavedRecord;
  // A null name leaves the filter at "any", which gives the same count as the form without a name.
  if (!slot || !SavedRecordArg(machine, args, 2, "GetSavedUnitsCount - bad unit ID", record)) return 0;
  return u32(slot->GetSavedUnitsCount(IntArg(args, 1), record));
}

// Restores are charged before they start, for the records they will try.
u32 Restore(sandbox::Machine& machine, CPlayer& player, Args args, i32 record, i32 skip, i32 count) {
  // Relies on the caller having passed BufferOwner, which guarantees the slot.
  CGlobalPlayer& slot = *player.globalPlayer;
  const i32 buffer = IntArg(args, 1);
  // With 12 matching records and a skip of 5, 7 are candidates: a count of 3 tries 3, a count of
  // -1 tries all 7. A skip of 20 leaves 0, and a negative skip is charged like 0.
  const i32 candidates = std::max(slot.GetSavedUnitsCount(buffer, record) - std::max(skip, 0), 0);
  const i32 tried = count < 0 ? candidates : std::min(count, candidates);
  // When the budget does not cover the whole attempt nothing is restored; there is no partial
  // restore here.
  if (!machine.ChargeBudget(u64(tried))) return 0;
  return u32(slot.RestoreUnitsAt(&player, buffer, IntArg(args, 2), IntArg(args, 3), IntArg(args, 4),
                                 record, skip, count));
}

u32 RestoreUnitsAt(sandbox::Machine& machine, Args args) {
  CPlayer* player = nullptr;
  if (!BufferOwner(machine, args, "RestoreUnitsAt", &player)) return 0;
  // No filter, no skip and the buffer's full size as the count, so every record in it is tried.
  return Restore(machine, *player, args, kAnySavedRecord, 0,
                 player->globalPlayer->savedUnitBuffers.CountOf(IntArg(args, 1)));
}

u32 RestoreUnitsOfRecordAt(sandbox::Machine& machine, Args args) {
  CPlayer* player = nullptr;
  i32 record = kAnySavedRecord;
  // The order matters: the name is looked at after the slot is known, so a failed call prints one
  // line at most.
  if (!BufferOwner(machine, args, "RestoreUnitsAt", &player) ||
      !SavedRecordArg(machine, args, 5, "RestoreUnitsAt - bad unit ID", record))
    return 0;
  return Restore(machine, *player, args, record, IntArg(args, 6), IntArg(args, 7));
}

u32 ResetSavedUnits(sandbox::Machine& machine, Args args) {
  if (CGlobalPlayer* slot = BufferOwner(machine, args, "ResetSavedUnits")) slot->ResetSavedUnits(IntArg(args, 1));
  return 0;
}

u32 AppendSavedUnitsBuffer(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "AppendSavedUnitsBuffer");
  if (!slot) return 0;
  const i32 target = IntArg(args, 1), source = IntArg(args, 2);
  // Read before the append, which may change the count when source and target are the same buffer.
  const i32 copies = slot->savedUnitBuffers.CountOf(source);
  // Append is 1 because the target keeps its records. A refusal for room or budget copies nothing
  // and returns the target's present count.
  if (!HasRoomFor(*slot, target, 1, copies) || !machine.ChargeBudget(u64(copies)))
    return u32(slot->savedUnitBuffers.CountOf(target));
  return u32(slot->AppendSavedUnitsBuffer(target, source));
}

u32 CopySavedUnitsBuffer(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "MoveSavedUnitsBuffer");
  i32 record = kAnySavedRecord;
  if (!slot || !SavedRecordArg(machine, args, 4, "CopySavedUnitsBuffer - bad unit ID", record)) return 0;
  const i32 target = IntArg(args, 1), source = IntArg(args, 2);
  // The walk may pass every record of the source.
  if (!machine.ChargeBudget(u64(slot->savedUnitBuffers.CountOf(source))))
    return u32(slot->savedUnitBuffers.CountOf(target));
  // Word 3 goes before the record and words 5 and 6 after it, since word 4 was the record's name.
  return u32(slot->MoveSavedUnitsBuffer(target, source, IntArg(args, 3), record, IntArg(args, 5),
                                        IntArg(args, 6)));
}

u32 SortSavedUnitsBuffer(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "SortSavedUnitsBuffer");
  if (!slot) return 0;
  // Widened to 64 bits before the product below, which for a full slot would not fit in 32.
  const u64 records = u64(slot->savedUnitBuffers.CountOf(IntArg(args, 1)));
  // A selection sort compares every pair once.
  if (machine.ChargeBudget(records * (records > 0 ? records - 1 : 0) / 2))
    slot->SortSavedUnitsBuffer(IntArg(args, 1), Arg(args, 2));
  return 0;
}

u32 SetAllowTransportFromWorldToWorld(sandbox::Machine& machine, Args args) {
  // Sets one direction, from word 1 to word 2; the way back keeps its own entry.
  if (CGlobalPlayer* slot = BufferOwner(machine, args, "SetAllowTransportFromWorldToWorld"))
    slot->SetTransportPermission(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
  return 0;
}

u32 SetAllowTransportBetweenWorlds(sandbox::Machine& machine, Args args) {
  if (CGlobalPlayer* slot = BufferOwner(machine, args, "SetAllowTransportBetweenWorlds")) {
    slot->SetTransportPermission(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
    // The same permission with the worlds exchanged, since the table holds each direction apart.
    slot->SetTransportPermission(IntArg(args, 2), IntArg(args, 1), IntArg(args, 3));
  }
  return 0;
}

u32 SetAllowTransportFromToWorld(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "SetAllowTransportFromToWorld");
  if (!slot) return 0;
  const i32 world = IntArg(args, 1), allow = IntArg(args, 2);
  for (i32 w = 0; w < kWorldCount; ++w) {
    // A world that does not exist at the moment of the call is passed over and keeps its former
    // entries, so a world created later is not covered.
    if (!worlds[w]) continue;
    // Both directions for each world; when w is the named world itself, the two calls write the
    // same entry.
    slot->SetTransportPermission(world, w, allow);
    slot->SetTransportPermission(w, world, allow);
  }
  return 0;
}

u32 IsAllowedTransportFromWorldToWorld(sandbox::Machine& machine, Args args) {
  CGlobalPlayer* slot = BufferOwner(machine, args, "IsAllowedTransportFromWorldToWorld");
  return slot ? u32(slot->IsTransportAllowed(IntArg(args, 1), IntArg(args, 2))) : 0;
}

// Pairs with one name are two forms of a call: 1337 and 1339 take a record name, 1338 and 1340 do
// not.
constexpr CNamedNative kPlayerBufferNatives[] = {
    {1207, "IsAllowedTransportFromWorldToWorld", &IsAllowedTransportFromWorldToWorld},
    {1208, "SetAllowTransportFromToWorld", &SetAllowTransportFromToWorld},
    {1209, "SetAllowTransportBetweenWorlds", &SetAllowTransportBetweenWorlds},
    {1210, "SetAllowTransportFromWorldToWorld", &SetAllowTransportFromWorldToWorld},
    {1333, "SortSavedUnitsBuffer", &SortSavedUnitsBuffer},
    {1334, "CopySavedUnitsBuffer", &CopySavedUnitsBuffer},
    {1335, "AppendSavedUnitsBuffer", &AppendSavedUnitsBuffer},
    {1336, "ResetSavedUnits", &ResetSavedUnits},
    {1337, "RestoreUnitsAt", &RestoreUnitsOfRecordAt},
    {1338, "RestoreUnitsAt", &RestoreUnitsAt},
    {1339, "GetSavedUnitsCount", &GetSavedUnitsCountOf},
    {1340, "GetSavedUnitsCount", &GetSavedUnitsCount},
    {1341, "SaveHuman", &SaveOne<kSaveHuman, kClassHuman, &CGlobalPlayer::SaveHuman>},
    {1342, "SaveUnit", &SaveOne<kSaveUnit, kClassUnit, &CGlobalPlayer::SaveUnit>},
    {1343, "SaveUnitsFromArea", &SaveMany<kSaveUnitsFromArea, kBadSaveUnitsFromArea, true>},
    {1344, "SaveUnits", &SaveMany<kSaveUnits, kBadSaveUnits, false>},
};

}  // namespace

bool InstallPlayerBufferNatives() { return InstallNamedNatives(kPlayerBufferNatives); }

// Goes through the same table as the installation, so the two cannot drift apart.
void UninstallPlayerBufferNatives() { RestoreNamedStandIns(kPlayerBufferNatives); }
