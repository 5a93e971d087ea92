// CGameInterface in its least form: the tick is counted; views, bars and orders come with
// the in-game interface.
#include "hud/game_interface.h"

#include "players/player.h"

void CGameInterface::Tick(u32) { ++tickCount; }

void CGameInterface::OnWorldAdded(CLevel*) {}

void CGameInterface::OnWorldRemoved(CLevel* level, i32) {
  if (player && player->world == level) player = nullptr;
}
