// What a running train hits: a parked object on a block's corner cell is hit once and costs a
// third of the speed (none at speed 2), trains meeting head-on hit each other, a derailed
// wagon is passed by, and a train in a tunnel hits nothing above it.
#include <gtest/gtest.h>

#include "objects/cell_occupancy.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

constexpr u32 kHeavyHitPoints = 2000;

class TrainCollisionTest : public TrainTest {
 protected:
  TrainCollisionTest() {
    LoadTrainRecords({WagonRecordWith("HeavyLoco", kClassPassiveTrain, true, 30, 17, kHeavyHitPoints)});
  }
  // Runs the train at a fixed speed until something took damage or the ticks are spent.
  void RunAtSpeed(CPassiveTrain* loco, i32 speed, i32 ticks, const std::vector<CMapObject*>& watched) {
    auto untouched = [&] {
      if (loco->GetHitPoints() != loco->GetMaxHitPoints()) return false;
      for (CMapObject* o : watched)
        if (!o->IsActive() || o->GetHitPoints() != o->GetMaxHitPoints()) return false;
      return true;
    };
    for (i32 t = 0; t < ticks && untouched(); ++t) {
      C(loco).speed = speed;
      C(loco).timer = 100;
      TickAll();
    }
  }
};

TEST_F(TrainCollisionTest, AParkedObjectOnABlockCornerIsHitOnceAndCostsAThirdOfTheSpeed) {
  struct Case {
    i32 speed;
    i32 after;
  } cases[] = {{30, 20}, {2, 2}};
  i32 row = 8;  // rows 8 and 12 start a block: with x 12 the crate's cell is a block corner
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speed);
    LayRails(2, row, 30, row, 64);
    CPassiveTrain* loco = PlaceWagon("Loco", 10, row, 64);
    TCrate* crate = PlaceHeldCrate(12, row);
    SetOccupancyKind(12, row, 0, kOccupancyBuilding);
    ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
    RunAtSpeed(loco, k.speed, 400, {crate});
    EXPECT_LE(crate->GetHitPoints(), 0) << "the crate takes the wagon's maximum hit points";
    EXPECT_EQ(loco->GetHitPoints(), loco->GetMaxHitPoints() - 50) << "the crate's maximum, once";
    EXPECT_EQ(C(loco).speed, k.after);
    row += 4;
  }
}

TEST_F(TrainCollisionTest, TrainsMeetingHeadOnHitEachOther) {
  LayRails(2, 20, 50, 20, 64);
  CPassiveTrain* heavy = PlaceWagon("HeavyLoco", 10, 20, 64);
  CPassiveTrain* light = PlaceWagon("Loco", 16, 20, 192);
  ASSERT_EQ(heavy->Start(-1, -1, 1, 0), 1);
  ASSERT_EQ(light->Start(-1, -1, 1, 0), 1);
  for (i32 t = 0; t < 200 && light->IsActive(); ++t) TickAll();
  EXPECT_FALSE(light->IsActive()) << "it took the heavy one's maximum";
  EXPECT_EQ(heavy->GetHitPoints(), i32(kHeavyHitPoints) - light->GetMaxHitPoints());
}

TEST_F(TrainCollisionTest, ADerailedWagonAndAnythingAboveATunnelAreNotHit) {
  // Row 20 on the ground with a derailed car on it; row 24 deep below the ground under a crate.
  LayRails(2, 20, 50, 20, 64);
  LayRails(2, 24, 50, 24, 64, kTrainGround - 300);
  CPassiveTrain* derailed = PlaceWagon("Car", 14, 20, 64);
  C(derailed).state = kTrainDerailed;
  CPassiveTrain* onGround = PlaceWagon("Loco", 10, 20, 64);
  CPassiveTrain* below = PlaceWagon("Loco", 10, 24, 64);
  TCrate* crate = PlaceHeldCrate(14, 24);
  SetOccupancyKind(14, 24, 0, kOccupancyBuilding);
  for (CPassiveTrain* loco : {onGround, below}) {
    ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
    for (i32 t = 0; t < 200 && loco->position.CellX() < 20; ++t) {
      ++FakeTick();
      C(loco).speed = 30;
      C(loco).timer = 100;
      loco->Tick(0);
    }
    EXPECT_GE(loco->position.CellX(), 20);
    EXPECT_EQ(loco->GetHitPoints(), loco->GetMaxHitPoints());
    EXPECT_EQ(C(loco).speed, 30);
  }
  EXPECT_EQ(C(below).inTunnel, 1u);
  EXPECT_EQ(derailed->GetHitPoints(), derailed->GetMaxHitPoints());
  EXPECT_EQ(crate->GetHitPoints(), crate->GetMaxHitPoints());
}

}  // namespace
