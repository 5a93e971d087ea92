// A golden trace of six trains over 2,000 ticks: shuttles, a run off the map and back, a run
// into a crate and a derailing, hashed tick by tick. The hash is the same in every build type;
// afterwards removing every wagon leaves each held by the test alone.
#include <gtest/gtest.h>

#include "objects/cell_occupancy.h"
#include "support/map_hash.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;


class TrainTraceTest : public TrainTest {};

TEST_F(TrainTraceTest, TwoThousandTicksOfSixTrainsHashAlike) {
  LoadTrainRecords();
  for (i32 row : {8, 14, 20, 26, 32, 38}) LayRails(0, row, 63, row, 64);
  // 8: a shuttle with a locomotive at each end; 14: leaves and comes back for ever;
  // 20: leaves once; 26: runs into a crate; 32: derails a car; 38: a lone shuttle.
  PlaceWagon("Loco", 10, 8, 192);
  PlaceWagon("Car", 11, 8, 64);
  CPassiveTrain* shuttle = PlaceWagon("Loco", 12, 8, 64);
  PlaceWagon("Car", 20, 14, 64);
  CPassiveTrain* looping = PlaceWagon("Loco", 21, 14, 64);
  PlaceWagon("Car", 30, 20, 64);
  CPassiveTrain* once = PlaceWagon("SlowLoco", 31, 20, 64);
  PlaceWagon("Car", 5, 26, 64);
  CPassiveTrain* crasher = PlaceWagon("Loco", 6, 26, 64);
  TCrate* crate = PlaceHeldCrate(30, 26);
  SetOccupancyKind(30, 26, 0, kOccupancyBuilding);
  PlaceWagon("Car", 5, 32, 64);
  CPassiveTrain* derailed = PlaceWagon("Car", 6, 32, 64);
  CPassiveTrain* derailer = PlaceWagon("Loco", 7, 32, 64);
  cellMaps.cellFlags[CellIndex(6, 32)] &= u8(~0x08);
  CPassiveTrain* lone = PlaceWagon("Loco", 40, 38, 64);
  ASSERT_EQ(shuttle->Start(40, 8, kRouteShuttle, 30), 1);
  ASSERT_EQ(looping->Start(-1, -1, kRouteLeaveAlways, 60), 1);
  ASSERT_EQ(once->Start(-1, -1, kRouteLeaveOnce, 40), 1);
  ASSERT_EQ(crasher->Start(-1, -1, kRouteToTarget, 0), 1);
  ASSERT_EQ(derailer->Start(-1, -1, kRouteToTarget, 0), 1);
  ASSERT_EQ(lone->Start(55, 38, kRouteShuttle, 10), 1);
  u64 hash = HashBytes(nullptr, 0);
  i32 departures = 0, returns = 0;
  for (i32 tick = 0; tick < 2000; ++tick) {
    const bool wasOn = looping->IsInBlockGrid();
    TickAll();
    departures += wasOn && !looping->IsInBlockGrid();
    returns += !wasOn && looping->IsInBlockGrid();
    for (CMapObject* object : held) {
      CTrainController* c = TrainControllerOf(object);
      if (!c) continue;
      const i32 words[] = {object->position.x, object->position.y, object->position.z,
                           object->angles.values[1], c->state, c->speed, c->timer,
                           c->routeMode, c->endCellX, c->endCellY, object->IsActive()};
      hash = HashBytes(words, sizeof words, hash);
    }
    const i32 waiting = level.trains.GetSize();
    hash = HashBytes(&waiting, sizeof waiting, hash);
  }
  hash = HashBytes(nullptr, 0, hash ^ HashObjectMarks({0, 0, 64, 64}));
  EXPECT_EQ(hash, 9468814758001457075ull) << hash;
  EXPECT_GE(departures, 2);
  EXPECT_GE(returns, 2);
  EXPECT_FALSE(crate->IsActive());
  EXPECT_FALSE(derailed->IsActive());
  EXPECT_EQ(once->controller.routeMode, kRouteNone);
  for (CMapObject* object : held) {
    if (IsTrainWagon(object) && object->IsActive()) object->Remove(0, nullptr);
  }
  level.trains.RemoveAll();
  for (CMapObject* object : held) {
    if (!IsTrainWagon(object)) continue;
    EXPECT_EQ(object->GetRefCount(), 1) << RecordNameOf(*object);
  }
}

}  // namespace
