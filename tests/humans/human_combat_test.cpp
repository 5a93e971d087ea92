// A human's armour, experience, regeneration, the burst delay of squad members and its
// ammunition reports.
#include <gtest/gtest.h>

#include "human_fixture.h"

namespace {

using namespace testing_support;

// Checks how a human takes damage, gains experience, regenerates, waits before a burst, fires from
// a seat and reports low ammunition. The constructor loads a record per behaviour and sets the
// global experience table to 4 points a level, keeping the old rows so that the destructor can put
// them back for later tests. A test makes a human from one of these records, sets its fields
// directly and calls the method under test. Regeneration also depends on the global fake tick,
// which has to be set before Tick runs.
class HumanCombatTest : public HumanTest {
 protected:
  HumanCombatTest() {
    ParRecord immune = SoldierRecord("Immune");
    immune.fields[53] = Num(100);
    ParRecord healer = SoldierRecord("Healer", 20, 40);
    healer.fields[52] = Num(3);
    ParRecord rifleman = SoldierRecord("Rifleman");
    rifleman.fields[40] = Num(10);
    rifleman.fields[37] = Num(30);  // reload ticks
    LoadHumans({SoldierRecord("Soldier"), immune, healer, rifleman,
                VehicleRecord("Jeep", kClassOwnedObject)});
    for (i32 level = 0; level <= kMaxExperienceLevel; ++level) {
      savedTable[level] = experienceTable[level];
      // Level n needs 4n points, so 8 points reach level 2 and level 8 needs 32.
      experienceTable[level].required = u32(4 * level);
    }
  }
  ~HumanCombatTest() override {
    for (i32 level = 0; level <= kMaxExperienceLevel; ++level) experienceTable[level] = savedTable[level];
  }
  CExperienceLevel savedTable[kMaxExperienceLevel + 1];
};

TEST_F(HumanCombatTest, ArmourSetsTheCapacityAndPassesTheRestOn) {
  struct Case {
    const char* record;
    u8 posture;
    i32 damage;
    bool killed;
    i32 left;
    u16 hitPoints;
  };
  const Case cases[] = {
      {"Soldier", kHumanStanding, 25, true, 5, 0},   // capacity 10 x 100 / 50 = 20
      {"Soldier", kHumanStanding, 19, false, 0, 1},  // 19 x 50 / 100 = 9 taken
      {"Soldier", kHumanLying, 49, false, 0, 1},     // armour 80: capacity 50
      {"Soldier", 1, 19, false, 0, 1},               // a seated human stands
      {"Immune", kHumanStanding, 1000, false, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record << " " << c.damage);
    CRefPtr<CHuman> human = MakeHuman(c.record);
    human->actionState = c.posture;
    // Passed by reference: the call takes out what the human absorbs and leaves the rest. For 49
    // against a lying human, 49 x 20 / 100 rounds down to 9, so one of 10 hit points remains.
    i32 damage = c.damage;
    EXPECT_EQ(human->TakeHumanDamage(damage, false), c.killed);
    EXPECT_EQ(damage, c.left);
    EXPECT_EQ(human->hitPoints, c.hitPoints);
  }
}

TEST_F(HumanCombatTest, ExperienceGainsAndMayRaiseTwoLevels) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  bool levelled = false;
  // From no experience, the gain of 8 passes row 1 at 4 and meets row 2 at 8, so one call lifts
  // the human two levels.
  EXPECT_EQ(human->AddExperience(2 | 0x0500, &levelled), 8);
  EXPECT_EQ(human->experience, 8);
  EXPECT_EQ(human->experienceLevel, 2);
  EXPECT_TRUE(levelled);
  human->SetExperienceLevel(8);
  EXPECT_EQ(human->experience, 32);
  human->AddExperience(0x6400, &levelled);
  EXPECT_EQ(human->experienceLevel, 8) << "no row above the last level";
  human->SetExperienceLevel(9);
  EXPECT_EQ(human->experienceLevel, 8);
  // Experience and level are stored as given and not matched against each other: level 3 would
  // need 12 points here, yet 5 stays.
  human->SetHitPoints(11, 5, 3);
  EXPECT_EQ(human->hitPoints, 10) << "above the record's maximum";
  EXPECT_EQ(human->experience, 5);
  EXPECT_EQ(human->experienceLevel, 3);
}

TEST_F(HumanCombatTest, RegenerationOnEverySixteenthTickWhileNotAiming) {
  CRefPtr<CHuman> human = MakeHuman("Healer");
  human->hitPoints = 30;
  human->lifeState = kPhaseSeated;
  for (u32 tick = 1; tick <= 16; ++tick) {
    FakeTick() = tick;
    human->Tick(0);
  }
  EXPECT_EQ(human->hitPoints, 33);
  human->NotifyAimStart();
  // 32 is again a multiple of 16, so the aim alone holds the healing back.
  FakeTick() = 32;
  human->Tick(0);
  EXPECT_EQ(human->hitPoints, 33) << "not while aiming";
  human->NotifyAimEnd();
  // These ticks give 36, 39, then 42 cut to 40, and 40 again.
  for (u32 tick : {48u, 64u, 80u, 96u}) {
    FakeTick() = tick;
    human->Tick(0);
  }
  EXPECT_EQ(human->hitPoints, 40) << "capped at the maximum";
}

// A grant lasts through the period it is made in and the next one.
TEST_F(HumanCombatTest, TheOwnersRegenerationBonusMultipliesWhatAHumanRegains) {
  CRefPtr<COwnedObject> jeep;
  jeep.Attach(new COwnedObject);
  ASSERT_TRUE(jeep->InitFromRecord(GetRecordIdByName("Jeep")));
  struct Case {
    i32 factor;  // -1: no grant
    i32 periodsSince;
    u16 gained;
  };
  // The record heals 3 a period. A factor of 2 gives 6, still holds after one UpdateVisibility and
  // is gone after the second. A factor of 0 is a grant too and stops the healing; 15 would give
  // 45, but the maximum of 40 leaves room for 10.
  const Case cases[] = {{-1, 0, 3}, {2, 0, 6}, {2, 1, 6}, {2, 2, 3}, {0, 0, 0}, {15, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " " << c.periodsSince);
    // The jeep is shared by the cases, so the grant of the previous one must not linger.
    jeep->statusFlags = 0;
    if (c.factor >= 0) jeep->GrantRegenerationBonus(u8(c.factor));
    for (i32 p = 0; p < c.periodsSince; ++p) jeep->UpdateVisibility(0);
    CRefPtr<CHuman> human = MakeHuman("Healer");
    human->ownerObject = jeep.Get();
    human->hitPoints = 30;
    human->lifeState = kPhaseSeated;
    FakeTick() = 16;
    human->Tick(0);
    EXPECT_EQ(human->hitPoints, 30 + c.gained);
  }
}

TEST_F(HumanCombatTest, OnlyMembersOutsidePlaceZeroWaitBeforeTheirBurst) {
  for (i32 place = 0; place < 9; ++place) {
    SCOPED_TRACE(place);
    for (i32 round = 0; round < 20; ++round) {
      CRefPtr<CHuman> human = MakeHuman("Rifleman");
      human->JoinFormation(place, 0, 0, -1, 0, 0);
      human->BeginAim(0);
      if (place == 0)
        EXPECT_EQ(human->burstDelay, 0);
      else
        EXPECT_LT(human->burstDelay, 18);
      EXPECT_FALSE(human->markerByte & kHumanNotAiming);
    }
  }
}

TEST_F(HumanCombatTest, TheWeaponsItMansReachItsBonusAndSeatFiring) {
  // The seat poses below reach 160, which the fixture's mesh of 100 poses does not have.
  body->poseCount = 200;
  // The bonus kinds start at 1 and the abilities at 0: kind 1 reads abilities[0] and kind 3 reads
  // abilities[2] of the human's level.
  experienceTable[3].abilities[0] = 15;
  experienceTable[3].abilities[2] = 40;
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->SetExperienceLevel(3);
  CObjectHuman* face = human.Get();
  EXPECT_EQ(face->GetCrewBonus(1), 15);
  EXPECT_EQ(face->GetCrewBonus(3), 40);
  EXPECT_EQ(face->GetCrewBonus(7), 0);
  CRefPtr<COwnedObject> jeep;
  jeep.Attach(new COwnedObject);
  ASSERT_TRUE(jeep->InitFromRecord(GetRecordIdByName("Jeep")));
  human->container = jeep.Get();
  jeep->GrantRegenerationBonus(9);
  EXPECT_EQ(face->GetCrewBonus(1), 15) << "only an experience grant adds";
  jeep->GrantExperienceBonus(7);
  EXPECT_EQ(face->GetCrewBonus(1), 22);
  EXPECT_EQ(face->GetCrewBonus(3), 40) << "the grant is a kind-1 bonus";
  jeep->UpdateVisibility(0);
  EXPECT_EQ(face->GetCrewBonus(1), 22) << "granted in the last period";
  jeep->UpdateVisibility(0);
  EXPECT_EQ(face->GetCrewBonus(1), 15);
  human->container = nullptr;
  struct Case {
    u8 seat;
    i32 ticks;
    u16 pose;
  };
  // Role r plays animation 13 + r from 130 + 10 r; its firing pose is 132 + 10 r.
  for (const Case& c : {Case{4, 2, 130}, Case{9, 2, 140}, Case{14, 2, 150}, Case{7, 0, 130}, Case{20, 0, 160}}) {
    human->SetState(c.seat);
    EXPECT_EQ(face->StartSeatFiring(), c.ticks) << int(c.seat);
    EXPECT_EQ(human->animationFrame, c.pose) << int(c.seat);
  }
  human->SetState(4);
  face->StartSeatFiring();
  EXPECT_EQ(human->lifeState, kPhaseSeatFiring);
  for (i32 i = 0; i < 4; ++i) human->Tick(0);
  // After five ticks in all the human must be seated again; the phase in between is not checked.
  human->Tick(0);
  EXPECT_EQ(human->lifeState, kPhaseSeated) << "back in the seat once the shot is played";
}

TEST_F(HumanCombatTest, LowAmmunitionIsHalfTheMaximum) {
  COwnedObject* jeep = Create("Jeep", &red);
  // With a maximum of 10 from the record, 5 is exactly half and already counts as low, while 6
  // does not.
  for (auto [ammo, answer] : {std::pair{5, 0}, std::pair{6, 1}, std::pair{0, 0}}) {
    CRefPtr<CHuman> human = MakeHuman("Rifleman");
    human->ownerObject = jeep;
    human->ammo = ammo;
    human->shotCost = 1;
    EXPECT_EQ(human->CheckAmmunition(), answer) << ammo;
  }
  CRefPtr<CHuman> alone = MakeHuman("Rifleman");
  EXPECT_EQ(alone->CheckAmmunition(), 1) << "nobody to tell";
}

}  // namespace
