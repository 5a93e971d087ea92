// Base defence: the units that answer an attacker near home, and the shelter planned while the
// enemy has a strike building.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai_field_fixture.h"

namespace {

using namespace ai_testing;

// Places own units and an enemy on the fixture's field, calls one defence routine of the computer
// player and reads the orders the units received. One test calls AnswerAttacker directly to see
// which categories and classification flags qualify; the other goes through DefendBase, which must
// first find a reason to answer.
class BaseDefenceTest : public AIFieldTest {};

TEST_F(BaseDefenceTest, ASquadIsAnsweredByFlagsEightToElevenAVehicleByTwelveToFifteen) {
  struct Case {
    u32 attackerClass;
    std::vector<i32> answering;  // categories whose qualified unit attacks, in order
  };
  const Case cases[] = {
      {kClassHumanSquad, {5, 20, 21, 9}},
      {kClassUnit, {8, 7, 18, 21, 6, 9}},
  };
  for (const Case& c : cases) {
    FieldObject* attacker = Unit(enemy, 90 << 16, 30, 30);
    attacker->classId = c.attackerClass;
    std::vector<std::pair<i32, FieldObject*>> units;
    // Each category gets two units under different record ids, since flags are given per record:
    // category 5 has record 105 with 0x0100 and record 205 with 0x1000. Only one of the pair may
    // answer.
    for (i32 category = 0; category < 24; ++category) {
      FieldObject* squadLike = PoolUnit(category, (100 + category) << 16, 20, 20);
      FieldObject* vehicleLike = PoolUnit(category, (200 + category) << 16, 20, 20);
      Classify(squadLike->recordId, category, 0x0100);
      Classify(vehicleLike->recordId, category, 0x1000);
      units.push_back({category, squadLike});
      units.push_back({category, vehicleLike});
    }
    ai->AnswerAttacker(attacker);
    const u32 wanted = c.attackerClass == kClassHumanSquad ? 0x0100 : 0x1000;
    for (auto& [category, unit] : units) {
      const bool answers = std::count(c.answering.begin(), c.answering.end(), category) > 0 &&
                           ai->HasClassificationFlags(unit, wanted);
      ASSERT_EQ(unit->orders.size(), answers ? 1u : 0u) << category;
      if (answers) {
        EXPECT_EQ(unit->orders[0], (GivenOrder{10, 0, 0, attacker, 0}));
      }
    }
    // Both lists are emptied so that the second attacker does not meet units that already hold an
    // order.
    for (auto& pool : ai->unitsByCategory) pool.RemoveAll();
    ai->typeClasses.RemoveAll();
  }
}

TEST_F(BaseDefenceTest, AnAttackerWithoutEngagedWeaponsIsNoReasonToAnswer) {
  FieldObject* building = Object(own, kClassBuilding, -1, 22, 22);
  FieldObject* attacker = Unit(enemy, 90 << 16, 30, 30);
  building->SetLastAttacker(attacker);
  // Category 8 with 0x1000 does answer a kClassUnit attacker in the test above, so the lack of
  // orders is not for want of a qualified unit.
  FieldObject* defender = PoolUnit(8, 8 << 16, 20, 20);
  Classify(defender->recordId, 8, 0x1000);
  ai->DefendBase();
  EXPECT_TRUE(defender->orders.empty());
}

}  // namespace
