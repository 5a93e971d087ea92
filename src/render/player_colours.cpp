// The registered player slots, as a mask of their player bits.
#include "render/player_colours.h"

namespace {
u16 registeredPlayers = 0;
}

CServiceSlot<IPlayerColours> playerColours("player colours");

void IPlayerColours::RegisterPlayerColours(u16 playerBit) {
  registeredPlayers = u16(registeredPlayers | playerBit);
}

void IPlayerColours::UnregisterPlayerColours(u16 playerBit) {
  registeredPlayers = u16(registeredPlayers & ~playerBit);
}

u16 GetRegisteredPlayerColours() { return registeredPlayers; }
