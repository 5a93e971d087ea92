// The registered player slots, as a mask of their player bits.
#include "render/player_colours.h"

#include "core/call_log.h"

namespace {
u16 registeredPlayers = 0;
}

void RegisterPlayerColours(u16 playerBit) {
  calllog::Record("RegisterPlayerColours");
  registeredPlayers = u16(registeredPlayers | playerBit);
}

void UnregisterPlayerColours(u16 playerBit) {
  calllog::Record("UnregisterPlayerColours");
  registeredPlayers = u16(registeredPlayers & ~playerBit);
}

u16 GetRegisteredPlayerColours() { return registeredPlayers; }
