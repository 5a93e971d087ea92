// The platoon's stream form: the bytes its field table gives, and damaged member lists and
// leader indices that load as nothing half made.
#include "humans/platoon.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/map_object_fixture.h"
#include "objects/order.h"
#include "data_writers/le_bytes.h"
#include "support/owned_object_form.h"

namespace {

using namespace testing_support;

// Reports the unit class id on top of a plain owned object. The table in the second test shows why
// that matters: a platoon whose member has another class id fails to load.
class StreamedPlatoonUnit : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

// An owned-object record of 50 hit points on the small mesh: only objects with a record load.
ParRecord StreamedRecord(const char* name) {
  ParRecord record = ObjectRecord(name, kClassOwnedObject, 100);
  SetNameField(record, 4, "Small");
  // No effects, weapons, linked records nor crew.
  for (u32 value : {10u, 12u, 14u, 16u, 41u, 43u, 45u, 47u, 49u, 51u, 81u, 83u, 85u})
    record.fields[value] = Num(0xFFFFFFFF);
  // The nine seat fields lie two apart: 63, 65 and so on up to 79.
  for (u32 seat = 0; seat < 9; ++seat) record.fields[63 + 2 * seat] = Num(0xFFFFFFFF);
  // FormOf writes 50 as both the current and the greatest hit points, so the two places have to
  // change together.
  record.fields[17] = Num(50);
  return record;
}

class PlatoonStreamTest : public MapObjectTest {
 protected:
  // Both names used by the tests get a record, and each class id that a stream here can name is
  // registered, so loading can create the platoon, its members and the order.
  PlatoonStreamTest() {
    LoadRecords(kClassOwnedObject, {StreamedRecord("Tank"), StreamedRecord("Plat")});
    classes.Add<COwnedObject>(kClassOwnedObject)
        .Add<StreamedPlatoonUnit>(kClassUnit)
        .Add<CPlatoon>(kClassPlatoon)
        .Add<COrder>(kClassOrder, &CreatePooledOrder);
  }
  // The caller owns the reference it gets back and has to release it or attach it to a holder.
  StreamedPlatoonUnit* Unit(i32 x, i32 y) {
    auto* unit = Make<StreamedPlatoonUnit>("Tank");
    // The cell goes in the high byte and 128, half a cell, in the low byte: cell 10 gives 10 * 256
    // + 128 = 2688.
    unit->position.x = u16(x << 8 | 128);
    unit->position.y = u16(y << 8 | 128);
    return unit;
  }
  // refs: the holders the member had when it was saved.
  // The owned-object part of an object made from its record, as it stands.
  static OwnedObjectForm FormOf(const COwnedObject& object, const char* record, u32 refs) {
    OwnedObjectForm form;
    // The reference count is passed in because the live count at this point need not be the one at
    // saving.
    form.mapObject.generic.base = {object.flags, refs};
    form.mapObject.generic.record = record;
    form.mapObject.generic.x = object.position.x;
    form.mapObject.generic.y = object.position.y;
    form.mapObject.generic.byteValue = 0;
    form.mapObject.hitPoints = form.mapObject.maxHitPoints = 50;
    form.mapObject.mapFlags = object.mapFlags;
    form.mapObject.visibleMask = object.visibleMask;
    form.crewFlags = object.crewFlags;
    return form;
  }
  // refs: the holders the member had when it was saved.
  static OwnedObjectForm MemberForm(const COwnedObject& member, u32 refs) {
    OwnedObjectForm form = FormOf(member, "Tank", refs);
    // The platoon is token 1 in both tests and is already being written when its members are, so a
    // member names it by token alone and carries no second copy.
    form.platoon = LaterReference(1);
    return form;
  }
  static PlatoonForm EmptyForm(const CPlatoon& platoon) {
    PlatoonForm form;
    form.owned = FormOf(platoon, "Plat", 1);
    return form;
  }

  ScopedClasses classes;
};

TEST_F(PlatoonStreamTest, TheStreamFormFollowsTheFieldTable) {
  auto* platoon = Make<CPlatoon>("Plat");
  StreamedPlatoonUnit* first = Unit(10, 10);
  StreamedPlatoonUnit* second = Unit(12, 7);
  // The order of joining fixes the order of the entries, and the first to join becomes the leader,
  // hence leader index 0 in the expected form.
  first->SetPlatoon(platoon, 1);
  second->SetPlatoon(platoon, 1);
  // Only the second entry gets values, each different, so swapped fields or entries would show in
  // the bytes.
  platoon->GetMemberEntry(1)->value = 0x11223344;
  platoon->GetMemberEntry(1)->extraValue = 0x55;
  platoon->SetScriptFlag(true);
  CObjectRef<COrder> order;
  order.Attach(new COrder(9));
  order->firstPoint[0] = 4;
  platoon->pendingOrder.Reset(order.Get());

  PlatoonForm form = EmptyForm(*platoon);
  OrderForm orderForm;
  // Two holders at saving: the local reference and the platoon's pending order.
  orderForm.base = {order->flags, 2};
  orderForm.command = 9;
  orderForm.firstPoint[0] = 4;
  // Tokens are dealt in writing order. The order belongs to the owned part, which precedes the
  // member list, so it takes 2 and the members take 3 and 4.
  form.owned.pendingOrder = FirstReference(2, kClassOrder, BuildOrderData(orderForm));
  // Each member has two holders, the test and the platoon. The second stands at (12, 7) against
  // the leader's (10, 10), which gives its offset of 2, -3.
  form.members = {
      {FirstReference(3, kClassUnit, BuildOwnedObjectData(MemberForm(*first, 2))), 0, 0, 0, 0, 0},
      {FirstReference(4, kClassUnit, BuildOwnedObjectData(MemberForm(*second, 2))), 2, -3, 0, 0x55,
       0x11223344}};
  form.membersGrowBy = 0;
  form.leaderIndex = 0;
  form.platoonFlags = kPlatoonConstructed | kPlatoonScriptFlag;
  EXPECT_EQ(SaveObject(platoon), FirstReference(1, kClassPlatoon, BuildPlatoonData(form)));

  platoon->pendingOrder.Reset(nullptr);
  // The platoon still holds both units after these releases, so they last until it lets go of
  // them.
  first->Release();
  second->Release();
  platoon->Release();
}

TEST_F(PlatoonStreamTest, DamagedMembersAndLeaderIndicesLoadAsNothingHalfMade) {
  CObjectRef<StreamedPlatoonUnit> sample;
  sample.Attach(Unit(0, 0));
  // Every entry is built from the same sample with a count of one, so a loaded member is held by
  // its platoon alone.
  auto unitEntry = [&](u32 token, u32 classId) {
    return PlatoonMemberForm{FirstReference(token, classId, BuildOwnedObjectData(MemberForm(*sample, 1))),
                             0, 0, 0, 0, 0};
  };
  // Two kinds of damage are told apart. A broken member list fails the whole load, while a leader
  // index out of range is put right: to 0 when there are members, to -1 when there are none.
  struct Case {
    const char* what;
    std::vector<PlatoonMemberForm> members;
    u32 claimedCount;  // 0: the real count
    i32 leaderIndex;
    u32 state;
    i32 count;
    i32 leader;
  } cases[] = {
      {"a sound pair", {unitEntry(2, kClassUnit), unitEntry(3, kClassUnit)}, 0, 1, kStreamGood, 2, 1},
      {"a count beyond the bytes left", {unitEntry(2, kClassUnit)}, 5000, 0, kStreamFailed, 0, -1},
      {"a member that is no unit", {unitEntry(2, kClassUnit), unitEntry(3, kClassOwnedObject)}, 0, 0,
       kStreamFailed, 0, -1},
      {"a null member", {unitEntry(2, kClassUnit), {NullReference()}}, 0, 0, kStreamFailed, 0, -1},
      {"a leader beyond the members", {unitEntry(2, kClassUnit)}, 0, 7, kStreamGood, 1, 0},
      {"a leader below -1", {unitEntry(2, kClassUnit)}, 0, -9, kStreamGood, 1, 0},
      {"no members with a leader", {}, 0, 3, kStreamGood, 0, -1},
  };
  for (const Case& c : cases) {
    CObjectRef<CPlatoon> blank;
    blank.Attach(Make<CPlatoon>("Plat"));
    PlatoonForm form = EmptyForm(*blank);
    form.members = c.members;
    form.leaderIndex = c.leaderIndex;
    std::vector<u8> data = BuildPlatoonData(form);
    if (c.claimedCount) {
      // The count sits after the owned part and the absent script's word.
      const size_t at = BuildOwnedObjectData(form.owned).size() + 4;
      std::vector<u8> count;
      PutU32(count, c.claimedCount);
      // The four bytes are overwritten in place, so the data keeps its length: 5000 members are
      // claimed where the bytes of one follow.
      std::copy(count.begin(), count.end(), data.begin() + long(at));
    }
    u32 state = 0;
    auto* loaded = LoadObject<CPlatoon>(FirstReference(1, kClassPlatoon, data), kClassPlatoon, &state);
    EXPECT_EQ(state, c.state) << c.what;
    // Null is accepted only where a failure is expected. A failed load that still returned an
    // object would go on to the checks below and have to be empty, with leader -1.
    if (!loaded) {
      EXPECT_NE(c.state, kStreamGood) << c.what;
      continue;
    }
    EXPECT_EQ(loaded->GetMemberCount(), c.count) << c.what;
    EXPECT_EQ(loaded->GetLeaderIndex(), c.leader) << c.what;
    // The leader leaves first: the platoon held its last reference.
    if (COwnedObject* leader = loaded->GetMember(0)) {
      // This may drop the last reference, so the leader must not be touched afterwards; only the
      // platoon's count is read.
      leader->SetPlatoon(nullptr, 1);
      EXPECT_EQ(loaded->GetMemberCount(), c.count - 1) << c.what;
    }
    loaded->Release();
  }
}

}  // namespace
