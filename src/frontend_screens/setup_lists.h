// What the setup screen lists besides its maps: the game types (compiled scripts of content
// tag 15 under "Scripts\GameTypes\Single", those not named in "gamescripts.txt" shown as user
// game types), the computer players (the scripts under "Scripts\AIPlayers"), the race entries
// of a race combo (their rows are the room's, BuildRaceEntries) and a game type's option
// functions.
#pragma once

#include "core/string_arrays.h"
#include "gamedata/game_setup.h"
#include "net_setup/game_setup_fill.h"
#include "net_setup/room_game_type.h"
#include "platform/types.h"

class CScriptCode;
class CScriptInstance;

// Display names and ids of the computer players, sorted by file name (ASCII letters folded;
// equal names keep the search's order).
void ListComputerPlayers(CWideStringArray& names, CFileIdArray& ids);

// The game-type entries and their ids, sorted by file name; false when no file matches the
// game-type pattern at all (files that match but are not game types leave the lists empty).
bool ListGameTypes(const CFileIdArray& builtin, CWideStringArray& entries, CFileIdArray& ids);

// The entry showing race, or 0 when it is not selectable.
i32 RaceEntryOfRace(const CPlayableRaces& races, i32 race);

// The game type's script (one reference for the caller) and a prepared instance (function 2
// run); both null when the id names no loadable script, the instance alone when it cannot be
// made.
CScriptInstance* LoadGameType(const CFileId& id, CScriptCode** code);

