// Placing and removing production-point objects through the block grid.
#include "gamedata/production_points.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"

namespace {

class CPointObject : public CObjectBase {
 public:
  CPointObject(u32 id, i32 cx, i32 cy, i32 cl) : classId(id), x(cx), y(cy), layer(cl) { Initialize(); }
  u32 GetClassId() const override { return classId; }
  u32 classId;
  i32 x, y, layer;
};

CLevelMaps* placingLevel = nullptr;
std::vector<CPointObject*> created;
i32 record = 77;

class ProductionPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBlockGrid();
    placingLevel = &level;
    created.clear();
    record = 77;
    productionPointServices.productionPointRecord = [] { return record; };
    productionPointServices.createAtCell = [](i32 r, i32 x, i32 y, i32 layer) -> CObjectBase* {
      EXPECT_EQ(r, 77);
      auto* o = new CPointObject(kClassProductionPoint | 0x10000000, x, y, layer);
      placingLevel->InsertIntoBlockGrid(o, x / 4, y / 4);
      created.push_back(o);
      o->AddRef();  // the test's own hold
      return o;
    };
    productionPointServices.standsOn = [](CObjectBase* top, i32 x, i32 y, i32 layer, i32) {
      auto* o = static_cast<CPointObject*>(top);
      return o->x == x && o->y == y && o->layer == layer;
    };
    productionPointServices.removeObject = [](CObjectBase* o) {
      auto* p = static_cast<CPointObject*>(o);
      placingLevel->RemoveFromBlockGrid(o, p->x / 4, p->y / 4);
      o->Uninitialize();
    };
  }
  void TearDown() override {
    productionPointServices = CProductionPointServices();
    ClearBlockGrid();
    for (auto* o : created) o->Release();
  }
  CLevelMaps level;
};

TEST_F(ProductionPointsTest, PlacingWithoutPointsStillSetsTheFlag) {
  level.productionPointsPlaced = 0;
  level.SetProductionPointsPlaced(1);
  EXPECT_EQ(level.productionPointsPlaced, 1);
  EXPECT_TRUE(created.empty());
}

TEST_F(ProductionPointsTest, NoRaceRecordPlacesNothing) {
  record = -1;
  level.SetProductionPoint(1, 10, 10, 0);
  level.productionPointsPlaced = 0;
  level.SetProductionPointsPlaced(1);
  EXPECT_EQ(level.productionPointsPlaced, 0);
  EXPECT_TRUE(created.empty());
}

TEST_F(ProductionPointsTest, PlaceFindAndRemove) {
  level.rect = {16, 16, 80, 80};
  level.SetProductionPoint(1, 20, 20, 0);
  level.SetProductionPoint(2, 21, 21, 1);
  level.SetProductionPoint(3, 40, 40, 0);
  level.productionPointsPlaced = 0;
  level.SetProductionPointsPlaced(1);
  ASSERT_EQ(created.size(), 3u);
  CObjectRef<> found;
  EXPECT_EQ(FindProductionPointObject(21, 21, 1, found, 0), 1);
  EXPECT_EQ(static_cast<CPointObject*>(found.Get())->x, 21);
  EXPECT_EQ(FindProductionPointObject(21, 21, 0, found, 0), 0);
  EXPECT_EQ(FindProductionPointObject(300, 21, 0, found, 0), 0);
  found.Release();

  // One object already destroyed: the others are removed all the same.
  CPointObject* gone = nullptr;
  for (auto* o : created)
    if (o->x == 40) gone = o;
  gone->Uninitialize();
  level.SetProductionPointsPlaced(0);
  EXPECT_EQ(level.productionPointsPlaced, 0);
  for (auto* o : created) EXPECT_FALSE(o->IsInitialized());
  for (i32 b = 0; b < kBlockCount; ++b) {
    i32 live = 0;
    WalkBlockList(b, [&](CObjectBase*) { ++live; });
    EXPECT_EQ(live, 0) << b;
  }
}

}  // namespace
