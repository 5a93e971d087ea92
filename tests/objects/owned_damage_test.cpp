// Hits on owned objects and their crews, experience from hits, the last attacker, voices and
// talk events.
#include <gtest/gtest.h>

#include "core/random.h"
#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

// Sends hits and credits to owned objects, then checks the crew, the object's counters and the
// calls its red owner noted. The constructor loads the records, PlacedTank puts a red object on
// the grid, Crew fills its seats and Leave takes it away again. Expected numbers follow from
// TestHuman, which absorbs damage one for one and passes the rest on to the next human. Writing
// randomBank before a hit fixes where the crew hits begin. Take empties the owner's notes, so
// where it is called decides which calls a check covers.
class OwnedDamageTest : public OwnedObjectTest {
 protected:
  OwnedDamageTest() {
    ParRecord shielded = OwnedRecord("Shielded", 300, {OpenSeat(1), OpenSeat(20)});
    // Side 2 keeps out all crew damage and the other four sides half of it, so a result tells
    // whether side 2 was the one looked up.
    for (u32 side = 0; side < 5; ++side) shielded.fields[31 + side] = Num(side == 2 ? 100 : 50);
    ParRecord depot = OwnedRecord("Depot", 300, {}, kClassBuilding);
    // OwnedRecord asks for 86 values. The name written below at byte offset 356 falls on value 89,
    // so the record has to grow first.
    depot.fields.resize(127, Num(0));
    ParRecord workshop = depot;
    workshop.name = "Workshop";
    SetNameField(workshop, 356, "Tank");  // a building that counts as a unit when lost
    ParRecord shell = MeshRecord("Shell", kClassEffectObject, {"Small"});
    shell.fields[39] = Num(13);  // a flight type that blows the target's cover
    LoadRecords(0x101, {OwnedRecord("Tank", 300, {OpenSeat(1), OpenSeat(4), OpenSeat(20), OpenSeat(2)}), shielded,
                        depot, workshop, shell});
  }
  // The object stands on the block grid afterwards, so a test ends it with Leave and not with a
  // bare Release.
  COwnedObject* PlacedTank(const char* record = "Tank") {
    COwnedObject* tank = MakeOwned(record, &red);
    tank->crewFlags |= kCrewSeatsDefined;
    tank->PlaceAtCell(10, 10, 0, 0, 1);
    return tank;
  }
  // The index in the list is the seat number and each pair is hit points and action state. Zero
  // hit points leave that seat empty, as in {{0, 0}, {30, 4}}, which mans seat 1 alone. The crew
  // flags are brought up to date once, after the last human is seated.
  static void Crew(COwnedObject& tank, std::vector<std::pair<u16, u8>> seats) {
    for (size_t seat = 0; seat < seats.size(); ++seat)
      if (seats[seat].first) Board(tank, i32(seat), seats[seat].first, seats[seat].second);
    tank.UpdateCrewFlags();
  }
  static void Leave(COwnedObject* object) {
    // An object still on the grid goes through SetPosition with mode 2 at its own place before its
    // reference is given up.
    if (object->IsInBlockGrid()) object->SetPosition(object->position, object->angles, 2);
    object->Release();
  }
  CMapPos at;
  CByte3 shot;
};

TEST_F(OwnedDamageTest, TheDriverIsHitAfterEveryOtherCrewHuman) {
  // Whatever seat the hits start at, passengers and gunners fall first, the weapon crew
  // next and the driver last.
  for (u32 start : {0u, 3u, 7u}) {
    COwnedObject* tank = PlacedTank();
    // Seat 0 driver, 1 weapon crew, 2 passenger, 3 gunner.
    Crew(*tank, {{10, 1}, {10, 4}, {10, 20}, {10, 2}});
    std::vector<TestHuman*> humans;
    for (i32 seat = 0; seat < 4; ++seat) humans.push_back(static_cast<TestHuman*>(tank->GetCrewHuman(seat)));
    // The dead are taken out of their seats, which drops the seat's reference. The test's own
    // reference keeps them readable for the checks below.
    for (auto* human : humans) human->AddRef();
    randomBank[kRandomHumans] = start;
    i32 first = 0;
    i32 killed = 0;
    // The three others absorb 10 each, 30 of the 35, and the driver takes the remaining 5 of his
    // 10. Nothing is left over, hence the result 0. The fourth argument, 1, asks for the
    // driver-last order; the next test passes 0.
    EXPECT_EQ(tank->DamageCrew(35, 0, 0, 1, &first, &killed), 0) << start;
    EXPECT_EQ(killed, 3);
    EXPECT_TRUE(humans[0]->IsAlive());
    EXPECT_EQ(humans[0]->hitPointsLeft, 5);
    for (i32 seat = 1; seat < 4; ++seat) EXPECT_FALSE(humans[seat]->IsAlive()) << seat;
    EXPECT_EQ(red.Take(), (std::vector<std::string>(3, "human lost at level 0")));
    for (auto* human : humans) human->Release();
    Leave(tank);
  }
}

TEST_F(OwnedDamageTest, ASurvivorStopsTheHitsAndUnorderedHitsFollowTheSeats) {
  COwnedObject* tank = PlacedTank();
  Crew(*tank, {{10, 1}, {50, 20}, {10, 20}});
  randomBank[kRandomHumans] = 0;  // the first draw is 38: the hits start at seat 2
  i32 first = 0;
  i32 killed = 0;
  // The human in seat 2 absorbs 10 of the 15 and dies, and the driver takes the other 5 and lives.
  // With the damage used up, the hits end before seat 1.
  EXPECT_EQ(tank->DamageCrew(15, 0, 1, 0, &first, &killed), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(tank->GetCrewMember(2), nullptr);  // removed
  // From seat 2 the hits wrap round to the driver in seat 0; seat 1 is never reached.
  EXPECT_EQ(static_cast<TestHuman*>(tank->GetCrewHuman(0))->hitPointsLeft, 5);
  EXPECT_EQ(static_cast<TestHuman*>(tank->GetCrewHuman(1))->hitPointsLeft, 50);
  EXPECT_EQ(tank->GetCrewCount(), 2);
  Leave(tank);
}

TEST_F(OwnedDamageTest, DamageResultsCountTheCrew) {
  struct Case {
    i32 damage;
    i32 crewDamage;
    i32 result;
    bool neutral;
  };
  // The result holds the number of crew killed from bit 8 up, and a low part of 3 when the object
  // is destroyed. 400 exceeds the 300 hit points, so all three humans die although the crew damage
  // is 0. A crew damage of 25 kills both passengers and leaves the driver 25 of 30. With 100 all
  // three die in an intact hull, which then turns neutral.
  for (Case c : {Case{400, 0, 3 | 3 << 8, false}, Case{10, 25, 2 << 8, false}, Case{10, 100, 3 << 8, true}}) {
    COwnedObject* tank = PlacedTank();
    // The second reference is held across a hit that may destroy the tank, and is given back
    // before Leave releases the first.
    tank->AddRef();
    Crew(*tank, {{30, 1}, {10, 20}, {10, 20}});
    randomBank[kRandomHumans] = 0;
    EXPECT_EQ(tank->TakeDamage(at, shot, 0, c.damage, c.crewDamage, 0, 1, -1), c.result) << c.damage;
    EXPECT_EQ(tank->GetPlayer() == &neutral, c.neutral) << c.crewDamage;
    // Red is player 1, so 1 names the side that lost the abandoned tank. A destroyed tank keeps
    // its owner and stays at -1.
    EXPECT_EQ(tank->abandonedBy, c.neutral ? 1 : -1);
    tank->Release();
    Leave(tank);
  }
}

TEST_F(OwnedDamageTest, CrewProtectionOfAHitSideCanShieldTheCrewCompletely) {
  COwnedObject* tank = PlacedTank("Shielded");
  Crew(*tank, {{30, 1}, {30, 20}});
  tank->mapFlags |= kMapCrewProtection;
  EXPECT_EQ(tank->TakeDamage(at, shot, 0, 10, 200, 0, 0, 2), 0);
  EXPECT_EQ(tank->GetCrewCount(), 2);
  // Half of it, 40: the passenger dies, the driver is hurt.
  EXPECT_EQ(tank->TakeDamage(at, shot, 0, 10, 80, 0, 0, 1), 1 << 8);
  EXPECT_EQ(tank->GetCrewCount(), 1);
  tank->mapFlags &= u8(~kMapCrewProtection);  // not exposed by side: the full damage
  // The 30 arrives undiminished and kills the driver with his 20 points. Under side protection
  // side 2 would have let nothing through.
  EXPECT_EQ(tank->TakeDamage(at, shot, 0, 10, 30, 0, 0, 2), 1 << 8);
  Leave(tank);
}

TEST_F(OwnedDamageTest, ABlowFromBelowMeetsTheFrontProtectionAsTheHullDoes) {
  COwnedObject* tank = PlacedTank("Shielded");
  Crew(*tank, {{30, 1}, {30, 20}});
  tank->mapFlags |= kMapCrewProtection;
  // Half of 80 as through the front: the passenger dies, the driver is hurt.
  EXPECT_EQ(tank->TakeDamage(at, shot, 0, 10, 80, 0, 0, 5), 1 << 8);
  EXPECT_EQ(tank->GetCrewCount(), 1);
  Leave(tank);
}

TEST_F(OwnedDamageTest, AHitAlertsTheOwnerUnlessItIgnoresArmour) {
  COwnedObject* tank = PlacedTank();
  red.shown = true;
  FakeTick() = 500;
  // The argument before the side is 1 here, which marks the hit as ignoring armour and keeps it
  // silent. The same hit with 0 raises the signal and stamps the tick.
  tank->TakeDamage(at, shot, 0, 1, 0, 0, 1, -1);
  EXPECT_TRUE(red.Take().empty());
  tank->TakeDamage(at, shot, 0, 1, 0, 0, 0, -1);
  EXPECT_EQ(red.Take(), (std::vector<std::string>{"attack signal"}));  // no crew to speak
  EXPECT_EQ(tank->GetAttackedTick(), 500u);
  Leave(tank);
}

TEST_F(OwnedDamageTest, AShotFromAForeignShooterIsRememberedAndAFriendlyOneIsNot) {
  COwnedObject* tank = PlacedTank();
  COwnedObject* friendly = MakeOwned("Tank", &red);
  COwnedObject* foreign = MakeOwned("Tank", &blue);
  auto* shell = Make<CMapObject>("Shell");
  CGeneric* shooter = nullptr;
  // The lambda captures the local by reference, so assigning shooter later changes whom the
  // service names for the next hit.
  objectServices.projectileShooter = [&](CGeneric&) { return shooter; };
  FakeTick() = 40;
  tank->SetCoverLevel(3);
  // In TakeDamageFrom a 1 before the side turns the alert on, the reverse of what it does in
  // TakeDamage. This first hit passes 0, so even the cover stays up.
  tank->TakeDamageFrom(shell, at, shot, 0, 1, 0, 0, 0, -1);
  EXPECT_EQ(tank->GetAttackedTick(), 0u);  // without the alert nothing is stamped
  EXPECT_EQ(tank->coverLevel, 3);
  shooter = friendly;
  // A friendly shot still stamps the tick, blows the cover and signals the owner; just the
  // attacker is left out.
  tank->TakeDamageFrom(shell, at, shot, 0, 1, 0, 0, 1, -1);
  EXPECT_EQ(tank->GetLastAttacker(), nullptr);
  EXPECT_EQ(tank->GetAttackedTick(), 40u);
  EXPECT_EQ(tank->coverLevel, 0);
  shooter = foreign;
  tank->TakeDamageFrom(shell, at, shot, 0, 1, 0, 0, 1, -1);
  // Blue counts as foreign by its player alone, since red's enemy mask is still 0.
  EXPECT_EQ(tank->GetLastAttacker(), foreign);
  EXPECT_EQ(red.Take(), (std::vector<std::string>(2, "attack signal")));
  shell->Release();
  friendly->Release();
  foreign->Release();
  Leave(tank);
}

TEST_F(OwnedDamageTest, CreditedHitsRaiseTheCrewAndTheStatistics) {
  for (i32 level = 1; level <= kMaxExperienceLevel; ++level) experienceTable[level].required = u32(10 * level);
  COwnedObject* tank = PlacedTank();
  Crew(*tank, {{0, 0}, {30, 4}});
  tank->crewFlags |= kCrewWeaponSeat | kCrewFirstWeaponManned;
  red.enemyMask = blue.GetPlayerBit();
  // Gives the gun a firing height that differs from the stored 0x40, so a refreshed firing point
  // can be told from the old one.
  struct TallGun : CObjectWeapon {
    i32 GetFiringHeight() override { return 0x1234; }
  };
  auto* gun = new TallGun;
  tank->SetWeapon(gun, 0, 0);
  gun->Release();
  tank->mainFiringPoint = 0x40;  // mount 0, the highest, at its old height
  COwnedObject* victim = MakeOwned("Tank", &blue);
  for (i32 hit = 1; hit <= 4; ++hit) {
    // Destroying the victim earns 3 points a time. Three hits make 9, short of the 10 that level 1
    // requires, and the fourth makes 12. The level gain also refreshes the main firing point.
    tank->CreditHit(0, victim, 2, kDamageDestroyed);
    EXPECT_EQ(tank->GetExperienceLevel(), hit == 4 ? 1 : 0) << hit;  // 12 points over 1 human
  }
  EXPECT_EQ(tank->mainFiringPoint, 0x1234u);
  EXPECT_EQ(tank->crewExperience, 12);
  EXPECT_EQ(tank->GetCrewHuman(1)->experienceLevel, 1);
  // Two humans killed without destroying the object add 2 points, from 12 to 14.
  tank->CreditHit(0, victim, 2, 2 << 8);
  EXPECT_EQ(tank->crewExperience, 14);
  // A weapon without a crew seat serving it earns nothing, but the kill still counts.
  red.Take();
  tank->CreditHit(2, victim, 2, kDamageDestroyed | 1 << 8);
  EXPECT_EQ(tank->crewExperience, 14);
  EXPECT_EQ(red.Take(), (std::vector<std::string>{"humans killed of 2: 1"}));
  // With -1 in place of the victim's player number the hit earns nothing.
  tank->CreditHit(0, victim, -1, kDamageDestroyed);
  EXPECT_EQ(tank->crewExperience, 14);
  victim->Release();
  Leave(tank);
}

TEST_F(OwnedDamageTest, ARecentAttackerIsForgottenAfterItsTime) {
  COwnedObject* tank = MakeOwned("Tank", &red);
  COwnedObject* attacker = MakeOwned("Tank", &blue);
  attacker->flags |= kFlagActive;
  FakeTick() = 100;
  tank->SetLastAttacker(attacker);
  tank->StampAttacked();
  FakeTick() = 121;
  EXPECT_EQ(tank->GetRecentAttacker(0), attacker);
  EXPECT_EQ(tank->GetRecentAttacker(21), attacker);
  // 21 ticks have passed since the stamp, so a limit of 21 still holds and 20 does not; a limit of
  // 0 sets no bound. The failed query also clears the attacker, so it has to come after the other
  // two.
  EXPECT_EQ(tank->GetRecentAttacker(20), nullptr);
  EXPECT_EQ(tank->GetLastAttacker(), nullptr);
  attacker->Release();
  tank->Release();
}

TEST_F(OwnedDamageTest, SettingTheLevelSetsEveryCrewHuman) {
  experienceTable[3].required = 40;
  COwnedObject* tank = MakeOwned("Tank", &red);
  tank->SetExperienceLevel(3);
  EXPECT_EQ(tank->GetExperienceLevel(), 0);  // no crew
  Crew(*tank, {{30, 1}, {30, 20}});
  const u16 before = tank->GetExperienceLevel();
  // Level 9 is refused and leaves the level as it was.
  tank->SetExperienceLevel(9);
  EXPECT_EQ(tank->GetExperienceLevel(), before);
  tank->SetExperienceLevel(3);
  EXPECT_EQ(tank->GetExperienceLevel(), 3);
  // The level's requirement is counted per human: 40 times a crew of two.
  EXPECT_EQ(tank->crewExperience, 80);
  EXPECT_EQ(tank->GetExperience(), 80);
  EXPECT_EQ(tank->GetCrewHuman(1)->experienceLevel, 3);
  tank->Release();
}

TEST_F(OwnedDamageTest, VoicesComeFromTheSeatOfTheirKindAndSoundDamagedAtHalf) {
  COwnedObject* tank = MakeOwned("Tank", &red);
  Crew(*tank, {{30, 1}, {30, 4}, {30, 20}, {30, 2}});
  tank->crewFlags |= kCrewSeatsDefined | kCrewDriverSeat;
  FakeResource packs[4] = {FakeResource("driver"), FakeResource("crew"), FakeResource("rider"),
                           FakeResource("gunner")};
  for (i32 seat = 0; seat < 4; ++seat) static_cast<TestHuman*>(tank->GetCrewHuman(seat))->voicePack = &packs[seat];
  EXPECT_EQ(tank->GetVoiceSource(0), &packs[0]);
  EXPECT_EQ(tank->GetVoiceSource(1), &packs[0]);
  EXPECT_EQ(tank->GetVoiceSource(2), &packs[1]);
  EXPECT_EQ(tank->GetVoiceSource(6), nullptr);
  tank->PlayVoice(1);
  EXPECT_TRUE(red.Take().empty());  // nobody shows the owner
  red.shown = true;
  red.namedPack = &packs[0];
  // Half of 300 is 150, which already sounds damaged, while 151 does not.
  tank->SetHitPoints(150);
  tank->PlayVoice(0);
  tank->SetHitPoints(151);
  tank->PlayVoice(0);
  EXPECT_EQ(red.Take(), (std::vector<std::string>{"voice 0 damaged (named pack)", "voice 0 (named pack)"}));
  for (u16 command : {257, 10}) {
    COrder* order = new COrder(command);
    tank->ReceiveOrder(order, 0);
    order->Release();
  }
  EXPECT_EQ(red.Take(), (std::vector<std::string>{"voice 2"}));  // 257 is not acknowledged
  tank->Release();
}

TEST_F(OwnedDamageTest, LossesAreReportedByWhatWasLost) {
  // Answers the class id it is given, so one type can be lost as a vehicle, a building or a squad.
  // Its constructor takes an argument, so the record is applied by hand below.
  struct Lost : COwnedObject {
    explicit Lost(u32 id) : classId(id) {}
    u32 GetClassId() const override { return classId; }
    u32 classId;
  };
  struct Case {
    u32 classId;
    const char* record;
    const char* talk;
  };
  for (Case c : {Case{kClassOwnedObject, "Tank", "talk at 5"}, Case{kClassBuilding, "Depot", "talk at 4"},
                 Case{kClassBuilding, "Workshop", "talk at 5"}, Case{kClassHumanSquad, "Tank", "talk at 6"}}) {
    auto* object = new Lost(c.classId);
    ASSERT_TRUE(object->InitFromRecord(GetRecordIdByName(c.record))) << c.record;
    object->SetPlayer(&red);
    object->NotifyDestroyed(0, nullptr);
    // Two notifications with different first arguments leave one talk event between them.
    object->NotifyDestroyed(1, nullptr);
    EXPECT_EQ(red.Take(), (std::vector<std::string>{c.talk})) << c.record;
    object->Release();
  }
}

}  // namespace
