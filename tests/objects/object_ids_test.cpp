// The object-id table of multiplayer games: one entry and one reference per object, ids
// kept once given, and the table freed when its last object leaves.
#include "objects/object_ids.h"

#include <gtest/gtest.h>

#include "map_object_fixture.h"

namespace {

using namespace testing_support;

class ObjectIdTest : public MapObjectTest {
 protected:
  ObjectIdTest() {
    objectServices.isMultiplayerGame = [] { return multiplayer; };
    multiplayer = true;
    ClearObjectIdTable();
    ResetObjectIdCounter();
    LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  }
  ~ObjectIdTest() override { ClearObjectIdTable(); }
  static inline bool multiplayer = true;
};

TEST_F(ObjectIdTest, RegisteringTwiceKeepsOneEntryAndOneReference) {
  TCrate* crate = Make("Crate");
  crate->Register();
  crate->Register();
  EXPECT_EQ(crate->GetObjectId(), 1u);
  EXPECT_EQ(ObjectIdTableSize(), 1u);
  EXPECT_EQ(crate->GetRefCount(), 2u);
  EXPECT_EQ(FindObjectById(1), crate);
  EXPECT_EQ(FindObjectById(2), nullptr);

  crate->Unregister();
  EXPECT_EQ(ObjectIdTableSize(), 0u);
  EXPECT_EQ(ObjectIdTableNodeBlocks(), 0u);  // an empty table frees its blocks
  EXPECT_EQ(crate->GetRefCount(), 1u);
  crate->Register();
  EXPECT_EQ(crate->GetObjectId(), 1u);  // an id once given stays
  EXPECT_EQ(FindObjectById(1), crate);
  crate->Unregister();
  crate->Release();
}

TEST_F(ObjectIdTest, OnlyAMultiplayerGameRegisters) {
  multiplayer = false;
  TCrate* crate = Make("Crate");
  crate->PlaceAtCell(3, 3, 0, 0, 1);
  EXPECT_EQ(crate->GetObjectId(), kNoObjectId);
  EXPECT_EQ(ObjectIdTableSize(), 0u);
  crate->Remove(0, nullptr);
  crate->Release();
}

TEST_F(ObjectIdTest, PlacingRegistersAndRemovingUnregisters) {
  TCrate* first = Make("Crate");
  TCrate* second = Make("Crate");
  first->PlaceAtCell(3, 3, 0, 0, 1);
  second->PlaceAtCell(4, 3, 0, 0, 1);
  EXPECT_EQ(first->GetObjectId(), 1u);
  EXPECT_EQ(second->GetObjectId(), 2u);
  EXPECT_EQ(ObjectIdTableSize(), 2u);
  first->Remove(0, nullptr);
  EXPECT_EQ(FindObjectById(1), nullptr);
  EXPECT_EQ(FindObjectById(2), second);
  EXPECT_EQ(first->GetRefCount(), 1u);
  first->Release();
  // Clearing drops the table's reference; the grid and the test still hold theirs.
  ClearObjectIdTable();
  EXPECT_EQ(second->GetRefCount(), 2u);
  EXPECT_EQ(FindObjectById(2), nullptr);
  second->Remove(0, nullptr);
  second->Release();
}

TEST_F(ObjectIdTest, ClearingReleasesAnObjectOnlyTheTableHeld) {
  TCrate* crate = Make("Crate");
  crate->Register();
  u32 before = liveGenericCount;
  crate->Release();
  EXPECT_EQ(liveGenericCount.load(), before);
  ClearObjectIdTable();
  EXPECT_EQ(liveGenericCount.load(), before - 1);
}

}  // namespace
