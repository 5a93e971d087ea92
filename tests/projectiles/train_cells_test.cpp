// One track cell marked and freed: the object kind, the floor and the elevation nibble, and
// the cells a wagon leaves alone under a pass-through piece, in a tunnel and off the map.
#include <gtest/gtest.h>

#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

class TrainCellsTest : public TrainTest {
 protected:
  TrainCellsTest() {
    ParRecord arch = RailRecord();
    arch.name = "Arch";
    arch.fields[kValuePassiveFlags] = Num(kPassiveRailroadLine);
    LoadTrainRecords({arch});
    LayRails(2, 20, 50, 20, 64);
  }
};

TEST_F(TrainCellsTest, MarkingRaisesTheFloorAndFreeingRestoresIt) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  CTrainController& c = loco->controller;
  struct Case { i32 height; u32 nibble; } cases[] = {{0, 0}, {384, 0}, {448, 1}, {640, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    c.MarkTrackCell(true, 30, 20, 0, k.height);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyTrain);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kTrainGround + k.height);
    EXPECT_EQ(GetElevationStep(30, 20), k.nibble);
    c.MarkTrackCell(false, 30, 20, 0, k.height);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyFree);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kTrainGround);
    EXPECT_EQ(GetElevationStep(30, 20), 0u);
  }
}

TEST_F(TrainCellsTest, InATunnelNothingIsOccupiedButOldMarksAreFreed) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  CTrainController& c = loco->controller;
  c.MarkTrackCell(true, 30, 20, 0, 100);
  c.inTunnel = 1;
  c.MarkTrackCell(true, 31, 20, 0, 100);
  EXPECT_EQ(GetOccupancyKind(31, 20, 0), kOccupancyFree);
  c.MarkTrackCell(false, 30, 20, 0, 100);
  EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyFree);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kTrainGround);
}

TEST_F(TrainCellsTest, APassThroughPieceKeepsItsCellBothWays) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  CPassive* arch = Make<CPassive>("Arch");
  arch->PlaceAtCell(30, 20, 0, 64, 1);
  held.push_back(arch);
  const u32 kind = GetOccupancyKind(30, 20, 0);
  const u16 floor = cellMaps.floor[0][CellIndex(30, 20)];
  ASSERT_NE(kind, kOccupancyFree);
  for (bool mark : {true, false}) {
    loco->controller.MarkTrackCell(mark, 30, 20, 0, 200);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kind);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], floor);
  }
}

TEST_F(TrainCellsTest, CellsOffTheMapAreSkipped) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  loco->controller.MarkTrackCell(true, -1, 20, 0, 100);
  loco->controller.MarkTrackCell(true, 256, 20, 0, 100);
  loco->controller.MarkTrackCell(true, 20, 300, 0, 100);
  EXPECT_EQ(GetOccupancyKind(10, 20, 0), kOccupancyTrain);
}

}  // namespace
