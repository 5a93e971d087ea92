// The online lobby's slot.
#include "net/online_lobby.h"

CServiceSlot<IOnlineLobby> onlineLobby("online lobby");
