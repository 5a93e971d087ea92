// The game setup every peer fills from the room at a start: the level with the game type's
// answers, a player slot per start point of the map (humans numbered in slot order, computer
// players with their scripts, the rest closed), the races drawn for random and exclusion
// choices, and the session's game-player map. Every peer seeds the start's generator with the
// same seed first, so all fill the same setup.
#pragma once

#include "core/string_arrays.h"
#include "gamedata/game_setup.h"
#include "gamedata/level.h"
#include "platform/types.h"

class CGameRoom;
class CNetSession;
class CScriptInstance;
class CStartRandom;

// Game-type events the setup asks, and in this order: 10, 9, 8.
inline constexpr u32 kGameTypeEventOption27 = 8;
inline constexpr u32 kGameTypeEventChosenRaces = 9;
inline constexpr u32 kGameTypeEventOption28 = 10;

// The races a network game offers: race-table entries with a record, race 0 (nobody's)
// excepted, in table order; at most 16.
struct CPlayableRaces {
  i32 races[16] = {};
  u32 count = 0;
};
CPlayableRaces PlayableRaces();
// Race rows, the race lists' of the room and the setup screen: the random entry when there are
// two races or more, each race, and when there are three or more, each race again standing
// for any race but it.
void BuildRaceEntries(const CPlayableRaces& races, CWideStringArray& out);
// The entry of the race at position (0-based, among the selectable races).
inline i32 RaceEntryOfPosition(const CPlayableRaces& races, i32 position) {
  return (races.count > 1 ? 1 : 0) + position;
}

// 1 when the local player takes part; 0 with no map, an unreadable level or the local player
// in no slot of a start point. The room's game-type instance goes into the setup on success.
i32 FillGameSetup(CGameRoom& room, CNetSession& net, CStartRandom& random, CGameSetup& setup);
// The game type's answers the setup takes; all 0 without a game type.
struct CGameTypeAnswers {
  u32 option27 = 0;
  u32 chosenRaces = 0;  // nonzero: the slots' race choices count, else the level's races
  u32 option28 = 0;
};
CGameTypeAnswers AskGameType(CScriptInstance* gameType);

// The same once the map's level information is read, the game type asked and the races known.
i32 FillGameSetupFromMap(CGameRoom& room, CNetSession& net, const CLevelInfo& map, const CGameTypeAnswers& answers,
                         const CPlayableRaces& races, CStartRandom& random, CGameSetup& setup);
