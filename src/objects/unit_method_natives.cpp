// Bodies of the unit-method natives. Each one checks its handles, meters its work and hands
// the call to the object's script-visible operation.
#include "objects/unit_method_natives.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "objects/commandable_object.h"
#include "objects/footprints.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/object_owner.h"
#include "objects/owned_object.h"
#include "objects/script_object_handles.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

// Names and script texts longer than this are cut: the text lies in guest memory.
constexpr u32 kMaxNativeText = 1024;
// What a call costs beyond the instructions that made it; footprint searches cost more.
constexpr u64 kNativeWork = 8;
constexpr u64 kFootprintWork = 64;
// Valid slots are 0 to 15; PlayerSlotUsed checks this range before it asks objectOwners.
constexpr i32 kPlayerSlots = 16;
constexpr i32 kBuildingFieldValue = 87;
constexpr i32 kUnitCategoryValue = 96;

// False means the budget refused the work. Each body charges first and then returns 0 without
// resolving a handle or reading text.
bool Charge(sandbox::Machine& machine, u64 units) { return machine.ChargeBudget(units); }

// The native's object (a method's first word, a global's first argument).
CGeneric* ObjectArg(sandbox::Machine& machine, std::span<const u32> args, std::size_t i,
                    i32 index) {
  // The index does not affect which object is found; it only lets ResolveUnitHandle name the
  // native in its error line.
  return ResolveUnitHandle(machine, Arg(args, i), index);
}

// A null object becomes handle 0, which ResolveUnitHandle turns back into null without an error
// line.
u32 Handle(sandbox::Machine& machine, CGeneric* object) {
  return object ? ScriptObjectHandle(machine, object) : 0;
}

// Copies the name out of guest memory before the lookup. A null address and unreadable text both
// give -1, the value IsRecordBody treats as no record.
i32 RecordIdOfText(sandbox::Machine& machine, u32 address) {
  if (address == 0) return -1;
  char name[kMaxNativeText];
  if (!machine.ReadText(address, name, sizeof(name))) return -1;
  return GetRecordIdByName(name);
}

bool PlayerSlotUsed(i32 slot) {
  return slot >= 0 && slot < kPlayerSlots && objectOwners->IsPlayerSlotUsed(slot);
}

// Takes bits 3 to 5 of the record value: 42 is 101010 in binary, so the shift gives 5 and the mask
// keeps 5, which IsFlyingUnit counts as flying.
u32 UnitCategory(CGeneric& object) { return (RecordValue(object, kUnitCategoryValue) >> 3) & 7; }

// The class test comes first, so the category is read from the records of units alone. Categories
// 3, 4 and 5 fly.
bool IsFlyingUnit(CGeneric& object) {
  if (!IsOfClass(object.GetClassId(), kClassUnit)) return false;
  const u32 category = UnitCategory(object);
  return category >= 3 && category <= 5;
}

// Not the plain opposite of IsFlyingUnit: an object that is no unit, such as a building, fails
// both tests.
bool IsGroundUnit(CGeneric& object) {
  return IsOfClass(object.GetClassId(), kClassUnit) && !IsFlyingUnit(object);
}

// The script text goes out as an 8-bit copy on the text heap; the previous copy is taken
// back, so a script that asks every tick does not fill the heap.
u32 lastScriptText = 0;
// The address in lastScriptText has meaning only on this machine's text heap, so the two variables
// must change together.
sandbox::Machine* lastScriptTextMachine = nullptr;

// The returned address is good until the next call for the same machine, which frees it even if
// the script still holds it. When another machine asks, the earlier text is not freed, because its
// address belongs to a different heap.
u32 HandOutText(sandbox::Machine& machine, const char16_t* text) {
  if (lastScriptTextMachine == &machine && lastScriptText) machine.FreeText(lastScriptText);
  const CNarrowString narrow = CWideString(text).ToNarrow();
  lastScriptText = machine.NewText(narrow.Text());
  lastScriptTextMachine = &machine;
  return lastScriptText;
}

// The common frame for natives that work on one object: charge, resolve the first argument, then
// run f. A null object answers 0 without calling f. Signed results pass through u32, so -1 reaches
// the script as 0xFFFFFFFF.
template <class F>
u32 WithObject(sandbox::Machine& machine, std::span<const u32> args, i32 index, F f) {
  if (!Charge(machine, kNativeWork)) return 0;
  CGeneric* object = ObjectArg(machine, args, 0, index);
  return object ? u32(f(*object)) : 0;
}

// Only the first object is tested here; other may be null when f runs, so f or the operation it
// calls has to cope with that.
template <class F>
u32 WithTwoObjects(sandbox::Machine& machine, std::span<const u32> args, i32 index, u64 work,
                   F f) {
  if (!Charge(machine, work)) return 0;
  CGeneric* object = ObjectArg(machine, args, 0, index);
  // Both handles are resolved before the null test, so a bad second handle gets its error line
  // even when the first is null.
  CGeneric* other = ObjectArg(machine, args, 1, index);
  return object ? u32(f(*object, other)) : 0;
}

template <i32 Index, u32 ClassId>
u32 ClassTest(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index,
                    [](CGeneric& o) { return IsOfClass(o.GetClassId(), ClassId) ? 1 : 0; });
}

// The operation is a template argument, so each row gets an ordinary function address that fits
// NativeBody. Index keeps rows apart that share an operation: 133 and 497 both call GetAreaMaxY
// but report errors under their own rows.
template <i32 Index, i32 (CGeneric::*Op)()>
u32 Query(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [](CGeneric& o) { return (o.*Op)(); });
}

// Work defaults to the ordinary charge of 8; the footprint rows pass 64. The second object goes to
// the operation even when it is null.
template <i32 Index, i32 (CGeneric::*Op)(CGeneric*), u64 Work = kNativeWork>
u32 ObjectQuery(sandbox::Machine& machine, std::span<const u32> args) {
  return WithTwoObjects(machine, args, Index, Work,
                        [](CGeneric& o, CGeneric* other) { return (o.*Op)(other); });
}

// The cell comes from arguments 1 and 2 as signed numbers and is passed on without a range check,
// so the operation receives whatever the script gave.
template <i32 Index, i32 (CGeneric::*Op)(i32, i32)>
u32 CellQuery(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index,
                    [&](CGeneric& o) { return (o.*Op)(IntArg(args, 1), IntArg(args, 2)); });
}

// Like CellQuery, with argument 3 passed on as a third number after the two cell coordinates.
template <i32 Index, i32 (CGeneric::*Op)(i32, i32, i32)>
u32 CellLevelQuery(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) {
    return (o.*Op)(IntArg(args, 1), IntArg(args, 2), IntArg(args, 3));
  });
}

// Coordinates from a script may be anything; the distance saturates instead of overflowing.
i32 SaturatedOctagonal(i64 dx, i64 dy) {
  // The longer side plus half the shorter: dx 3 and dy -10 give 10 + 1 = 11. With both sides
  // capped at 2^30 the largest result is 1610612736, which still fits i32.
  const i64 a = std::min<i64>(dx < 0 ? -dx : dx, 1 << 30);
  const i64 b = std::min<i64>(dy < 0 ? -dy : dy, 1 << 30);
  return i32(std::max(a, b) + std::min(a, b) / 2);
}

// An unknown name reaches the script as -1, whereas a refused charge gives 0.
u32 GetRecordIdBody(sandbox::Machine& machine, std::span<const u32> args) {
  if (!Charge(machine, kNativeWork)) return 0;
  return u32(RecordIdOfText(machine, Arg(args, 0)));
}

u32 GetDistanceBody(sandbox::Machine& machine, std::span<const u32> args) {
  if (!Charge(machine, kNativeWork)) return 0;
  // The arguments are two points, first x and y, then the second pair. Widening to i64 before
  // subtracting matters: 2000000000 minus -2000000000 is 4000000000, too large for i32 but
  // harmless here, since the cap follows.
  return u32(SaturatedOctagonal(i64(IntArg(args, 2)) - IntArg(args, 0),
                                i64(IntArg(args, 3)) - IntArg(args, 1)));
}

u32 HighestPlayerSlotBody(sandbox::Machine& machine, std::span<const u32>) {
  if (!Charge(machine, kNativeWork)) return 0;
  // Counting down makes the first used slot found the highest one. With slots 0, 1 and 5 in use
  // the answer is 5; with none in use it is -1.
  for (i32 slot = kPlayerSlots - 1; slot >= 0; --slot) {
    if (PlayerSlotUsed(slot)) return u32(slot);
  }
  return u32(-1);
}

// A slot number outside 0 to 15 answers 0, just as an unused slot does.
u32 IsPlayerSlotUsedBody(sandbox::Machine& machine, std::span<const u32> args) {
  if (!Charge(machine, kNativeWork)) return 0;
  return PlayerSlotUsed(IntArg(args, 0)) ? 1 : 0;
}

template <i32 Index>
u32 IsRecordBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) {
    const i32 id = RecordIdOfText(machine, Arg(args, 1));
    // Without the test for -1, an unknown name would match any object whose recordId is -1.
    return id != -1 && o.recordId == id ? 1 : 0;
  });
}

// The script receives an address in guest memory that lives only as long as HandOutText keeps it.
template <i32 Index>
u32 GetScriptTextBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index,
                    [&](CGeneric& o) { return HandOutText(machine, o.GetScriptText()); });
}

template <i32 Index>
u32 SetScriptTextBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) {
    // Objects that are not commandable are passed over silently; the native answers 0 whether or
    // not a text was set.
    auto* unit = dynamic_cast<CCommandableObject*>(&o);
    if (!unit) return 0;
    // The buffer starts out zeroed, so a null text address sets an empty text.
    char text[kMaxNativeText] = {};
    if (Arg(args, 1) != 0) machine.ReadText(Arg(args, 1), text, sizeof(text));
    unit->SetScriptText(text);
    return 0;
  });
}

template <i32 Index>
u32 SelfBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) { return Handle(machine, o.Self()); });
}

// Passes argument 1 straight to the operation. The answer is 0 in every case, so a script cannot
// tell from it whether the handle was good.
template <i32 Index>
u32 EndCommandBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) {
    o.EndCommand(IntArg(args, 1));
    return 0;
  });
}

template <i32 Index>
u32 WaitBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, [&](CGeneric& o) {
    o.Wait(IntArg(args, 1));
    return 0;
  });
}

template <i32 Index>
u32 CellDistanceBetweenBody(sandbox::Machine& machine, std::span<const u32> args) {
  return WithTwoObjects(machine, args, Index, kNativeWork, [](CGeneric& o, CGeneric* other) {
    // A null second object answers 0 here and never reaches CellDistanceToObject, unlike in
    // ObjectQuery, which passes null on.
    return other ? o.CellDistanceToObject(other) : 0;
  });
}

// Serves rows whose answer comes from a free function, such as those needing a cast, a class test
// or a plain field. Value runs only for a non-null object, so these functions take a reference and
// need no null check.
template <i32 Index, i32 (*Value)(CGeneric&)>
u32 ValueOf(sandbox::Machine& machine, std::span<const u32> args) {
  return WithObject(machine, args, Index, Value);
}

// The player number answers -1 for a null object as for one without player.
template <i32 Index>
u32 IffNumberBody(sandbox::Machine& machine, std::span<const u32> args) {
  // WithObject cannot be used here because it answers 0 for a null object, which could not be told
  // from player number 0.
  if (!Charge(machine, kNativeWork)) return 0;
  CGeneric* object = ObjectArg(machine, args, 0, Index);
  if (!object || !IsOfClass(object->GetClassId(), kClassOwnedObject)) return u32(-1);
  CObjectOwner* player = object->GetPlayer();
  return player ? u32(player->GetIffNumber()) : u32(-1);
}

i32 LayerOfObject(CGeneric& o) { return o.position.Layer(); }
i32 CellYOf(CGeneric& o) { return o.position.CellY(); }
i32 CellXOf(CGeneric& o) { return o.position.CellX(); }
i32 DirectionOf(CGeneric& o) { return o.angles.values[0]; }
// Objects that are not owned objects are left alone, and the answer is 0 either way.
i32 MarkFlag7(CGeneric& o) {
  if (auto* owned = dynamic_cast<COwnedObject*>(&o)) owned->SetFlag7();
  return 0;
}
// Reads the building's value from its record, whereas BuildingObjectField asks the object itself.
// Both answer 0 for anything but a building, so a script cannot tell that case from a real 0.
i32 BuildingRecordField(CGeneric& o) {
  return IsOfClass(o.GetClassId(), kClassBuilding) ? i32(RecordValue(o, kBuildingFieldValue)) : 0;
}
i32 BuildingObjectField(CGeneric& o) {
  return IsOfClass(o.GetClassId(), kClassBuilding) ? o.GetBuildingScriptValue() : 0;
}
i32 OwnedColour(CGeneric& o) {
  auto* owned = dynamic_cast<COwnedObject*>(&o);
  return owned ? owned->GetColour() : 0;
}
// The cast is needed because IsWaiting is called on the commandable type; other objects count as
// not waiting.
i32 CommandableWaiting(CGeneric& o) {
  auto* unit = dynamic_cast<CCommandableObject*>(&o);
  return unit ? unit->IsWaiting() : 0;
}
i32 IsAnyTrain(CGeneric& o) {
  return IsOfClass(o.GetClassId(), kClassTrain) || IsOfClass(o.GetClassId(), kClassPassiveTrain);
}
i32 FlyingUnit(CGeneric& o) { return IsFlyingUnit(o) ? 1 : 0; }
i32 GroundUnit(CGeneric& o) { return IsGroundUnit(o) ? 1 : 0; }
// Flying units drop out because IsGroundUnit rejects them and they are tested against the building
// and passive classes only.
i32 GroundTarget(CGeneric& o) {
  const u32 id = o.GetClassId();
  return IsGroundUnit(o) || IsOfClass(id, kClassBuilding) || IsOfClass(id, kClassPassive);
}
// No player gives 0, an empty mask, where IffNumberBody gives -1 for the same case.
i32 PlayerBitOf(CGeneric& o) {
  if (!IsOfClass(o.GetClassId(), kClassOwnedObject)) return 0;
  CObjectOwner* player = o.GetPlayer();
  return player ? player->GetPlayerBit() : 0;
}

// One row of the binding table. In most rows the index appears twice: here it chooses where the
// body is installed, and as the body's template argument it chooses the name in error lines. Keep
// the two equal when adding or moving a row.
struct CUnitNative {
  i32 index = 0;
  const char* name = nullptr;
  NativeBody body = nullptr;
};

using G = CGeneric;

// In the order the builder registers them.
const CUnitNative kUnitNatives[] = {
    {1, "GetRecordId", &GetRecordIdBody},
    {2, "GetDistance", &GetDistanceBody},
    {3, "GetGlobalValue1", &HighestPlayerSlotBody},
    {4, "GetLocationZ", &ValueOf<4, &LayerOfObject>},
    {5, "GetLocationY", &ValueOf<5, &CellYOf>},
    {6, "GetLocationX", &ValueOf<6, &CellXOf>},
    {14, "DoObjectAction1", &ValueOf<14, &MarkFlag7>},
    {116, "GetSelf", &SelfBody<116>},
    {117, "IsRecord", &IsRecordBody<117>},
    {118, "GetUnitName", &GetScriptTextBody<118>},
    {119, "SetUnitName", &SetScriptTextBody<119>},
    {120, "GetUnitValue30", &ValueOf<120, &BuildingRecordField>},
    {121, "GetUnitValue31", &ValueOf<121, &BuildingObjectField>},
    {122, "QueryUnit4", &IsPlayerSlotUsedBody},
    {123, "GetUnitValue32", &ValueOf<123, &DirectionOf>},
    {124, "QueryUnit5", &ObjectQuery<124, &G::FineDistance3DToFootprint, kFootprintWork>},
    {125, "QueryUnit6", &ObjectQuery<125, &G::FineDistanceToFootprint, kFootprintWork>},
    {126, "QueryUnit7", &ObjectQuery<126, &G::CellDistanceToFootprint, kFootprintWork>},
    {127, "QueryUnit8", &ObjectQuery<127, &G::FineDistance3DToObject>},
    {128, "QueryUnit9", &ObjectQuery<128, &G::FineDistanceToObject>},
    {129, "QueryUnit10", &CellDistanceBetweenBody<129>},
    {130, "QueryUnit11", &CellQuery<130, &G::FineDistance3DToCell>},
    {131, "QueryUnit12", &CellQuery<131, &G::FineDistanceToCell>},
    {132, "QueryUnit13", &CellQuery<132, &G::CellDistanceToCell>},
    {133, "GetAreaMaxY", &Query<133, &G::GetAreaMaxY>},
    {134, "GetAreaMaxX", &Query<134, &G::GetAreaMaxX>},
    {135, "GetAreaMinY", &Query<135, &G::GetAreaMinY>},
    {136, "GetUnitValue36", &Query<136, &G::GetAreaMinX>},
    {137, "GetUnitValue37", &Query<137, &G::GetEntryMaxY>},
    {138, "GetWorldMaxX", &Query<138, &G::GetEntryMaxX>},
    {139, "GetWorldMinY", &Query<139, &G::GetEntryMinY>},
    {140, "GetWorldMinX", &Query<140, &G::GetEntryMinX>},
    {141, "CanSee", &ObjectQuery<141, &G::CanSee>},
    {142, "QueryUnit15", &ObjectQuery<142, &G::IsFriendOf>},
    {143, "QueryUnit16", &ObjectQuery<143, &G::IsNeutralTo>},
    {144, "QueryUnit17", &ObjectQuery<144, &G::IsEnemyOf>},
    {145, "QueryUnit18", &CellLevelQuery<145, &G::GetCellMemory>},
    {146, "QueryUnit19", &CellLevelQuery<146, &G::IsCellKnown>},
    {147, "QueryUnit20", &CellLevelQuery<147, &G::IsCellVisible>},
    {148, "GetUnitValue41", &Query<148, &G::GetPlayerColour>},
    {149, "GetUnitValue42", &ValueOf<149, &OwnedColour>},
    {150, "IsIdle", &Query<150, &G::IsIdle>},
    {151, "AdvanceOrders", &EndCommandBody<151>},
    {152, "IsInStateOne", &ValueOf<152, &CommandableWaiting>},
    {153, "DoUnitAction28", &WaitBody<153>},
    {154, "IsTrain", &ValueOf<154, &IsAnyTrain>},
    {155, "IsPassive", &ClassTest<155, kClassPassive>},
    {156, "IsTransport", &ClassTest<156, kClassTransport>},
    {157, "IsHumanSquad", &ClassTest<157, kClassHumanSquad>},
    {158, "IsBasicUnit", &ClassTest<158, kClassBasicUnit>},
    {159, "IsMovingBuilding", &ClassTest<159, kClassMovingBuilding>},
    {160, "IsSupplyUnit", &ClassTest<160, kClassSupplyUnit>},
    {161, "IsMiner", &ClassTest<161, kClassMiner>},
    {162, "IsToolUnit", &ClassTest<162, kClassToolUnit>},
    {163, "IsBuildRobot", &ClassTest<163, kClassBuildRobot>},
    {164, "GetUnitValue43", &ValueOf<164, &FlyingUnit>},
    {165, "GetUnitValue44", &ValueOf<165, &GroundUnit>},
    {166, "IsUnitBuildingOrPassive", &ValueOf<166, &GroundTarget>},
    {167, "IsBuilding", &ClassTest<167, kClassBuilding>},
    {168, "GetUnitValue45", &IffNumberBody<168>},
    {169, "GetUnitValue46", &ValueOf<169, &PlayerBitOf>},
    // The same questions as the platoon scripts bind them; a platoon answers for its player.
    {497, "GetAreaMaxY", &Query<497, &G::GetAreaMaxY>},
    {498, "GetAreaMaxX", &Query<498, &G::GetAreaMaxX>},
    {499, "GetAreaMinY", &Query<499, &G::GetAreaMinY>},
    {500, "GetUnitValue36", &Query<500, &G::GetAreaMinX>},
    {501, "GetUnitValue37", &Query<501, &G::GetEntryMaxY>},
    {502, "GetWorldMaxX", &Query<502, &G::GetEntryMaxX>},
    {503, "GetWorldMinY", &Query<503, &G::GetEntryMinY>},
    {504, "GetWorldMinX", &Query<504, &G::GetEntryMinX>},
    {505, "CanSee", &ObjectQuery<505, &G::CanSee>},
    {506, "QueryUnit15", &ObjectQuery<506, &G::IsFriendOf>},
    {507, "QueryUnit16", &ObjectQuery<507, &G::IsNeutralTo>},
    {508, "QueryUnit17", &ObjectQuery<508, &G::IsEnemyOf>},
    {509, "AdvanceOrders", &EndCommandBody<509>},
};

}  // namespace

bool InstallUnitMethodNatives() {
  bool ok = true;
  for (const CUnitNative& native : kUnitNatives) {
    // The call stands before ok, so one failed row does not stop the remaining rows from being
    // installed.
    ok = InstallNamedNative(native.index, native.name, native.body) && ok;
  }
  return ok;
}

void UninstallUnitMethodNatives() {
  std::array<NativeBody, std::size(kUnitNatives)> bodies{};
  // The bodies are gathered from the same table that installed them, so a new row is covered here
  // without further change.
  for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i] = kUnitNatives[i].body;
  RestoreStandIns(bodies);
  // The remembered text is forgotten, not freed. Otherwise a later HandOutText on a machine at the
  // same address could free a text that is not its own.
  lastScriptText = 0;
  lastScriptTextMachine = nullptr;
}

void AddUnitMethodNativeInstaller() {
  AddNativeInstaller({&InstallUnitMethodNatives, &UninstallUnitMethodNatives});
}

// A null answer has two causes: handle 0, which is silent, and a handle that resolves to nothing,
// which prints an error line. Callers need only test for null, as the reporting is done here.
CGeneric* ResolveUnitHandle(sandbox::Machine& machine, u32 handle, i32 nativeIndex) {
  if (handle == 0) return nullptr;
  CGeneric* generic = ResolveGameObject(machine, handle);
  if (!generic) {
    const std::span<const NativeRow> rows = NativeRows();
    // The sign is tested before the cast, since a negative index would become a huge size_t. An
    // index outside the table still reports the handle, with an empty name.
    const bool known = nativeIndex >= 0 && std::size_t(nativeIndex) < rows.size();
    ReportScriptError(machine, known ? rows[std::size_t(nativeIndex)].name : "", handle);
  }
  return generic;
}
