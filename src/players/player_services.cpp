// What the players serve to the subsystems below them.
#include "players/player_services.h"

void RegisterPlayerServices() {}
