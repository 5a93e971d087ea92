// The registers: which reasons raise the mission's events and which statistics, losses
// counted for the producer, building numbers, and the choice of a building of a kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/session_state.h"
#include "players/player_fixture.h"
#include "players/player_interface.h"
#include "players/register_walks.h"
#include "players/statistics_values.h"

namespace {

using namespace testing_support;

// Gives the level a mission host that records events, so tests can compare what the mission was
// told.
class RegistersTest : public PlayerTest {
 protected:
  RegistersTest() {
    host = new TMissionHost;
    level.SetMissionHost(host);
    // Gives up the reference from new once the level holds its own. The plain pointer is therefore
    // valid only as long as the level keeps the host.
    host->Release();
  }
  TMissionHost* host = nullptr;
};

// Reasons 1 and 2 raise the same counter, 17, but only 2 raises event 12. Reasons 3 and 4 have
// counters of their own, and 5 and 6 leave no trace in either.
TEST_F(RegistersTest, OnlyATakeOverRaisesTheMissionsUnitAddedEvent) {
  CPlayer& player = AddPlayer(1);
  struct Case {
    i32 reason;
    bool event;
    i32 statistic;  // the counter the reason raises for a plain unit, -1 none
  };
  for (const Case& c : {Case{1, false, 17}, Case{2, true, 17}, Case{3, false, 19},
                        Case{4, false, 20}, Case{5, false, -1}, Case{6, false, -1}}) {
    host->events.clear();
    // Counters are reset for each reason so that exactly one of the three can stand at 1.
    player.statistics = CPlayerRecord();
    TObject* unit = Make(kClassUnit, &player);
    player.AddUnit(unit, c.reason, 0);
    using Event = std::pair<i32, CObjectBase*>;
    const std::vector<Event> expected =
        c.event ? std::vector<Event>{{12, unit}} : std::vector<Event>{};
    EXPECT_EQ(host->events, expected) << c.reason;
    for (i32 number : {17, 19, 20})
      EXPECT_EQ(GetStatisticValue(player.statistics, number, 0), number == c.statistic ? 1u : 0u)
          << c.reason;
  }
}

// The unit is made by player 3, passed on to player 5 and lost there. The loss, 21, goes to the
// producer recorded in originPlayer, while the two crew members, 22, go to the owner.
TEST_F(RegistersTest, ADestroyedUnitCountsForItsProducerAndItsCrewForItsOwner) {
  CPlayer& producer = AddPlayer(3);
  CPlayer& owner = AddPlayer(5);
  TObject* unit = Make(kClassUnit, &producer);
  TObject* veteran = Make(kClassHuman, nullptr);
  veteran->experienceLevel = 4;
  TObject* recruit = Make(kClassHuman, nullptr);
  unit->seats[0] = veteran;
  // Seats 1 to 5 stay empty, so a count of 2 also shows that gaps do not end the walk over the
  // crew.
  unit->seats[6] = recruit;
  producer.AddUnit(unit, 1, 0);
  EXPECT_EQ(unit->originPlayer, 3);
  EXPECT_EQ(GetStatisticValue(producer.statistics, 18, 0), 2u);

  // The hand-over uses a removal with reason 3 and an addition with reason 4; neither may count as
  // a loss.
  producer.RemoveUnit(unit, 3, 0);
  owner.AddUnit(unit, 4, 0);
  // Drops whatever the hand-over raised, so the last check sees the events of the loss alone.
  host->events.clear();
  owner.RemoveUnit(unit, 1, 0);
  EXPECT_EQ(GetStatisticValue(producer.statistics, 21, 0), 1u);
  EXPECT_EQ(GetStatisticValue(owner.statistics, 21, 0), 0u);
  EXPECT_EQ(GetStatisticValue(owner.statistics, 22, 0), 2u);
  // Counter 28 is split by experience level: the veteran counts under 4 and the recruit under 0.
  EXPECT_EQ(GetStatisticValue(owner.statistics, 28, 4), 1u);
  EXPECT_EQ(GetStatisticValue(owner.statistics, 28, 0), 1u);
  EXPECT_EQ(GetStatisticValue(producer.statistics, 22, 0), 0u);
  EXPECT_EQ(ListSize(*owner.GetUnits()), 0);
  EXPECT_EQ(host->events, (std::vector<std::pair<i32, CObjectBase*>>{{14, unit}}));
}

// The squad itself raises no unit counter and gets no producer, so originPlayer stays -1; only its
// one human is counted. Reason 5 then removes it without a mission event.
TEST_F(RegistersTest, ASquadCountsOnlyItsCrewAndAQuietRemovalTellsNoMission) {
  CPlayer& player = AddPlayer(1);
  TObject* squad = Make(kClassHumanSquad, &player);
  squad->seats[0] = Make(kClassHuman, nullptr);
  player.AddUnit(squad, 1, 0);
  EXPECT_EQ(GetStatisticValue(player.statistics, 17, 0), 0u);
  EXPECT_EQ(GetStatisticValue(player.statistics, 18, 0), 1u);
  EXPECT_EQ(squad->originPlayer, -1);
  player.RemoveUnit(squad, 5, 0);
  EXPECT_TRUE(host->events.empty());
}

// A supply unit or robot is entered twice, in the general register and in its own, and a removal
// must take it out of both.
TEST_F(RegistersTest, SupplyAndConstructionUnitsHaveTheirOwnRegisters) {
  CPlayer& player = AddPlayer(1);
  TObject* supply = Make(kClassSupplyUnit, &player);
  TObject* robot = Make(kClassBuildRobot, &player);
  TObject* plain = Make(kClassUnit, &player);
  for (TObject* unit : {supply, robot, plain}) player.AddUnit(unit, 1, 0);
  EXPECT_EQ(ListSize(*player.GetUnits()), 3);
  EXPECT_EQ(ListSize(*player.GetSupplyUnits()), 1);
  EXPECT_EQ(ListSize(*player.GetBuildRobots()), 1);
  player.RemoveUnit(supply, 4, 0);
  player.RemoveUnit(robot, 4, 0);
  EXPECT_EQ(ListSize(*player.GetSupplyUnits()), 0);
  EXPECT_NE(*player.GetSupplyUnits(), nullptr) << "unit registers keep their array";
  // A dead entry drops out when a walk meets it.
  plain->flags = 0;
  i32 index = -1;
  EXPECT_EQ(NextLive(*player.GetUnits(), index), 0u);
  EXPECT_EQ(ListSize(*player.GetUnits()), 0);
}

// Reasons 6 and 5 change the register silently, while 2 and 1 raise events 13 and 15. Unlike the
// unit registers, the building list becomes null when its last entry goes, so readers must expect
// a null pointer.
TEST_F(RegistersTest, BuildingsRaiseTheirEventsAndTheLastRemovalDropsTheList) {
  CPlayer& player = AddPlayer(1);
  TObject* building = Make(kClassBuilding, &player);
  player.AddBuilding(building, 6);
  EXPECT_TRUE(host->events.empty());
  player.RemoveBuilding(building, 5, 0);
  EXPECT_TRUE(host->events.empty());
  EXPECT_EQ(*player.GetBuildings(), nullptr);
  player.AddBuilding(building, 2);
  player.RemoveBuilding(building, 1, 0);
  using Event = std::pair<i32, CObjectBase*>;
  EXPECT_EQ(host->events, (std::vector<Event>{{13, building}, {15, building}}));
  EXPECT_EQ(*player.GetBuildings(), nullptr);
}

// The upper 16 bits of the record id are the type, so 7:2 and 7:5 share one series and 8:0 starts
// its own at 1.
TEST_F(RegistersTest, BuildingNumbersFillTheFirstGapOfTheirType) {
  CPlayer& player = AddPlayer(1);
  TObject* first = Make(kClassBuilding, &player);
  first->recordId = (7 << 16) | 2;
  TObject* sameType = Make(kClassBuilding, &player);
  sameType->recordId = (7 << 16) | 5;
  TObject* otherType = Make(kClassBuilding, &player);
  otherType->recordId = 8 << 16;
  // Hands out 1 to 4. Releasing 3 leaves a gap that is filled before the series goes on to 5.
  for (i32 n = 0; n < 4; ++n) player.AllocateBuildingNumber(first);
  player.ReleaseBuildingNumber(first, 3);
  EXPECT_EQ(player.AllocateBuildingNumber(sameType), 3) << "{1, 2, 4} in use";
  EXPECT_EQ(player.AllocateBuildingNumber(sameType), 5);
  player.ReleaseBuildingNumber(sameType, 2);
  // 99 was never handed out, so releasing it must change nothing: the next number is the 2
  // released just before.
  player.ReleaseBuildingNumber(sameType, 99);
  EXPECT_EQ(player.AllocateBuildingNumber(first), 2);
  EXPECT_EQ(player.AllocateBuildingNumber(otherType), 1);
  EXPECT_EQ(player.buildingNumbers.GetFirst()->recordId, u32(8 << 16)) << "new types go first";
}

// Adds buildings whose kind and working state the test decides, registered in the order in which
// they are made. That order matters wherever no point is given.
class BuildingChoiceTest : public RegistersTest {
 protected:
  TObject* Building(i32 kind, i32 cellX, i32 cellY, bool works) {
    TObject* building = Make(kClassBuilding, player);
    // A cell is 256 position units wide, and 128 puts the building at its middle: cell 10 becomes
    // 2688.
    building->position.x = u16(cellX * 256 + 128);
    building->position.y = u16(cellY * 256 + 128);
    objects.kinds[building] = kind;
    objects.working[building] = works;
    player->AddBuilding(building, 2);
    return building;
  }
  CPlayer* player = &AddPlayer(1);
};

// Three working buildings of kind 1 lie within reach of the point, and the counter walks through
// them in register order, starting over after the third.
TEST_F(BuildingChoiceTest, PickingRotatesThroughTheCandidates) {
  TObject* a = Building(1, 10, 10, true);
  TObject* b = Building(1, 12, 10, true);
  TObject* c = Building(1, 10, 12, true);
  Building(2, 10, 10, true);
  TObject* off = Building(1, 11, 11, false);
  TObject* far = Building(1, 40, 40, true);
  // The first working one, a, lies 6 from (16, 10): candidates lie within 9 of the point.
  std::vector<CGeneric*> picks;
  for (i32 n = 0; n < 6; ++n) picks.push_back(player->PickBuildingOfKind(1, 16, 10));
  EXPECT_EQ(picks, (std::vector<CGeneric*>{a, b, c, a, b, c})) << "not the idle nor the far one";
  player->buildingPickCounter = 0;
  picks.clear();
  // With no point given, neither distance nor working state narrows the choice, so the idle and
  // the far building join the rotation.
  for (i32 n = 0; n < 5; ++n) picks.push_back(player->PickBuildingOfKind(1, -1, -1));
  EXPECT_EQ(picks, (std::vector<CGeneric*>{a, b, c, off, far}));
  // Stands for a counter that ran past its range; a signed remainder would give a negative index
  // here.
  player->buildingPickCounter = -1;
  EXPECT_NE(player->PickBuildingOfKind(1, -1, -1), nullptr) << "a wrapped counter stays inside";
  EXPECT_EQ(player->PickBuildingOfKind(3, -1, -1), nullptr);
}

// Working comes before distance: from 10,10 the building at 50,50 beats the idle one on that very
// cell.
TEST_F(BuildingChoiceTest, AWorkingBuildingFarAwayWinsOverAnIdleOneNearby) {
  TObject* idleNear = Building(1, 10, 10, false);
  TObject* workingFar = Building(1, 90, 90, true);
  TObject* workingNearer = Building(1, 50, 50, true);
  EXPECT_EQ(player->FindNearestBuildingOfKind(1, 10, 10), workingNearer);
  // Without a point the first working building in the register wins, so workingFar comes before
  // workingNearer.
  EXPECT_EQ(player->FindNearestBuildingOfKind(1, -1, -1), workingFar);
  objects.working[workingFar] = 0;
  objects.working[workingNearer] = 0;
  // Once none works, distance alone decides among the idle ones: 60,60 lies 10 cells from 50,50 on
  // each axis. Without a point the first registered building is taken.
  EXPECT_EQ(player->FindNearestBuildingOfKind(1, 60, 60), workingNearer);
  EXPECT_EQ(player->FindNearestBuildingOfKind(1, -1, -1), idleNear);
  // An inactive building drops out of the choice, and from 60,60 the next nearest is the one at
  // 90,90.
  workingNearer->flags &= ~kFlagActive;
  EXPECT_EQ(player->FindNearestBuildingOfKind(1, 60, 60), workingFar);
}

}  // namespace

namespace {

using namespace testing_support;

// Notices as the interface receives them: "<what> <object> [reason argument]".
class TNoticed : public CPlayerInterface {
 public:
  void OnUnitAdded(CGeneric* unit, i32 reason, i32 argument) override {
    notices.push_back("added " + std::to_string(unit->recordId) + " " + std::to_string(reason) +
                      " " + std::to_string(argument));
  }
  void OnUnitRemoved(CGeneric* unit) override { notices.push_back("removed " + std::to_string(unit->recordId)); }
  void OnBuildingsChanged(CGeneric* building) override {
    notices.push_back("buildings " + std::to_string(building->recordId));
  }
  std::vector<std::string> notices;
};

// Adds a second world, so that one global player can have a player in each and only one of them is
// shown.
class NoticeTest : public RegistersTest {
 protected:
  NoticeTest() { worlds[1] = &away; }
  // The interface is a member of this fixture and dies before the base class does, so the players
  // must let go of it here. The slot in worlds would otherwise keep pointing at the destroyed
  // level.
  ~NoticeTest() override {
    for (CPlayer* shown : {home, elsewhere})
      if (shown) shown->SetInterface(nullptr);
    worlds[1] = nullptr;
  }
  CLevel away;
  CPlayer* home = nullptr;
  CPlayer* elsewhere = nullptr;
  TNoticed noticed;
};

// The player in the second world has no interface of its own. Its unit notices reach the one at
// home only while the slot's localFlag is set.
TEST_F(NoticeTest, UnitNoticesReachTheShownInterfaceElseTheSpeakingSlotsFirstOne) {
  home = &AddPlayer(1);
  home->globalPlayer->AddWorldPlayer(&away, 0);
  elsewhere = home->globalPlayer->GetWorldPlayer(1);
  ASSERT_NE(elsewhere, nullptr);
  home->SetInterface(&noticed);
  TObject* unit = Make(kClassUnit, elsewhere);
  unit->recordId = 7;
  // The first pass must leave nothing behind; the single pair of notices about unit 7 comes from
  // the second.
  for (u32 speaks : {0u, 1u}) {
    home->globalPlayer->localFlag = speaks;
    elsewhere->AddUnit(unit, 2, 5);
    elsewhere->RemoveUnit(unit, 4, 0);
  }
  TObject* own = Make(kClassUnit, home);
  own->recordId = 8;
  home->AddUnit(own, 1, 0);
  TObject* building = Make(kClassBuilding, home);
  building->recordId = 9;
  // Reasons 6 and 5 raise no mission event, yet the interface is told about both changes.
  home->AddBuilding(building, 6);
  home->RemoveBuilding(building, 5, 0);
  // No third building notice follows although localFlag is still 1: building changes are not
  // passed on to another world's interface.
  elsewhere->AddBuilding(building, 2);
  EXPECT_EQ(noticed.notices, (std::vector<std::string>{"added 7 2 5", "removed 7", "added 8 1 0",
                                                       "buildings 9", "buildings 9"}));
  home->globalPlayer->localFlag = 0;
  home->ReleaseLinks();
  elsewhere->ReleaseLinks();
}

// The first signal comes before an interface is set and must leave no mark. The second stores the
// flag together with the tick from the session state.
TEST_F(NoticeTest, AnAttackAlertIsRecordedWithTheTickOnlyByAShownPlayer) {
  home = &AddPlayer(1);
  struct Tick321 : ISessionState {
    u32 GameTick() override { return 321; }
  } tick;
  ScopedService<ISessionState> tickSlot{sessionState, tick};
  home->SignalAttack();
  EXPECT_EQ(noticed.attackAlerted, 0u);
  home->SetInterface(&noticed);
  home->SignalAttack();
  EXPECT_EQ(noticed.attackAlerted, 1u);
  EXPECT_EQ(noticed.attackAlertTick, 321u);
}

}  // namespace
