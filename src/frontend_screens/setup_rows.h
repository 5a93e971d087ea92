// The participant rows of the setup screen as the page shows them: each row stands for the
// k-th present start entry of the map among its first eight and holds its participant choice
// (-1 off, 0 nobody, 1..n a computer player, n + 1 the user) and its race combo's selection,
// shown or hidden, active or not. The rules: the user is in exactly one row and can be moved
// but not replaced, the last computer player cannot be removed, and the races are hidden when
// the game type deals them and the positions are random.
#pragma once

#include "frontend_screens/setup_maps.h"
#include "net_setup/game_setup_fill.h"
#include "platform/types.h"

class CScriptInstance;

struct CSetupRowState {
  i32 choice[kSetupRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  i32 race[kSetupRows] = {};  // the race combo's selection
  bool raceShown[kSetupRows] = {};
  bool raceActive[kSetupRows] = {true, true, true, true, true, true, true, true};
  i32 computerCount = 0;  // n

  i32 UserChoice() const { return computerCount + 1; }
  bool IsOn(i32 row) const { return choice[row] >= 0; }
};

// Whether the rows with a participant show their race: not while the box is ticked and the
// game type answers event 9 with 0 (it deals the races itself).
bool RacesVisible(bool randomPositions, CScriptInstance* gameType);

// A map was selected: its p start rows hold nobody, the rest are off; then row 0 holds the
// user and row 1 the first computer player (nobody when there is none).
void ResetSetupRows(CSetupRowState& rows, const CLevelInfo& map, i32 computerCount, bool racesVisible);

// The row's participant combo chose choice: false, with the row as it was, when refused.
bool ChooseSetupParticipant(CSetupRowState& rows, i32 row, i32 choice, bool racesVisible);

// Rows with a participant show their race or not, up to the first row that is off.
void ApplyRaceVisibility(CSetupRowState& rows, bool racesVisible);

// When the game type answers event 9 with 0 the rows show the map's races, inactive; otherwise
// (and without a game type) every race combo is active.
void ApplyMapRaces(CSetupRowState& rows, const CLevelInfo& map, CScriptInstance* gameType,
                   const CPlayableRaces& races);
