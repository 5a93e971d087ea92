// The console entries that drive a game without the interface: start a game on a mission,
// run ticks, pause, save, load, end the game, open the online lobby. They take the frame
// semaphore themselves; typed where the frame is held (the console entry in a running game, a
// line scheduled for a tick) they run at the start of the next frame.
#pragma once

#include "platform/types.h"

// "<name> [-]": a single-player game on Levels\<name>.mis with player 0 the local human and the
// mission's other players with a start point or objects as computer players, each with the
// computer player the setup screen offers first (none after "-"); 1 on success. With
// FixedSaveStamps set, the random bank starts from a fixed seed (also after LoadGame), so two
// runs of one script save equal files.
i32 StartGameOnMissionName(const char* argument);
// The editor on a new map, then "Levels\\<name>" opened in it (.mis, then .lnd) when a name
// is given; 1 while the editor runs.
i32 StartEditorOnLevelName(const char* name);
// "id, parameter": the editor command queued as the tool panel would queue it (the panel's
// place until it is built); 1 when queued.
i32 PostEditorCommandLine(const char* line);
// The file id of Levels\<name>.mis; false (and a trace line) when there is none.
bool FindMissionFileId(const char* name, u8 id[16]);
// count game ticks at once (1..100000); the count run.
i32 RunGameTicks(i32 count);

// The count registered.
i32 RegisterSessionConsoleEntries();
