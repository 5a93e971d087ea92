// Bodies of the platoon script natives and of the player natives that create platoons. Each
// tests its receiver, meters its work (more for those that walk the members or the player's
// units) and answers 0 or does nothing for anything else.
#include "humans/platoon_natives.h"

#include <span>

#include "humans/platoon.h"
#include "humans/platoon_script_name.h"
#include "objects/unit_method_natives.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

// Lets scripts read, change, order and create platoons. A call brings the machine and its u32
// arguments, of which the first names the platoon, or the player for the creating natives.
// Receiver charges the work and resolves the handle, WalkingReceiver adds the cost of going
// through the members, and the bodies then pass their arguments on to CPlatoon. Natives that may
// end the platoon hold a reference during the call. The table near the end ties each body to its
// number and name for installing and removing.
constexpr u64 kNativeWork = 8;
constexpr i32 kNoArea = -1;

// A platoon whose last reference went is being destroyed: its script's clean-up calls find
// nobody.
CPlatoon* Receiver(sandbox::Machine& machine, std::span<const u32> args, u64 work = kNativeWork) {
  // The work is charged before the handle is looked at, so a call with a bad receiver costs the
  // same.
  if (!machine.ChargeBudget(work) || Arg(args, 0) == 0) return nullptr;
  CObjectBase* object = ResolveScriptObject(machine, args[0]);
  CPlatoon* platoon = AsPlatoon(dynamic_cast<CGeneric*>(object));
  return platoon && platoon->GetRefCount() > 0 ? platoon : nullptr;
}

// The receiver with work for each member it walks.
CPlatoon* WalkingReceiver(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  // One unit of work per member on top of the base charge: a platoon of 12 costs 8 + 12 = 20. When
  // the budget refuses, the native acts as if it had no receiver.
  if (!platoon || !machine.ChargeBudget(u64(platoon->GetMemberCount()))) return nullptr;
  return platoon;
}

CPlatoonMember* EntryArg(CPlatoon& platoon, std::span<const u32> args, std::size_t i) {
  return platoon.GetMemberEntry(IntArg(args, i));
}

CGeneric* UnitArg(sandbox::Machine& machine, std::span<const u32> args, std::size_t i,
                  i32 index) {
  // index is the calling native's own number in the table below, such as 480 for GetMemberValue;
  // keep the two in step.
  return ResolveUnitHandle(machine, Arg(args, i), index);
}

CPlatoonMember* MemberOf(CPlatoon& platoon, CGeneric* unit) {
  // An object that is no member gives index -1, which GetMemberEntry turns into null.
  return platoon.GetMemberEntry(platoon.FindMember(unit));
}

// One body for the plain getters: Read is fixed at compile time, so each instance has the
// signature the table needs.
template <i32 (*Read)(CPlatoon&)>
u32 PlatoonValue(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  return platoon ? u32(Read(*platoon)) : 0;
}

// Without members the answer is 0, which a script cannot tell from cell 0; the member count
// settles it.
i32 LeaderX(CPlatoon& p) { return p.GetLeader() ? p.GetLeader()->position.CellX() : 0; }
i32 LeaderY(CPlatoon& p) { return p.GetLeader() ? p.GetLeader()->position.CellY() : 0; }
i32 LeaderLevel(CPlatoon& p) { return p.GetLeader() ? p.GetLeader()->position.Layer() : 0; }
i32 MemberCount(CPlatoon& p) { return p.GetMemberCount(); }

u32 GetPlatoonDistanceTo(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  return platoon ? u32(platoon->CellDistanceToCell(IntArg(args, 1), IntArg(args, 2))) : 0;
}

// The command is a template argument, so both directions share this body and differ only in their
// table entries.
template <u16 Command>
u32 TurnPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  if (CPlatoon* platoon = WalkingReceiver(machine, args)) platoon->GroupOrder(Command);
  return 0;
}

u32 MovePlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  if (CPlatoon* platoon = WalkingReceiver(machine, args))
    platoon->Move(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
  return 0;
}

u32 IsPlatoonMoving(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  // A null platoon ends the loop before its first round. One member with the flag is enough for
  // the answer 1.
  for (i32 i = 0; platoon && i < platoon->GetMemberCount(); ++i) {
    COwnedObject* member = platoon->GetMember(i);
    if (member && (member->flags & kFlagUnitClassBit)) return 1;
  }
  return 0;
}

u32 RotatePlatoonFormation(sandbox::Machine& machine, std::span<const u32> args) {
  if (CPlatoon* platoon = WalkingReceiver(machine, args))
    platoon->RotateFormation(IntArg(args, 1) & 0xE0);
  return 0;
}

u32 UpdatePlatoonOffsets(sandbox::Machine& machine, std::span<const u32> args) {
  // Where the members stand now becomes the formation, replacing offsets that were turned or set
  // by hand.
  if (CPlatoon* platoon = WalkingReceiver(machine, args)) platoon->RecomputeOffsets();
  return 0;
}

u32 GetMemberValue(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  CPlatoonMember* member = platoon ? MemberOf(*platoon, UnitArg(machine, args, 1, 480)) : nullptr;
  // 0 stands both for an object that is no member and for a stored 0; IsPlatoonMember tells them
  // apart.
  return member ? member->value : 0;
}

u32 GetMemberValueAt(sandbox::Machine& machine, std::span<const u32> args) {
  // Reaching an entry by index walks nothing, so the base charge is enough here.
  CPlatoon* platoon = Receiver(machine, args);
  CPlatoonMember* member = platoon ? EntryArg(*platoon, args, 1) : nullptr;
  return member ? member->value : 0;
}

u32 SetMemberValue(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  // The unit handle is resolved only once the platoon is known.
  if (CPlatoonMember* member = platoon ? MemberOf(*platoon, UnitArg(machine, args, 1, 482)) : nullptr)
    member->value = Arg(args, 2);
  return 0;
}

u32 SetMemberValueAt(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  if (CPlatoonMember* member = platoon ? EntryArg(*platoon, args, 1) : nullptr)
    member->value = Arg(args, 2);
  return 0;
}

u32 SetPlatoonFlag(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  // Scripts reach this one bit only: a mask of 0x41 changes 0x40 alone, and a mask of 1 changes
  // nothing.
  if (platoon && (Arg(args, 1) & kPlatoonScriptFlag)) platoon->SetScriptFlag(Arg(args, 2) != 0);
  return 0;
}

u32 IsPlatoonMember(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  return platoon && MemberOf(*platoon, UnitArg(machine, args, 1, 485)) ? 1 : 0;
}

u32 SetPlatoonLeader(sandbox::Machine& machine, std::span<const u32> args) {
  // Index 0 and indices outside the list leave the lead as it is.
  if (CPlatoon* platoon = WalkingReceiver(machine, args)) platoon->MakeLeader(IntArg(args, 1));
  return 0;
}

template <i16 CPlatoonMember::*Offset>
u32 GetMemberOffset(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  CPlatoonMember* member = platoon ? EntryArg(*platoon, args, 1) : nullptr;
  // Widened through u16, so the script gets the low 16 bits without the sign: an offset of -2
  // arrives as 65534.
  return member ? u32(u16(member->*Offset)) : 0;
}

u32 SetMemberOffset(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  if (CPlatoonMember* member = platoon ? EntryArg(*platoon, args, 1) : nullptr) {
    // Takes the low 16 bits, so 65534 and -2 both store -2, and a value from GetMemberOffset can
    // be written back unchanged. Entry 0 can be set as well; MakeLeader allows for that by
    // subtracting its offset instead of taking it as zero.
    member->offsetX = i16(u16(Arg(args, 2)));
    member->offsetY = i16(u16(Arg(args, 3)));
  }
  return 0;
}

u32 GetPlatoonMember(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  // An index outside the list gives no member and so the handle 0.
  COwnedObject* member = platoon ? platoon->GetMember(IntArg(args, 1)) : nullptr;
  return member ? ScriptObjectHandle(machine, member) : 0;
}

u32 DisposePlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  if (CPlatoon* platoon = WalkingReceiver(machine, args)) {
    // Dispose may remove the platoon and still writes its flags afterwards, so the object has to
    // outlive that removal.
    CObjectRef<CPlatoon> hold(platoon);
    platoon->Dispose();
  }
  return 0;
}

// The name, when the text can be read; over-long names come back longer than the limit.
bool ReadScriptName(sandbox::Machine& machine, u32 address, char (&name)[kMaxPlatoonScriptName + 2]) {
  // Address 0 means that no name was given; the buffer then keeps the zeros its caller filled it
  // with.
  return address != 0 && machine.ReadText(address, name, sizeof(name));
}

u32 SetPlatoonScript(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  char name[kMaxPlatoonScriptName + 2] = {};
  if (!platoon || !ReadScriptName(machine, Arg(args, 1), name)) return 0;
  // Changing scripts runs functions of the old and the new one, and these may drop the platoon's
  // other references.
  CObjectRef<CPlatoon> hold(platoon);
  platoon->SetScript(PlatoonScriptIdOfName(name));
  return 0;
}

u32 AddUnitsInAreaToPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = Receiver(machine, args);
  auto* owner = platoon ? dynamic_cast<CPlayer*>(platoon->GetPlayer()) : nullptr;
  CObjectRefArray* units = owner ? *owner->GetUnits() : nullptr;
  // The area search goes through all of the player's units, so the charge follows their number and
  // not that of the members.
  if (!platoon || !machine.ChargeBudget(units ? u64(units->GetSize()) : 0)) return 0;
  // Answers the size of the platoon afterwards, not how many units were added: 3 members and 2 new
  // ones give 5.
  return u32(platoon->AddUnitsInArea(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3),
                                     IntArg(args, 4), IntArg(args, 5)));
}

u32 RemoveUnitFromPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  CGeneric* unit = platoon ? UnitArg(machine, args, 1, 495) : nullptr;
  if (!unit || !IsOfClass(unit->GetClassId(), kClassUnit)) return 0;
  COwnedObject* owned = AsOwnedObject(unit);
  // The unit's own link has to name this platoon, so a script cannot pull a unit out of another
  // one.
  if (owned && owned->GetPlatoon() == platoon) platoon->RemoveMember(owned);
  return 0;
}

u32 AddUnitToPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  CPlatoon* platoon = WalkingReceiver(machine, args);
  CGeneric* unit = platoon ? UnitArg(machine, args, 1, 496) : nullptr;
  COwnedObject* owned = unit && IsOfClass(unit->GetClassId(), kClassUnit) ? AsOwnedObject(unit)
                                                                         : nullptr;
  // The first test on the player matters: without it, a unit and a platoon that both have no
  // player would count as matching.
  if (owned && platoon->GetPlayer() && owned->GetPlayer() == platoon->GetPlayer() &&
      platoon->FindMember(owned) < 0)
    owned->SetPlatoon(platoon, 1);
  return 0;
}

// CreatePlatoon in its three forms: a name (0 for none) and an area whose first corner x is
// -1 when none is given.
u32 CreatePlatoonFor(sandbox::Machine& machine, std::span<const u32> args, u32 nameAddress,
                     i32 x1) {
  if (!machine.ChargeBudget(kNativeWork)) return 0;
  // Players are no counted objects: their handles name them as what the stream knows.
  void* entry = Arg(args, 0) ? machine.Handles().Resolve(args[0]) : nullptr;
  auto* owner = entry ? dynamic_cast<CPlayer*>(static_cast<CSerializable*>(entry)) : nullptr;
  if (!owner) {
    ReportScriptError(machine, "CreatePlatoon", Arg(args, 0));
    return 0;
  }
  char name[kMaxPlatoonScriptName + 2] = {};
  // A missing or unreadable name leaves the null id, for which Create takes the default script of
  // the player's kind.
  const CInt4 id = ReadScriptName(machine, nameAddress, name) ? PlatoonScriptIdOfName(name) : CInt4{};
  CObjectRef<CPlatoon> platoon;
  // Attach takes over the first reference. If Create fails, leaving the function drops it.
  platoon.Attach(new CPlatoon);
  if (!platoon->Create(*owner, 0, id)) return 0;
  // Arguments 3 to 6 are read only in the form with an area; the other two forms do not pass them.
  if (x1 != kNoArea) {
    CObjectRefArray* units = *owner->GetUnits();
    // Charged separately from the base work, because only this form walks the player's units.
    if (!machine.ChargeBudget(units ? u64(units->GetSize()) : 0)) return 0;
    platoon->AddUnitsInArea(x1, IntArg(args, 3), IntArg(args, 4), IntArg(args, 5),
                            IntArg(args, 6));
  }
  // The player's tick list keeps the platoon; a script that wants to hold it takes a reference.
  return ScriptObjectHandle(machine, platoon.Get());
}

u32 CreatePlatoonInArea(sandbox::Machine& machine, std::span<const u32> args) {
  // The arguments are the player, the name's address, then x and y of both corners and the level.
  return CreatePlatoonFor(machine, args, Arg(args, 1), IntArg(args, 2));
}

u32 CreateNamedPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  return CreatePlatoonFor(machine, args, Arg(args, 1), kNoArea);
}

u32 CreateDefaultPlatoon(sandbox::Machine& machine, std::span<const u32> args) {
  // Name address 0 leads to the null id and so to the default script.
  return CreatePlatoonFor(machine, args, 0, kNoArea);
}

// The number identifies a native, not its name: the three CreatePlatoon entries differ in number
// and in the arguments their bodies read.
constexpr CNamedNative kPlatoonNatives[] = {
    {464, "GetPlatoonDistanceTo", &GetPlatoonDistanceTo},
    {465, "GetPlatoonLevel", &PlatoonValue<&LeaderLevel>},
    {466, "GetPlatoonY", &PlatoonValue<&LeaderY>},
    {467, "GetPlatoonX", &PlatoonValue<&LeaderX>},
    {474, "RotatePlatoonCounterClockwise", &TurnPlatoon<kCommandRotateFormationBack>},
    {475, "RotatePlatoonClockwise", &TurnPlatoon<kCommandRotateFormation>},
    {476, "MovePlatoon", &MovePlatoon},
    {477, "IsPlatoonMoving", &IsPlatoonMoving},
    {478, "RotatePlatoonFormation", &RotatePlatoonFormation},
    {479, "UpdatePlatoonOffsets", &UpdatePlatoonOffsets},
    {480, "GetMemberValue", &GetMemberValue},
    {481, "GetMemberValueAt", &GetMemberValueAt},
    {482, "SetMemberValue", &SetMemberValue},
    {483, "SetMemberValueAt", &SetMemberValueAt},
    {484, "SetPlatoonFlag", &SetPlatoonFlag},
    {485, "IsPlatoonMember", &IsPlatoonMember},
    {486, "SetPlatoonLeader", &SetPlatoonLeader},
    {487, "GetMemberOffsetY", &GetMemberOffset<&CPlatoonMember::offsetY>},
    {488, "GetMemberOffsetX", &GetMemberOffset<&CPlatoonMember::offsetX>},
    {489, "SetMemberOffset", &SetMemberOffset},
    {490, "GetPlatoonMember", &GetPlatoonMember},
    {491, "GetPlatoonSize", &PlatoonValue<&MemberCount>},
    {492, "DisposePlatoon", &DisposePlatoon},
    {493, "SetPlatoonScript", &SetPlatoonScript},
    {494, "AddUnitsInAreaToPlatoon", &AddUnitsInAreaToPlatoon},
    {495, "RemoveUnitFromPlatoon", &RemoveUnitFromPlatoon},
    {496, "AddUnitToPlatoon", &AddUnitToPlatoon},
    {1239, "CreatePlatoon", &CreatePlatoonInArea},
    {1240, "CreatePlatoon", &CreateNamedPlatoon},
    {1241, "CreatePlatoon", &CreateDefaultPlatoon},
};

}  // namespace

bool InstallPlatoonNatives() { return InstallNamedNatives(kPlatoonNatives); }

// Works from the same table as the installation, so an entry added there is covered by both.
void UninstallPlatoonNatives() { RestoreNamedStandIns(kPlatoonNatives); }
