// Bodies of the unit-handle state, train and command-state natives.
#include "natives/unit_handle_natives.h"

#include <algorithm>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/strings.h"
#include "natives/native_calls.h"
#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "projectiles/train.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_code_registry.h"

namespace {

using enum ArgumentPattern;
using Args = std::span<const u32>;

// A unit script's name comes from a save or a downloaded map: it is read to this length and
// must stay inside the scripts folder.
constexpr u32 kMaxScriptName = 1024;
constexpr u32 kUnitScriptFile = 0x1801;  // "Units\%s.ubx" in the scripts folder
constexpr i32 kScriptedHit = 1;
constexpr i32 kNoHitSide = -1;
constexpr i32 kChangeWithCrew = 1;

// Argument 0 is the object in every body of this table, so further operands start at argument 1.
// The result can be null, and each caller decides whether that prints an error line.
CGeneric* Object(sandbox::Machine& machine, Args args) { return ResolveObject(machine, Arg(args, 0)); }

// Gives null for an object of another class as well as for an inactive one, so TestedBody needs a
// single check for both.
CMapObject* ActiveMapObject(CGeneric* object) {
  return IsClassPath(object, kClassMapObject) && IsActiveObject(object)
             ? dynamic_cast<CMapObject*>(object)
             : nullptr;
}

// Any game object answers its 16-bit value; a null one prints the line.
template <const char* Name, u16 (CGeneric::*Value)()>
u32 ValueBody(sandbox::Machine& machine, Args args) {
  // The 16-bit answer widens to u32 without a sign. A null object also answers 0, so for the
  // script only the printed line tells it from an object whose value is 0.
  if (!ChargeNativeCall(machine)) return 0;
  CGeneric* object = Object(machine, args);
  if (!object) {
    ReportNativeError(machine, Name, kNone, args);
    return 0;
  }
  return (object->*Value)();
}

// Operations that answer nothing on an object that passes Test: the line when it fails.
template <const char* Name, ArgumentPattern Pattern, class T, T* (*Test)(CGeneric*),
          void (*Operation)(T&, Args)>
u32 TestedBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  // Test both checks the object and converts it to T, so Operation gets a reference that is never
  // null and needs no check of its own.
  T* object = Test(Object(machine, args));
  if (!object) {
    ReportNativeError(machine, Name, Pattern, args);
    return 0;
  }
  Operation(*object, args);
  return 0;
}

template <const char* Name, ArgumentPattern Pattern, void (*Operation)(COwnedObject&, Args)>
constexpr NativeBody kOwnedBody = &TestedBody<Name, Pattern, COwnedObject, &AsOwned, Operation>;

void RestoreHitPoints(COwnedObject& object, Args) { object.RestoreHitPoints(); }
void RefillAmmo(COwnedObject& object, Args) { object.RegenerateAmmo(false); }
void InitAmmo(COwnedObject& object, Args args) { object.InitAmmoPercent(IntArg(args, 1)); }

// Killed, removed or otherwise inactive objects are refused with the line.
template <const char* Name, void (*Operation)(CMapObject&, Args)>
constexpr NativeBody kActiveBody = &TestedBody<Name, kNone, CMapObject, &ActiveMapObject, Operation>;

// Kill and Damage both end here, so scripted hits differ only in the two amounts; everything else
// passed to TakeDamage is the same for both.
void DealScriptedDamage(CMapObject& object, i32 damage, i32 crewDamage) {
  object.TakeDamage(object.position, CByte3{}, 0, damage, crewDamage, 0, kScriptedHit, kNoHitSide);
}

// A share of a 16-bit value: never negative, never above the value itself.
i32 PercentOf(u16 value, i32 percent) {
  // The product is taken in 64 bits, since 65535 times a large percentage overflows 32. For a
  // value of 250, 30 percent gives 75, 150 percent gives 375 and is cut to 250, and -5 percent
  // gives 0. Division drops the fraction: 1 percent of 50 is 0.
  const i64 share = i64(value) * std::max(percent, 0) / 100;
  return i32(std::min<i64>(share, value));
}

// Deals exactly the hit points the object and its crew have at this moment, through the same path
// as any scripted hit, instead of removing the object directly.
void Kill(CMapObject& object, Args) {
  DealScriptedDamage(object, object.GetHitPoints(), object.GetCrewHitPoints());
}

void Damage(CMapObject& object, Args args) {
  // The share is taken of what GetHitPoints returns now, not of the maximum. If each hit takes
  // full effect, two calls with 50 on an object with 200 points take 100 and then 50.
  const i32 percent = IntArg(args, 1);
  DealScriptedDamage(object, PercentOf(object.GetHitPoints(), percent),
                     PercentOf(object.GetCrewHitPoints(), percent));
}

void RemoveQuietly(CMapObject& object, Args) {
  // The destruction notice goes out first, while the object has not yet been removed; after Remove
  // the object is not touched again.
  object.NotifyDestroyed(0, nullptr);
  object.Remove(0, nullptr);
}

constexpr char kIsInWorld[] = "IsInWorld";
u32 IsInWorldBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CGeneric* object = Object(machine, args);
  if (!object) {
    ReportNativeError(machine, kIsInWorld, kNone, args);
    return 0;
  }
  // Only a null object prints the line. An object that cannot be owned, or one without a player,
  // quietly answers 0. The world compared is that of the owning player, not one read from the
  // object itself.
  COwnedObject* owned = AsOwned(object);
  CObjectOwner* player = owned ? owned->GetPlayer() : nullptr;
  return player && player->GetWorldIndex() == IntArg(args, 1) ? 1 : 0;
}

// The object and the player both resolve, or the line shows both handles.
template <const char* Name, void (*Operation)(COwnedObject&, CPlayer&)>
u32 PlayerBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  COwnedObject* object = AsOwned(Object(machine, args));
  CPlayer* player = ResolvePlayer(machine, Arg(args, 1));
  if (!object || !player) {
    ReportNativeError(machine, Name, kTarget, args);
    return 0;
  }
  Operation(*object, *player);
  return 0;
}

// Hands over the player itself, whereas PaintAs below passes just the player's number, cut to 8
// bits.
void GiveTo(COwnedObject& object, CPlayer& player) { object.ChangePlayer(&player, kChangeWithCrew); }
void PaintAs(COwnedObject& object, CPlayer& player) { object.Repaint(u8(player.GetIffNumber())); }

// A missing file, a null id, a name that leaves the folder: nothing happens and nothing is
// printed, as for an object that is no unit.
u32 ChangeUnitScriptBody(sandbox::Machine& machine, Args args) {
  // Charged with kNativeFileWork, unlike the other bodies here, because the call goes on to look
  // up a script file.
  if (!ChargeNativeCall(machine, kNativeFileWork)) return 0;
  CGeneric* object = Object(machine, args);
  auto* unit =
      IsClassPath(object, kClassUnit) ? dynamic_cast<CCommandableObject*>(object) : nullptr;
  char name[kMaxScriptName] = {};
  // The order of the tests matters: the text is read only for a real unit, and the name is checked
  // before it becomes part of a path, where a parent-folder step could lead elsewhere. A name such
  // as "tank" becomes Units\tank.ubx.
  if (!unit || !machine.ReadText(Arg(args, 1), name, sizeof(name)) || !IsConfinedName(name)) {
    return 0;
  }
  CNarrowString path;
  MakeResourcePath(path, kUnitScriptFile, nullptr, name);
  const CInt4 id = ScriptFileIdOf(path.Text());
  // The all-zero id means that no script was found for the path; the unit then keeps the script it
  // has.
  if (id != CInt4{}) unit->ChangeScript(id);
  return 0;
}

u32 GetExperienceLevelBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  COwnedObject* object = AsOwned(Object(machine, args));
  // An object that is not an owned one answers 0 here, without a line, and the setter below
  // ignores it just as quietly.
  return object ? object->GetExperienceLevel() : 0;
}

u32 SetExperienceLevelBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (COwnedObject* object = AsOwned(Object(machine, args))) {
    object->SetExperienceLevel(IntArg(args, 1));
  }
  return 0;
}

// The passive train is tested first: its path shares bits with the player's train.
CTrainControls* ActiveTrain(CGeneric* object) {
  // Inactive objects are refused before either class test. Both train classes convert to
  // CTrainControls, so TrainBody can drive them without knowing which one it has.
  if (!IsActiveObject(object)) return nullptr;
  if (IsClassPath(object, kClassPassiveTrain)) return dynamic_cast<CPassiveTrain*>(object);
  if (IsClassPath(object, kClassTrain)) return dynamic_cast<CTrain*>(object);
  return nullptr;
}

// Unlike TestedBody, this one returns the operation's result to the script. A negative i32 keeps
// its bits through the cast to u32. A null, inactive or non-train object prints the line and
// answers 0.
template <const char* Name, i32 (*Operation)(CTrainControls&, Args)>
u32 TrainBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CTrainControls* train = ActiveTrain(Object(machine, args));
  if (!train) {
    ReportNativeError(machine, Name, kNone, args);
    return 0;
  }
  return u32(Operation(*train, args));
}

// Passes arguments 1 to 4 on in the script's order, unchecked; whatever Start returns is the
// script's answer.
i32 StartTrain(CTrainControls& train, Args args) {
  return train.Start(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4));
}
i32 StopTrain(CTrainControls& train, Args) { return train.Stop(); }
i32 TrainMoving(CTrainControls& train, Args) { return train.IsMoving(); }
i32 TrainFinished(CTrainControls& train, Args) { return train.IsFinished(); }

// Having no current order is not an error: Question is then called with null and must cope with
// it. The line is printed only when the object is not a commandable one.
template <const char* Name, ArgumentPattern Pattern, bool (*Question)(const COrder*, Args)>
u32 CurrentOrderBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CGeneric* object = Object(machine, args);
  auto* commandable = IsClassPath(object, kClassCommandableObject)
                          ? dynamic_cast<CCommandableObject*>(object)
                          : nullptr;
  if (!commandable) {
    ReportNativeError(machine, Name, Pattern, args);
    return 0;
  }
  return Question(commandable->GetCurrentOrder(), args) ? 1 : 0;
}

// An idle object has a null order and so answers false for every command id.
bool ExecutesCommand(const COrder* order, Args args) {
  return order && order->commandId == IntArg(args, 1);
}
bool ExecutesAny(const COrder* order, Args) { return order != nullptr; }

// The names are arrays because a string literal cannot be a template argument. Natives whose
// bodies take no Name and print no line keep their literal in the table.
constexpr char kGetHP[] = "GetHP";
constexpr char kGetMaxHP[] = "GetMaxHP";
constexpr char kRegenerateHP[] = "RegenerateHP";
constexpr char kGetAmmo[] = "GetAmmo";
constexpr char kGetMaxAmmo[] = "GetMaxAmmo";
constexpr char kRegenerateAmmo[] = "RegenerateAmmo";
constexpr char kInitAmmoPercent[] = "InitAmmoPercent";
constexpr char kKillUnit[] = "KillUnit";
constexpr char kRemoveUnit[] = "RemoveUnit";
constexpr char kDamageUnit[] = "DamageUnit";
constexpr char kChangePlayer[] = "ChangePlayer";
constexpr char kRepaint[] = "Repaint";
constexpr char kStartTrain[] = "StartTrain";
constexpr char kStopMoving[] = "StopMoving";
constexpr char kIsTrainMoving[] = "IsTrainMoving";
constexpr char kIsTrainFinished[] = "IsTrainFinished";
constexpr char kIsExecutingCommand[] = "IsExecutingCommand";
constexpr char kIsExecutingAnyCommand[] = "IsExecutingAnyCommand";

using G = CGeneric;

// Named once because each of the two questions is bound twice in the table, at 2609 and 2759 and
// at 2610 and 2760.
constexpr NativeBody kExecutingCommand =
    &CurrentOrderBody<kIsExecutingCommand, kValue, &ExecutesCommand>;
constexpr NativeBody kExecutingAnyCommand =
    &CurrentOrderBody<kIsExecutingAnyCommand, kNone, &ExecutesAny>;

// The jump from 2617 to 2624 is deliberate: 2618 to 2623 are the queue controls of UnitHandle,
// installed with the order natives. A row added in that gap would compete for a slot already
// taken.
const CNamedNative kHandleNatives[] = {
    {2609, kIsExecutingAnyCommand, kExecutingAnyCommand},
    {2610, kIsExecutingCommand, kExecutingCommand},
    {2611, kIsTrainFinished, &TrainBody<kIsTrainFinished, &TrainFinished>},
    {2612, kIsTrainMoving, &TrainBody<kIsTrainMoving, &TrainMoving>},
    {2613, kStopMoving, &TrainBody<kStopMoving, &StopTrain>},
    {2614, kStartTrain, &TrainBody<kStartTrain, &StartTrain>},
    {2615, "SetUnitExperienceLevel", &SetExperienceLevelBody},
    {2616, "GetUnitExperienceLevel", &GetExperienceLevelBody},
    {2617, "ChangeUnitScript", &ChangeUnitScriptBody},
    {2624, kRepaint, &PlayerBody<kRepaint, &PaintAs>},
    {2625, kChangePlayer, &PlayerBody<kChangePlayer, &GiveTo>},
    {2626, kIsInWorld, &IsInWorldBody},
    {2627, kDamageUnit, kActiveBody<kDamageUnit, &Damage>},
    {2628, kRemoveUnit, kActiveBody<kRemoveUnit, &RemoveQuietly>},
    {2629, kKillUnit, kActiveBody<kKillUnit, &Kill>},
    {2630, kInitAmmoPercent, kOwnedBody<kInitAmmoPercent, kValue, &InitAmmo>},
    {2631, kRegenerateAmmo, kOwnedBody<kRegenerateAmmo, kNone, &RefillAmmo>},
    {2632, kGetMaxAmmo, &ValueBody<kGetMaxAmmo, &G::GetMaxAmmo>},
    {2633, kGetAmmo, &ValueBody<kGetAmmo, &G::GetAmmo>},
    {2634, kRegenerateHP, kOwnedBody<kRegenerateHP, kNone, &RestoreHitPoints>},
    {2635, kGetMaxHP, &ValueBody<kGetMaxHP, &G::GetMaxHitPoints>},
    {2636, kGetHP, &ValueBody<kGetHP, &G::GetHitPoints>},
    // The command questions as the command scripts bind them.
    {2759, kIsExecutingAnyCommand, kExecutingAnyCommand},
    {2760, kIsExecutingCommand, kExecutingCommand},
};

}  // namespace

// Installing and restoring walk the same table, so a row added there is covered by both.
bool InstallUnitHandleNatives() { return InstallNamedNatives(kHandleNatives); }

void UninstallUnitHandleNatives() { RestoreNamedStandIns(kHandleNatives); }
