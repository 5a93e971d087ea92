// A hand-over is ChangePlayer with reason 1; an object that has already changed hands on the
// way (it stands in more than one block) is passed over.
#include "natives/player/object_transfer_natives.h"

#include "gamedata/class_ids.h"
#include "natives/native_calls.h"
#include "natives/player/player_areas.h"
#include "natives/player/player_calls.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace object_transfer {

constexpr i32 kReasonHandedOver = 1;

// Gives the objects of one class path that still belong to from over to to. The caller passes a
// finished array, so changing owners here does not disturb the walk that gathered it.
void HandOver(const CObjectRefArray& objects, CPlayer& from, CPlayer& to, u32 classPath) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    // The area gathering is not told a class, so this test is what keeps buildings out of an area
    // call of GiveAllUnitsTo. It also has to precede the unchecked cast below.
    if (!object || !object->IsInitialized() || !IsClassPath(object, classPath)) continue;
    // The owner is read at each entry and not when gathering, since an earlier ChangePlayer in
    // this loop may have altered it.
    if (object->GetPlayer() != &from) continue;
    static_cast<COwnedObject*>(object)->ChangePlayer(&to, kReasonHandedOver);
  }
}

// The player and the other of a hand-over; both null after the line when either is missing.
bool BothPlayers(sandbox::Machine& machine, PlayerArgs args, const char* name, CPlayer*& player,
                 CPlayer*& other) {
  // A spent budget also answers false, but without an error line and before either player is
  // resolved.
  if (!ChargeNativeCall(machine)) return false;
  player = ResolvePlayer(machine, Arg(args, 0));
  other = ResolvePlayer(machine, Arg(args, 1));
  if (player && other) return true;
  ReportPlayerLine(machine, name, PlayerLine::kHex, args);
  return false;
}

// The area form names a centre, layer and radius after the other player.
template <const char* Name, u32 ClassPath, bool InArea>
u32 GiveAll(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = nullptr;
  CPlayer* other = nullptr;
  if (!BothPlayers(machine, args, Name, player, other)) return 0;
  CObjectRefArray objects;
  // Only the InArea form uses these words; the other form gathers from the whole world.
  const CPlayerArea area{IntArg(args, 2), IntArg(args, 3), IntArg(args, 4), IntArg(args, 5)};
  // InArea is fixed at compile time for each table row. The world form hands ClassPath to the
  // gathering, and HandOver tests it again for both forms.
  const bool gathered = InArea ? GatherAreaObjects(machine, *player, area, objects)
                               : GatherWorldObjects(machine, *player, ClassPath, objects);
  // When gathering reports failure nothing is handed over, not even the objects already in the
  // array.
  if (gathered) HandOver(objects, *player, *other, ClassPath);
  return 0;
}
constexpr char kGiveAllUnits[] = "GiveAllUnitsTo";
constexpr char kGiveAllBuildings[] = "GiveAllBuildingsTo";

// Hands over one object. AsOwned turns a stale handle or an object of another class into null, so
// one test covers every bad argument. The first player only has to resolve; it is not compared
// with the object's present owner.
u32 GiveTo(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  CPlayer* other = ResolvePlayer(machine, Arg(args, 1));
  COwnedObject* object = AsOwned(ResolveObject(machine, Arg(args, 2)));
  if (!player || !other || !object) {
    ReportPlayerLine(machine, "GiveTo", PlayerLine::kHexHex, args);
    return 0;
  }
  object->ChangePlayer(other, kReasonHandedOver);
  return 0;
}

// The last template argument separates the overloads: true reads a centre, layer and radius, false
// takes the player's objects across the world.
constexpr CNamedNative kTransferNatives[] = {
    {1328, "GiveTo", &GiveTo},
    {1329, kGiveAllBuildings, &GiveAll<kGiveAllBuildings, kClassBuilding, true>},
    {1330, kGiveAllBuildings, &GiveAll<kGiveAllBuildings, kClassBuilding, false>},
    {1331, kGiveAllUnits, &GiveAll<kGiveAllUnits, kClassUnit, true>},
    {1332, kGiveAllUnits, &GiveAll<kGiveAllUnits, kClassUnit, false>},
};

}  // namespace object_transfer

bool InstallObjectTransferNatives() {
  return InstallNamedNatives(object_transfer::kTransferNatives);
}

void UninstallObjectTransferNatives() {
  RestoreNamedStandIns(object_transfer::kTransferNatives);
}
