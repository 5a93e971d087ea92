// The setup screen's participant rows and their rules.
#include "frontend_screens/setup_rows.h"

#include "frontend_screens/setup_lists.h"
#include "script/script_instance.h"

namespace {

// Keeps the state of the setup screen's participant rows: who sits in each, and whether its race
// is shown and can be changed. A new map resets the rows, later choices go through
// ChooseSetupParticipant, and Place sets a choice together with its race's visibility so the two
// stay in step. The game type's answer to one event decides whether races are dealt; without a
// game type they are not.
bool DealsRaces(CScriptInstance* gameType) {
  return gameType != nullptr && gameType->QueryEvent(kGameTypeEventChosenRaces) == 0;
}

void Place(CSetupRowState& rows, i32 row, i32 choice, bool racesVisible) {
  rows.choice[row] = choice;
  rows.raceShown[row] = choice != 0 && racesVisible;
}

bool HoldsComputer(const CSetupRowState& rows, i32 row) {
  return rows.choice[row] >= 1 && rows.choice[row] <= rows.computerCount;
}

}  // namespace

bool RacesVisible(bool randomPositions, CScriptInstance* gameType) {
  return !(randomPositions && DealsRaces(gameType));
}

void ResetSetupRows(CSetupRowState& rows, const CLevelInfo& map, i32 computerCount, bool racesVisible) {
  rows.computerCount = computerCount;
  const i32 starts = CountSetupStarts(map);
  for (i32 row = 0; row < kSetupRows; ++row) {
    rows.choice[row] = row < starts ? 0 : -1;
    rows.race[row] = 0;
    rows.raceShown[row] = false;
  }
  // With three computer players UserChoice() is 4, so row 0 gets 4 and row 1 gets 1.
  if (starts > 0) Place(rows, 0, rows.UserChoice(), racesVisible);
  // Without a computer player the second row holds nobody rather than a second user.
  if (starts > 1 && computerCount > 0) Place(rows, 1, 1, racesVisible);
}

bool ChooseSetupParticipant(CSetupRowState& rows, i32 row, i32 choice, bool racesVisible) {
  if (row < 0 || row >= kSetupRows || !rows.IsOn(row) || choice < 0 || choice > rows.UserChoice()) return false;
  const i32 previous = rows.choice[row];
  if (choice == rows.UserChoice()) {
    for (i32 other = 0; other < kSetupRows; ++other) {
      if (other == row || rows.choice[other] != rows.UserChoice()) continue;
      // The user's old row takes what this row held, so a computer player there changes places
      // with the user and is not lost.
      Place(rows, other, previous, racesVisible);
      break;
    }
  } else if (previous == rows.UserChoice()) {
    // The user leaves a row only by being chosen in another one.
    return false;
  } else if (choice == 0 && HoldsComputer(rows, row)) {
    bool another = false;
    for (i32 other = 0; other < kSetupRows; ++other) another |= other != row && HoldsComputer(rows, other);
    if (!another) return false;
  }
  Place(rows, row, choice, racesVisible);
  return true;
}

void ApplyRaceVisibility(CSetupRowState& rows, bool racesVisible) {
  for (i32 row = 0; row < kSetupRows && rows.IsOn(row); ++row) rows.raceShown[row] = rows.choice[row] != 0 && racesVisible;
}

void ApplyMapRaces(CSetupRowState& rows, const CLevelInfo& map, CScriptInstance* gameType,
                   const CPlayableRaces& races) {
  if (!DealsRaces(gameType)) {
    for (bool& active : rows.raceActive) active = true;
    return;
  }
  for (i32 row = 0; row < kSetupRows; ++row) {
    const i32 entry = SetupStartEntry(map, row);
    if (entry < 0) break;
    // Row and entry numbers can differ: with only entries 0 and 3 present, row 1 takes its race
    // from entry 3.
    rows.race[row] = RaceEntryOfRace(races, i32((map.players[entry].flags & kEntryRaceMask) >> kEntryRaceShift));
    rows.raceActive[row] = false;
  }
}
