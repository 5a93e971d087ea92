// What the player tells its interface: units and buildings joining and leaving, attacks,
// researches and state changes; the remembered builders of walls and narrow bridges.
#include "hud/game_interface.h"

#include "core/object_list.h"
#include "frontend/front_end_state.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/research_item.h"
#include "hud/interface_settings.h"
#include "hud/screen_video_items.h"
#include "ui/dialog.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Keeps the remembered builders in step with the units the player gains and loses. Each world has
// one slot per remembered command: an added construction unit fills an empty slot it can serve,
// and a removed one is replaced from its owner's build robots. The same two events keep the
// placement cursor's robot entries current.
constexpr i32 kProducedUnit = 2;

bool IsConstructionUnit(const CGeneric* unit) {
  // All bits of the class must be present; an id sharing only some of them does not pass.
  return unit && (unit->GetClassId() & kClassBuildRobot) == kClassBuildRobot;
}

bool CanCarryOut(CGeneric* unit, i32 command) {
  COwnedObject* owned = AsOwnedObject(unit);
  return owned && owned->IsCommandAvailable(command) != 0;
}

i32 OwnerWorldOf(CGeneric* unit) {
  const CObjectOwner* owner = unit->GetPlayer();
  return owner ? owner->GetWorldIndex() : -1;
}

}  // namespace

void CGameInterface::OnUnitAdded(CGeneric* unit, i32 origin, i32 value) {
  if (!unit) return;
  // Runs before the construction test, so produced units of other classes reach their group too.
  if (origin == kProducedUnit) AddProducedUnitToGroup(unit, u32(value));
  if (!IsConstructionUnit(unit)) return;
  placementCursor.AddRobotEntry(unit);
  const i32 world = OwnerWorldOf(unit);
  if (world < 0 || world >= kInterfaceWorlds) return;
  for (i32 slot = 0; slot < 2; ++slot) {
    CObjectRef<>& remembered = rememberedBuilders[world][slot];
    // An occupied slot keeps its builder, so the first capable unit stays until it is removed.
    if (!remembered && CanCarryOut(unit, kRememberedCommands[slot])) remembered.Reset(unit);
  }
}

void CGameInterface::OnUnitRemoved(CGeneric* unit) {
  if (!IsConstructionUnit(unit)) return;
  placementCursor.RemoveRobotEntry(unit);
  const i32 world = OwnerWorldOf(unit);
  if (world < 0 || world >= kInterfaceWorlds) return;
  // Relies on the unit still answering its owner here, for the world above and for the search
  // below.
  CPlayer* owner = dynamic_cast<CPlayer*>(unit->GetPlayer());
  for (i32 slot = 0; slot < 2; ++slot) {
    CObjectRef<>& remembered = rememberedBuilders[world][slot];
    if (remembered.Get() != unit) continue;
    // Released before the search, so the slot stays empty if no other robot can carry out the
    // command.
    remembered.Release();
    if (!owner) continue;
    CObjectRefArray*& robots = *owner->GetBuildRobots();
    i32 index = -1;
    while (NextLive(robots, index)) {
      CGeneric* candidate = AsGenericOrNull((*robots)[index].Get());
      // The owner's list may still hold the unit being removed, so it must not be chosen again.
      if (candidate && candidate != unit && CanCarryOut(candidate, kRememberedCommands[slot])) {
        remembered.Reset(candidate);
        break;
      }
    }
  }
}

void CGameInterface::OnBuildingsChanged(CGeneric*) {
  // The production tab bar's building hook does nothing.
}

void CGameInterface::OnResearchAdded(i32 researchIndex, i32 quiet) {
  if (quiet) return;
  const CResearchItem* research = GetResearchItem(researchIndex);
  if (research && research->videoName && *research->videoName) PlayVideoIfPresent(research->videoName);
}

void CGameInterface::PlayVideoIfPresent(const char* name) {
  if (!name || !ScreenVideoExists(name)) return;
  // The screen switcher keeps the screen; the watched list takes the name.
  if (CDialog* screen = frontEndScreens->PlayCutscene(name, nullptr, 0, 1, -1, -1)) screen->Release();
}

void CGameInterface::OnAttackAlert(u32 tick) { musicPlayer.RaiseAlarm(tick); }

void CGameInterface::ShowPlayerMessage(const CWideString& text) { ::ShowPlayerMessage(text); }
