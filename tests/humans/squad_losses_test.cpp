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
