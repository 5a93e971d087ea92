// The slot of the interface packets' delivery.
#include "net/net_game_commands.h"

CServiceSlot<IGameMessages> gameMessages("game messages");
