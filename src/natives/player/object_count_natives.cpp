// Counting walks drop the dead entries they pass, except the plain building count, which
// answers the list's size as stored. Units and trains count while they stand on the map.
#include "natives/player/object_count_natives.h"

#include "buildings/building.h"
#include "gamedata/class_ids.h"
#include "natives/player/player_areas.h"
#include "natives/player/player_calls.h"
#include "natives/player/unit_kind_mask.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace object_count {

using enum PlayerLine;

// Kinds the area count of buildings leaves out.
constexpr u32 kUncountedKindA = 7;
constexpr u32 kUncountedKindB = 8;

// Runs admit on the entries the walk offers and counts those it accepts. The visitor always
// returns false, which keeps the walk going to the end of the list; GetUnit returns true to stop
// it early.
template <class Admit>
i32 CountListed(sandbox::Machine& machine, CObjectList list, Admit&& admit) {
  i32 count = 0;
  WalkPlayerList(machine, list, [&](CGeneric& object) {
    if (admit(object)) ++count;
    return false;
  });
  return count;
}

bool StandsOnMap(CGeneric& object) { return object.IsActive(); }

// The class test guards the static_cast: an object that is not a building answers ~0u and is never
// read as a CBuilding.
u32 BuildingKindOf(CGeneric& object) {
  return IsOfClass(object.GetClassId(), kClassBuilding)
             ? static_cast<CBuilding&>(object).GetBuildingKind()
             : ~0u;
}

u32 CountAllBuildings(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "GetNumberOfBuildings", kNone);
  // A player without a building list counts as 0, the same answer as for a missing player.
  return player && player->buildings ? u32(player->buildings->GetSize()) : 0;
}

u32 CountBuildingsOfKind(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "GetNumberOfBuildings", kInt);
  if (!player) return 0;
  const u32 kind = Arg(args, 1);
  return u32(CountListed(machine, player->buildings,
                         [kind](CGeneric& building) { return BuildingKindOf(building) == kind; }));
}

// One body serves buildings and units: Name is the name given to CalledPlayer, and Admit decides
// which of the gathered objects count. The gathered array may hold several classes, so Admit must
// test the class itself.
template <const char* Name, bool (*Admit)(CGeneric&)>
u32 CountInArea(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kInt4);
  if (!player) return 0;
  CObjectRefArray objects;
  const CPlayerArea area{IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4)};
  if (!GatherAreaObjects(machine, *player, area, objects)) return 0;
  i32 count = 0;
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    // An entry may no longer lead to a game object, so the pointer is tested before Admit gets a
    // reference.
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    if (object && Admit(*object)) ++count;
  }
  return u32(count);
}
// The names are constexpr arrays because a string literal cannot be a template argument.
constexpr char kNumberOfBuildings[] = "GetNumberOfBuildings";
constexpr char kNumberOfUnits[] = "GetNumberOfUnits";

// Kinds 7 and 8 are left out of the area count only. A building of kind 7 inside the area adds
// nothing here, while CountBuildingsOfKind asked for kind 7 does count it.
bool IsCountedBuilding(CGeneric& object) {
  if (!IsOfClass(object.GetClassId(), kClassBuilding)) return false;
  const u32 kind = BuildingKindOf(object);
  return kind != kUncountedKindA && kind != kUncountedKindB;
}

bool IsUnit(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassUnit); }

// The member pointer selects the list, so units and trains share this body. An entry that is
// listed but not active is not counted.
template <const char* Name, CObjectList CPlayer::*List>
u32 CountOnMap(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kNone);
  return player ? u32(CountListed(machine, player->*List, &StandsOnMap)) : 0;
}
constexpr char kNumberOfTrains[] = "GetNumberOfActiveTrains";

u32 CountUnitsOfKinds(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "GetNumberOfUnits", kInt);
  if (!player) return 0;
  u64 walked = 0;
  // CountUnitsOfMask also reports through walked how much it went through, which is known only
  // afterwards, so the charge follows the count.
  const i32 count = CountUnitsOfMask(*player, Arg(args, 1), walked);
  ChargePlayerWork(machine, walked);
  return u32(count);
}


// Picks a unit by its zero-based place among the active units, not among all list entries. With A
// active, B inactive, C and D active, index 2 gives D: A lowers left to 1, B is skipped without
// lowering it, C lowers it to 0, and D is taken. An index past the last active unit gives 0.
u32 GetUnit(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "GetUnit", kInt);
  if (!player) return 0;
  i32 left = IntArg(args, 1);
  CGeneric* found = nullptr;
  // Without this test a negative index would fail left-- > 0 at once and return the first active
  // unit.
  if (left >= 0) {
    WalkPlayerList(machine, player->units, [&](CGeneric& unit) {
      if (!unit.IsActive() || left-- > 0) return false;
      found = &unit;
      return true;
    });
  }
  return found ? ScriptObjectHandle(machine, found) : 0;
}

// Three rows share the name GetNumberOfBuildings and three GetNumberOfUnits; the number tells the
// overloads apart, so each number must stay with the body that reads its arguments.
constexpr CNamedNative kCountNatives[] = {
    {1320, "GetUnit", &GetUnit},
    {1321, kNumberOfTrains, &CountOnMap<kNumberOfTrains, &CPlayer::trains>},
    {1322, kNumberOfBuildings, &CountInArea<kNumberOfBuildings, &IsCountedBuilding>},
    {1323, kNumberOfBuildings, &CountBuildingsOfKind},
    {1324, kNumberOfBuildings, &CountAllBuildings},
    {1325, kNumberOfUnits, &CountInArea<kNumberOfUnits, &IsUnit>},
    {1326, kNumberOfUnits, &CountUnitsOfKinds},
    {1327, kNumberOfUnits, &CountOnMap<kNumberOfUnits, &CPlayer::units>},
};

}  // namespace object_count

bool InstallObjectCountNatives() { return InstallNamedNatives(object_count::kCountNatives); }

void UninstallObjectCountNatives() { RestoreNamedStandIns(object_count::kCountNatives); }
