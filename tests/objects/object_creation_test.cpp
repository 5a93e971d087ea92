// Objects made from records: the class by the record's class id, the player, the finishing
// steps, and null without a leak when a step cannot be done.
#include "objects/object_creation.h"

#include <gtest/gtest.h>

#include "objects/object_fixture.h"
#include "objects/generic.h"

namespace {

using namespace testing_support;

// Makes objects through CreateObjectFromRecord with one registered class and checks which steps
// ran. TThing overrides the player, parts and finishing steps so that each leaves its trace in a
// field, and the field's default shows a step that was skipped. The count of live objects is taken
// before the first creation and must be the same at the end, so each object made has to be
// released first.
constexpr u32 kThingClass = 0x201;

class TThing : public CGeneric {
 public:
  u32 GetClassId() const override { return kThingClass; }
  i32 SetPlayer(CObjectOwner* newPlayer) override {
    player = newPlayer;
    return 1;
  }
  void CreateParts(i32 flag) override { partsFlag = flag; }
  void FinishCreation() override { finished = true; }
  CObjectOwner* player = nullptr;
  // Differs from the 0 passed in the first creation, so finding -1 there proves CreateParts was
  // not called at all.
  i32 partsFlag = -1;
  bool finished = false;
};

TEST_F(ObjectTest, ObjectsAreMadeFromTheirRecordsClass) {
  AddMesh("Body");
  LoadRecords(kThingClass, {MeshRecord("Thing", kThingClass, {"Body"}),
                            MeshRecord("Ghost", kThingClass, {"Missing"}),
                            MeshRecord("Stranger", 0x401, {"Body"})});
  ScopedClasses classes;
  classes.Add<TThing>(kThingClass);
  CObjectOwner owner;
  u32 live = liveGenericCount;

  auto* plain = static_cast<TThing*>(CreateObjectFromRecord(GetRecordIdByName("Thing"), nullptr, 0));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->recordId, GetRecordIdByName("Thing"));
  EXPECT_EQ(plain->GetRefCount(), 1u);
  EXPECT_EQ(plain->player, nullptr);
  EXPECT_EQ(plain->partsFlag, -1);
  EXPECT_FALSE(plain->finished);
  plain->Release();

  auto* full = static_cast<TThing*>(CreateObjectFromRecord(GetRecordIdByName("Thing"), &owner, 1));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->player, &owner);
  EXPECT_EQ(full->partsFlag, 1);
  EXPECT_TRUE(full->finished);
  full->Release();

  // Ghost names a mesh that was never added, and Stranger has class 0x401, which is not registered
  // here.
  EXPECT_EQ(CreateObjectFromRecord(GetRecordIdByName("Ghost"), nullptr, 1), nullptr);
  EXPECT_EQ(CreateObjectFromRecord(GetRecordIdByName("Stranger"), nullptr, 1), nullptr);
  EXPECT_EQ(CreateObjectFromRecord(-1, nullptr, 1), nullptr);
  EXPECT_EQ(liveGenericCount.load(), live);
}

}  // namespace
