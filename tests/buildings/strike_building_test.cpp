// Strike buildings of one record charge together under their lead, launch within range,
// pay their action and fire through the player's launch.
#include <gtest/gtest.h>

#include <vector>

#include "building_fixture.h"

namespace {

using namespace testing_support;

constexpr i32 kStrikeX = 20, kStrikeY = 20;
constexpr u32 kChargeTicks = 5;

struct TLaunch {
  CMapPos from, to;
  std::vector<i32> values;
};

// Records every strike launch and answers as told.
class TLauncher : public TPurse {
 public:
  i32 LaunchStrike(CPlayer&, const CMapPos& from, const CMapPos& to, i32 carrier, i32 strike,
                   i32 count, i32 a, i32 b, i32 c, i32 pay, i32 warning) override {
    launches.push_back({from, to, {carrier, strike, count, a, b, c, pay, warning}});
    return answer;
  }
  std::vector<TLaunch> launches;
  // What LaunchStrike returns and FireSpecialAction hands on: 0 is a refusal, 1 a launch.
  i32 answer = 0;
};

class StrikeBuildingTest : public BuildingTest {
 protected:
  StrikeBuildingTest() {
    level.rect = {0, 0, kMapSize, kMapSize};
    ParRecord striker = BuildingRecord("Striker", kBuildingStrike);
    striker.fields[kValueChargeTime] = Num(kChargeTicks);
    striker.fields[kValueActionPrice] = Num(1003);
    striker.fields[kValueStrikeRange] = Num(4);
    SetNameField(striker, (kValueStrikePayload - 1) * 4, "Radar");
    SetNameField(striker, (kValueStrikeCarrier - 1) * 4, "Striker");
    // Each of the four words holds ten times its own number, so the launch must show 1210, 1220,
    // 1230 and 1240 in that order and a swapped word would be noticed.
    for (i32 word = kValueStrikeCount; word <= kValueStrikeCount + 3; ++word) striker.fields[word] = Num(u32(word * 10));
    striker.fields[kValueReadyTalkEvent] = Num(0xFFFFFFFF);
    striker.fields[kValueStrikeTalkEvent] = Num(7);
    ParRecord needy = striker;
    needy.name = "Needy";
    SetNameField(needy, (kValueRequiredBuilding - 1) * 4, "Radar");
    LoadBuildings({striker, needy, BuildingRecord("Radar", kBuildingOrdinary)});
    player.money = 10000;
  }
  std::vector<CBuilding*> Three(const char* record) {
    std::vector<CBuilding*> made;
    // The buildings stand at x = 20, 24 and 28. The first one placed acts as the lead, and Tick
    // works them in this same order.
    for (i32 i = 0; i < 3; ++i) made.push_back(Placed(record, &player, kStrikeX + 4 * i, kStrikeY));
    return made;
  }
  static void Tick(const std::vector<CBuilding*>& all) {
    for (CBuilding* building : all) building->WorkStrikeBuilding();
  }
  static std::vector<u32> States(const std::vector<CBuilding*>& all) {
    std::vector<u32> states;
    for (CBuilding* building : all) states.push_back(building->state);
    return states;
  }
  static void MakeReady(const std::vector<CBuilding*>& all) {
    for (u32 tick = 0; tick < kChargeTicks; ++tick) Tick(all);
  }

  TLauncher launcher;
  ScopedService<IPlayerOperations> launchService{playerOperations, launcher};
};

TEST_F(StrikeBuildingTest, OnlyTheLeadCountsAndAllOfTheRecordBecomeReadyOnOneTick) {
  std::vector<CBuilding*> all = Three("Striker");
  // Cleared first, so that finding the flag set at the end can only come from the ticks in
  // between.
  for (CBuilding* building : all) building->flags &= ~kFlagCommandsChanged;
  // Four of the five charge ticks leave the three buildings at 14, charging. The fifth turns them
  // to 15, ready, in the same round. The 16 seen further down is firing.
  for (u32 tick = 1; tick < kChargeTicks; ++tick) Tick(all);
  EXPECT_EQ(States(all), (std::vector<u32>{14, 14, 14}));
  EXPECT_EQ(all[2]->timer, i32(kChargeTicks) - 1) << "the others copy the lead's timer";
  EXPECT_TRUE(all[0]->IsLeadStrikeBuilding());
  EXPECT_FALSE(all[1]->IsLeadStrikeBuilding());
  Tick(all);
  EXPECT_EQ(States(all), (std::vector<u32>{15, 15, 15}));
  for (CBuilding* building : all) EXPECT_NE(building->flags & kFlagCommandsChanged, 0u);
}

TEST_F(StrikeBuildingTest, TheQueriesFollowTheChargeAndTheRecordsRequirements) {
  std::vector<CBuilding*> all = Three("Striker");
  Tick(all);
  EXPECT_FALSE(all[2]->IsStateReady());
  EXPECT_EQ(all[2]->GetState(), u32(kStrikeCharging));
  EXPECT_EQ(all[2]->GetTimer(), 1);
  EXPECT_EQ(all[2]->GetChargeTicks(), i32(kChargeTicks));
  MakeReady(all);
  EXPECT_TRUE(all[2]->IsStateReady());
  // Only the building that was given the target fires. The others drop back to charging, because
  // the record has one charge between them.
  all[0]->LaunchSpecialAction(kStrikeX + 1, kStrikeY, 0);
  EXPECT_EQ(all[0]->GetState(), u32(kStrikeFiring));
  EXPECT_FALSE(all[0]->IsStateReady());
  EXPECT_FALSE(all[1]->IsStateReady()) << "back to charging";

  const i32 needy = GetRecordIdByName("Needy"), striker = GetRecordIdByName("Striker");
  struct Case {
    i32 record, index, required;
  };
  // Needy names Radar in its first slot and nothing in the second. An empty slot, a record without
  // requirements and a record id of -1 answer -1 alike.
  for (const Case& c : {Case{needy, 0, GetRecordIdByName("Radar")}, Case{needy, 1, -1},
                        Case{striker, 0, -1}, Case{needy, 2, -1}, Case{-1, 0, -1}})
    EXPECT_EQ(GetRequiredBuildingRecord(c.record, c.index), c.required) << c.record << " " << c.index;
}

TEST_F(StrikeBuildingTest, ARecordOfAnotherRaceNeverCharges) {
  player.race = 1;
  std::vector<CBuilding*> all = Three("Striker");
  // Twenty rounds would be four full charges, yet the lead's timer does not leave 0.
  for (i32 tick = 0; tick < 20; ++tick) Tick(all);
  EXPECT_EQ(States(all), (std::vector<u32>{14, 14, 14}));
  EXPECT_EQ(all[0]->timer, 0);
}

TEST_F(StrikeBuildingTest, ALaunchIsTakenWithinTheOctagonalRangeOnLayerZeroOnly) {
  struct Case {
    i32 dx, dy, layer;
    bool taken;
  };
  // The range is 4 cells. The longer leg plus half the shorter fits these cases: (3, 2) gives 3 +
  // 1 = 4 and is taken, (4, 2) gives 5 and is not. The last case has no distance at all and fails
  // on its layer alone.
  for (const Case& c : {Case{4, 0, 0, true}, Case{5, 0, 0, false}, Case{3, 2, 0, true},
                        Case{4, 2, 0, false}, Case{0, 0, 1, false}}) {
    std::vector<CBuilding*> all = Three("Striker");
    MakeReady(all);
    // The order goes to the middle building, and the offset counts from its own cell, not from the
    // lead's. It alone fires, while the lead starts the shared charge over from 0.
    all[1]->LaunchSpecialAction(all[1]->position.CellX() + c.dx, kStrikeY + c.dy, c.layer);
    EXPECT_EQ(States(all), c.taken ? (std::vector<u32>{14, 16, 14}) : (std::vector<u32>{15, 15, 15}))
        << c.dx << "," << c.dy << " layer " << c.layer;
    if (c.taken) {
      EXPECT_EQ(all[0]->timer, 0);
    }
    for (CBuilding* building : all) building->Remove(0, nullptr);
  }
}

TEST_F(StrikeBuildingTest, AComputerPlayerPaysAQuarter) {
  CBuilding* striker = Placed("Striker", &player, kStrikeX, kStrikeY);
  // 1003 / 4 is 250.75 and the fraction is dropped. The fixture's player starts as a computer
  // player; once it is human it pays the full 1003.
  EXPECT_EQ(striker->GetActionCost(), 250);
  player.kind = kOwnerHuman;
  EXPECT_EQ(striker->GetActionCost(), 1003);
  EXPECT_EQ(striker->GetActionRange(), 4);
  CBuilding* radar = Placed("Radar", &player, kStrikeX + 5, kStrikeY);
  EXPECT_EQ(radar->GetActionRange(), 0);
}

TEST_F(StrikeBuildingTest, TheLastFiringFrameLaunchesAndARefusalLeavesAllReady) {
  std::vector<CBuilding*> all = Three("Striker");
  MakeReady(all);
  // The launch aims at the middle of the target cell, on its ground: x is 22 * 256 + 128 = 5760, y
  // is 21 * 256 + 128 = 5504 and z is the 700 set here.
  cellMaps.altitude[CellIndex(kStrikeX + 2, kStrikeY + 1)] = 700;
  all[0]->LaunchSpecialAction(kStrikeX + 2, kStrikeY + 1, 0);
  Tick(all);
  ASSERT_EQ(launcher.launches.size(), 1u);
  const TLaunch& launch = launcher.launches[0];
  EXPECT_EQ(launch.from, all[0]->position);
  EXPECT_EQ(launch.to, (CMapPos{u16((kStrikeX + 2) * 256 + 128), u16((kStrikeY + 1) * 256 + 128), 700}));
  EXPECT_EQ(launch.values, (std::vector<i32>{GetRecordIdByName("Striker"), GetRecordIdByName("Radar"),
                                            1210, 1220, 1230, 1240, 0, 7}));
  // launcher.answer is still 0. The refused launch is paid for all the same, and the group goes
  // back to ready with a full timer instead of charging again.
  EXPECT_EQ(player.money, 10000 - 250);
  EXPECT_EQ(States(all), (std::vector<u32>{15, 15, 15}));
  for (CBuilding* building : all) EXPECT_EQ(building->timer, i32(kChargeTicks));
}

TEST_F(StrikeBuildingTest, AMissingRequiredBuildingOrAStrayTargetFiresNothing) {
  // The fixture's records share one group: the needy building must not count itself.
  CBuilding* needy = Placed("Needy", &player, kStrikeX, kStrikeY);
  needy->SetActive(0);
  ASSERT_FALSE(player.HasBuildingOfType(GetRecordIdByName("Radar")));
  EXPECT_EQ(needy->FireSpecialAction(kStrikeX + 1, kStrikeY, 0), 0);
  // Lifts the requirement, so that the target outside the map is the only reason left to fire
  // nothing.
  player.requiresBuildings = 0;
  EXPECT_EQ(needy->FireSpecialAction(kMapSize + 40, kStrikeY, 0), 0) << "a target off the world";
  EXPECT_TRUE(launcher.launches.empty());
  // Neither attempt reached the launcher and neither cost anything: the price is not taken when
  // one of these checks fails.
  EXPECT_EQ(player.money, 10000);
  player.requiresBuildings = 1;
  Placed("Radar", &player, kStrikeX + 5, kStrikeY);
  ASSERT_TRUE(player.HasBuildingOfType(GetRecordIdByName("Radar")));
  launcher.answer = 1;
  EXPECT_EQ(needy->FireSpecialAction(kStrikeX + 1, kStrikeY, 0), 1);
  EXPECT_EQ(player.money, 10000 - 250);
}

}  // namespace
