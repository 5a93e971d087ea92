// The group's update: the advance in a four-column block along the sector route, the attack
// once the route is short, the returns, the capture force's checks and the strike warning.
#include <gtest/gtest.h>

#include "ai/ai_group.h"
#include "ai_field_fixture.h"
#include "gamedata/route_search.h"
#include "support/path_maps.h"

namespace {

using namespace ai_testing;

constexpr i32 kRated = 50 << 16;

// Each test builds a force with Group(), drives Advance() or Update() by hand and reads the result
// from the orders the units recorded. The route helpers ask the same sector search for cells and
// nodes, so the expectations depend on node counts and not on fixed map coordinates.
class GroupUpdateTest : public AIFieldTest {
 protected:
  GroupUpdateTest() {
    ClearPathMaps();
    paths.Build();
    // Members and enemy units of one rated type that can hurt each other.
    AddDuelType(kRated);
    // A return shows up as a move order to x 12, a column in which no test places a unit.
    ai->gatheringPosition = CMapPos{12, 12, 0};
  }
  // ClearPathMaps works on state outside the fixture, so the maps are dropped here too and do not
  // carry over into the next test.
  ~GroupUpdateTest() override { ClearPathMaps(); }
  // A listed group of n members standing in a row from (x, y).
  CAIGroup* Group(i32 n, i32 x, i32 y, u32 mode = kGroupAttackForce) {
    CObjectRef<CAIGroup> group;
    group.Attach(ai->NewGroup(false));
    group->mode = mode;
    for (i32 i = 0; i < n; ++i) {
      members.push_back(Unit(own, kRated, x + i, y));
      group->AddMember(members.back());
    }
    ai->ListGroup(group.Get());
    return group.Get();
  }
  // The first cell along row y, east of x, whose route from (x, y) has the node count.
  i32 CellWithNodes(i32 x, i32 y, i32 nodes) {
    for (i32 gx = x + 1; gx < 95; ++gx) {
      CRegionRoute route;
      FindSectorRoute(x, y, 0, gx, y, 0, 0, route);
      if (route.GetSize() == nodes) return gx;
    }
    return -1;
  }
  // Returns the node at index 1, so the route must have at least two nodes; the callers pass
  // targets four or five nodes away.
  std::pair<i32, i32> FirstNode(i32 x, i32 y, i32 gx, i32 gy) {
    CRegionRoute route;
    FindSectorRoute(x, y, 0, gx, gy, 0, 0, route);
    return {route[1]->x, route[1]->y};
  }
  testing_support::CPathWorld paths;
  std::vector<FieldObject*> members;
};

TEST_F(GroupUpdateTest, TheBlockStepsToTheFirstNodeAndAShortRouteAttacksAtOnce) {
  const i32 four = CellWithNodes(20, 20, 4), three = CellWithNodes(20, 20, 3);
  ASSERT_GT(four, 0);
  ASSERT_GT(three, 0);
  for (i32 n : {1, 5}) {
    CAIGroup* group = Group(n, 20, 20);
    group->target = CObjectRef<>(Unit(enemy, kRated, four, 20));
    group->Advance();
    const auto [nx, ny] = FirstNode(20, 20, four, 20);
    EXPECT_EQ(members[0]->orders.back(), (GivenOrder{7, nx, ny, nullptr, 0})) << n;
    // Members fill rows of four, so index 4 wraps to column 0 of the second row and is sent one
    // cell below the leader's node.
    if (n == 5) {
      EXPECT_EQ(members[4]->orders.back(), (GivenOrder{7, nx, ny + 1, nullptr, 0}));
    }
    // With one member, 4 % 1 picks the leader, whose row offset stays 0; with five it picks the
    // wrapped member.
    EXPECT_EQ(group->members[4 % n].offset[1], n == 5 ? 1 : 0);
    ai->DisbandGroup(group);
    members.clear();
  }
  CAIGroup* group = Group(2, 20, 20);
  FieldObject* near = Unit(enemy, kRated, three, 20);
  group->target = CObjectRef<>(near);
  group->Advance();
  EXPECT_EQ(members[0]->orders.back(), (GivenOrder{10, 0, 0, near, 0}));
  EXPECT_EQ(members[1]->orders.back(), (GivenOrder{10, 0, 0, near, 0}));
}

TEST_F(GroupUpdateTest, DefencesOnTheRouteSendAForceWithoutAnchorBackOnlyWhenItChecks) {
  const i32 far = CellWithNodes(20, 20, 5);
  ASSERT_GT(far, 0);
  AIOf(enemy).keyBuildings[12] = 12 << 16;
  Object(enemy, kClassBuilding, 12 << 16, far - 2, 20);
  for (bool check : {false, true}) {
    CAIGroup* group = Group(1, 20, 20);
    group->SetFlag(kGroupCheckRoute, check);
    group->target = CObjectRef<>(Unit(enemy, kRated, far, 20));
    group->Advance();
    EXPECT_EQ(ai->groupLists[0].GetSize(), check ? 0 : 1) << check;
    EXPECT_EQ(members[0]->orders.back().x, check ? 12 : FirstNode(20, 20, far, 20).first) << check;
    // A group left in the list would make the next pass count 1 where it expects 0.
    if (!check) ai->DisbandGroup(group);
    members.clear();
  }
}

TEST_F(GroupUpdateTest, HalfTheMembersWithoutAmmunitionSendTheGroupBack) {
  struct Case {
    i32 members, empty;
    bool back;
  };
  // Two empty of four is exactly half and is enough; one of three is below half.
  for (const Case& c : {Case{4, 2, true}, Case{3, 1, false}}) {
    CAIGroup* group = Group(c.members, 30, 30);
    for (i32 i = 0; i < c.empty; ++i) members[i]->ammo = 0;
    group->Update(0);
    EXPECT_EQ(ai->groupLists[0].IsEmpty(), c.back) << c.members;
    if (c.back) {
      EXPECT_EQ(members[0]->orders.back(), (GivenOrder{7, 12, 12, nullptr, 0}));
      EXPECT_EQ(ai->Pool(5).GetSize(), c.members) << "back in the pool of their category";
    } else {
      ai->DisbandGroup(group);
    }
    members.clear();
    ai->Pool(5).RemoveAll();
  }
}

TEST_F(GroupUpdateTest, ALeaderOnTheDestinationStaysAndAStrikeWarningHoldsThirtyNineUpdates) {
  const i32 far = CellWithNodes(20, 20, 4);
  CAIGroup* group = Group(1, 20, 20);
  group->target = CObjectRef<>(Unit(enemy, kRated, far, 20));
  group->tickCounter = 0;  // the next update is an advancing one (1 mod 5)
  group->Update(0);
  EXPECT_TRUE(members[0]->orders.empty()) << "the leader stands on the destination";

  group->destinationX = u32(far);
  group->tickCounter = 1;  // the 40th update from here counts 41: 1 mod 5
  group->evasionCounter = 1;
  // The counter runs from 2 to 40 here, so 6, 11 and so on up to 36 would be advancing updates;
  // the warning suppresses all seven.
  for (i32 update = 1; update <= 39; ++update) group->Update(0);
  EXPECT_TRUE(members[0]->orders.empty());
  EXPECT_EQ(group->evasionCounter, 40u);
  // The update that ends the warning also advances, so the order comes without waiting for another
  // turn.
  group->Update(0);
  EXPECT_EQ(group->evasionCounter, 0u);
  ASSERT_EQ(members[0]->orders.size(), 1u);
  EXPECT_EQ(members[0]->orders[0].command, 7);
}

TEST_F(GroupUpdateTest, ACaptureForceWhoseTargetTurnsAlliedGoesBackOrBecomesAnAttackForce) {
  for (u32 before : {2u, 3u}) {
    CAIGroup* group = Group(1, 30, 30, kGroupCaptureForce);
    // A building of the computer player's own stands in for a site that has changed sides.
    FieldObject* site = Object(own, kClassBuilding, 3 << 16, 40, 40);
    site->buildingKind = 3;
    group->target = CObjectRef<>(site);
    group->tickCounter = before;
    // Going back takes the group off its list, which held the only other reference; without this
    // one the checks below would read a freed group.
    CObjectRef<> held(group);
    group->Update(0);
    EXPECT_EQ(group->target.Get(), nullptr) << "an allied target is dropped";
    if (before == 2) {
      EXPECT_TRUE(ai->groupLists[3].IsEmpty()) << "3 mod 6: back to the gathering position";
      EXPECT_EQ(members[0]->orders.back().x, 12);
    } else {
      EXPECT_EQ(group->mode, kGroupAttackForce) << "4 mod 10: an attack force from now on";
    }
    ai->groupLists[0].RemoveAll();
    members.clear();
  }
}

TEST_F(GroupUpdateTest, AnOrderWithoutPayloadIsRefusedAfterTheRegroup) {
  CAIGroup* group = Group(2, 30, 30);
  CObjectRef<COrder> order = MakeMoveOrder(50, 50, 0);
  EXPECT_EQ(group->ReceiveOrder(order.Get()), 0);
  EXPECT_TRUE(members[0]->orders.empty());
  EXPECT_EQ(members[1]->orders.back(), (GivenOrder{7, 31, 30, nullptr, 0})) << "regrouped";
  CObjectRef<CAIGroup> empty;
  empty.Attach(ai->NewGroup(false));
  // With a target set, the order now has its payload, so this refusal comes from the group having
  // no members.
  order->SetTarget(members[0]);
  EXPECT_EQ(empty->ReceiveOrder(order.Get()), 0);
}

}  // namespace
