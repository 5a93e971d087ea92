// Handles: stable per object, null after the object goes, never aliasing a later object.
#include "sandbox/handle_table.h"

#include <gtest/gtest.h>

namespace {

using sandbox::HandleTable;

// Checks how host objects are known to scripts by 32-bit handles. Register issues a handle or
// repeats the one the object has, Resolve leads back to the object, and Unregister makes the
// handle stale. Script references are counted by handle and end with the registration.
TEST(HandleTableTest, AnObjectKeepsItsHandleUntilItGoes) {
  HandleTable table;
  int a = 0, b = 0;
  const u32 ha = table.Register(&a);
  EXPECT_NE(ha, 0u);
  EXPECT_EQ(table.Register(&a), ha);
  const u32 hb = table.Register(&b);
  EXPECT_NE(hb, ha);
  EXPECT_EQ(table.Resolve(ha), &a);
  EXPECT_EQ(table.Resolve(hb), &b);
  EXPECT_EQ(table.Register(nullptr), 0u);
  EXPECT_EQ(table.Resolve(0), nullptr);
  EXPECT_EQ(table.Resolve(0x12345), nullptr);
  table.Unregister(&a);
  EXPECT_EQ(table.Resolve(ha), nullptr);
  EXPECT_EQ(table.Find(&a), 0u);
  EXPECT_EQ(table.Count(), 1u);
}

TEST(HandleTableTest, ReusedSlotsGetNewGenerationsInAFixedOrder) {
  HandleTable table;
  int objects[3] = {};
  const u32 first = table.Register(&objects[0]);
  table.Unregister(&objects[0]);
  const u32 second = table.Register(&objects[1]);
  // kMaxObjects doubles as the mask for a handle's slot bits; the remaining bits differ between
  // generations.
  EXPECT_EQ(second & HandleTable::kMaxObjects, first & HandleTable::kMaxObjects);
  EXPECT_NE(second, first);
  EXPECT_EQ(table.Resolve(first), nullptr);
  EXPECT_EQ(table.Resolve(second), &objects[1]);
}

TEST(HandleTableTest, ASlotWhoseGenerationsAreUsedUpIsRetired) {
  HandleTable table;
  int object = 0, other = 0;
  const u32 first = table.Register(&object);
  u32 last = first;
  for (int i = 0; i < 5000; ++i) {
    table.Unregister(&object);
    last = table.Register(&object);
    // The first handle may resolve only if the table has issued that very value again.
    EXPECT_EQ(table.Resolve(first) == nullptr, last != first);
  }
  // 5001 registrations are more than one slot can number, so the object must have moved to another
  // slot.
  EXPECT_NE(last & HandleTable::kMaxObjects, first & HandleTable::kMaxObjects);
  table.Unregister(&object);
  EXPECT_NE(table.Register(&other), first);
}

TEST(HandleTableTest, ScriptReferencesBelongToTheObjectOfALiveHandle) {
  HandleTable table;
  int a = 0, b = 0;
  const u32 ha = table.Register(&a);
  EXPECT_FALSE(table.GiveBackReference(ha));  // none taken
  EXPECT_TRUE(table.TakeReference(ha));
  EXPECT_TRUE(table.TakeReference(ha));
  EXPECT_FALSE(table.TakeReference(0));
  EXPECT_FALSE(table.TakeReference(0x12345));
  EXPECT_EQ(table.ScriptReferences(ha), 2u);
  EXPECT_TRUE(table.GiveBackReference(ha));
  EXPECT_EQ(table.ScriptReferences(ha), 1u);
  table.Unregister(&a);
  EXPECT_FALSE(table.GiveBackReference(ha));  // stale
  const u32 hb = table.Register(&b);  // the same slot, a later generation
  // The two references taken for the first object must not pass to its successor in the slot.
  EXPECT_EQ(table.ScriptReferences(hb), 0u);
  EXPECT_FALSE(table.GiveBackReference(hb));
}

}  // namespace
