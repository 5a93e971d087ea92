// Commands switched off, the build radius around the start points of a player's side, and
// research asked for by name.
#include <gtest/gtest.h>

#include "gamedata/parameter_fixture.h"
#include "players/player_fixture.h"

namespace {

using namespace testing_support;

class BuildRadiusTest : public PlayerTest {
 protected:
  void SetStart(i32 number, i32 x, i32 y) { SetPlayerStartPoint(level.info, number, x, y); }
};

// The build radius is left at its initial value, which has to cover the full diagonal from (0, 0)
// to (255, 255), about 361 cells.
TEST_F(BuildRadiusTest, ANewPlayerBuildsAnywhereInTheLargestWorld) {
  level.SetRectangle(0, 0, 256, 256);
  CPlayer& player = AddPlayer(1);
  SetStart(1, 0, 0);
  EXPECT_EQ(player.IsWithinBuildRadius(255, 255, 0), 1);
}

// The edge is inclusive and the distance Euclidean: (106, 108) gives 36 + 64 = 100, equal to 10
// squared, while (107, 108) gives 49 + 64 = 113 and is outside.
TEST_F(BuildRadiusTest, TheRadiusIsACircleAroundTheStartPoint) {
  level.SetRectangle(16, 32, 144, 160);
  CPlayer& player = AddPlayer(1);
  player.buildRadius = 10;
  SetStart(1, 100 - 16, 100 - 32);  // start points are offsets from the world's corner
  struct Case {
    i32 x, y, inside;
  };
  for (const Case& c : {Case{106, 108, 1}, Case{107, 108, 0}, Case{100, 110, 1},
                        Case{100, 111, 0}, Case{90, 100, 1}, Case{89, 100, 0}})
    EXPECT_EQ(player.IsWithinBuildRadius(c.x, c.y, 1), c.inside) << c.x << "," << c.y;
}

TEST_F(BuildRadiusTest, AnAlliesStartPointCountsWithTheAlliesOwnRadius) {
  CPlayer& player = AddPlayer(1);
  CPlayer& ally = AddPlayer(2);
  CPlayer& stranger = AddPlayer(3);
  player.buildRadius = ally.buildRadius = stranger.buildRadius = 5;
  SetStart(1, 10, 10);
  SetStart(2, 60, 60);
  SetStart(3, 100, 100);
  EXPECT_EQ(player.IsWithinBuildRadius(68, 60, 0), 0);
  MakeAllies(player, ally);
  // Cell (68, 60) is 8 from the ally's start point. Alliance alone is not enough while the ally's
  // radius is 5; raising it to 8 admits the cell.
  EXPECT_EQ(player.IsWithinBuildRadius(68, 60, 0), 0);
  ally.buildRadius = 8;
  EXPECT_EQ(player.IsWithinBuildRadius(68, 60, 0), 1);
  EXPECT_EQ(player.IsWithinBuildRadius(100, 100, 0), 0) << "a player outside the friends";
  // Comparing squares alone would let a negative radius pass, since (-200) squared is 40000 and
  // the squared distance is 64. The sign has to count as well.
  stranger.buildRadius = -200;
  ally.buildRadius = -200;
  EXPECT_EQ(player.IsWithinBuildRadius(68, 60, 0), 0) << "a negative radius admits nothing";
}

TEST_F(BuildRadiusTest, AComputerPlayerIsNeverRestricted) {
  CPlayer& computer = AddPlayer(1, kPlayerComputer);
  // Radius 0 would refuse a human player this far from the start point, so the answer of 1 comes
  // from the player's kind.
  computer.buildRadius = 0;
  SetStart(1, 0, 0);
  EXPECT_EQ(computer.IsWithinBuildRadius(127, 127, 0), 1);
}

TEST_F(PlayerTest, CommandsAreSwitchedOffOnceAndOnAgainOnce) {
  CPlayer& player = AddPlayer(1);
  // The spy commands start disabled.
  const i32 before = player.disabledCommands.GetSize();
  player.EnableCommand(7, 0);
  player.EnableCommand(7, 0);
  player.EnableCommand(-3, 0);
  player.EnableCommand(300, 0);
  // Three new entries, 7, -3 and 300; the repeated 7 adds none.
  EXPECT_EQ(player.disabledCommands.GetSize(), before + 3);
  // The list is kept in ascending order. Compared as unsigned, -3 would be the largest id and
  // stand last.
  EXPECT_EQ(i32(player.disabledCommands[0]), -3) << "ids compare as signed values";
  EXPECT_EQ(player.IsCommandDisabled(7), 1);
  EXPECT_EQ(player.IsCommandEnabled(7), 0);
  player.EnableCommand(7, 1);
  EXPECT_EQ(player.IsCommandEnabled(7), 1);
  // Enabling a command that is not in the list removes nothing, so the count falls by one, for
  // command 7.
  player.EnableCommand(8, 1);
  EXPECT_EQ(player.disabledCommands.GetSize(), before + 2);
}

struct ResearchOperations : IPlayerOperations {
  // Only index 0 counts as invented, so an unknown name that fell back to index 0 would wrongly
  // answer 1 and fail the test.
  i32 IsResearchInvented(const CGlobalPlayer&, i32 index) override { return index == 0; }
};

class ResearchNameTest : public ParameterTest {};

TEST_F(ResearchNameTest, TheSlotAnswersForKnownNamesAndAnUnknownNameIsNotInvented) {
  ParFile file;
  file.groups.push_back(ParGroup{0, 1, {ObjectRecord("Tank", 0x500101, 110)}});
  // The order matters: Armour becomes research 0 and Radar research 1.
  for (const char* name : {"Armour", "Radar"}) {
    ParResearch research;
    research.name = name;
    file.research.push_back(research);
  }
  AddFile(1, file);
  ASSERT_EQ(Load({1}), 1);
  CGlobalPlayer slot;
  slot.Init(2, 1, 0, kPlayerHuman, 0, u"");
  CPlayer player;
  // The player refers to a local slot, which is declared first and so outlives it.
  player.globalPlayer = &slot;
  ResearchOperations operations;  // research 0 is invented
  ScopedService<IPlayerOperations> served(playerOperations, operations);
  EXPECT_EQ(player.IsResearchInvented("Armour"), 1);
  EXPECT_EQ(player.IsResearchInvented("Radar"), 0);
  EXPECT_EQ(player.IsResearchInvented("NoSuchResearch"), 0);
  EXPECT_EQ(player.IsResearchInvented(nullptr), 0);
}

}  // namespace
