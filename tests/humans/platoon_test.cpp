// Platoon membership: joining, leaving by hand, by a change of owner and by removal, and
// members outliving their platoon.
#include "humans/platoon.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/class_registry.h"
#include "objects/object_fixture.h"
#include "support/owned_object_form.h"

namespace {

class Member : public COwnedObject {
 public:
  Member(i32 x, i32 y) {
    position.x = u16(x << 8 | 128);
    position.y = u16(y << 8 | 128);
  }
};

TEST(PlatoonTest, MembersJoinCountedWithTheirOffsetFromTheFirst) {
  auto* platoon = new CPlatoon;
  auto* first = new Member(10, 10);
  auto* second = new Member(7, 12);
  first->SetPlatoon(platoon, 1);
  second->SetPlatoon(platoon, 1);
  EXPECT_EQ(platoon->GetMemberCount(), 2);
  EXPECT_EQ(first->GetPlatoon(), platoon);
  EXPECT_EQ(second->GetRefCount(), 2u);
  EXPECT_EQ(platoon->GetMemberOffset(second).dx, -3);
  EXPECT_EQ(platoon->GetMemberOffset(second).dy, 2);
  platoon->AddMember(second);  // once only
  EXPECT_EQ(platoon->GetMemberCount(), 2);

  second->SetPlatoon(nullptr, 1);
  EXPECT_EQ(platoon->GetMemberCount(), 1);
  EXPECT_EQ(second->GetPlatoon(), nullptr);
  EXPECT_EQ(second->GetRefCount(), 1u);
  first->Release();
  second->Release();
  platoon->Release();
}

TEST(PlatoonTest, AChangeOfOwnerAndARemovalLeaveThePlatoon) {
  CObjectOwner owner;
  auto* platoon = new CPlatoon;
  auto* moved = new Member(1, 1);
  auto* removed = new Member(2, 2);
  moved->SetPlatoon(platoon, 1);
  removed->SetPlatoon(platoon, 1);
  moved->ChangePlayer(&owner, 7);
  EXPECT_EQ(moved->GetPlatoon(), nullptr);
  removed->Remove(0, nullptr);
  EXPECT_EQ(removed->GetPlatoon(), nullptr);
  EXPECT_EQ(platoon->GetMemberCount(), 0);
  moved->Release();
  removed->Release();
  platoon->Release();
}

TEST(PlatoonTest, MembersForgetAPlatoonThatGoesFirst) {
  auto* platoon = new CPlatoon;
  auto* member = new Member(3, 3);
  member->SetPlatoon(platoon, 1);
  member->AddRef();
  platoon->Release();
  EXPECT_EQ(member->GetPlatoon(), nullptr);
  member->Release();
  member->Release();
}

}  // namespace

namespace {

using namespace testing_support;

class PlatoonStreamTest : public ::testing::Test {
 protected:
  PlatoonStreamTest() {
    FillClassRecord<COwnedObject>(ownedClass, kClassOwnedObject);
    RegisterClass(ownedClass);
    FillClassRecord<CPlatoon>(platoonClass, kClassPlatoon);
    RegisterClass(platoonClass);
  }
  ~PlatoonStreamTest() override {
    UnregisterClass(platoonClass);
    UnregisterClass(ownedClass);
  }
  CClassRecord ownedClass;
  CClassRecord platoonClass;
};

OwnedObjectForm MemberForm(const Member& member) {
  OwnedObjectForm form;
  form.mapObject.generic.base = {member.flags, 2};
  form.mapObject.generic.x = member.position.x;
  form.mapObject.generic.y = member.position.y;
  form.mapObject.generic.byteValue = 0;
  form.mapObject.visibleMask = 0;
  form.platoon = LaterReference(1);
  return form;
}

TEST_F(PlatoonStreamTest, TheStreamFormFollowsTheFieldTable) {
  auto* platoon = new CPlatoon;
  auto* first = new Member(10, 10);
  auto* second = new Member(12, 7);
  first->SetPlatoon(platoon, 1);
  second->SetPlatoon(platoon, 1);

  PlatoonForm form;
  form.owned.mapObject.generic.base = {platoon->flags, 1};
  form.owned.mapObject.generic.byteValue = 0;
  form.owned.mapObject.visibleMask = 0;
  form.members = {FirstReference(2, kClassOwnedObject, BuildOwnedObjectData(MemberForm(*first))),
                  FirstReference(3, kClassOwnedObject, BuildOwnedObjectData(MemberForm(*second)))};
  form.offsets = {{0, 0}, {2, -3}};
  EXPECT_EQ(SaveObject(platoon), FirstReference(1, kClassPlatoon, BuildPlatoonData(form)));
  first->Release();
  second->Release();
  platoon->Release();
}

}  // namespace
