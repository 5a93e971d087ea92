// The computer players' scripts a room offers: every valid compiled script of
// "Scripts\AIPlayers", in byte order of the file names. A computer slot names its script by
// the row of the host's player choice, so every peer must list them in the same order.
#pragma once

#include "gamedata/game_setup.h"
#include "platform/types.h"

class CGameRoom;

// Fills the room's computerPlayerGuids (the zero id for a file without one); 1, or 0 when the
// folder cannot be searched, which leaves the list as it was.
u32 FillSlotChoices(CGameRoom& room);

// The file id of a computer slot's script (its player field is the player-choice row); false
// for a row before the computer players or past the list, which plays without a script.
bool ComputerPlayerGuid(const CGameRoom& room, i32 choiceRow, CFileId& out);
