// The numbered unit groups and the bindings of object types to groups for produced units.
#include <gtest/gtest.h>

#include "hud/interface_fixture.h"
#include "hud/interface_settings.h"

namespace {

using namespace testing_support;

// The tests call the group and binding methods on the fixture's interface and then read membership
// from both sides, the group's members array and the object's groupNumber. AddObjectToGroup and
// groupNumber count groups from 1, while the groups array, CreateGroup and BindTypeToGroup count
// from 0. Number 3 is therefore groups[2], and a unit bound to 4 lands in groups[4] and carries
// groupNumber 5.
class InterfaceGroupsTest : public InterfaceTest {};

TEST_F(InterfaceGroupsTest, AddingAnObjectNeedsAGroupOneToTenAndAnOwnUnit) {
  CPlayer& other = AddPlayer(2);
  TObject* mine = Make(kClassUnit, local);
  TObject* theirs = Make(kClassUnit, &other);
  // The values just outside 1 to 10 and a negative one. A refusal must not grow the array either,
  // which the size of 0 below checks for all five refused calls together.
  for (i32 number : {0, 11, -1}) EXPECT_FALSE(gameInterface->AddObjectToGroup(mine, number)) << number;
  EXPECT_FALSE(gameInterface->AddObjectToGroup(theirs, 3));
  EXPECT_FALSE(gameInterface->AddObjectToGroup(nullptr, 3));
  EXPECT_EQ(gameInterface->groups.GetSize(), 0);
  ASSERT_TRUE(gameInterface->AddObjectToGroup(mine, 3));
  EXPECT_EQ(gameInterface->groups.GetSize(), 3);
  EXPECT_EQ(gameInterface->groups[2].world, 0);
  EXPECT_EQ(gameInterface->groups[0].world, -1) << "groups made on the way are free";
  EXPECT_EQ(mine->groupNumber, 3);
  // Exclusive: joining another group leaves the first.
  ASSERT_TRUE(gameInterface->AddObjectToGroup(mine, 1));
  EXPECT_EQ(gameInterface->groups[2].members.GetSize(), 0);
  EXPECT_EQ(gameInterface->groups[0].members.GetSize(), 1);
  EXPECT_EQ(mine->groupNumber, 1);
  // With -1 the caller names no group: the unit is found through its own groupNumber, here 1, and
  // is then set to kNoGroup.
  gameInterface->RemoveFromGroup(mine, -1);
  EXPECT_EQ(mine->groupNumber, kNoGroup);
  // A group byte naming a group the interface lacks is left alone.
  mine->groupNumber = 9;
  gameInterface->RemoveFromGroup(mine, -1);
  EXPECT_EQ(mine->groupNumber, 9);
}

TEST_F(InterfaceGroupsTest, AProducedUnitJoinsItsTypesGroupAndDropsBuildingsThere) {
  TObject* first = Make(kClassUnit, local);
  TObject* second = Make(kClassUnit, local);
  // Groups 1 and 2 bring the array to size 2, so the binding to index 4 has to make entries 2, 3
  // and 4, and only the last of them gets a world and a member.
  ASSERT_TRUE(gameInterface->AddObjectToGroup(first, 1));
  ASSERT_TRUE(gameInterface->AddObjectToGroup(second, 2));
  TObject* tank = Make(kClassUnit, local);
  tank->recordId = 0x10005;
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x10005, 0, 4));
  // The 2 is the origin that lets a bound unit join; the same type with origin 1 stays out below.
  gameInterface->OnUnitAdded(tank, 2, 0);
  ASSERT_EQ(gameInterface->groups.GetSize(), 5);
  EXPECT_EQ(gameInterface->groups[2].world, -1);
  EXPECT_EQ(gameInterface->groups[3].world, -1);
  EXPECT_EQ(gameInterface->groups[4].members.GetSize(), 1);
  EXPECT_EQ(tank->groupNumber, 5);
  // A unit of another origin does not join.
  TObject* bought = Make(kClassUnit, local);
  bought->recordId = 0x10005;
  gameInterface->OnUnitAdded(bought, 1, 0);
  EXPECT_EQ(bought->groupNumber, kNoGroup);

  // Number 7 is groups[6], the entry that the binding to 6 names. With two buildings in it, a pass
  // that skipped the entry after each one removed would leave the tower behind.
  TObject* house = Make(kClassBuilding, local);
  TObject* tower = Make(kClassBuilding, local);
  ASSERT_TRUE(gameInterface->AddObjectToGroup(house, 7));
  ASSERT_TRUE(gameInterface->AddObjectToGroup(tower, 7));
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x10006, 0, 6));
  TObject* next = Make(kClassUnit, local);
  next->recordId = 0x10006;
  gameInterface->OnUnitAdded(next, 2, 0);
  ASSERT_EQ(gameInterface->groups[6].members.GetSize(), 1);
  EXPECT_EQ(gameInterface->groups[6].members[0].Get(), next);
  EXPECT_EQ(house->groupNumber, kNoGroup);
  EXPECT_EQ(tower->groupNumber, kNoGroup);
}

// The recall marker names its group in the low 16 bits of a negative value.
TEST_F(InterfaceGroupsTest, TheRecallMarkerIsMatchedByItsGroup) {
  TObject* unit = Make(kClassUnit, local);
  unit->recordId = 0x10005;
  gameInterface->AddToSelection(unit, 0);
  gameInterface->CreateGroup(3);
  // As a 32-bit value 3 - 0x10000 is 0xFFFF0003: negative, with the index 3 in its low 16 bits.
  ASSERT_EQ(gameInterface->lastRecalledGroup, 3 - 0x10000);
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x10005, 0, 3));
  TObject* made = Make(kClassUnit, local);
  made->recordId = 0x10005;
  gameInterface->OnUnitAdded(made, 2, 0);
  ASSERT_EQ(made->groupNumber, 4);
  EXPECT_TRUE(made->IsSelected()) << "a unit joining the recalled, selected group is selected";

  // Its members gone, the group is empty and no longer the recalled one.
  unit->flags &= ~kFlagActive;
  made->flags &= ~kFlagActive;
  // Clearing kFlagActive only marks the units; this call takes them out of the member list and
  // then resets the marker.
  gameInterface->MaintainGroups();
  ASSERT_TRUE(gameInterface->groups[3].members.IsEmpty());
  EXPECT_EQ(gameInterface->lastRecalledGroup, -1);
}

TEST_F(InterfaceGroupsTest, TheSameTypeTwiceUnbindsAndAResetOfAllWorldsEmptiesTheBindings) {
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20001, 0, 2));
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20002, 0, 3));
  // Bindings are kept by world as well as by type, so this one survives when the same type is
  // unbound on world 0.
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20001, 1, 5));
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20001, 0, 2));  // again: unbound
  ASSERT_EQ(gameInterface->newUnitGroups.GetSize(), 2);
  EXPECT_EQ(gameInterface->FindTypeBinding(0x20001, 0), -1);
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20002, 0, 3));  // the world's last binding
  // A world's entry goes with its last binding, which moves world 1 to index 0.
  ASSERT_EQ(gameInterface->newUnitGroups.GetSize(), 1);
  EXPECT_EQ(gameInterface->newUnitGroups[0].world, 1);
  // Index 10 would be an eleventh group.
  EXPECT_FALSE(gameInterface->BindTypeToGroup(0x20002, 0, 10));
  EXPECT_FALSE(gameInterface->AssignTypeToGroup(1)) << "no tab bar shows a type";
  ASSERT_TRUE(gameInterface->BindTypeToGroup(0x20003, 2, 1));
  gameInterface->ResetWorldState(1, 0);
  ASSERT_EQ(gameInterface->newUnitGroups.GetSize(), 1);
  EXPECT_EQ(gameInterface->newUnitGroups[0].world, 2);
  gameInterface->ResetWorldState(-1, 0);
  EXPECT_EQ(gameInterface->newUnitGroups.GetSize(), 0);
}

}  // namespace
