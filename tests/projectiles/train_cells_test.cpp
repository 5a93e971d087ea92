// One track cell marked and freed: the object kind, the floor and the elevation nibble, and
// the cells a wagon leaves alone under a pass-through piece, in a tunnel and off the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "objects/mini_map_marks.h"
#include "support/scoped_service.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

// Adds four records to the train fixture's own and lays one row of rails along y = 20. The records
// differ from plain rails and engines only in their flags, so each test below turns on a single
// flag word.
class TrainCellsTest : public TrainTest {
 protected:
  TrainCellsTest() {
    ParRecord arch = RailRecord();
    // Replaces the rail flags instead of adding to them, unlike the bridge record below, which
    // keeps them and adds one bit.
    arch.name = "Arch";
    arch.fields[kValuePassiveFlags] = Num(kPassiveRailroadLine);
    ParRecord bridge = RailRecord();
    bridge.name = "Bridge";
    bridge.fields[kValuePassiveFlags] = Num(kRailFlags | 0x1);
    ParRecord unmarked = WagonRecord("UnmarkedEngine", kClassTrain, true, 30);
    unmarked.fields[kValueTrainFlags] = Num(kTrainLocomotive | 0x400);
    ParRecord marked = WagonRecord("MarkedEngine", kClassTrain, true, 30);
    marked.fields[kValueTrainFlags] = Num(kTrainLocomotive | 0x800);
    // The records must be loaded before the rails are laid, since each rail is made from the
    // record named Rail.
    LoadTrainRecords({arch, bridge, unmarked, marked});
    LayRails(2, 20, 50, 20, 64);
  }
};

TEST_F(TrainCellsTest, MarkingRaisesTheFloorAndFreeingRestoresIt) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  CTrainController& c = loco->controller;
  // The floor becomes the ground of 1000 plus the height, while the elevation nibble stays 0 up to
  // at least 384. A height of 640 gives a floor of 1640 and nibble 4.
  struct Case { i32 height; u32 nibble; } cases[] = {{0, 0}, {384, 0}, {448, 1}, {640, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    c.MarkTrackCell(true, 30, 20, 0, k.height);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyTrain);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kTrainGround + k.height);
    EXPECT_EQ(GetElevationStep(30, 20), k.nibble);
    // Freed with the same height it was marked with. Kind, floor and nibble must all be back
    // before the next case, which reuses the cell.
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
  // Set between the two marks: cell 30 was marked above ground and must still be freed from inside
  // the tunnel, while cell 31 is refused. Otherwise a train entering a tunnel would leave its old
  // cells occupied.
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
  // Taken after the arch is placed, so these are the arch's own marks. The assertion makes sure
  // the cell is not free to begin with, or the checks in the loop would prove little.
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
  // The loco's own cell must still be marked after the three calls with x or y outside the map.
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  loco->controller.MarkTrackCell(true, -1, 20, 0, 100);
  loco->controller.MarkTrackCell(true, 256, 20, 0, 100);
  loco->controller.MarkTrackCell(true, 20, 300, 0, 100);
  EXPECT_EQ(GetOccupancyKind(10, 20, 0), kOccupancyTrain);
}

// Stands in for the passive queries: an object is a bridge if it is a passive with one of the
// bridge bits. Anything else gives a null from AsPassive and so false.
class TDeckQueries : public IPassiveQueries {
 public:
  bool IsBridgePassive(CGeneric& object) override {
    CPassive* passive = AsPassive(&object);
    return passive && (passive->GetPassiveFlags() & kPassiveBridgeBits) != 0;
  }
};

TEST_F(TrainCellsTest, OnABridgeTheFloorIsTheDeckPlusTheWagonsHeight) {
  TDeckQueries decks;
  // Declared after decks and therefore destroyed before it, so the scoped entry never outlasts the
  // object it refers to.
  ScopedService<IPassiveQueries> bridges{passiveQueries, decks};
  CPassive* bridge = Make<CPassive>("Bridge");
  // The deck is at 1540. A wagon 100 above it makes the floor 1640 with nibble 4, the same pair as
  // a height of 640 over bare ground. Freeing must return the floor to the deck, not to the ground
  // of 1000.
  constexpr i32 kDeck = kTrainGround + 540;
  bridge->PlaceRailroad(30, 20, 0, kDeck, 64, 0, 0);
  held.push_back(bridge);
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  struct Case { i32 height; u32 nibble; } cases[] = {{0, 3}, {100, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    loco->controller.MarkTrackCell(true, 30, 20, 0, k.height);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyTrain);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kDeck + k.height);
    EXPECT_EQ(GetElevationStep(30, 20), k.nibble);
    loco->controller.MarkTrackCell(false, 30, 20, 0, k.height);
    EXPECT_EQ(GetOccupancyKind(30, 20, 0), kOccupancyFree);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(30, 20)], kDeck);
  }
}

// Every mark the mini-map is sent, shown to all.
class TTrainMiniMap : public IMiniMapMarks {
 public:
  u16 LocalViewerMask() override { return 0xFFFF; }
  u16 PlayerFilterMask() override { return 0xFFFF; }
  bool ShowsCell(i32, i32) override { return true; }
  // Keeps only the event, the x and the on flag. The trains here run along x, so that is enough to
  // tell which cell was painted or cleared.
  void UpdateObject(i32 event, u16, i32, i32 x, i32, i32, i32 on) override {
    events.push_back({event, x, on});
  }
  std::vector<std::vector<i32>> events;
};

TEST_F(TrainCellsTest, AWagonWhoseRecordAsksNoMarkIsNeverPainted) {
  struct Case { const char* record; bool painted; } cases[] = {
      {"MarkedEngine", true}, {"UnmarkedEngine", false}};
  i32 y = 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.record);
    TTrainMiniMap view;
    // Installed before the engine is placed, so that the mark sent on placement is recorded too
    // and is the first in the list.
    ScopedService<IMiniMapMarks> shown{miniMapMarks, view};
    CTrain* engine = Make<CTrain>(k.record);
    engine->visibleMask = 0xFFFF;
    engine->PlaceAtCell(10, y, 0, 64, 1);
    held.push_back(engine);
    engine->crewFlags |= kCrewCanDrive;
    ASSERT_EQ(engine->Start(20, y, 1, 0), 1);
    // The limit of 300 ticks keeps a stuck engine from hanging the test; the position check after
    // the loop then reports it.
    for (i32 t = 0; t < 300 && engine->IsMoving(); ++t) TickAll();
    EXPECT_EQ(engine->position.CellX(), 20);
    // A direct request to be shown. The unmarked engine must ignore this as well as the marks that
    // come with placing, moving and removing.
    engine->controller.ShowOnMiniMap(true);
    engine->Remove(0, nullptr);
    if (k.painted) {
      ASSERT_FALSE(view.events.empty());
      // The first mark paints cell 10, where the engine was placed. The same cell with 0 must
      // follow at some point, as the engine leaves it.
      EXPECT_EQ(view.events.front(), (std::vector<i32>{64, 10, 1}));
      EXPECT_NE(std::find(view.events.begin(), view.events.end(), std::vector<i32>{64, 10, 0}),
                view.events.end());
    } else {
      EXPECT_TRUE(view.events.empty()) << view.events.size();
    }
    // The fixture laid row 20 only, so the next engine's row has to be laid before y moves on to
    // it.
    LayRails(2, y + 4, 50, y + 4, 64);
    y += 4;
  }
}

}  // namespace

namespace {

// The cells a running train holds: its footprints, the cell ahead of the front wagon from the
// centre of its cell on, and the cell behind the rear wagon until it passes the centre.
TEST_F(TrainCellsTest, EndWagonsHoldTheCellAheadAndBehindOverHalfOfEachCell) {
  PlaceWagon("Car", 8, 20, 64);
  PlaceWagon("Car", 9, 20, 64);
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  // The train faces east, towards rising x, so each wagon's link to the north-west leads to the
  // one behind it.
  CMapObject* middle = C(loco).linkNW.Get();
  CMapObject* rear = C(middle).linkNW.Get();
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  for (i32 t = 0; t < 40; ++t) {
    SCOPED_TRACE(t);
    // Written again before each tick, so the train keeps a steady speed of 24 whatever the
    // controller does to it.
    C(loco).speed = 24;
    C(loco).timer = 100;
    TickAll();
    const i32 frontX = loco->position.CellX(), rearX = rear->position.CellX();
    const i32 frontFraction = loco->position.x & 255, rearFraction = rear->position.x & 255;
    // With the front at x = 10 * 256 + 140 cell 11 is held ahead, and with the rear at 8 * 256 +
    // 140 nothing is held behind: cells 8 to 11. At a fraction of 100 in both it is 7 to 10.
    // Exactly at 128 neither end holds an extra cell.
    const i32 ahead = frontFraction > 128 ? frontX + 1 : -1;
    const i32 behind = rearFraction < 128 ? rearX - 1 : -1;
    EXPECT_EQ(C(loco).endCellX, ahead);
    EXPECT_EQ(C(rear).endCellX, behind);
    EXPECT_EQ(C(middle).endCellX, -1);
    const i32 first = behind != -1 ? behind : rearX, last = ahead != -1 ? ahead : frontX;
    // Looks two cells past either end, so a cell the train has left but not freed shows up as well
    // as one it failed to take.
    for (i32 x = first - 2; x <= last + 2; ++x) {
      const bool inTrain = x >= first && x <= last;
      EXPECT_EQ(GetOccupancyKind(x, 20, 0), inTrain ? kOccupancyTrain : kOccupancyFree) << x;
    }
  }
}

}  // namespace
