// CGameInterface in its least form: the tick is counted; views, bars and orders come with
// the in-game interface.
#include "hud/game_interface.h"

#include "core/call_log.h"
#include "players/player.h"

void CGameInterface::Tick(u32) {
  calllog::Record("CGameInterface::Tick");
  ++tickCount;
}

void CGameInterface::OnWorldAdded(CLevel*) { calllog::Record("CGameInterface::OnWorldAdded"); }

void CGameInterface::OnWorldRemoved(CLevel* level, i32) {
  calllog::Record("CGameInterface::OnWorldRemoved");
  if (player && player->world == level) player = nullptr;
}
