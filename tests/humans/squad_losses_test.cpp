// Hits on a squad spread over its members, crushed members, the dead leaving their seats and
// the credit for the squad's end.
#include <gtest/gtest.h>

#include "core/random.h"
#include "human_fixture.h"

namespace {

using namespace testing_support;

class SquadLossTest : public SquadTest {
 protected:
  SquadLossTest() {
    LoadHumans({SoldierRecord("Soldier"),
                SquadRecord("Five", {"Soldier", "Soldier", "Soldier", "Soldier", "Soldier"}),
                VehicleRecord("Shell", kClassOwnedObject), VehicleRecord("Tank", kClassOwnedObject)});
  }
  // The seat the next crew hit starts at.
  static i32 NextStartSeat() {
    u32 state = randomBank[kRandomHumans];
    return i32(StepRandom(state) % kCrewSeats);
  }
  // Ticks the squad's alive test until it goes; the ticks it took.
  static i32 RunUntilGone(CHumanSquad* squad) {
    i32 ticks = 0;
    while (ticks < 200) {
      for (i32 s = 0; s < kCrewSeats; ++s)
        if (CHuman* member = squad->GetMember(s)) member->Tick(0);
      ++ticks;
      if (!squad->IsAlive()) break;
    }
    return ticks;
  }
  CMapPos at;
  CByte3 shot;
};

TEST_F(SquadLossTest, AHitThatKillsSomeAnswersTheKilledAndTheFirstSeat) {
  CHumanSquad* squad = MakeSquad("Five", &voiced);
  i32 first = NextStartSeat();
  while (!squad->GetMember(first)) first = (first + 1) % kCrewSeats;
  // Each member holds 20 through its armour: two die, the third takes 2.
  EXPECT_EQ(squad->TakeDamage(at, shot, 0, 45, 0, 0, 0, -1), (2 << 8) | (first << 16));
  EXPECT_TRUE(squad->flags & kFlagActive);
  i32 dying = 0;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = squad->GetMember(s)) dying += member->IsDying();
  EXPECT_EQ(dying, 2);
  EXPECT_GT(RunUntilGone(squad), 150) << "the three living stay";
  EXPECT_EQ(Members(squad), 3);
  EXPECT_EQ(squad->GetCrewCount(), 3);
}

// A direct hit (an area kill, a mine, a blast) gives a squad, which has no hull, its hull damage
// and its crew's: the members take the larger of the two, not the hull's alone.
TEST_F(SquadLossTest, ADirectHitReachesTheMembersByTheLargerOfItsTwoDamages) {
  struct Case {
    i32 hull, crew, ignoreArmour, killed;
    bool gone;
  };
  // Five members of 10 hit points; through its armour each holds 20.
  const Case cases[] = {
      {45, 0, 0, 2, false},  // the hull's damage alone, as before
      {0, 45, 0, 2, false},  // the crew's alone
      {45, 20, 0, 2, false},  // both: the larger, not their sum
      {0, 50, 1, 5, true},   // an area kill: no hull, the crew's whole hit points, armour ignored
  };
  i32 x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hull " << c.hull << ", crew " << c.crew);
    // Each squad on a field of its own, clear of the ones hit before.
    CHumanSquad* squad = MakeSquad("Five", &voiced, x += 8, 20);
    CRefPtr<CHumanSquad> hold(squad);
    const i32 answer = squad->TakeDamage(at, shot, 0, c.hull, c.crew, 0, c.ignoreArmour, -1);
    EXPECT_EQ((answer >> 8) & 0xFF, c.killed);
    EXPECT_EQ(answer & 1, c.gone ? 1 : 0);
    EXPECT_EQ((squad->flags & kFlagActive) == 0, c.gone);
  }
}

// A shot's hard damage is for hulls, its soft damage for soldiers: a squad's members take the
// larger, so a machine gun's bullet (little hard damage, more soft) hurts them.
TEST_F(SquadLossTest, AShotReachesTheMembersByTheLargerOfItsTwoDamages) {
  COwnedObject* projectile = Create("Shell", &blue, 31, 31);
  objectServices.projectilePlayer = [&](CGeneric&) -> CObjectOwner* { return &blue; };
  const struct {
    i32 hull, crew, killed;
  } cases[] = {{45, 0, 2}, {1, 45, 2}, {45, 1, 2}, {1, 12, 0}};
  i32 x = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hull " << c.hull << ", crew " << c.crew);
    CHumanSquad* squad = MakeSquad("Five", &voiced, x += 8, 20);
    CRefPtr<CHumanSquad> hold(squad);
    EXPECT_EQ((squad->TakeDamageFrom(projectile, at, shot, 0, c.hull, c.crew, 0, 1, -1) >> 8) & 0xFF, c.killed);
  }
}

TEST_F(SquadLossTest, KillingAllCreditsTheShooterAfterTheDyingIsOver) {
  CHumanSquad* squad = MakeSquad("Five", &voiced);
  COwnedObject* shooter = Create("Tank", &enemy, 30, 30);
  COwnedObject* projectile = Create("Shell", &blue, 31, 31);
  objectServices.projectileShooter = [&](CGeneric&) -> CGeneric* { return shooter; };
  objectServices.projectilePlayer = [&](CGeneric&) -> CObjectOwner* { return &blue; };
  CRefPtr<CHumanSquad> hold(squad);
  EXPECT_EQ(squad->TakeDamageFrom(projectile, at, shot, 0, 1000, 0, 0, 1, -1), (5 << 8) | 1);
  EXPECT_FALSE(squad->flags & kFlagActive);
  EXPECT_EQ(squad->killerPlayer, 4);
  EXPECT_EQ(squad->GetLastAttacker(), shooter);
  EXPECT_TRUE(voiced.talkEvents.empty() || voiced.talkEvents.back() != 6);
  voiced.talkEvents.clear();
  EXPECT_GT(RunUntilGone(squad), 1);
  ASSERT_FALSE(voiced.talkEvents.empty());
  EXPECT_EQ(voiced.talkEvents.back(), 6) << "the squad-lost talk event, after the dying";
  EXPECT_EQ(squad->TakeDamageFrom(projectile, at, shot, 0, 1000, 0, 0, 1, -1), 0) << "already gone";
}

TEST_F(SquadLossTest, WithoutAShooterTheProjectilesPlayerIsCredited) {
  CHumanSquad* squad = MakeSquad("Five", &voiced);
  COwnedObject* projectile = Create("Shell", &blue, 31, 31);
  objectServices.projectilePlayer = [&](CGeneric&) -> CObjectOwner* { return &blue; };
  EXPECT_EQ(squad->TakeDamageFrom(projectile, at, shot, 0, 1000, 0, 0, 1, -1) & 0xFF, 1);
  EXPECT_EQ(squad->killerPlayer, 1);
  EXPECT_EQ(squad->GetLastAttacker(), nullptr);
}

TEST_F(SquadLossTest, FriendlyFireHurtsButNamesNoAttacker) {
  CHumanSquad* squad = MakeSquad("Five", &red);
  COwnedObject* shooter = Create("Tank", &redAlly, 30, 30);
  COwnedObject* projectile = Create("Shell", &redAlly, 31, 31);
  objectServices.projectileShooter = [&](CGeneric&) -> CGeneric* { return shooter; };
  FakeTick() = 77;
  EXPECT_EQ((squad->TakeDamageFrom(projectile, at, shot, 0, 45, 0, 0, 1, -1) >> 8) & 0xFF, 2);
  EXPECT_EQ(squad->GetLastAttacker(), nullptr);
  EXPECT_EQ(squad->GetAttackedTick(), 77u);
}

TEST_F(SquadLossTest, ACrushCreditsTheVehiclesOwner) {
  CHumanSquad* squad = MakeSquad("Five", &voiced);
  CRefPtr<CUnit> tank;
  tank.Attach(new CUnit);
  tank->SetPlayer(&blue);
  CRefPtr<CHumanSquad> hold(squad);
  for (i32 s = 0; s < 5; ++s) EXPECT_TRUE(squad->KillMember(s, tank.Get()));
  EXPECT_FALSE(squad->KillMember(0, tank.Get())) << "already dying";
  EXPECT_FALSE(squad->KillMember(7, tank.Get())) << "an empty seat";
  EXPECT_FALSE(squad->flags & kFlagActive);
  EXPECT_EQ(squad->killerPlayer, 1);
}

TEST_F(SquadLossTest, ASquadWhoseMembersBoardedAwayGoesSilently) {
  CHumanSquad* squad = MakeSquad("Five", &voiced);
  CRefPtr<CHumanSquad> hold(squad);
  for (i32 s = 0; s < kCrewSeats; ++s) squad->ClearCrewSeat(s);
  voiced.talkEvents.clear();
  EXPECT_EQ(squad->IsAlive(), 0);
  EXPECT_TRUE(voiced.talkEvents.empty());
  EXPECT_FALSE(squad->IsInBlockGrid());
}

}  // namespace
