// Bodies of the squad natives (300-325). Each meters its work, checks that its receiver is a
// squad and hands the call to the squad; for anything else it answers 0 and does nothing.
#include "humans/squad_natives.h"

#include <span>

#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "humans/human_squad.h"
#include "humans/squad_actions.h"
#include "units/unit_script_cells.h"

namespace {

// Each handler here receives a flat span of argument words, with the receiver's handle in word 0.
// Squad charges the budget, resolves that word and narrows it to a squad; a null result makes the
// handler answer 0. ObjectAt and IntAt decode the later words, the squad does the work, and the
// answer goes back as one u32. The cell getters read the globals gMergeCell and gEntryCell, so
// their values do not depend on which squad is asked. The table at the end ties handlers to
// numbers and names, and serves both installing and uninstalling.
constexpr u64 kNativeWork = 8;
// The searches look at up to a ring of cells around the object.
constexpr u64 kSearchWork = 64;

// A word the script did not pass reads as 0, so a short call acts like one with null handles and
// zero numbers, and the handlers need no length checks.
u32 ArgAt(std::span<const u32> args, std::size_t i) { return i < args.size() ? args[i] : 0; }

// The charge comes before the receiver is looked at, so a call on a null or foreign object still
// costs its work. When the charge is refused the result is null, which the handlers treat just
// like a wrong receiver.
CHumanSquad* Squad(sandbox::Machine& machine, std::span<const u32> args, u64 work = kNativeWork) {
  if (!machine.ChargeBudget(work) || ArgAt(args, 0) == 0) return nullptr;
  // Indexing args directly is in range here: for an empty span ArgAt gave 0 and the function has
  // already returned.
  auto* object = dynamic_cast<CGeneric*>(ResolveScriptObject(machine, args[0]));
  // Both the script class id and the C++ type must say squad, since the handlers use CHumanSquad
  // members straight away.
  if (!object || !IsOfClass(object->GetClassId(), kClassHumanSquad)) return nullptr;
  return dynamic_cast<CHumanSquad*>(object);
}

// Null stands for a zero handle, a missing word and an object that is not a CGeneric alike. The
// handlers pass the result on untested, so the squad's methods are where null is dealt with.
CGeneric* ObjectAt(sandbox::Machine& machine, std::span<const u32> args, std::size_t i) {
  const u32 handle = ArgAt(args, i);
  return handle ? dynamic_cast<CGeneric*>(ResolveScriptObject(machine, handle)) : nullptr;
}

// The word's bits are taken as signed: 0xFFFFFFFF reads as -1.
i32 IntAt(std::span<const u32> args, std::size_t i) { return i32(ArgAt(args, i)); }

// Pays the search price of 64 instead of 8. The answer is 0 in every case, so a script cannot
// learn from it whether a member was sent.
u32 SendSquadMemberToEnter(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a, kSearchWork)) squad->SendMemberToEnter(ObjectAt(m, a, 1));
  return 0;
}

u32 LieDown(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a)) squad->LieDown(1);
  return 0;
}

// Null runs down the chain: without a squad there is no owner, and without an owner
// squad->paradropGroup is not touched. A handle is made only for a leader that was found.
u32 GetParadropGroupLeader(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  CObjectOwner* owner = squad ? squad->GetPlayer() : nullptr;
  CGeneric* leader = owner ? owner->GetJobSuccessor(squad, squad->paradropGroup) : nullptr;
  return leader ? ScriptObjectHandle(m, leader) : 0;
}

// A squad with no owner answers 1, as does one whose owner no longer has the job. A receiver that
// is not a squad answers 0, so 0 alone does not prove that the group still exists.
u32 IsParadropGroupGone(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  CObjectOwner* owner = squad ? squad->GetPlayer() : nullptr;
  if (!squad) return 0;
  return owner && owner->HasJob(squad->paradropGroup) ? 0 : 1;
}

// Word 1 is the other object and words 2 to 4 are signed numbers, passed on in the script's order.
u32 CanMergeWithFrom(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->CanMergeFrom(ObjectAt(m, a, 1), IntAt(a, 2), IntAt(a, 3), IntAt(a, 4)) ? 1 : 0;
}

u32 CanMergeWithFromHere(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->CanMergeFromHere(ObjectAt(m, a, 1)) ? 1 : 0;
}

// Field and cell are template arguments, so each pairing becomes a plain function whose address
// fits the table. The receiver is checked and charged for but not read. A negative coordinate
// leaves as its bits, -1 as 0xFFFFFFFF.
template <i32 CScriptCell::*Field, CScriptCell* Cell>
u32 ReadCell(sandbox::Machine& m, std::span<const u32> a) {
  return Squad(m, a) ? u32(Cell->*Field) : 0;
}

// The answer says just found or not found; the cell's level, y and x have natives of their own,
// 306 to 308.
u32 FindMergeCell(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a, kSearchWork);
  return squad && squad->FindMergeCell(ObjectAt(m, a, 1)) ? 1 : 0;
}

u32 CanEnterFrom(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->CanEnterFrom(ObjectAt(m, a, 1), IntAt(a, 2), IntAt(a, 3), IntAt(a, 4)) ? 1 : 0;
}

u32 CanEnterFromHere(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->CanEnterFromHere(ObjectAt(m, a, 1)) ? 1 : 0;
}

u32 FindEntryCell(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a, kSearchWork);
  return squad && squad->FindEntryCell(ObjectAt(m, a, 1)) ? 1 : 0;
}

u32 CanMergeWith(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->CanMergeWith(ObjectAt(m, a, 1)) ? 1 : 0;
}

// Two members are the fewest that can divide; a count of 1 or 0 answers 0.
u32 CanDivide(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->crewCount > 1 ? 1 : 0;
}

u32 CanEnter(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  // CanEnter reports through this as well, but the script gets only the yes or no, so the value is
  // dropped.
  u32 intoSeats = 0;
  return squad && squad->CanEnter(ObjectAt(m, a, 1), &intoSeats) ? 1 : 0;
}

// Squads keep the unit's default answer.
u32 ReservedQuery(sandbox::Machine& m, std::span<const u32> a) {
  // Called for its charge alone; the result is ignored, and squads and other receivers both get 0.
  Squad(m, a);
  return 0;
}

u32 IsBoarding(sandbox::Machine& m, std::span<const u32> a) {
  CHumanSquad* squad = Squad(m, a);
  return squad && squad->GetState() == kSquadStateBoarding ? 1 : 0;
}

// Word 2 is cut to 16 bits, so 65537 arrives as 1, and a missing word arrives as 0. The script
// gets 0 whether or not a command was set.
u32 MergeWithSquad(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a))
    squad->SetCommandOnObjectWithArg(kSquadCommandMerge, ObjectAt(m, a, 1), u16(ArgAt(a, 2)));
  return 0;
}

// Takes no object: word 1 is the command's argument, cut to 16 bits as in MergeWithSquad.
u32 DivideSingleFromSquad(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a)) squad->SetCommandWithArg(kSquadCommandDivideOne, u16(ArgAt(a, 1)));
  return 0;
}

u32 DivideSquad(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a)) squad->SetCommand(kSquadCommandDivide);
  return 0;
}

u32 BoardObject(sandbox::Machine& m, std::span<const u32> a) {
  if (CHumanSquad* squad = Squad(m, a))
    squad->SetCommandOnObjectWithArg(kSquadCommandBoard, ObjectAt(m, a, 1), u16(ArgAt(a, 2)));
  return 0;
}

// Number and name must both agree with the native table, or installing reports false. The numbers
// run from 300 to 325 without a gap, the coordinate getters go level, y, x in both groups, and the
// two reserved queries share one body.
constexpr CNamedNative kSquadNatives[] = {
    {300, "SendSquadMemberToEnter", &SendSquadMemberToEnter},
    {301, "LieDown", &LieDown},
    {302, "GetParadropGroupLeader", &GetParadropGroupLeader},
    {303, "IsParadropGroupGone", &IsParadropGroupGone},
    {304, "CanMergeWithFrom", &CanMergeWithFrom},
    {305, "CanMergeWithFromHere", &CanMergeWithFromHere},
    {306, "GetMergeCellLevel", &ReadCell<&CScriptCell::level, &gMergeCell>},
    {307, "GetMergeCellY", &ReadCell<&CScriptCell::y, &gMergeCell>},
    {308, "GetMergeCellX", &ReadCell<&CScriptCell::x, &gMergeCell>},
    {309, "FindMergeCell", &FindMergeCell},
    {310, "CanEnterFrom", &CanEnterFrom},
    {311, "CanEnterFromHere", &CanEnterFromHere},
    {312, "GetEntryCellLevel", &ReadCell<&CScriptCell::level, &gEntryCell>},
    {313, "GetEntryCellY", &ReadCell<&CScriptCell::y, &gEntryCell>},
    {314, "GetEntryCellX", &ReadCell<&CScriptCell::x, &gEntryCell>},
    {315, "FindEntryCell", &FindEntryCell},
    {316, "CanMergeWith", &CanMergeWith},
    {317, "CanDivide", &CanDivide},
    {318, "CanEnter", &CanEnter},
    {319, "SquadReservedQueryB", &ReservedQuery},
    {320, "SquadReservedQueryA", &ReservedQuery},
    {321, "IsBoarding", &IsBoarding},
    {322, "MergeWithSquad", &MergeWithSquad},
    {323, "DivideSingleFromSquad", &DivideSingleFromSquad},
    {324, "DivideSquad", &DivideSquad},
    {325, "BoardObject", &BoardObject},
};

}  // namespace

bool InstallSquadNatives() { return InstallNamedNatives(kSquadNatives); }

// Works from the same table as the install, so a row added there is undone here too.
void UninstallSquadNatives() { RestoreNamedStandIns(kSquadNatives); }
