// The area forms hand what the walk gathered to the mission's area callbacks; the list forms
// walk the player's own lists, units before buildings.
#include "natives/player/player_repair_natives.h"

#include "players/area_regeneration.h"
#include "natives/player/player_areas.h"
#include "natives/player/player_calls.h"
#include "objects/owned_object.h"
#include "players/area_operations.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"

namespace player_repair {

using enum PlayerLine;

// Restores hit points and ammunition for a player's objects and switches its unlimited ammunition.
// RegenerateInArea gathers the objects around a cell and passes them to the action chosen at
// compile time. ReloadAllAmmo and the InitAmmoPercent natives visit the player's lists through
// WalkPlayerList and act on the owned objects they find. The unlimited-ammunition pair works on
// the global player behind the player, so it is not tied to one world.
template <const char* Name, AreaObjectAction Action>
u32 RegenerateInArea(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kNone);
  if (!player) return 0;
  CObjectRefArray objects;
  // Filled by position, so words 1 to 4 are x, y, layer and radius in the order the struct
  // declares them.
  const CPlayerArea area{IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4)};
  // The action runs only if the walk was paid for; an area without objects still passes an empty
  // list.
  if (GatherAreaObjects(machine, *player, area, objects)) Action(objects, 0);
  return 0;
}
constexpr char kRegenerateHP[] = "RegenerateUnitsHPInArea";
constexpr char kRegenerateAmmo[] = "RegenerateUnitsAmmoInArea";

// The class is checked before the static_cast, which would not notice a wrong type itself. Entries
// that are not owned objects come back as null and are skipped by the callers.
COwnedObject* OwnedOf(CGeneric& object) {
  return IsOfClass(object.GetClassId(), kClassOwnedObject) ? static_cast<COwnedObject*>(&object)
                                                           : nullptr;
}

u32 ReloadAllAmmo(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "ReloadAllAmmo", kNone);
  if (!player) return 0;
  auto reload = [](CGeneric& object) {
    if (COwnedObject* owned = OwnedOf(object)) owned->RegenerateAmmo(true);
    // False keeps the walk going to the end of the list.
    return false;
  };
  WalkPlayerList(machine, player->units, reload);
  WalkPlayerList(machine, player->buildings, reload);
  return 0;
}

// The list is a template argument, so one body serves units and buildings. The percentage is not
// clamped here but passed on as the script gave it.
template <const char* Name, CObjectList CPlayer::*List>
u32 InitAmmoPercent(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, Name, kInt);
  if (!player) return 0;
  const i32 percent = IntArg(args, 1);
  WalkPlayerList(machine, player->*List, [percent](CGeneric& object) {
    if (COwnedObject* owned = OwnedOf(object)) owned->InitAmmoPercent(percent);
    return false;
  });
  return 0;
}
constexpr char kUnitsAmmo[] = "InitPlayerUnitsAmmoPercent";
constexpr char kBuildingsAmmo[] = "InitPlayerBuildingsAmmoPercent";

// The switch reaches every object of the slot's players in all worlds.
u64 SlotObjectCount(const CGlobalPlayer& slot) {
  u64 count = 0;
  // Entries without a player and lists that do not exist count as nothing: 10 units and 3
  // buildings in one world plus 4 units and no building list in another give 17.
  for (CPlayer* player : slot.worldPlayers) {
    if (!player) continue;
    for (CObjectList list : {player->units, player->buildings})
      count += list ? u64(list->GetSize()) : 0;
  }
  return count;
}

u32 SetUnlimitedAmmo(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "SetUnlimitedAmmo", kNone);
  CGlobalPlayer* slot = player ? player->globalPlayer : nullptr;
  // The charge comes before the switch, so a script that cannot pay for the objects leaves the
  // setting as it was.
  if (slot && ChargePlayerWork(machine, SlotObjectCount(*slot)))
    slot->SetUnlimitedAmmo(IntArg(args, 1));
  return 0;
}

u32 IsUnlimitedAmmo(sandbox::Machine& machine, PlayerArgs args) {
  CPlayer* player = CalledPlayer(machine, args, "IsUnlimitedAmmo", kNone);
  // Answers 0 without a player or a global player, which a script reads the same as switched off.
  return player && player->globalPlayer ? player->globalPlayer->unlimitedAmmo : 0;
}

// The rows for one kind must agree in name array and in list or action; the compiler would accept
// a mixed pair.
constexpr CNamedNative kRepairNatives[] = {
    {1189, kBuildingsAmmo, &InitAmmoPercent<kBuildingsAmmo, &CPlayer::buildings>},
    {1190, kUnitsAmmo, &InitAmmoPercent<kUnitsAmmo, &CPlayer::units>},
    {1191, "ReloadAllAmmo", &ReloadAllAmmo},
    {1192, kRegenerateAmmo, &RegenerateInArea<kRegenerateAmmo, &RegenerateAmmoOfList>},
    {1193, kRegenerateHP, &RegenerateInArea<kRegenerateHP, &RegenerateHPOfList>},
    {1202, "IsUnlimitedAmmo", &IsUnlimitedAmmo},
    {1203, "SetUnlimitedAmmo", &SetUnlimitedAmmo},
};

}  // namespace player_repair

bool InstallPlayerRepairNatives() { return InstallNamedNatives(player_repair::kRepairNatives); }

void UninstallPlayerRepairNatives() { RestoreNamedStandIns(player_repair::kRepairNatives); }
