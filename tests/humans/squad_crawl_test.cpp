// A squad lies down when it notices an enemy whose manned weapons reach it.
#include <gtest/gtest.h>

#include "human_fixture.h"

namespace {

using namespace testing_support;

// Checks when a squad lies down before an enemy and how the reach that decides it is kept. The
// constructor loads vehicles that differ only in crew, seat or weapon, so each can fail one
// condition alone. NoticeEnemy merely records a crawl request, and UpdatePosture then turns it
// into the posture. The reach itself is mannedWeaponRange on the vehicle, which drops to 0 without
// a gunner or weapon and comes back with them, also after saving and loading.
class SquadCrawlTest : public SquadTest {
 protected:
  SquadCrawlTest() {
    // The cannon reaches three cells: 768 in 1/256 cell.
    ParRecord cannon = WeaponRecord("Cannon", 2, 5, "Shell");
    cannon.fields[kWeaponValueRange] = Num(3);
    ParRecord gun = VehicleRecord("Gun", kClassOwnedObject, {Seat(4)}, {"Soldier"});
    Link(gun, kValueFirstWeapon, "Cannon");
    ParRecord unmanned = VehicleRecord("Unmanned gun", kClassOwnedObject, {Seat(4)});
    Link(unmanned, kValueFirstWeapon, "Cannon");
    // Crewed, but its only weapon needs no one: manned without a seat.
    ParRecord selfLoading = VehicleRecord("Self-loading gun", kClassOwnedObject, {Seat(20)}, {"Soldier"});
    Link(selfLoading, kValueFirstWeapon, "Cannon");
    LoadHumans({SoldierRecord("Soldier"), cannon, ProjectileRecord("Shell", 10, 10), gun, unmanned,
                selfLoading, VehicleRecord("Jeep", kClassOwnedObject, {Seat(1)}, {"Soldier"}),
                SquadRecord("Five", std::vector<std::string>(5, "Soldier"))});
  }
};

TEST_F(SquadCrawlTest, OnlyAHostileMannedWeaponInReachMakesTheSquadCrawl) {
  struct Case {
    const char* why;
    const char* record;
    CObjectOwner* owner;
    i32 x;  // the squad stands on cell (20, 20)
    u16 z;
    // Written to capturedFrom: -1 shows no other owner, 2 passes for a friend of the squad, and 4
    // still counts as hostile.
    i8 shownOwner;
    bool crawls;
  };
  // The distance is the larger part plus half the smaller and must be below 768. Two cells are
  // 512, so a height of 600 gives 600 + 256 = 856, out of reach, and a height of 200 gives 512 +
  // 100 = 612, within it.
  const Case cases[] = {
      {"two cells away", "Gun", &enemy, 22, 0, -1, true},
      {"three cells is not below the reach", "Gun", &enemy, 23, 0, -1, false},
      {"the height counts: 600 + 512 / 2", "Gun", &enemy, 22, 600, -1, false},
      {"a small rise stays in reach: 512 + 200 / 2", "Gun", &enemy, 22, 200, -1, true},
      {"own side", "Gun", &red, 22, 0, -1, false},
      {"no owner", "Gun", nullptr, 22, 0, -1, false},
      {"its weapon seat is empty", "Unmanned gun", &enemy, 22, 0, -1, false},
      {"a crew but no weapon", "Jeep", &enemy, 21, 0, -1, false},
      {"a weapon without a weapon seat", "Self-loading gun", &enemy, 22, 0, -1, true},
      {"shows a friend's colours", "Gun", &enemy, 22, 0, 2, false},
      {"shows its own colours", "Gun", &enemy, 22, 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CHumanSquad* squad = MakeSquad("Five", &red);
    COwnedObject* other = Create(c.record, c.owner, c.x, 20);
    other->position.z = c.z;
    other->capturedFrom = c.shownOwner;
    // Cleared first so that the request read below can only come from NoticeEnemy.
    squad->ClearCrawlRequest();
    squad->NoticeEnemy(other);
    EXPECT_EQ(squad->crawlRequested, c.crawls ? 1u : 0u);
    squad->UpdatePosture();
    EXPECT_EQ(squad->IsCrawling(), c.crawls ? 1 : 0);
    if (c.crawls) {
      EXPECT_EQ(squad->GetMember(0)->actionState, kHumanLying);
    }
    // Both are removed because the next case puts its squad on the same cell.
    other->Remove(0, nullptr);
    squad->Remove(0, nullptr);
  }
}

TEST_F(SquadCrawlTest, TheReachFollowsTheCrewAndTheWeapons) {
  // Off the map and without a player, so that nothing outside the saved object holds it.
  CRefPtr<COwnedObject> held;
  held.Attach(AsOwnedObject(CreateObjectFromRecord(GetRecordIdByName("Gun"), nullptr, 1)));
  ASSERT_TRUE(held);
  COwnedObject* gun = held.Get();
  EXPECT_EQ(gun->mannedWeaponRange, 768);
  {
    // Holds the gunner while no seat does, so that the same soldier can be put back.
    CRefPtr<CGeneric> gunner(gun->GetCrewMember(0));
    gun->ClearCrewSeat(0);
    // After a change of crew the test calls this before reading the range; ClearWeapon and
    // SetWeapon below change the range without such a call.
    gun->UpdateCrewFlags();
    EXPECT_EQ(gun->mannedWeaponRange, 0) << "nobody serves the cannon";
    gun->SetCrewMember(gunner.Get(), 0);
    gun->UpdateCrewFlags();
    EXPECT_EQ(gun->mannedWeaponRange, 768);
    CRefPtr<CGeneric> cannon(gun->GetWeapon(0));
    gun->ClearWeapon(0);
    EXPECT_EQ(gun->mannedWeaponRange, 0) << "the weapon is gone";
    gun->SetWeapon(cannon.Get(), 0, 0);
    EXPECT_EQ(gun->mannedWeaponRange, 768);
  }

  CRefPtr<COwnedObject> loaded;
  // The gun has its gunner and cannon back by now, so the loaded copy must arrive at the full 768
  // as well.
  loaded.Attach(LoadObject<COwnedObject>(SaveObject(gun), kClassOwnedObject));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->mannedWeaponRange, 768) << "rebuilt on load";
}

}  // namespace
