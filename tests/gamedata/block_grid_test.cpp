// Block-grid membership: insertion, removal with the neighbourhood search, dead entries,
// list lifetime and the unit cache stamp.
#include "gamedata/block_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/cell_map_services.h"
#include "gamedata/level_services.h"
#include "support/scoped_service.h"

namespace {

using testing_support::ScopedService;

// Carries its own block in bx and by, which CTestObjectBlocks reports to the grid. A new object
// has one reference, owned by the test, so each test ends with Release.
class CTestObject : public CObjectBase {
 public:
  explicit CTestObject(u32 id = 0x100) : classId(id) { Initialize(); }
  u32 GetClassId() const override { return classId; }
  u32 classId;
  i32 bx = -1, by = -1;
  i32 stampCleared = 0;
};

// The walk also drops dead entries as it goes, so calling this can change the list it reads.
std::vector<CObjectBase*> Entries(i32 bx, i32 by) {
  std::vector<CObjectBase*> out;
  WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* o) { out.push_back(o); });
  return out;
}

class CTestObjectBlocks : public ILevelObjects {
 public:
  // Succeeds for every object, even with a block off the grid, so the range check is left to the
  // grid code. The cast holds because these tests insert CTestObject only.
  bool ObjectBlock(CObjectBase* o, i32& bx, i32& by) override {
    auto* t = static_cast<CTestObject*>(o);
    bx = t->bx;
    by = t->by;
    return true;
  }
};

class CCountedStampClears : public IUnitSearchCaches {
 public:
  void ClearUnitCacheStamp(CObjectBase&) override { ++cleared; }
  i32 cleared = 0;
};

class BlockGridTest : public ::testing::Test {
 protected:
  // The grid is global, so lists left by one test would show up in the next.
  void SetUp() override { ClearBlockGrid(); }
  void TearDown() override { ClearBlockGrid(); }
  CTestObjectBlocks blocks;
  // Declared after blocks, so it is destroyed first and the service never outlives the object
  // behind it.
  ScopedService<ILevelObjects> blocksService{levelObjects, blocks};
  CLevelMaps level;
};

TEST_F(BlockGridTest, InsertHoldsAReferenceAndRemoveDeletesTheEmptyList) {
  auto* a = new CTestObject();
  EXPECT_EQ(level.InsertIntoBlockGrid(a, 3, 4), 1);
  // One reference from creation and one held by the grid.
  EXPECT_EQ(a->GetRefCount(), 2u);
  EXPECT_EQ(Entries(3, 4), std::vector<CObjectBase*>{a});
  EXPECT_EQ(level.RemoveFromBlockGrid(a, 3, 4), 1);
  EXPECT_EQ(blockGrid[BlockIndex(3, 4)], nullptr);
  EXPECT_EQ(a->GetRefCount(), 1u);
  EXPECT_EQ(level.RemoveFromBlockGrid(a, 3, 4), 0);
  EXPECT_EQ(level.InsertIntoBlockGrid(a, 3, 4), 1);
  EXPECT_NE(blockGrid[BlockIndex(3, 4)], nullptr);
  level.RemoveFromBlockGrid(a, 3, 4);
  a->Release();
}

TEST_F(BlockGridTest, OwnBlockComesFromThePosition) {
  auto* a = new CTestObject();
  a->bx = 10;
  a->by = 11;
  // One negative coordinate is enough to take both from the object: the 5 is ignored and the entry
  // lands in block 10, 11.
  level.InsertIntoBlockGrid(a, -1, 5);
  EXPECT_EQ(Entries(10, 11).size(), 1u);
  // Blocks run from 0 to 63, so 64 is the first one past the edge and the insertion is refused.
  a->bx = 64;
  EXPECT_EQ(level.InsertIntoBlockGrid(a, -1, -1), 0);
  // Removal with -1 asks for the object's block too, so the valid position must be back first.
  a->bx = 10;
  EXPECT_EQ(level.RemoveFromBlockGrid(a, -1, -1), 1);
  a->Release();
}

// The reach is two blocks on each axis: asking at 12 finds an entry at 10, asking at 13 does not.
// The corner cases make the searched square run over the grid's edge.
TEST_F(BlockGridTest, RemovalSearchesTwoBlocksAround) {
  struct Case {
    i32 insertX, insertY, askX, askY, found;
  } cases[] = {{10, 10, 12, 12, 1}, {10, 10, 8, 8, 1}, {10, 10, 13, 10, 0},
               {0, 0, 1, 2, 1},     {63, 63, 61, 62, 1}, {0, 0, 0, 3, 0}};
  for (const Case& c : cases) {
    auto* a = new CTestObject();
    level.InsertIntoBlockGrid(a, c.insertX, c.insertY);
    EXPECT_EQ(level.RemoveFromBlockGrid(a, c.askX, c.askY), c.found) << c.askX << "," << c.askY;
    EXPECT_EQ(blockGrid[BlockIndex(c.insertX, c.insertY)] == nullptr, c.found == 1);
    // Takes out the entry the search missed; after a hit it finds nothing.
    level.RemoveFromBlockGrid(a, c.insertX, c.insertY);
    a->Release();
  }
}

TEST_F(BlockGridTest, WalkersDropDeadEntries) {
  auto* a = new CTestObject();
  auto* b = new CTestObject();
  auto* c = new CTestObject();
  for (auto* o : {a, b, c}) level.InsertIntoBlockGrid(o, 2, 2);
  b->Uninitialize();
  c->Uninitialize();
  EXPECT_EQ(Entries(2, 2), std::vector<CObjectBase*>{a});
  EXPECT_EQ(blockGrid[BlockIndex(2, 2)]->GetSize(), 1);
  // Dropping the dead entry gave back the list's reference, which leaves the test's own.
  EXPECT_EQ(b->GetRefCount(), 1u);
  EXPECT_EQ(level.RemoveFromBlockGrid(a, 2, 2), 1);
  for (auto* o : {a, b, c}) o->Release();
}

// The stamp moves in steps of two and restarts at 1 after 0xFFFE. Only that wrap clears stamps,
// and just one of the two listed objects is cleared.
TEST_F(BlockGridTest, StampWrapClearsLiveUnitsWithoutContainer) {
  CCountedStampClears clears;
  ScopedService<IUnitSearchCaches> clearsService(unitSearchCaches, clears);
  const i32& cleared = clears.cleared;
  auto* unit = new CTestObject(0x10500101);
  auto* other = new CTestObject(0x4020201);
  level.InsertIntoBlockGrid(unit, 7, 7);
  level.InsertIntoBlockGrid(other, 7, 8);
  unitCacheStamp = 0xFFFA;
  AdvanceUnitCacheStamp();
  EXPECT_EQ(unitCacheStamp, 0xFFFC);
  AdvanceUnitCacheStamp();
  EXPECT_EQ(unitCacheStamp, 0xFFFE);
  EXPECT_EQ(cleared, 0);
  AdvanceUnitCacheStamp();
  EXPECT_EQ(unitCacheStamp, 1);
  EXPECT_EQ(cleared, 1);
  level.RemoveFromBlockGrid(unit, 7, 7);
  level.RemoveFromBlockGrid(other, 7, 8);
  unit->Release();
  other->Release();
  // The stamp is global, so it is put back for later tests.
  unitCacheStamp = 0;
}

}  // namespace
