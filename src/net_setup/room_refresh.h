// The slots the chosen map offers: one per start point of its first eight player entries, the
// rest disabled; humans in slots past them are sent to the first open offered slot.
#pragma once

#include "platform/types.h"

class CGameRoom;
class CNetSession;

// Reads the map only while a game type runs; a map that cannot be read offers no slots. 1.
u32 RefreshRoomSlots(CGameRoom& room, CNetSession& net);
