// The AI group as data: members and offsets, the queries, the mode lists, disbanding, and its
// saved form against the field table.
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_group.h"
#include "ai_fixture.h"
#include "core/class_registry.h"
#include "support/ai_group_form_writer.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace {

using namespace ai_testing;

// A unit whose stream form is the object base alone, so the group's bytes stay readable.
class TGroupUnit final : public CGeneric {
 public:
  TGroupUnit(i32 record, i32 fineX, i32 fineY) {
    flags |= 1;
    recordId = record;
    position = CMapPos{u16(fineX), u16(fineY), 0};
  }
  TGroupUnit() = default;
  u32 GetClassId() const override { return kClassUnit; }
  bool Load(CStream& stream) override { return CObjectBase::Load(stream); }
  bool Save(CStream& stream) override { return CObjectBase::Save(stream); }
  void SetScriptControlFlag(i32 flag) override { controlFlag = flag; }
  i32 controlFlag = -7;
};

class AIGroupTest : public AITest {
 protected:
  AIGroupTest() {
    classes.Add<TGroupUnit>(kClassUnit);
    RegisterAIGroupClass();
  }
  ~AIGroupTest() override {
    for (TGroupUnit* unit : made) unit->Release();
    UnregisterAIGroupClass();
  }
  TGroupUnit* Unit(i32 fineX, i32 fineY, i32 record = -1) {
    made.push_back(new TGroupUnit(record, fineX, fineY));
    return made.back();
  }
  std::vector<TGroupUnit*> made;
  ScopedClasses classes;
};

TEST_F(AIGroupTest, MembersKeepTheirOffsetsFromTheLeaderAndTheLastTakesAFreedPlace) {
  CObjectRef<CAIGroup> group;
  group.Attach(new CAIGroup);
  TGroupUnit* leader = Unit(20 * 256 + 128, 30 * 256 + 128);
  TGroupUnit* behind = Unit(20 * 256 + 128 - 768, 30 * 256 + 128 - 256);
  TGroupUnit* near = Unit(20 * 256 + 128 - 100, 30 * 256 + 128);
  EXPECT_EQ(group->AllWithin(0, 0, 0), 1);
  EXPECT_EQ(group->GetLeaderCellY(), 0);
  for (TGroupUnit* unit : {leader, behind, near}) EXPECT_EQ(group->AddMember(unit), 1);
  EXPECT_EQ(group->destinationX, 20u);
  EXPECT_EQ(group->destinationY, 30u);
  const i16 expected[3][2] = {{0, 0}, {-3, -1}, {-1, 0}};
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(group->members[i].offset[0], expected[i][0]) << i;
    EXPECT_EQ(group->members[i].offset[1], expected[i][1]) << i;
    EXPECT_EQ(group->members[i].offset[2], 0) << i;
  }
  EXPECT_EQ(leader->GetRefCount(), 2u);
  EXPECT_EQ(group->AllWithin(20, 30, 3), 1);
  EXPECT_EQ(group->AllWithin(20, 30, 2), 0);
  EXPECT_EQ(group->IsFighting(), 0);

  // The leader goes: the former last member leads with its old offset.
  group->target.Reset(leader);
  group->SetFlag(kGroupAttack | kGroupBack, true);
  EXPECT_EQ(group->RemoveMember(leader), 1);
  EXPECT_EQ(group->RemoveMember(leader), 0);
  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->GetMember(0), near);
  EXPECT_EQ(group->members[0].offset[0], -1);
  EXPECT_EQ(group->GetLeaderCellY(), 30);
  EXPECT_EQ(group->groupFlags, kGroupAttack | kGroupBack);
  // Emptied: target and flags go with the last member.
  group->RemoveMember(near);
  group->RemoveMember(behind);
  EXPECT_EQ(group->GetMemberCount(), 0);
  EXPECT_FALSE(group->target);
  EXPECT_EQ(group->groupFlags, 0u);
  EXPECT_EQ(leader->GetRefCount(), 1u);
}

TEST_F(AIGroupTest, ModeListsMoveAGroupAndDisbandingReturnsItsMembersToTheirPools) {
  CAIPlayer& ai = AIOf(AddPlayer(2, kPlayerComputer));
  ai.typeClasses.Add(CAITypeClass{77, 6, 0});
  auto* group = new CAIGroup;
  group->ai = &ai;
  group->mode = kGroupCaptureForce;
  TGroupUnit* classified = Unit(256, 256, 77);
  TGroupUnit* unclassified = Unit(512, 256, 78);
  group->AddMember(classified);
  group->AddMember(unclassified);
  ai.GroupList(kGroupCaptureForce).Add(CObjectRef<>(group));
  group->Release();

  // To its own mode: still listed once.
  EXPECT_EQ(ai.SetGroupMode(group, kGroupCaptureForce), 1);
  EXPECT_EQ(ai.GroupList(kGroupCaptureForce).GetSize(), 1);
  EXPECT_EQ(ai.SetGroupMode(group, kGroupAttackForce), 1);
  EXPECT_EQ(ai.GroupList(kGroupCaptureForce).GetSize(), 0);
  ASSERT_EQ(ai.GroupList(kGroupAttackForce).GetSize(), 1);
  EXPECT_EQ(group->mode, kGroupAttackForce);

  // A group in no list of its mode: -1, members untouched but the control flags cleared.
  auto* stray = new CAIGroup;
  stray->mode = kGroupDefenceForce;
  stray->AddMember(classified);
  EXPECT_EQ(ai.DisbandGroup(stray), -1);
  EXPECT_TRUE(ai.GroupList(kGroupDefenceForce).IsEmpty());
  stray->Release();

  classified->controlFlag = 1;
  EXPECT_EQ(ai.DisbandGroup(group), 0);
  EXPECT_EQ(classified->controlFlag, 0);
  EXPECT_EQ(ai.GroupList(kGroupAttackForce).GetSize(), 0);
  ASSERT_EQ(ai.Pool(6).GetSize(), 1);
  EXPECT_EQ(ai.Pool(6)[0].Get(), classified);
  ASSERT_EQ(ai.Pool(-1).GetSize(), 1);
  EXPECT_EQ(ai.Pool(-1)[0].Get(), unclassified);
  // The pools hold the only references left besides the test's.
  EXPECT_EQ(classified->GetRefCount(), 2u);
}

TEST_F(AIGroupTest, ItsBytesAreItsFieldTableAndReadBackTheSame) {
  // The owner is a plain reference; the owner's own form is its builder's (ai_player_form_writer).
  auto* group = new CAIGroup;
  group->AddMember(Unit(5 * 256, 6 * 256));
  group->AddMember(Unit(3 * 256, 7 * 256));
  group->target.Reset(made[0]);
  group->tickCounter = 999;
  group->mode = kGroupDefenceForce;
  group->spareValue = 11;
  group->groupFlags = kGroupCheckRoute;
  group->noTargetCounter = 3;
  group->stuckCounter = 4;
  group->evasionCounter = 41;
  group->position = CMapPos{1, 2, 3};
  for (i32 i = 0; i < kGroupSpareValues; ++i) group->spareValues[i] = u32(100 + i);
  const std::vector<u8> bytes = SaveObject(group);

  AIGroupForm form;
  form.base.flags = 0;
  form.members = {{FirstReference(2, kClassUnit, BuildObjectBaseData({1, 3})), {0, 0, 0}},
                  {FirstReference(3, kClassUnit, BuildObjectBaseData({1, 2})), {-2, 1, 0}}};
  form.destination[0] = 5;
  form.destination[1] = 6;
  form.position[0] = 1;
  form.position[1] = 2;
  form.position[2] = 3;
  for (i32 i = 0; i < 7; ++i) form.spare[i] = u32(100 + i);
  form.target = LaterReference(2);
  form.tickCounter = 999;
  form.mode = 2;
  form.spareValue = 11;
  form.flags = 4;
  form.noTargetCounter = 3;
  form.stuckCounter = 4;
  form.evasionCounter = 41;
  EXPECT_EQ(bytes, FirstReference(1, kClassAIGroup, BuildAIGroupData(form)));
  group->Release();

  u32 state = 0;
  CAIGroup* loaded = LoadObject<CAIGroup>(bytes, kClassAIGroup, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  ASSERT_EQ(loaded->GetMemberCount(), 2);
  EXPECT_EQ(loaded->members[1].offset[0], -2);
  EXPECT_EQ(loaded->target.Get(), loaded->GetMember(0));
  EXPECT_EQ(SaveObject(loaded), bytes);
  // The control flag the force set when it moved them is not in their own form: the load sets
  // it again.
  for (i32 i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TGroupUnit*>(loaded->GetMember(i))->controlFlag, 1) << i;
  // The units' saved counts include the test's own references, which the load hands back.
  CGeneric* units[2] = {loaded->GetMember(0), loaded->GetMember(1)};
  loaded->Release();
  for (CGeneric* unit : units) unit->Release();
}

TEST_F(AIGroupTest, ABadModeAForeignMemberOrAForeignOwnerFailTheLoad) {
  struct Case {
    u32 mode;
    u32 memberClass;
    u32 ownerClass;
  };
  const Case cases[] = {{1, kClassUnit, 0}, {4, kClassUnit, 0}, {0, kClassGeneric, 0},
                        {3, kClassUnit, kClassUnit}};
  classes.Add<CGeneric>(kClassGeneric);
  for (const Case& c : cases) {
    AIGroupForm form;
    form.mode = c.mode;
    form.members = {{FirstReference(2, c.memberClass, BuildObjectBaseData({1, 1})), {}}};
    if (c.ownerClass) {
      form.ai = FirstReference(3, c.ownerClass, BuildObjectBaseData({1, 1}));
    }
    u32 state = 0;
    CAIGroup* loaded =
        LoadObject<CAIGroup>(FirstReference(1, kClassAIGroup, BuildAIGroupData(form)),
                             kClassAIGroup, &state);
    EXPECT_EQ(state, kStreamFailed) << c.mode << " " << c.memberClass;
    if (loaded) loaded->Release();
  }
  // A member count beyond the bytes left.
  AIGroupForm form;
  std::vector<u8> forged = FirstReference(1, kClassAIGroup, BuildAIGroupData(form));
  forged[16] = 0xFF;
  forged[17] = 0xFF;
  u32 state = 0;
  CAIGroup* loaded = LoadObject<CAIGroup>(forged, kClassAIGroup, &state);
  EXPECT_EQ(state, kStreamFailed);
  if (loaded) loaded->Release();
}

}  // namespace
