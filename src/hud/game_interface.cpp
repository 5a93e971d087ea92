// CGameInterface in its least form: the tick is counted and the player part kept; views,
// bars and orders come with the in-game interface.
#include "hud/game_interface.h"

#include "gamedata/worlds.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "players/player.h"

void CGameInterface::Tick(u32) { ++tickCount; }

void CGameInterface::OnWorldAdded(CLevel*) {}

void CGameInterface::OnWorldRemoved(CLevel* level, i32) {
  if (player && player->world == level) player = nullptr;
}

void CGameInterface::AttachPlayerWorld(CPlayer* part, i32 number) {
  player = part;
  playerNumber = number;
}

void CGameInterface::CreateMenus() { menusCreated = 1; }

void CGameInterface::SelectSingle(CGeneric* object) {
  selection.RemoveAll();
  if (object) selection.Add(CObjectRef<>(object));
}

CGameInterface* CreateGameInterface(CGlobalPlayer* player, i32 worldIndex,
                                    CGameInterface*& localInterface) {
  // Scripts name the world; an index outside the table has no part to show.
  if (!player || worldIndex < 0 || worldIndex >= kWorldCount) return nullptr;
  auto* gameInterface = new CGameInterface;
  if (!localInterface) localInterface = gameInterface;
  gameInterface->AttachPlayerWorld(player->GetWorldPlayer(worldIndex), player->GetNumber());
  gameInterface->CreateMenus();
  interfaceService->RebuildPanels(gameInterface);
  mapView->SetLevelData(player);
  return gameInterface;
}
