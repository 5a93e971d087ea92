// The game setup the setup screen's Start fills (and the computer players' scripts of a start
// made without the screen): the map with the game type and its answers,
// the random start positions (rows swapped on the page), each present start entry's player
// (the k-th present entry from row k) with its race drawn where the row asks for it, and the
// computer players' new instances. Its generator is its own, seeded from the millisecond
// clock, never the game's random bank.
#pragma once

#include "core/string_arrays.h"
#include "frontend_screens/setup_rows.h"
#include "gamedata/game_setup.h"
#include "net_setup/game_setup_fill.h"
#include "platform/types.h"

class CScriptInstance;

struct CSetupChoices {
  CFileId mapId{};
  const CLevelInfo* map = nullptr;      // null: no map row selected
  CScriptInstance* gameType = nullptr;  // handed to the setup on success
  bool randomPositions = false;
  const CFileIdArray* computerPlayers = nullptr;  // the script ids of choices 1..n
  CPlayableRaces races{};
};

// 1 when the setup was filled; 0 (nothing written) with no map or no game type. The rows
// change as the page shows them after Start: swapped positions and the races dealt.
i32 BuildGameSetup(const CSetupChoices& choices, CSetupRowState& rows, const CWideStringArray& names,
                   CGameSetup& setup);

// For a start made without the screen (the console's): every computer slot gets a new instance
// of the computer player the screen offers first, the one its second row starts with. The
// number of slots given one; 0 when no computer player's script loads.
i32 GiveComputerSlotsFirstScript(CGameSetup& setup);
