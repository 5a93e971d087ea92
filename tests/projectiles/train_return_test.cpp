// Trains that leave at one edge: a train that comes back once stops inside the level and
// stays, and one whose entry is blocked is dropped and never comes back.
#include <gtest/gtest.h>

#include "objects/cell_occupancy.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

// Rails across the whole level along row 20; a train of three facing east near the east edge.
class TrainReturnTest : public TrainTest {
 protected:
  TrainReturnTest() {
    LoadTrainRecords();
    LayRails(0, 20, 63, 20, 64);
    PlaceWagon("Car", 54, 20, 64);
    PlaceWagon("Car", 55, 20, 64);
    loco = PlaceWagon("Loco", 56, 20, 64);
  }
  // Ticks until every wagon left the map; false when that never happened.
  bool RunOff() {
    for (i32 t = 0; t < 400; ++t) {
      TickAll();
      bool away = true;
      for (CMapObject* w : held)
        if (IsTrainWagon(w) && w->IsInBlockGrid()) away = false;
      if (away) return true;
    }
    return false;
  }
  // Runs the train off for good after block changed the entry while it waited.
  template <class F>
  void ExpectDroppedAfter(F&& block) {
    ASSERT_EQ(loco->Start(-1, -1, kRouteLeaveAlways, 10), 1);
    ASSERT_TRUE(RunOff());
    ASSERT_EQ(level.trains.GetSize(), 1);
    block();
    TickAll(30);
    EXPECT_EQ(level.trains.GetSize(), 0);
    TickAll(200);
    EXPECT_FALSE(loco->IsInBlockGrid());
    EXPECT_EQ(C(loco).state, kTrainOffMap);
  }
  CPassiveTrain* loco = nullptr;
};

TEST_F(TrainReturnTest, ComingBackOnceStopsInsideAndStays) {
  ASSERT_EQ(loco->Start(-1, -1, kRouteLeaveOnce, 10), 1);
  ASSERT_TRUE(RunOff());
  ASSERT_EQ(level.trains.GetSize(), 1);
  for (i32 t = 0; t < 20 && !loco->IsInBlockGrid(); ++t) TickAll();
  ASSERT_TRUE(loco->IsInBlockGrid());
  EXPECT_LE(loco->position.CellX(), 2);
  EXPECT_EQ(C(loco).routeMode, kRouteToTarget);
  for (i32 t = 0; t < 400 && (loco->IsMoving() || level.trains.GetSize() > 0); ++t) TickAll();
  EXPECT_EQ(loco->IsMoving(), 0);
  EXPECT_EQ(level.trains.GetSize(), 0);
  const i32 stopX = loco->position.x;
  EXPECT_GT(stopX >> 8, 2);
  EXPECT_LT(stopX >> 8, 10);
  EXPECT_EQ(stopX & 255, 128);
  // Every wagon came in behind it.
  CMapObject* car = C(loco).linkNW.Get();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(C(car).linkNW.Get(), nullptr);
  EXPECT_TRUE(car->IsInBlockGrid());
  EXPECT_TRUE(C(car).linkNW->IsInBlockGrid());
  EXPECT_EQ(car->position.x, stopX - 256);
  // Once back, it stays.
  TickAll(300);
  EXPECT_EQ(loco->position.x, stopX);
  EXPECT_TRUE(loco->IsInBlockGrid());
  EXPECT_EQ(C(loco).routeMode, kRouteNone);
}

// The wait counts from, and including, the tick in which the last wagon left.
TEST_F(TrainReturnTest, TheEngineComesBackAtFullSpeedInTheHundredthTickAfterTheLastWagonLeft) {
  ASSERT_EQ(loco->Start(-1, -1, kRouteLeaveAlways, 100), 1);
  ASSERT_TRUE(RunOff());
  i32 tick = 1;
  for (; tick < 200 && !loco->IsInBlockGrid(); ++tick) TickAll();
  EXPECT_EQ(tick, 100);
  EXPECT_EQ(C(loco).state, kTrainRunning);
  EXPECT_EQ(C(loco).speed, 30);
  EXPECT_EQ(loco->position.CellX(), 0);
}

TEST_F(TrainReturnTest, AnOccupiedEntryDropsTheTrain) {
  ExpectDroppedAfter([&] { PlaceWagon("Car", 1, 20, 64); });
}

TEST_F(TrainReturnTest, NoRailsNearTheEntryEdgeDropTheTrain) {
  ExpectDroppedAfter([] {
    for (i32 x = 0; x < 8; ++x) cellMaps.cellFlags[CellIndex(x, 20)] &= u8(~0x08);
  });
}

}  // namespace
