// Platoon membership: joining, leaving by hand, by a change of owner and by removal, and
// members outliving their platoon.
#include "subobjects/platoon.h"

#include <gtest/gtest.h>

namespace {

// Checks that a member's pointer to its platoon and the platoon's own count stay in step,
// whichever side ends the membership. Each member is a heap object starting with one creation
// reference, which the test itself must release. It stands at the centre of a cell, with the cell
// in the high byte and 128 in the low one, so offsets come out as whole cells.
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
  // The second member's cell (7, 12) less the first's (10, 10) gives (-3, 2).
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
  // This extra reference keeps the member readable after the platoon goes; the two releases at the
  // end match it and the creation reference.
  member->AddRef();
  platoon->Release();
  EXPECT_EQ(member->GetPlatoon(), nullptr);
  member->Release();
  member->Release();
}

}  // namespace
