// The setup screen's rows: a new map's rows, moving the user, the refusals, and the races
// hidden or fixed by the game type.
#include "frontend_screens/setup_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "setup_game_type.h"

namespace setup_rows_test {

// Exercises the state behind the setup screen's eight rows directly, with no window.
// ResetSetupRows derives the rows from a map's starts, ChooseSetupParticipant changes one row or
// refuses, and ApplyMapRaces and ApplyRaceVisibility then settle which races are fixed and which
// are shown. A choice is -1 for a row that is off, 0 for nobody, 1 up to the number of computer
// players for one of them, and the number after that for the user.
constexpr i32 kComputers = 2;
constexpr i32 kUser = kComputers + 1;

// Marks the given entries as starts and packs each one's race into the same flags word. A start
// without a race in the list gets 0, so Map({0, 3}) sets two starts and no races.
CLevelInfo Map(const std::vector<i32>& starts, const std::vector<u32>& races = {}) {
  CLevelInfo map;
  for (size_t k = 0; k < starts.size(); ++k)
    map.players[starts[k]].flags = kEntryStartSet | ((k < races.size() ? races[k] : 0) << kEntryRaceShift);
  return map;
}

std::vector<i32> Choices(const CSetupRowState& rows) { return {rows.choice, rows.choice + kSetupRows}; }

TEST(SetupRows, ANewMapPutsTheUserFirstAndTheFirstComputerPlayerSecond) {
  CSetupRowState rows;
  ResetSetupRows(rows, Map({0, 3}), kComputers, true);
  EXPECT_EQ(Choices(rows), (std::vector<i32>{kUser, 1, -1, -1, -1, -1, -1, -1}));
  EXPECT_TRUE(rows.raceShown[0] && rows.raceShown[1]);
  EXPECT_FALSE(rows.raceShown[2]);

  // Row 1 is moved off its default first, so that the reset has something to undo.
  ChooseSetupParticipant(rows, 1, 2, true);
  ResetSetupRows(rows, Map({0, 1, 2, 5}), kComputers, true);
  EXPECT_EQ(Choices(rows), (std::vector<i32>{kUser, 1, 0, 0, -1, -1, -1, -1})) << "another map resets the rows";
  EXPECT_FALSE(rows.raceShown[2]) << "nobody shows no race";

  // The user's number follows the computer players' count: with none of them it is 0 + 1 = 1, the
  // number that means a computer player elsewhere in these tests.
  ResetSetupRows(rows, Map({0, 1}), 0, true);
  EXPECT_EQ(Choices(rows), (std::vector<i32>{1, 0, -1, -1, -1, -1, -1, -1})) << "no computer player: row 1 nobody";
}

TEST(SetupRows, TheUserMovesAndTheRowHeLeftTakesTheOldChoice) {
  CSetupRowState rows;
  ResetSetupRows(rows, Map({0, 1, 2, 3}), kComputers, true);
  ASSERT_TRUE(ChooseSetupParticipant(rows, 3, 2, true));
  // The rows stand at user, 1, 0, 2. The user goes to row 3, and row 0 takes the 2 that was there.
  ASSERT_TRUE(ChooseSetupParticipant(rows, 3, kUser, true));
  EXPECT_EQ(Choices(rows), (std::vector<i32>{2, 1, 0, kUser, -1, -1, -1, -1}));
  ASSERT_TRUE(ChooseSetupParticipant(rows, 2, kUser, true));
  EXPECT_EQ(rows.choice[3], 0) << "takes row 2's nobody";
  EXPECT_FALSE(rows.raceShown[3]);
}

TEST(SetupRows, TheUserAndTheLastComputerPlayerCannotBeRemoved) {
  struct Case {
    const char* what;
    std::vector<i32> before;  // choices of rows 0..3 set one by one first
    i32 row;
    i32 choice;
    bool accepted;
  };
  const Case cases[] = {
      {"nobody in the only computer row", {}, 1, 0, false},
      {"nobody in one of two computer rows", {kUser, 1, 2}, 1, 0, true},
      {"a computer player in the user's row", {}, 0, 1, false},
      {"nobody in the user's row", {}, 0, 0, false},
      {"another computer player in a computer row", {}, 1, 2, true},
      {"a row that is off", {}, 5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSetupRowState rows;
    ResetSetupRows(rows, Map({0, 1, 2, 3}), kComputers, true);
    // Only rows that differ from the reset state (user, 1, 0, 0) are set, so {kUser, 1, 2} makes
    // one call, for row 2.
    for (size_t row = 0; row < c.before.size(); ++row)
      if (rows.choice[row] != c.before[row]) {
        ASSERT_TRUE(ChooseSetupParticipant(rows, i32(row), c.before[row], true));
      }
    // Taken after the preparation, so a refusal has to leave all eight choices as they were.
    const std::vector<i32> before = Choices(rows);
    EXPECT_EQ(ChooseSetupParticipant(rows, c.row, c.choice, true), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(rows.choice[c.row], c.choice);
    } else {
      EXPECT_EQ(Choices(rows), before);
    }
  }
}

TEST(SetupRows, RandomPositionsWithRacesDealtHideTheRacesAndTheMapFixesThem) {
  script_testing::EnsureScriptRuntime();
  script_testing::ScriptArchive archive({
      {"Scripts\\GameTypes\\Single\\Dealt.ubx", script_testing::Assemble(setup_test::LoggingGameType(0)), 15, 1},
      {"Scripts\\GameTypes\\Single\\Chosen.ubx", script_testing::Assemble(setup_test::LoggingGameType(1)), 15, 2},
  });
  CScriptInstance* dealt = CScriptInstance::Create(GetScriptCodeByName("Scripts\\GameTypes\\Single\\Dealt.ubx"), 0);
  CScriptInstance* chosen = CScriptInstance::Create(GetScriptCodeByName("Scripts\\GameTypes\\Single\\Chosen.ubx"), 0);
  ASSERT_NE(dealt, nullptr);
  ASSERT_NE(chosen, nullptr);
  dealt->CallFunction(2);
  chosen->CallFunction(2);
  // Only random positions together with a game type that deals the races hide them; without a game
  // type they show.
  EXPECT_FALSE(RacesVisible(true, dealt));
  EXPECT_TRUE(RacesVisible(false, dealt));
  EXPECT_TRUE(RacesVisible(true, chosen));
  EXPECT_TRUE(RacesVisible(true, nullptr));

  // The random entry takes place 0 in the combo, so race 3, third in this list, is entry 3.
  const CPlayableRaces races{{1, 2, 3}, 3};
  const CLevelInfo map = Map({0, 2, 5}, {3, 1, 2});
  CSetupRowState rows;
  ResetSetupRows(rows, map, kComputers, true);
  ApplyMapRaces(rows, map, dealt, races);
  ApplyRaceVisibility(rows, RacesVisible(true, dealt));
  EXPECT_FALSE(rows.raceShown[0] || rows.raceShown[1] || rows.raceShown[2]);
  // Making the races visible does not override an empty row: row 2 has nobody and stays hidden.
  ApplyRaceVisibility(rows, RacesVisible(false, dealt));
  EXPECT_TRUE(rows.raceShown[0] && rows.raceShown[1]);
  EXPECT_FALSE(rows.raceShown[2]) << "nobody";
  // The k-th present entry's race, as its entry in the combo (the random entry first).
  EXPECT_EQ((std::vector<i32>{rows.race[0], rows.race[1], rows.race[2]}), (std::vector<i32>{3, 1, 2}));
  EXPECT_FALSE(rows.raceActive[0] || rows.raceActive[1] || rows.raceActive[2]);

  ApplyMapRaces(rows, map, chosen, races);
  EXPECT_TRUE(rows.raceActive[0] && rows.raceActive[1] && rows.raceActive[2]);
  // Fixes the races again, so that the call without a game type is what frees them.
  ApplyMapRaces(rows, map, dealt, races);
  ApplyMapRaces(rows, map, nullptr, races);
  EXPECT_TRUE(rows.raceActive[0]) << "without a game type the players choose";
  delete dealt;
  delete chosen;
}

}  // namespace setup_rows_test
