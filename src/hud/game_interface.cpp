// CGameInterface in its least form: the tick is counted; views, bars and orders come with
// the in-game interface.
#include "hud/game_interface.h"

#include "core/call_log.h"

void CGameInterface::Tick(u32) {
  calllog::Record("CGameInterface::Tick");
  ++tickCount;
}
