// Groups at work on one object and how they are filled: the members' attack orders, the hit
// estimate, and the defence, attack and capture builders.
#include <gtest/gtest.h>

#include "ai/ai_group.h"
#include "ai_field_fixture.h"

namespace {

using namespace ai_testing;

// Tests how a group fights one target and how groups are filled from the unit pools. AddType
// describes a kind of unit to the computer player, and Member or PoolUnit then makes units of that
// record. Attack is judged by the orders the members kept. The Assemble calls are judged by their
// return value, by the group's members and by what is left in the pools, since a chosen unit
// leaves its pool. Units with record -1 have no type entry and stand for unrated ones.
struct Type {
  i32 record, category, hitPoints, armour, armourClass, damage, crewDamage, piercing;
  u32 rating = 0;
};

class ForceTest : public AIFieldTest {
 protected:
  // The enemy's slots 11 to 13 are given records so that a building of such a record, like the 12
  // << 16 ones further down, is recognised as a defence.
  ForceTest() {
    group.Attach(ai->NewGroup(false));
    CAIPlayer& theirs = AIOf(enemy);
    theirs.keyBuildings[11] = 11 << 16;
    theirs.keyBuildings[12] = 12 << 16;
    theirs.keyBuildings[13] = 13 << 16;
  }
  // Enters the type in both tables, typeTable with its combat values and typeClasses with its
  // category and rating. Adding the same record twice would leave two entries in each.
  void AddType(const Type& t) {
    CAITypeInfo info;
    info.words[0] = t.record;
    info.words[1] = t.category;
    info.words[2] = 1;
    info.words[4] = t.hitPoints;
    info.words[5] = t.armour;
    info.words[6] = t.armourClass;
    info.words[7] = t.damage;
    info.words[8] = t.crewDamage;
    info.words[9] = t.piercing;
    info.words[16] = i32(t.rating);
    ai->typeTable.Add(info);
    Classify(t.record, t.category, i32(t.rating));
  }
  // Joins the group directly and enters no pool, so the Assemble calls cannot pick it.
  FieldObject* Member(i32 record, i32 x = 30, i32 y = 30) {
    FieldObject* unit = Unit(own, record, x, y);
    group->AddMember(unit);
    return unit;
  }
  // Destroyed before the base fixture's destructor runs, so the group lets go of its members while
  // they still exist.
  CObjectRef<CAIGroup> group;
};

TEST_F(ForceTest, ShotsToDestroyGoThroughArmourOrCountCrewDamageAboveTwenty) {
  AddType({1 << 16, 5, 400, 50, 2, 0, 0, 0});
  AddType({2 << 16, 14, 100, 0, 0, 0, 0, 0});
  struct Case {
    i32 damage, crewDamage, piercing, target, hits;
  };
  // Piercing 1 against armour class 2 does nothing, 2 is enough, and 3 gains nothing more. Crew
  // damage of 20 gives 0 hits, while 21 against 100 hit points gives 100 / 21 = 4, plus one, so 5.
  // The 14 agrees with 30 points a hit: 400 / 30 = 13, plus one.
  const Case cases[] = {
      {60, 0, 2, 1 << 16, 14}, {60, 0, 1, 1 << 16, 0}, {60, 0, 3, 1 << 16, 14},
      {0, 20, 0, 2 << 16, 0},  {0, 21, 0, 2 << 16, 5},
  };
  i32 record = 10 << 16;
  for (const Case& c : cases) {
    // Each case gets a record of its own, so its lookup cannot find the type of an earlier case.
    record += 1 << 16;
    AddType({record, 7, 100, 0, 0, c.damage, c.crewDamage, c.piercing});
    FieldObject* attacker = Unit(own, record, 1, 1);
    FieldObject* target = Unit(enemy, c.target, 2, 2);
    EXPECT_EQ(ai->GetShotsToDestroy(attacker, target), c.hits) << c.damage << " " << c.crewDamage;
  }
}

TEST_F(ForceTest, AnAlliedTargetGetsNothingAndTheFirstSquadEntersAnUnmannedSite) {
  FieldObject* squad = Member(-1);
  // Member makes a plain unit; GetClassId reads this field, so changing it turns the unit into a
  // squad.
  squad->classId = kClassHumanSquad;
  FieldObject* tank = Member(-1);
  FieldObject* second = Member(-1);
  second->classId = kClassHumanSquad;
  // The target belongs to the group's own player, so no member gets an order.
  group->Attack(Unit(own, -1, 40, 40));
  EXPECT_TRUE(squad->orders.empty() && tank->orders.empty() && second->orders.empty());

  FieldObject* site = Object(nullptr, kClassBuilding, 3 << 16, 40, 40);
  site->buildingKind = 3;
  group->mode = kGroupCaptureForce;
  group->target = CObjectRef<>(site);
  group->Attack(site);
  ASSERT_EQ(squad->orders.size(), 1u);
  EXPECT_EQ(squad->orders[0], (GivenOrder{41, 0, 0, site, 0}));
  // The site is at (40, 40). The tank is sent to a cell beside it, (44, 43), and the next member
  // to (45, 43), as a point without a target.
  EXPECT_EQ(tank->orders.back(), (GivenOrder{7, 44, 43, nullptr, 0}));
  EXPECT_EQ(second->orders.back(), (GivenOrder{7, 45, 43, nullptr, 0})) << "later squads move too";
  // A squad already entering is left to it; the others are sent to the block again.
  group->Attack(site);
  // The field object made its first order the current one, which is how the squad is seen to be
  // entering.
  EXPECT_EQ(squad->orders.size(), 1u);
  EXPECT_EQ(tank->orders.size(), 2u);
}

TEST_F(ForceTest, DefencesNearAMannedBuildingDecideWhoAttacksAndWhoEscortsTheAnchor) {
  AddType({1 << 16, 7, 100, 0, 0, 10, 0, 0, 0x0010});  // may attack buildings
  AddType({2 << 16, 8, 100, 0, 0, 10, 0, 0, 0});       // may not
  AddType({3 << 16, 9, 100, 0, 0, 10, 0, 0, 0});       // the heavy anchor
  FieldObject* building = Object(enemy, kClassBuilding, 40 << 16, 40, 40);
  building->crewFlags |= kCrewPresent;
  // These stand at (42, 44) to (44, 44), within 4 cells of the building on each axis.
  for (i32 i = 0; i < 3; ++i) Object(enemy, kClassBuilding, 12 << 16, 42 + i, 44);
  FieldObject* rated = Member(1 << 16);
  FieldObject* plain = Member(2 << 16);
  group->target = CObjectRef<>(building);
  group->Attack(building);
  EXPECT_EQ(rated->Commands(), std::vector<u16>{10});
  EXPECT_TRUE(plain->orders.empty()) << "without an anchor only rated members attack";

  rated->ClearOrders();
  // It joins last and differs from the plain type only in record and category, so its place in the
  // group does not make it the anchor.
  FieldObject* anchor = Member(3 << 16);
  group->Attack(building);
  EXPECT_EQ(anchor->orders.back(), (GivenOrder{10, 0, 0, building, 0}));
  // Once there is an anchor, even the member rated to attack buildings escorts it with command 12
  // instead of attacking.
  EXPECT_EQ(rated->orders.back(), (GivenOrder{12, 0, 0, anchor, 0}));
  EXPECT_EQ(plain->orders.back(), (GivenOrder{12, 0, 0, anchor, 0}));
  // An unmanned building gets nobody.
  building->crewFlags = 0;
  anchor->ClearOrders();
  group->Attack(building);
  EXPECT_TRUE(anchor->orders.empty());
}

TEST_F(ForceTest, WithoutEnemiesDefenceTakesOneAndAttackTopsUpThenAddsEscortsAndCover) {
  ai->featureWord3 &= ~kAIAdvancedProductionBit;
  // Two units in each of the categories 8, 7, 9 and 5.
  for (i32 category : {8, 8, 7, 7, 9, 9, 5, 5}) PoolUnit(category, -1, 20, 20);
  CAIObjectRefArray enemies;
  CObjectRef<CAIGroup> defence;
  defence.Attach(ai->NewGroup(false));
  EXPECT_EQ(ai->AssembleDefenceForce(*defence, enemies), 1);
  EXPECT_EQ(defence->mode, kGroupDefenceForce);
  EXPECT_EQ(ai->Pool(8).GetSize(), 1);
  // The defence force took one of category 8. The six here are the other one, both of category 7,
  // one of category 9 and both of category 5.
  EXPECT_EQ(ai->AssembleAttackForce(*group, enemies, 0, 0, 0), 6);
  EXPECT_EQ(group->GetMemberCount(), 6);
  for (i32 category : {8, 7, 9, 5})
    EXPECT_EQ(ai->Pool(category).GetSize(), category == 9 ? 1 : 0) << category;
}

TEST_F(ForceTest, TheDuelWeighsHitsBothWaysAndScalesTheEnemyByTheForceSize) {
  // An unrated unit needs one hit from any enemy that does damage: the first unit is enough.
  PoolUnit(8, -1, 20, 20);
  AddType({9 << 16, 5, 100, 0, 0, 10, 0, 0});
  CAIObjectRefArray enemies;
  enemies.Add(CObjectRef<>(Unit(enemy, 9 << 16, 60, 60)));
  enemies.Add(CObjectRef<>(Unit(enemy, 9 << 16, 61, 60)));
  EXPECT_EQ(ai->AssembleDefenceForce(*group, enemies), 1);
  EXPECT_TRUE(enemies.IsEmpty()) << "both were weighed";

  // Rated 11 hits each way: even at 128, two units against the doubled enemy at 256.
  AddType({1 << 16, 8, 100, 0, 0, 10, 0, 0});
  for (i32 forceSize : {128, 256}) {
    // The force built in the previous round took units out of the pool, so each round starts with
    // three fresh ones.
    ai->Pool(8).RemoveAll();
    for (i32 i = 0; i < 3; ++i) PoolUnit(8, 1 << 16, 20, 20);
    ai->forceSize = forceSize;
    // Made anew each round, because assembling a force empties the enemy list it is given.
    CAIObjectRefArray one;
    one.Add(CObjectRef<>(Unit(enemy, 9 << 16, 60, 60)));
    CObjectRef<CAIGroup> force;
    force.Attach(ai->NewGroup(false));
    EXPECT_EQ(ai->AssembleDefenceForce(*force, one), forceSize == 128 ? 1 : 2) << forceSize;
  }
}

TEST_F(ForceTest, EscortsMustOutnumberTheNeedAndTheCaptureBuilderNeedsAFreeRoute) {
  ai->featureWord3 &= ~kAIAdvancedProductionBit;
  for (i32 i = 0; i < 3; ++i) PoolUnit(8, -1, 20, 20);
  for (i32 i = 0; i < 3; ++i) PoolUnit(9, -1, 20, 20);
  CAIObjectRefArray enemies;
  EXPECT_EQ(ai->AssembleAttackForce(*group, enemies, 0, 4, 5), -1) << "need 3, the pool holds 3";

  PoolUnit(20, -1, 20, 20);
  CObjectRef<CAIGroup> capture;
  capture.Attach(ai->NewGroup(false));
  enemies.Add(CObjectRef<>(Unit(enemy, -1, 60, 60)));
  // The one enemy in the list is enough to refuse the capture.
  EXPECT_EQ(ai->AssembleCaptureForce(*capture, enemies, 0, 0, 0, 0), -1);
  // Emptied so that only the fifth argument, 1 instead of 0, can cause the next refusal.
  enemies.RemoveAll();
  EXPECT_EQ(ai->AssembleCaptureForce(*capture, enemies, 0, 0, 1, 0), -1);
  EXPECT_EQ(ai->Pool(20).GetSize(), 1) << "the pools are left alone";
  // With no enemies and that argument back at 0, the same pool now yields a force.
  EXPECT_EQ(ai->AssembleCaptureForce(*capture, enemies, 0, 0, 0, 0), 1);
  EXPECT_EQ(capture->mode, kGroupCaptureForce);
  EXPECT_TRUE(ai->Pool(20).IsEmpty());
}

TEST_F(ForceTest, DuelsSkipTheLoneSoldiersSquadButTheTopUpTakesIt) {
  // Comes first in the pool, so a builder that did not skip it would take it before the other
  // squad.
  FieldObject* reserved = PoolUnit(8, -1, 20, 20);
  FieldObject* other = PoolUnit(8, -1, 21, 20);
  FieldObject* soldier = Object(own, kClassHuman, -1, 20, 20);
  // The squad counts as reserved because it is the container of the lone soldier.
  soldier->container = reserved;
  ai->loneSoldier = CObjectRef<>(soldier);
  CAIObjectRefArray enemies;
  CObjectRef<CAIGroup> defence;
  defence.Attach(ai->NewGroup(false));
  EXPECT_EQ(ai->AssembleDefenceForce(*defence, enemies), 1);
  EXPECT_EQ(defence->GetMember(0), other);
  ai->DisbandGroup(defence.Get());  // not listed: nothing changes
  // Disbanding an unlisted group returns nobody, so the squad is put back by hand, again behind
  // the reserved one.
  ai->Pool(8).Add(CObjectRef<>(other));
  PoolUnit(7, -1, 22, 20);
  for (i32 i = 0; i < 2; ++i) PoolUnit(9, -1, 20, 20);
  ai->AssembleAttackForce(*group, enemies, 0, 0, 0);
  // The attack force also starts with a duel, which passes over the reserved squad once more.
  EXPECT_EQ(group->GetMember(0), other);
  bool taken = false;
  // Looks through the whole group, since the test does not fix the place at which the top-up adds
  // the squad.
  for (i32 i = 0; i < group->GetMemberCount(); ++i) taken |= group->GetMember(i) == reserved;
  EXPECT_TRUE(taken) << "the top-up takes the reserved squad";
}

}  // namespace
