// Console entries that play a network game without the setup screens: host a room on a
// mission, join the first host at an address, be ready, start once enough humans are ready.
// The entries only arm; the room's work runs in NetConsoleFrameStep, which the frame loop
// calls after each network step outside a game, under the frame semaphore.
#pragma once

#include "platform/types.h"

class CGameRoom;

// The count registered.
i32 RegisterNetConsoleEntries();
void NetConsoleFrameStep();
// The room the entries drive.
CGameRoom& ConsoleRoom();
