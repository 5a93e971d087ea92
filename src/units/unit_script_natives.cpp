// Bodies of the unit script natives. A forwarder resolves the object and its object arguments
// through the handle table and calls the script operation of the same name; direct natives
// test the object's class themselves. A null object answers 0.
#include "units/unit_script_natives.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "units/unit_script_cells.h"

namespace {

// What a call costs beyond the instructions that made it; map searches cost more.
constexpr u64 kCallWork = 8;
constexpr u64 kSearchWork = 256;
// A block is four cells wide, so searches given in cells reach at most 124.
constexpr i32 kMaxSearchBlocks = 31;
constexpr u32 kOwnedMapObject = 0x101;
constexpr i32 kQueryScriptObjectEvent = 13;
constexpr u32 kDriverAboard = 0x4000;

// Scripts hold handles, so an object must pass through here before it is returned. Null becomes 0,
// which scripts read as no object.
u32 HandleOf(sandbox::Machine& machine, CGeneric* object) {
  return object ? ScriptObjectHandle(machine, object) : 0;
}

// Turns one script word into the type the method expects. An object parameter is looked up as a
// handle; a number goes through i32 first, so 0xFFFFFFFF arrives as -1.
template <class T>
T Convert(sandbox::Machine& machine, u32 word, i32 index) {
  if constexpr (std::is_same_v<T, CGeneric*>) {
    return ResolveUnitHandle(machine, word, index);
  } else {
    return T(i32(word));
  }
}

// The reverse of Convert: an object leaves as a handle and a number as its 32-bit pattern, so -1
// goes back as 0xFFFFFFFF.
template <class R>
u32 Answer(sandbox::Machine& machine, R value) {
  if constexpr (std::is_same_v<R, CGeneric*>) {
    return HandleOf(machine, value);
  } else {
    return u32(value);
  }
}

// Left undefined on purpose of the specialization below: an operation that is not a plain member
// function of CGeneric fails to compile instead of being called with the wrong arguments.
template <class Op>
struct CMethodShape;
// Takes the result and parameter types apart, so that Forward can convert the arguments without a
// wrapper written for each method. A const member function does not match this form.
template <class R, class... A>
struct CMethodShape<R (CGeneric::*)(A...)> {
  using Result = R;
  using Arguments = std::tuple<A...>;
};

// The forwarder of operation Op: object first, then the script's arguments in order.
template <i32 Index, auto Op, u64 Work = kCallWork>
u32 Forward(sandbox::Machine& machine, std::span<const u32> args) {
  using Shape = CMethodShape<decltype(Op)>;
  // Charged before the handle is looked up, so a call on a null object costs as much as one that
  // succeeds. When the budget refuses, nothing is resolved or called.
  if (!machine.ChargeBudget(Work)) return 0;
  CGeneric* object = ResolveUnitHandle(machine, Arg(args, 0), Index);
  if (!object) return 0;
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
    // The braces make the conversions run from left to right. Converting inside the call itself
    // would leave the order of handle lookups open.
    std::tuple<std::tuple_element_t<I, typename Shape::Arguments>...> values{
        Convert<std::tuple_element_t<I, typename Shape::Arguments>>(machine, Arg(args, I + 1),
                                                                     Index)...};
    // A void method has no value to pass to Answer, but the script still gets a word, 0.
    if constexpr (std::is_void_v<typename Shape::Result>) {
      (object->*Op)(std::get<I>(values)...);
      return 0;
    } else {
      return Answer(machine, (object->*Op)(std::get<I>(values)...));
    }
  }(std::make_index_sequence<std::tuple_size_v<typename Shape::Arguments>>{});
}

// A direct native over the object of a class family; Body gets the object and the arguments.
template <i32 Index, u32 Family, auto Body, u64 Work = kCallWork>
u32 Direct(sandbox::Machine& machine, std::span<const u32> args) {
  if (!machine.ChargeBudget(Work)) return 0;
  CGeneric* object = ResolveUnitHandle(machine, Arg(args, 0), Index);
  // The bodies cast the object without a test of their own, so the family given in the table must
  // match what the body casts to. An object of another class answers 0, just like a null one.
  if (!object || !IsOfClass(object->GetClassId(), Family)) return 0;
  return Body(machine, *object, args);
}

// An unchecked cast: use it only in bodies registered with a family of owned objects, since
// Direct's class test is what makes it valid.
COwnedObject& Owned(CGeneric& object) { return static_cast<COwnedObject&>(object); }

// Limits the map area one call can scan, whatever the script asks for: 40 becomes 31 and -5
// becomes 0.
i32 SearchBlocks(i32 blocks) { return std::clamp(blocks, 0, kMaxSearchBlocks); }

// The map has at most 256 by 256 cells on two levels here. The bounds also keep fine coordinates
// within 16 bits: cell 255 has its centre at 65408.
bool IsScriptCell(i32 x, i32 y, i32 level) {
  return x >= 0 && x <= 255 && y >= 0 && y <= 255 && level >= 0 && level <= 1;
}

u32 CrewHuman(sandbox::Machine& machine, CGeneric& object, std::span<const u32> args) {
  const i32 seat = IntArg(args, 1);
  // The seat number comes from the script, so it is checked before it reaches the crew lookup. A
  // seat out of range answers 0, as does a lookup that gives no human.
  if (seat < 0 || seat >= kCrewSeats) return 0;
  return HandleOf(machine, Owned(object).GetCrewHuman(seat));
}

// The script's answer is a handle of its own table, never an address.
u32 QueryScriptObject(sandbox::Machine& machine, CGeneric& object, std::span<const u32>) {
  // The event call needs a CCommandableObject. The dynamic cast tests the real C++ type, where
  // Direct has compared only the class id.
  auto* unit = dynamic_cast<CCommandableObject*>(&object);
  if (!unit) return 0;
  // The event's result is a word chosen by a script, so it is looked up as a handle and not used
  // as a pointer. A word that resolves to nothing, or to an object that is not a CGeneric, answers
  // 0.
  CObjectBase* answer = ResolveScriptObject(machine, unit->CallScriptEvent(kQueryScriptObjectEvent));
  return HandleOf(machine, answer ? dynamic_cast<CGeneric*>(answer) : nullptr);
}

u32 HasDriver(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  // Answers 0x4000 or 0, not 1 or 0, so a script must test for nonzero.
  return Owned(object).crewFlags & kDriverAboard;
}

// Shared by both artefact natives. It writes the cell on success and on failure alike, so
// GetArtefactX, GetArtefactY and GetArtefactLevel do not return an older search's cell. The answer
// of 1 or 0 is the only way to tell an artefact from the unit's own cell.
u32 ArtefactSearch(CGeneric& object, u32 mask, i32 blocks) {
  CGeneric* found = Owned(object).FindNearestArtefact(mask, SearchBlocks(blocks));
  if (!found) {
    gArtefactCell = {object.GetCellX(), object.GetCellY(), object.GetLevel()};
    return 0;
  }
  gArtefactCell = {found->position.CellX(), found->position.CellY(), found->position.Layer()};
  return 1;
}

u32 FindArtefact(sandbox::Machine&, CGeneric& object, std::span<const u32> args) {
  // The script gives cells and the shift rounds down to blocks: 7 cells search 1 block and 3 cells
  // search 0. CollectObjectsAt rounds up instead.
  return ArtefactSearch(object, Arg(args, 1), IntArg(args, 2) >> 2);
}

u32 FindArtefactInRange(sandbox::Machine&, CGeneric& object, std::span<const u32> args) {
  // Takes the object's own range in place of a script argument and hands it over as blocks,
  // without the division by four.
  return ArtefactSearch(object, Arg(args, 1), object.GetRange());
}

// Only the two filter words come from the script; the reach is the object's own range.
// FindNearestTargetAlt takes the same arguments but uses another search order.
u32 FindNearestTarget(sandbox::Machine& machine, CGeneric& object, std::span<const u32> args) {
  return HandleOf(machine, Owned(object).FindTargetByPriority(Arg(args, 1), Arg(args, 2),
                                                              object.GetRange()));
}

u32 FindNearestTargetAlt(sandbox::Machine& machine, CGeneric& object, std::span<const u32> args) {
  return HandleOf(machine, Owned(object).FindNearestUnitFirst(Arg(args, 1), Arg(args, 2),
                                                              object.GetRange()));
}

// Takes no filter words, so the script's only influence is the choice of the object that searches.
u32 FindNearestAnyTarget(sandbox::Machine& machine, CGeneric& object, std::span<const u32>) {
  return HandleOf(machine, Owned(object).FindNearestEnemy(object.GetRange()));
}

// The found list belongs to the object and not to the script, so it lasts between calls and is
// shared by whatever scripts use that object. The collect natives fill it, and the next, rewind,
// count and sort natives work on that same list.
u32 ClearFound(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  Owned(object).ClearTargets();
  return 0;
}

u32 NextFound(sandbox::Machine& machine, CGeneric& object, std::span<const u32>) {
  // A 0 means that NextTarget gave no object, which lets a script use the answer as its loop
  // condition.
  return HandleOf(machine, Owned(object).NextTarget());
}

u32 RewindFound(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  // Reduces the result to 1 or 0, so the script sees whether the rewind succeeded.
  return Owned(object).RewindTargets() ? 1 : 0;
}

u32 CountFound(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return u32(Owned(object).GetTargetCount());
}

u32 SortFound(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  Owned(object).SortTargets();
  return 0;
}

// The centre of a cell the script names; the radius in cells, rounded up to blocks.
u32 CollectObjectsAt(sandbox::Machine&, CGeneric& object, std::span<const u32> args) {
  // Arguments 1 to 4 are passed on as filters, so the cell starts at 5 and the radius is argument
  // 8.
  const i32 x = IntArg(args, 5), y = IntArg(args, 6), level = IntArg(args, 7);
  // Must come before the centre is computed: x 256 shifted by 8 would be cut to 16 bits and name
  // cell 0. A bad cell leaves the found list as it was.
  if (!IsScriptCell(x, y, level)) return 0;
  // Clamped in cells, before the rounding, so that adding 3 cannot overflow. The limit of 124
  // cells gives exactly 31 blocks.
  const i32 radius = std::clamp(IntArg(args, 8), 0, 4 * kMaxSearchBlocks);
  // Adding 128 moves from the cell's corner to its middle, so cell 10 becomes 2688. The level sits
  // from bit 13 up, which makes level 1 a height of 8192.
  const CMapPos centre{u16((x << 8) + 128), u16((y << 8) + 128), u16(level << 13)};
  // A radius of 5 gives (5 + 3) / 4 = 2 blocks, so the searched area is not smaller than
  // requested. A radius of 0 stays 0. Only the low eight bits of argument 3 are used.
  Owned(object).CollectTargets(Arg(args, 1), Arg(args, 2), u8(Arg(args, 3)), Arg(args, 4), centre,
                               (radius + 3) / 4);
  return 0;
}

// Takes the same four filter words as CollectObjectsAt, but searches around the object itself and
// out to its own range, so it needs no cell check.
u32 CollectObjectsInRange(sandbox::Machine&, CGeneric& object, std::span<const u32> args) {
  Owned(object).CollectTargetsAround(Arg(args, 1), Arg(args, 2), u8(Arg(args, 3)), Arg(args, 4),
                                     object.GetRange());
  return 0;
}

// Answers one object directly instead of leaving the script to walk the found list. Argument 4 is
// cut to its low eight bits.
u32 FindTarget(sandbox::Machine& machine, CGeneric& object, std::span<const u32> args) {
  return HandleOf(machine, Owned(object).FindBestTarget(Arg(args, 1), Arg(args, 2), Arg(args, 3),
                                                        u8(Arg(args, 4)), Arg(args, 5),
                                                        object.GetRange()));
}

// Goes through the object's own method, which for a unit looks back 300 ticks. An older attack
// answers 0.
u32 RecentAttacker(sandbox::Machine& machine, CGeneric& object, std::span<const u32>) {
  return HandleOf(machine, object.FindRecentAttacker());
}

// Reads the object's present angle, while GetLocationDirection asks the unit for its current cell.
// The two sources are separate, so they need not agree.
u32 PositionDirection(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.angles.values[0];
}
// The position natives read the object's map position directly and so work on any CGeneric,
// without the unit methods that the location getters need.
u32 PositionLevel(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.position.Layer();
}
u32 PositionY(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.position.CellY();
}
u32 PositionX(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.position.CellX();
}
u32 MaxHitPoints(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.GetMaxHitPoints();
}
u32 HitPoints(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.GetHitPoints();
}
// Answers 0 for any object, so a script cannot tell this from a call on a null handle. The call is
// still charged like the others.
u32 Reserved(sandbox::Machine&, CGeneric&, std::span<const u32>) { return 0; }
// Answers the flag bit as it stands in the word, so only zero or nonzero has a meaning.
u32 ActiveFlag(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.flags & kFlagActive;
}
u32 Ammunition(sandbox::Machine&, CGeneric& object, std::span<const u32>) {
  return object.GetAmmo();
}

// Unchecked cells from scripts index the cell words; out of range they answer nothing.
template <i32 Index, auto Op>
u32 CheckedCell(sandbox::Machine& machine, std::span<const u32> args) {
  // Expects x, y and level as script arguments 1 to 3, right after the object. Only operations
  // with that argument order may be registered through it.
  if (!IsScriptCell(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3))) {
    // Forward is skipped here, so the call has to be charged now; otherwise a script could repeat
    // bad cells at no cost. A good cell is charged once, inside Forward.
    machine.ChargeBudget(kCallWork);
    return 0;
  }
  return Forward<Index, Op>(machine, args);
}

using G = CGeneric;
// For natives whose bodies use only CGeneric members and so need no cast. In the table below, the
// number in an entry and the one in its template should be kept in step, because the template's
// number is the one handed to the handle lookup; the entries from 2753 on deliberately reuse
// earlier ones.
constexpr u32 kAny = 0;

// In the order the builder registers them.
const CNamedNative kScriptNatives[] = {
    {18, "GetArmamentLevels", &Forward<18, &G::GetArmamentLevels>},
    {19, "GetCrewHuman", &Direct<19, kOwnedMapObject, &CrewHuman>},
    {20, "GetAssemblyPointLevel", &Forward<20, &G::GetAssemblyPointLevel>},
    {21, "GetAssemblyPointY", &Forward<21, &G::GetAssemblyPointY>},
    {22, "GetAssemblyPointX", &Forward<22, &G::GetAssemblyPointX>},
    {23, "FindAssemblyPoint", &Forward<23, &G::FindAssemblyPoint>},
    {24, "QueryScriptObject", &Direct<24, kClassUnit, &QueryScriptObject>},
    {25, "GetSquadObject", &Forward<25, &G::GetSquadObject>},
    {26, "HasDriver", &Direct<26, kOwnedMapObject, &HasDriver>},
    {27, "RequestRecycling", &Forward<27, &G::RequestRecycling>},
    {28, "RequestSelfDestruction", &Forward<28, &G::RequestSelfDestruction>},
    {29, "ChooseBuildingOfKind", &Forward<29, &G::ChooseBuildingOfKind, kSearchWork>},
    {30, "FindNearestBuildingOfKind", &Forward<30, &G::FindNearestBuildingOfKind, kSearchWork>},
    {31, "IsSupplyBuildingAt", &CheckedCell<31, &G::IsSupplyBuildingAt>},
    {32, "IsOnSupplyBuilding", &Forward<32, &G::IsOnSupplyBuilding>},
    {33, "PlayAcknowledgement", &Forward<33, &G::PlayAcknowledgement>},
    {34, "HasPlainSensor8", &Forward<34, &G::HasPlainSensor8>},
    {35, "HasSensor8", &Forward<35, &G::HasSensor8>},
    {36, "HasSensor4", &Forward<36, &G::HasSensor4>},
    {37, "HasSensor2", &Forward<37, &G::HasSensor2>},
    {38, "HasPlainSensor1", &Forward<38, &G::HasPlainSensor1>},
    {39, "HasSensor1", &Forward<39, &G::HasSensor1>},
    {40, "GetSupplyPointLevel", &Forward<40, &G::GetSupplyPointLevel>},
    {41, "GetSupplyPointY", &Forward<41, &G::GetSupplyPointY>},
    {42, "FindSupplyBuildingPoint", &Forward<42, &G::FindSupplyBuildingPoint>},
    {43, "GetDockPointLevel", &Forward<43, &G::GetDockPointLevel>},
    {44, "GetDockPointY", &Forward<44, &G::GetDockPointY>},
    {45, "GetDockPointX", &Forward<45, &G::GetDockPointX>},
    {46, "FindSupplyDockPoint", &Forward<46, &G::FindSupplyDockPoint, kSearchWork>},
    {47, "IsAvailable", &Forward<47, &G::IsAvailable>},
    {48, "SetAvailable", &Forward<48, &G::SetAvailable>},
    {49, "GetArtefactLevel", &Forward<49, &G::GetArtefactLevel>},
    {50, "GetArtefactY", &Forward<50, &G::GetArtefactY>},
    {51, "GetArtefactX", &Forward<51, &G::GetArtefactX>},
    {52, "FindArtefact", &Direct<52, kClassOwnedObject, &FindArtefact, kSearchWork>},
    {53, "FindArtefactInRange", &Direct<53, kClassOwnedObject, &FindArtefactInRange, kSearchWork>},
    {54, "FindNearestTarget", &Direct<54, kClassOwnedObject, &FindNearestTarget, kSearchWork>},
    {55, "FindNearestTargetAlt",
     &Direct<55, kClassOwnedObject, &FindNearestTargetAlt, kSearchWork>},
    {56, "FindNearestAnyTarget",
     &Direct<56, kClassOwnedObject, &FindNearestAnyTarget, kSearchWork>},
    {57, "ClearFoundObjects", &Direct<57, kClassOwnedObject, &ClearFound>},
    {58, "GetNextFoundObject", &Direct<58, kClassOwnedObject, &NextFound>},
    {59, "RewindFoundObjects", &Direct<59, kClassOwnedObject, &RewindFound>},
    {60, "GetFoundObjectCount", &Direct<60, kClassOwnedObject, &CountFound>},
    {61, "SortFoundObjects", &Direct<61, kClassOwnedObject, &SortFound, kSearchWork>},
    {62, "CollectObjectsAt", &Direct<62, kClassOwnedObject, &CollectObjectsAt, kSearchWork>},
    {63, "CollectObjectsInRange",
     &Direct<63, kClassOwnedObject, &CollectObjectsInRange, kSearchWork>},
    {64, "FindTarget", &Direct<64, kClassOwnedObject, &FindTarget, kSearchWork>},
    {65, "GetHeadingToCell", &Forward<65, &G::GetHeadingToCell>},
    {66, "GetHeadingToObject", &Forward<66, &G::GetHeadingToObject>},
    {67, "SetLinkedPoint", &Forward<67, &G::SetLinkedPoint>},
    {68, "SetLinkedObject", &Forward<68, &G::SetLinkedObject>},
    {69, "ForgetAttacker", &Forward<69, &G::ForgetAttacker>},
    {70, "FindRecentAttacker", &Direct<70, kClassUnit, &RecentAttacker>},
    {71, "FindLastAttacker", &Forward<71, &G::FindLastAttacker>},
    {72, "RequestResupply", &Forward<72, &G::RequestResupply>},
    {73, "HasMovementFlag8", &Forward<73, &G::HasMovementFlag8>},
    {74, "IsOnGround", &Forward<74, &G::IsOnGround>},
    {75, "CanStandOnCell", &CheckedCell<75, &G::CanStandOnCell>},
    {76, "SetScriptControlFlag", &Forward<76, &G::SetScriptControlFlag>},
    {77, "GetDestinationLevel", &Forward<77, &G::GetDestinationLevel>},
    {78, "GetDestinationY", &Forward<78, &G::GetDestinationY>},
    {79, "GetDestinationX", &Forward<79, &G::GetDestinationX>},
    {80, "GetLocationDirection", &Forward<80, &G::GetLocationDirection>},
    {81, "GetLocationLevel", &Forward<81, &G::GetLocationLevel>},
    {82, "GetLocationY", &Forward<82, &G::GetLocationY>},
    {83, "GetLocationX", &Forward<83, &G::GetLocationX>},
    {84, "GetPositionDirection", &Direct<84, kAny, &PositionDirection>},
    {85, "GetPositionLevel", &Direct<85, kAny, &PositionLevel>},
    {86, "GetPositionY", &Direct<86, kAny, &PositionY>},
    {87, "GetPositionX", &Direct<87, kAny, &PositionX>},
    {88, "GetMaxHitPoints", &Direct<88, kAny, &MaxHitPoints>},
    {89, "GetHitPoints", &Direct<89, kAny, &HitPoints>},
    {90, "ReservedQuery", &Direct<90, kAny, &Reserved>},
    {91, "IsActive", &Direct<91, kAny, &ActiveFlag>},
    {92, "IsCrewed", &Forward<92, &G::IsCrewed>},
    {93, "CanDeploy", &Forward<93, &G::CanDeploy>},
    {94, "IsDeployed", &Forward<94, &G::IsDeployed>},
    {95, "IsLettingCrewOut", &Forward<95, &G::IsLettingCrewOut>},
    {96, "IsAtSupplyService", &Forward<96, &G::IsAtSupplyService>},
    {97, "IsUnderWay", &Forward<97, &G::IsUnderWay>},
    {98, "Undeploy", &Forward<98, &G::Undeploy>},
    {99, "Deploy", &Forward<99, &G::Deploy>},
    {100, "LetCrewOut", &Forward<100, &G::LetCrewOut>},
    {101, "GoToSupplyService", &Forward<101, &G::GoToSupplyService>},
    {102, "TurnToFacing", &Forward<102, &G::TurnToFacing>},
    {103, "Land", &Forward<103, &G::Land>},
    {104, "StopMovement", &Forward<104, &G::StopMovement>},
    {105, "MoveToObject", &Forward<105, &G::MoveToObject>},
    {106, "AttackPositionWithin", &Forward<106, &G::AttackPositionWithin>},
    {107, "AttackPosition", &Forward<107, &G::AttackPosition>},
    {108, "MoveToAltitude3Direct", &Forward<108, &G::MoveToAltitude3Direct>},
    {109, "MoveToAltitude3", &Forward<109, &G::MoveToAltitude3>},
    {110, "MoveToAltitude2Direct", &Forward<110, &G::MoveToAltitude2Direct>},
    {111, "MoveToAltitude2", &Forward<111, &G::MoveToAltitude2>},
    {112, "MoveToAltitude1Direct", &Forward<112, &G::MoveToAltitude1Direct>},
    {113, "MoveToAltitude1", &Forward<113, &G::MoveToAltitude1>},
    {114, "MoveToDirect", &Forward<114, &G::MoveToDirect>},
    {115, "MoveTo", &Forward<115, &G::MoveTo>},
    {173, "GetAmmunition", &Direct<173, kAny, &Ammunition>},
    {174, "NeedsAmmo", &Forward<174, &G::NeedsAmmo>},
    {175, "IsActiveWeaponReversed", &Forward<175, &G::IsActiveWeaponReversed>},
    {176, "GetAimDirectionToCell", &Forward<176, &G::GetAimDirectionToCell>},
    {177, "GetAimDirectionToObject", &Forward<177, &G::GetAimDirectionToObject>},
    {178, "CanAttack", &Forward<178, &G::CanAttack>},
    {179, "HasWeaponB", &Forward<179, &G::HasWeaponB>},
    {180, "HasWeaponA", &Forward<180, &G::HasWeaponA>},
    {181, "GetFirepowerB", &Forward<181, &G::GetFirepowerB>},
    {182, "GetFirepowerA", &Forward<182, &G::GetFirepowerA>},
    {183, "CanAttackGround", &Forward<183, &G::CanAttackGround>},
    {184, "CanAttackAir", &Forward<184, &G::CanAttackAir>},
    {185, "UsesAmmo", &Forward<185, &G::UsesAmmo>},
    {186, "CeaseFireAll", &Forward<186, &G::CeaseFireAll>},
    {187, "GetHoldFire", &Forward<187, &G::GetHoldFire>},
    {188, "SetHoldFire", &Forward<188, &G::SetHoldFire>},
    {189, "TestFireAtCell", &Forward<189, &G::TestFireAtCell>},
    {190, "TestFireAtObject", &Forward<190, &G::TestFireAtObject>},
    {191, "AttackPointWithWeapons", &Forward<191, &G::AttackPointWithWeapons>},
    {192, "SetWeaponTargets", &Forward<192, &G::SetWeaponTargets>},
    {193, "GetWeaponRange", &Forward<193, &G::GetWeaponRange>},
    {194, "GetWeaponHeight", &Forward<194, &G::GetWeaponHeight>},
    {195, "GetActiveFiringHeight", &Forward<195, &G::GetActiveFiringHeight>},
    {196, "GetWeaponKind", &Forward<196, &G::GetWeaponKind>},
    {197, "GetWeaponCount", &Forward<197, &G::GetWeaponCount>},
    {267, "AdvanceToNextCell", &Forward<267, &G::AdvanceToNextCell>},
    {268, "HasWorkLeft", &Forward<268, &G::HasWorkLeft>},
    {269, "GetTargetCellLevel", &Forward<269, &G::GetTargetCellLevel>},
    {270, "GetTargetCellY", &Forward<270, &G::GetTargetCellY>},
    {271, "GetTargetCellX", &Forward<271, &G::GetTargetCellX>},
    {272, "ClearWorkPlan", &Forward<272, &G::ClearWorkPlan>},
    {273, "CanWorkOnCell", &Forward<273, &G::CanWorkOnCell>},
    {274, "AddWorkCell", &Forward<274, &G::AddWorkCell>},
    {275, "PlanConstruction", &Forward<275, &G::PlanConstruction, kSearchWork>},
    {276, "GetWorkCellLevel", &Forward<276, &G::GetWorkCellLevel>},
    {277, "GetWorkCellY", &Forward<277, &G::GetWorkCellY>},
    {278, "ComputeWorkCell", &Forward<278, &G::ComputeWorkCell, kSearchWork>},
    {279, "IsWorkCell", &Forward<279, &G::IsWorkCell>},
    {280, "IsAtWorkCell", &Forward<280, &G::IsAtWorkCell>},
    {281, "GetBuildKind", &Forward<281, &G::GetBuildKind>},
    {282, "SetBuildKind", &Forward<282, &G::SetBuildKind>},
    {283, "SetBuildingJob", &Forward<283, &G::SetBuildingJob>},
    {284, "IsConstructing", &Forward<284, &G::IsConstructing>},
    {285, "StartConstructionJob", &Forward<285, &G::StartConstructionJob>},
    {286, "StartBuildingJob", &Forward<286, &G::StartBuildingJob>},
    // The command scripts bind the destination and location getters again: the same bodies.
    {2753, "GetDestinationLevel", &Forward<77, &G::GetDestinationLevel>},
    {2754, "GetDestinationY", &Forward<78, &G::GetDestinationY>},
    {2755, "GetDestinationX", &Forward<79, &G::GetDestinationX>},
    {2756, "GetLocationLevel", &Forward<81, &G::GetLocationLevel>},
    {2757, "GetLocationY", &Forward<82, &G::GetLocationY>},
    {2758, "GetLocationX", &Forward<83, &G::GetLocationX>},
};

}  // namespace

// Passes on the table's install result, so the caller learns whether it succeeded.
bool InstallUnitScriptNatives() { return InstallNamedNatives(kScriptNatives); }

// Works from the same table as the install, so an entry added there is covered by both without
// further changes.
void UninstallUnitScriptNatives() { RestoreNamedStandIns(kScriptNatives); }

// Hands over both functions as a pair and binds nothing itself; the natives are installed when
// InstallUnitScriptNatives is called.
void AddUnitScriptNativeInstaller() {
  AddNativeInstaller({&InstallUnitScriptNatives, &UninstallUnitScriptNatives});
}
