// The registered player slots, as a mask of their player bits.
#include "render/player_colours.h"

#include "core/call_log.h"
#include "players/global_player.h"

namespace {
u16 registeredPlayers = 0;
}

void RegisterPlayerColours(CGlobalPlayer* player) {
  calllog::Record("RegisterPlayerColours");
  if (player) registeredPlayers = u16(registeredPlayers | player->playerBit);
}

void UnregisterPlayerColours(CGlobalPlayer* player) {
  calllog::Record("UnregisterPlayerColours");
  if (player) registeredPlayers = u16(registeredPlayers & ~player->playerBit);
}

u16 GetRegisteredPlayerColours() { return registeredPlayers; }
