// Weapons taking and dropping targets, interceptors, and the ammunition events their
// carriers hear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "sub_object_fixture.h"

namespace {

using namespace testing_support;

// A carrier that keeps what its weapon tells it.
struct TCarrier : CGeneric {
  CObjectOwner* GetPlayer() override { return player; }
  void OnAmmoLow(CGeneric*) override { events.push_back("low"); }
  void OnOutOfAmmo(CGeneric*) override { events.push_back("out"); }
  void RequestAmmoSupply(CGeneric*) override { events.push_back("supply"); }
  // The reason goes into the text, so one comparison checks which events came, in what order and
  // why.
  void OnWeaponTargetEnded(CGeneric*, i32 reason) override { events.push_back("ended " + std::to_string(reason)); }
  CObjectOwner* player = nullptr;
  std::vector<std::string> events;
};

// Live objects as the weapon sees them.
struct TTarget : CGeneric {
  explicit TTarget(u32 id) : classId(id) { flags |= 6; }
  u32 GetClassId() const override { return classId; }
  CObjectOwner* GetPlayer() override { return player; }
  u32 classId;
  CObjectOwner* player = nullptr;
};

// Runs a real weapon between a carrier that records events and targets that only report a class
// and a player. Hostility follows from the players: the carrier and the friend belong to red, the
// enemy to blue.
class WeaponTargetingTest : public SubObjectTest {
 protected:
  WeaponTargetingTest() {
    std::vector<ParRecord> records;
    // Each type behaves differently under orders: 2 fires freely, 4 holds fire unless forced, 7
    // intercepts projectiles and 12 is not a weapon.
    for (u32 type : {2u, 4u, 7u, 12u}) {
      ParRecord gun = WeaponRecord("Type" + std::to_string(type), type, 10, "Shell");
      gun.fields[30] = Num(1);
      gun.fields[32] = Num(10);
      // This is the upper limit for the number of shots an interceptor draws, hence the range of 1
      // to 3 checked below.
      gun.fields[41] = Num(3);
      records.push_back(gun);
    }
    ParRecord quad = WeaponRecord("Quad", 2, 10, "Shell");
    quad.fields[26] = Num(4);
    // With four barrels, a salvo value of 1 fires them all at once, so a shot costs four rounds.
    quad.fields[36] = Num(1);
    ParRecord pieced = WeaponRecord("Pieced", 2, 10, "Rocket");
    ParRecord rocket = ProjectileRecord("Rocket", 30, 10);
    Link(rocket, 43, "Piece");
    records.insert(records.end(), {quad, pieced, rocket, ProjectileRecord("Shell", 30, 10),
                                   CrewRecord("Piece", kClassPassive, 44, {})});
    LoadRecords(kClassOwnedObject, records);
    classes.Add<TPiece>(kClassPassive);
    carrier.player = &red;
    enemy.player = &blue;
    friendly.player = &red;
  }
  struct TPiece : CMapObject {
    u32 GetClassId() const override { return kClassPassive; }
  };
  // Initializing from a record does not connect the weapon to a carrier, so the owner, projectile
  // and ammunition are filled in by hand. The fixture keeps the reference, so a returned pointer
  // is good only until the next call.
  CWeapon* Gun(const std::string& record) {
    weapon.Attach(new CWeapon);
    EXPECT_TRUE(weapon->InitFromRecord(GetRecordIdByName(record.c_str())));
    weapon->ownerObject = &carrier;
    weapon->projectileRecord = GetRecordIdByName(record == "Pieced" ? "Rocket" : "Shell");
    // Ten is also the maximum in these records, so the weapon starts full.
    weapon->ammo = 10;
    return weapon.Get();
  }
  TCarrier carrier;
  TTarget enemy{kClassOwnedObject};
  TTarget friendly{kClassOwnedObject};
  TTarget projectile{kClassProjectile};
  // Declared last and therefore destroyed first, so the weapon lets go of its links before the
  // carrier and targets above are destroyed.
  CRefPtr<CWeapon> weapon;
};

TEST_F(WeaponTargetingTest, AmmunitionEventsFollowTheLevel) {
  struct Case {
    const char* record;
    i32 amount;
    i32 notify;
    std::vector<std::string> events;
  };
  // A count below the cost of one shot reports both out and supply; a count at or below half of
  // the maximum reports low. With a maximum of ten, 5 is low and 6 is silent.
  const Case cases[] = {
      {"Quad", 3, 1, {"out", "supply"}},  // less than the four a salvo costs
      {"Type2", 5, 1, {"low"}},           // half of ten
      {"Type2", 6, 1, {}},
      {"Type2", 0, 0, {}},
      {"Type12", 0, 1, {}},  // not a weapon at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.amount));
    carrier.events.clear();
    Gun(c.record)->SetAmmo(c.amount, c.notify);
    // The new count is stored in every case, including those where the carrier hears nothing.
    EXPECT_EQ(weapon->ammo, c.amount);
    EXPECT_EQ(carrier.events, c.events);
  }
}

TEST_F(WeaponTargetingTest, ResupplyKeepsToItsGroupAndToTheSeats) {
  CWeapon* gun = Gun("Type2");
  // The low half of a record id is the index and the high half the group, so this id has the right
  // index in the wrong group.
  gun->Resupply((GetRecordIdByName("Shell") & 0xFFFF) | (7 << 16), 3, 0);
  EXPECT_EQ(gun->ammo, 10) << "another record group is ignored";
  // A last argument of 1 adds to what is there, up to the maximum, while 0 below sets the count
  // outright.
  gun->Resupply(GetRecordIdByName("Shell"), 30, 1);
  EXPECT_EQ(gun->ammo, 10) << "capped at the maximum";
  gun->Resupply(GetRecordIdByName("Shell"), 3, 0);
  EXPECT_EQ(gun->ammo, 3) << "a plain resupply may lower the ammunition";

  gun = Gun("Pieced");
  gun->ammo = 0;
  gun->ammoPieceRecord = GetRecordIdByName("Piece");
  carrier.events.clear();
  // Eight rounds are offered and the maximum is ten, but only five inner seats can show pieces, so
  // five is what the weapon takes.
  gun->Resupply(GetRecordIdByName("Rocket"), 8, 0);
  EXPECT_EQ(gun->ammo, 5) << "no more than the seats show";
  EXPECT_EQ(gun->CountPieces(), 5);
  EXPECT_EQ(carrier.events, std::vector<std::string>{"low"}) << "five of ten is half";
  // The seats are already full here, so the old pieces have to be removed before the new ones are
  // mounted.
  gun->Resupply(GetRecordIdByName("Rocket"), 8, 0);
  EXPECT_EQ(gun->CountPieces(), 5) << "old pieces give way to new ones";
  // Going from five to three empties seats 4 and 3 and leaves 0 to 2 filled.
  gun->SetAmmo(3, 0);
  EXPECT_EQ(gun->CountPieces(), 3) << "used pieces go from the top seat down";
  EXPECT_FALSE(gun->innerSeats[4]);
}

TEST_F(WeaponTargetingTest, PiecesFollowTheCountSoRepeatingSetAmmoTakesNoMoreAway) {
  CWeapon* gun = Gun("Pieced");
  gun->ammo = 0;
  gun->ammoPieceRecord = GetRecordIdByName("Piece");
  gun->Resupply(GetRecordIdByName("Rocket"), 5, 0);
  ASSERT_EQ(gun->CountPieces(), 5);
  gun->SetAmmo(3, 0);
  EXPECT_EQ(gun->CountPieces(), 3);
  // The pieces are compared with the new count, not with the change in ammunition, so a second
  // call finds three pieces for three rounds and removes nothing.
  gun->SetAmmo(3, 0);
  EXPECT_EQ(gun->CountPieces(), 3) << "one piece per missing unit on every call would leave 1";
  gun->SetAmmo(4, 0);
  EXPECT_EQ(gun->CountPieces(), 3) << "setting the count never adds pieces";
  // A negative count empties the seats and the removal stops there.
  gun->SetAmmo(-2, 0);
  EXPECT_EQ(gun->CountPieces(), 0);
}

TEST_F(WeaponTargetingTest, OrdersRefuseWhatTheWeaponMayNotFireAt) {
  CWeapon* gun = Gun("Type2");
  // The last argument forces the order, and even a forced order is refused for the carrier itself
  // and for projectiles.
  gun->SetTarget(&carrier, -1, 1);
  EXPECT_FALSE(gun->target) << "never its own carrier";
  gun->SetTarget(&projectile, -1, 1);
  EXPECT_FALSE(gun->target) << "projectiles are for interceptors";
  gun->SetTarget(&enemy, 2, 0);
  EXPECT_EQ(gun->target.Get(), &enemy);
  EXPECT_EQ(gun->shotsLeft, 2);
  EXPECT_EQ(gun->fireState, 4) << "a turret turns onto it first";
  // State 3 and a running timer stand for a weapon in the middle of firing. Accepting the order
  // again would restart the phase and replace the two remaining shots with five.
  gun->fireState = 3;
  gun->phaseTimer = 7;
  gun->SetTarget(&enemy, 5, 0);
  EXPECT_EQ(gun->shotsLeft, 2) << "the same target while firing changes nothing";
  EXPECT_EQ(gun->phaseTimer, 7);

  gun = Gun("Type4");
  // This type holds its fire, so an ordinary order is dropped without setting a target.
  gun->SetTarget(&enemy, -1, 0);
  EXPECT_FALSE(gun->target);
  gun->SetTarget(&enemy, -1, 1);
  EXPECT_EQ(gun->target.Get(), &enemy) << "forced";

  gun = Gun("Type2");
  // One coordinate is out of bounds in each case: x past the last cell at 255, y below zero, and a
  // layer past the last at 7. The orders are forced, and that does not help them.
  for (auto [x, y, layer] : {std::tuple{256, 3, 0}, std::tuple{3, -1, 0}, std::tuple{3, 3, 8}}) {
    gun->AttackPoint(x, y, layer, 1, 1);
    EXPECT_EQ(gun->attackingPoint, 0u) << x << "," << y << " layer " << layer;
  }
  gun->AttackPoint(3, 4, 2, 1, 0);
  EXPECT_EQ(gun->attackingPoint, 1u);
  // The aim is the middle of the cell, 3 * 256 + 128 = 896 and 4 * 256 + 128 = 1152, at 2048 above
  // the base of layer 2, which makes 18432.
  EXPECT_EQ(gun->aimPoint, (CMapPos{3 * 256 + 128, 4 * 256 + 128, 2 * 0x2000 + 2048}));
}

TEST_F(WeaponTargetingTest, AnEmptyWeaponWaitsOrHolds) {
  CWeapon* gun = Gun("Type2");
  gun->ammo = 0;
  gun->SetTarget(&enemy, -1, 0);
  EXPECT_EQ(gun->fireState, 1) << "from idle it waits for supply";
  EXPECT_EQ(gun->target.Get(), &enemy);
  // The same shortage has a different outcome depending on the state: idle leads to state 1, and
  // aiming leads to state 6 with a timer of 40.
  gun->fireState = 4;
  // Orders do not check hostility, so a friend can serve as the second target; that check comes
  // when a shot ends.
  gun->SetTarget(&friendly, -1, 0);
  EXPECT_EQ(gun->fireState, 6) << "while aiming it holds";
  EXPECT_EQ(gun->phaseTimer, 40);
}

TEST_F(WeaponTargetingTest, AnInterceptorKeepsFiringAtThePointForItsDrawnShots) {
  CWeapon* gun = Gun("Type7");
  // The return value is 0 for a refusal, 1 for a weapon already busy and 2 for a projectile taken
  // as the new target.
  EXPECT_EQ(gun->InterceptProjectile(&projectile, 1, 0), 0) << "not a kind it intercepts";
  EXPECT_EQ(gun->InterceptProjectile(&projectile, 2, 0), 2);
  EXPECT_EQ(gun->target.Get(), &projectile);
  // The number of shots is drawn at random, so only its limits can be checked.
  EXPECT_GE(gun->shotsLeft, 1);
  EXPECT_LE(gun->shotsLeft, 3);
  TTarget second{kClassProjectile};
  EXPECT_EQ(gun->InterceptProjectile(&second, 2, 0), 1) << "busy with a living target";
  EXPECT_EQ(gun->target.Get(), &projectile);

  // The projectile is let go after the first shot, but the weapon goes on firing at the point
  // where it was until the drawn shots are used up.
  gun->FinishShot();
  EXPECT_FALSE(gun->target);
  EXPECT_EQ(gun->attackingPoint, 1u);
  EXPECT_EQ(gun->fireState, 2);
  // Set by hand because the drawn number varies, so that the next finish is sure to be the last.
  gun->shotsLeft = 0;
  carrier.events.clear();
  gun->FinishShot();
  EXPECT_EQ(gun->fireState, 6);
  EXPECT_EQ(carrier.events, std::vector<std::string>{"ended 0"});
}

TEST_F(WeaponTargetingTest, AShotEndsByTheTargetAndTheAmmunition) {
  CWeapon* gun = Gun("Type2");
  gun->SetTarget(&enemy, -1, 0);
  // The weapon counts as already aimed, so it can return to state 2 for the next shot.
  gun->aimed = 1;
  gun->FinishShot();
  EXPECT_EQ(gun->fireState, 2) << "a hostile living target is fired at again";
  gun->ammo = 0;
  gun->FinishShot();
  // This exact list also shows that the first finished shot told the carrier nothing. Reason 2 is
  // reported when the ammunition runs out, and reason 0 when the target is no longer one to fire
  // at.
  EXPECT_EQ(carrier.events, std::vector<std::string>{"ended 2"});
  EXPECT_FALSE(gun->target);

  carrier.events.clear();
  gun = Gun("Type2");
  // The order is accepted although the target is on the carrier's side; finishing the shot is what
  // drops it.
  gun->SetTarget(&friendly, -1, 0);
  gun->FinishShot();
  EXPECT_EQ(carrier.events, std::vector<std::string>{"ended 0"}) << "no longer hostile";
}

}  // namespace

namespace {

using namespace testing_support;

// An owner that plays in the world of an index.
struct TWorldOwner : CObjectOwner {
  explicit TWorldOwner(i32 index) : world(index) {}
  i32 GetWorldIndex() const override { return world; }
  i32 world;
};

TEST_F(WeaponTargetingTest, ARemovedWorldTakesTheLinksThatLiveThere) {
  CLevel home;
  CLevel removed;
  // An owner gives only an index, and the weapon finds the level through this global table, so
  // both levels must be entered before links are released.
  worlds[0] = &home;
  worlds[1] = &removed;
  TWorldOwner here(0);
  TWorldOwner there(1);
  TTarget a{kClassOwnedObject};
  TTarget b{kClassOwnedObject};
  TTarget c{kClassOwnedObject};
  struct Case {
    CObjectOwner* target;
    CObjectOwner* path;
    CObjectOwner* line;
  } cases[] = {{&there, &here, &there}, {&here, &there, &here}, {&here, &here, &here},
               {&there, &there, &there}, {nullptr, &there, nullptr}};
  for (const Case& c2 : cases) {
    CWeapon* gun = Gun("Type2");
    a.player = c2.target;
    b.player = c2.path;
    c.player = c2.line;
    gun->target.Reset(&a);
    gun->pathCacheTarget.Reset(&b);
    gun->lineHitObject.Reset(&c);
    gun->ReleaseLinksToWorld(&removed);
    EXPECT_EQ(gun->target.Get() != nullptr, c2.target != &there);
    EXPECT_EQ(gun->pathCacheTarget.Get() != nullptr, c2.path != &there);
    EXPECT_EQ(gun->lineHitObject.Get() != nullptr, c2.line != &there);
    // Drops the links that survived, so nothing is carried over to the next case.
    gun->ReleaseLinks(0);
  }
  // The weapon belongs to the fixture and would outlive the targets and levels declared in this
  // test, so it goes first.
  weapon.Reset(nullptr);
  // The table is global and would otherwise keep pointers to levels that end with this function.
  worlds[0] = worlds[1] = nullptr;
}

// A carrier of any class that counts what it hears of its weapons' aim.
class TAimCarrier : public COwnedObject {
 public:
  explicit TAimCarrier(u32 id) : classId(id) {}
  u32 GetClassId() const override { return classId; }
  void NotifyWeaponAimStart(CGeneric*) override { ++starts; }
  void NotifyWeaponAimEnd(CGeneric*) override { ++ends; }
  u32 classId;
  i32 starts = 0;
  i32 ends = 0;
};

// Units and squads are told about the start of aiming, buildings and plain objects about neither
// end. The flag on a unit holds back only the end notice, so its counts are 1 and 0.
TEST_F(WeaponTargetingTest, UnitCarriersHearTheAimEndOnlyWhileStanding) {
  struct Case {
    u32 classId;
    u32 flags;
    i32 starts, ends;
  } cases[] = {{kClassUnit, 0, 1, 1},
               {kClassUnit, kFlagUnitClassBit, 1, 0},
               {kClassHumanSquad, 0, 1, 1},
               {kClassBuilding, 0, 0, 0},
               {kClassOwnedObject, 0, 0, 0}};
  for (const Case& c : cases) {
    CObjectRef<TAimCarrier> holder;
    holder.Attach(new TAimCarrier(c.classId));
    holder->flags |= c.flags;
    CWeapon* gun = Gun("Type2");
    gun->ownerObject = holder.Get();
    gun->NotifyAimStart();
    gun->NotifyAimEnd();
    EXPECT_EQ(holder->starts, c.starts) << std::hex << c.classId << " " << c.flags;
    EXPECT_EQ(holder->ends, c.ends) << std::hex << c.classId << " " << c.flags;
    // The holder is released at the end of each pass while the weapon lives on, so the link back
    // to it must be cleared here.
    gun->ownerObject = nullptr;
  }
  weapon.Reset(nullptr);
}

}  // namespace
