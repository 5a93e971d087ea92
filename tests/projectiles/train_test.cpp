// Trains on rails: coupling and the level line, starting, running and braking onto a cell
// centre, the shuttle, the scan ahead, derailing, collisions, leaving and re-entering the map,
// and the player's wagon under orders.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/strings.h"
#include "objects/cell_occupancy.h"
#include "objects/command_entries.h"
#include "objects/order.h"
#include "objects/unit_commands.h"
#include "players/player.h"
#include "players/register_walks.h"
#include "gamedata/session_state.h"
#include "support/map_hash.h"
#include "support/scoped_service.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

// An east-running line along row 20 from x 2 to x 50.
class TrainLineTest : public TrainTest {
 protected:
  TrainLineTest() {
    LoadTrainRecords();
    LayRails(2, 20, 50, 20, 64);
  }
  // A locomotive facing east at x with two cars behind it (west).
  CPassiveTrain* ThreeWagons(i32 x, const char* loco = "Loco") {
    // Wagons couple to neighbours already on the rails, so the train is built from its rear and
    // the engine, placed last, closes it. For x = 10 the cars stand at 8 and 9.
    PlaceWagon("Car", x - 2, 20, 64);
    PlaceWagon("Car", x - 1, 20, 64);
    return PlaceWagon(loco, x, 20, 64);
  }
};

TEST_F(TrainLineTest, WagonsCoupleBothWaysAndWriteTheirLine) {
  CPassiveTrain* loco = ThreeWagons(10);
  // For a train lying east to west, linkNW is the neighbour to the west and linkSE the one to the
  // east, whichever way a wagon faces.
  CMapObject* middle = C(loco).linkNW.Get();
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(C(middle).linkSE.Get(), loco);
  ASSERT_NE(C(middle).linkNW.Get(), nullptr);
  EXPECT_EQ(C(C(middle).linkNW.Get()).linkSE.Get(), middle);
  // A wagon across the line at the next cell is a crossing, not a coupling.
  LayRails(11, 19, 11, 19, 0);
  CPassiveTrain* across = PlaceWagon("Car", 11, 19, 0);
  EXPECT_EQ(C(across).linkSE.Get(), nullptr);
  EXPECT_EQ(C(loco).linkSE.Get(), nullptr);

  loco->SetRouteParams(1, 0, 30, 20);
  CNarrowString line;
  ASSERT_EQ(loco->WriteObjectLine(0, 0, line), 1);
  EXPECT_STREQ(line.Text(), "train Loco 10, 20, 0, 64, 1, 0, 30, 20");
  // The two arguments are an origin taken off both the position and the target: 10, 20 becomes 8,
  // 15 and 30, 20 becomes 28, 15.
  ASSERT_EQ(loco->WriteObjectLine(2, 5, line), 1);
  EXPECT_STREQ(line.Text(), "train Loco 8, 15, 0, 64, 1, 0, 28, 15");
}

class TEditorSession : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeEditor; }
};

TEST_F(TrainLineTest, AfterLoadingOnlyTheHeadLocomotiveStartsAndOnlyOutsideTheEditor) {
  CPassiveTrain* loco = ThreeWagons(10);
  CMapObject* car = C(loco).linkNW.Get();
  // The car gets a route as well, so that the later check can show that loading clears it on a
  // wagon that cannot lead.
  static_cast<CPassiveTrain*>(car)->SetRouteParams(1, 0, 30, 20);
  loco->SetRouteParams(1, 0, 30, 20);
  {
    TEditorSession editor;
    ScopedService<ISessionState> inEditor{sessionState, editor};
    loco->OnLevelLoaded();
    EXPECT_EQ(C(loco).state, kTrainIdle);
    // In the editor the route is kept but not acted on, so the same engine can still start from it
    // once the session is gone.
    EXPECT_EQ(C(loco).routeMode, kRouteToTarget);
  }
  car->OnLevelLoaded();
  // A car does not start and also loses its route, so no stale target stays behind on a follower.
  EXPECT_EQ(C(car).routeMode, kRouteNone);
  EXPECT_EQ(C(car).targetX, -1);
  EXPECT_EQ(C(car).targetY, -1);
  loco->OnLevelLoaded();
  EXPECT_EQ(C(loco).state, kTrainRunning);
  EXPECT_EQ(C(car).state, kTrainFollowing);
}

TEST_F(TrainLineTest, AcceleratesOneUnitEverySecondTickUpToTheMaximum) {
  CPassiveTrain* loco = ThreeWagons(10);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  EXPECT_EQ(loco->Start(-1, -1, 1, 0), 0);  // already moving
  CMapObject* car = C(loco).linkNW.Get();
  EXPECT_EQ(C(car).state, kTrainFollowing);
  EXPECT_EQ(static_cast<CPassiveTrain*>(car)->Stop(), 0);
  TickAll();
  // The first tick already adds a unit and then every second one does: 1 after tick 1, 2 after
  // tick 3, and so 10 after tick 19.
  EXPECT_EQ(C(loco).speed, 1);
  TickAll(18);
  EXPECT_EQ(C(loco).speed, 10);
  EXPECT_EQ(C(car).speed, 10);
  i32 highest = 0;
  // At that rate 30 is reached at tick 59, and the loop runs to tick 79, so a speed passing the
  // maximum would show.
  for (i32 t = 0; t < 60 && loco->IsMoving(); ++t) {
    TickAll();
    highest = std::max(highest, C(loco).speed);
  }
  EXPECT_LE(highest, 30);
}

TEST_F(TrainLineTest, BrakesOntoTheCentreOfItsTarget) {
  CPassiveTrain* loco = ThreeWagons(10);
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  EXPECT_EQ(loco->IsMoving(), 1);
  for (i32 t = 0; t < 400 && loco->IsMoving(); ++t) TickAll();
  EXPECT_EQ(loco->IsMoving(), 0);
  EXPECT_EQ(loco->position.CellX(), 30);
  // A cell is 256 units wide, so the low eight bits are the place within the cell and 128 is its
  // centre.
  EXPECT_EQ(loco->position.x & 255, 128);
  EXPECT_EQ(C(C(loco).linkNW.Get()).state, kTrainIdle);
  // Arriving clears the route, so the engine does not set off again by itself.
  EXPECT_EQ(C(loco).routeMode, kRouteNone);
}

TEST_F(TrainLineTest, RefusesATargetBehindAndAStopWhenNotRunning) {
  CPassiveTrain* loco = ThreeWagons(10);
  // The engine faces east at 10 and the target lies west at 5. A refused start must leave the
  // state untouched.
  EXPECT_EQ(loco->Start(5, 20, 1, 0), 0);
  EXPECT_EQ(C(loco).state, kTrainIdle);
  EXPECT_EQ(loco->Stop(), 0);
  // A car cannot start, nor a locomotive with a car in front of it.
  EXPECT_EQ(static_cast<CPassiveTrain*>(C(loco).linkNW.Get())->Start(-1, -1, 1, 0), 0);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  TickAll(30);
  EXPECT_EQ(loco->Stop(), 1);
  EXPECT_EQ(C(loco).state, kTrainBraking);
  // Braking still counts as moving; the train is at rest when the state is idle again.
  EXPECT_EQ(loco->IsMoving(), 1);
  for (i32 t = 0; t < 200 && loco->IsMoving(); ++t) TickAll();
  // A train stopped without a target also rolls on to a cell centre instead of halting where Stop
  // was called.
  EXPECT_EQ(loco->position.x & 255, 128);
}

TEST_F(TrainLineTest, RunsToTheEndOfTheRailsAndStopsThere) {
  CPassiveTrain* loco = ThreeWagons(40);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  for (i32 t = 0; t < 400 && loco->IsMoving(); ++t) TickAll();
  EXPECT_EQ(loco->IsMoving(), 0);
  EXPECT_EQ(loco->position.CellX(), 50);
  EXPECT_EQ(loco->position.x & 255, 128);
}

TEST_F(TrainLineTest, SignalsComeAtLeastFiftyOneTicksApart) {
  CPassiveTrain* loco = ThreeWagons(10);
  // Every cell ahead is taken, so the scan finds an obstacle throughout and the waiting time alone
  // decides when a signal is given.
  for (i32 x = 11; x <= 50; ++x) SetOccupancyKind(x, 20, 0, kOccupancyBuilding);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  std::vector<u32> stamps;
  for (i32 t = 0; t < 160; ++t) {
    // Speed and timer are set again before each tick, so the train keeps creeping and does not
    // speed up over the 160 ticks.
    C(loco).speed = 1;
    C(loco).timer = 100;
    TickAll();
    if (loco->flagByte & kTrainSignalBit) {
      stamps.push_back(C(loco).lastSignalTick);
      // The test takes the bit back after each signal; left set, it would be counted again in
      // every following tick.
      loco->flagByte &= u8(~kTrainSignalBit);
    }
  }
  ASSERT_EQ(stamps.size(), 3u);
  for (size_t i = 1; i < stamps.size(); ++i) EXPECT_EQ(stamps[i] - stamps[i - 1], 51u);
}

TEST_F(TrainLineTest, ScansTheRailsAhead) {
  CPassiveTrain* loco = PlaceWagon("Loco", 49, 20, 64);
  const CTrackScan end = C(loco).ScanTrackAhead(3, 1);
  EXPECT_EQ(end.result, kScanRailsEnd);
  // From 49 the last rail is at 50, so one cell is clear before the rails end. The same scan from
  // 61 finds 62 and 63 clear before the level's edge.
  EXPECT_EQ(end.clear, 1);
  LayRails(51, 20, 63, 20, 64);
  CPassiveTrain* atEdge = PlaceWagon("Loco", 61, 20, 64);
  const CTrackScan edge = C(atEdge).ScanTrackAhead(3, 1);
  EXPECT_EQ(edge.result, kScanLevelEdge);
  EXPECT_EQ(edge.clear, 2);
  // The reach for speed 16, rounded up: 16 * 17 = 272, and (272 + 255) / 256 = 2 cells.
  const CTrackScan fast = C(loco).ScanTrackAhead((16 * 17 + 255) / 256, 1);
  EXPECT_EQ(fast.clear, 2);
}

// A running engine looks ceil(v (v + 1) / 256) cells ahead: at 16 it sees a taken cell two
// cells on, at 15 it does not.
TEST_F(TrainLineTest, TheRunningScanReachesAsFarAsTheBrakingDistance) {
  struct Case {
    i32 speed;
    bool signalled;
  } cases[] = {{1, false}, {15, false}, {16, true}};
  i32 row = 4;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speed);
    // Each case has a row of its own, four apart, so that wagons and taken cells of earlier cases
    // stay out of its way.
    LayRails(2, row, 30, row, 64);
    CPassiveTrain* loco = PlaceWagon("Loco", 10, row, 64);
    SetOccupancyKind(12, row, 0, kOccupancyBuilding);
    ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
    // The clock is put far enough ahead that the minimum time between signals cannot hold this one
    // back.
    FakeTick() = 1000;
    C(loco).speed = k.speed;
    // The timer is set along with the speed, because a single added unit would turn the 15 case
    // into the 16 case.
    C(loco).timer = 100;
    loco->Tick(0);
    EXPECT_EQ((loco->flagByte & kTrainSignalBit) != 0, k.signalled);
    row += 4;
  }
}

TEST_F(TrainLineTest, TwoLocomotivesShuttleOneStops) {
  // The first engine faces west and the last one east, so each end of the train can lead in its
  // own direction.
  PlaceWagon("Loco", 8, 20, 192);
  PlaceWagon("Car", 9, 20, 64);
  CPassiveTrain* front = PlaceWagon("Loco", 10, 20, 64);
  CPassiveTrain* rear = static_cast<CPassiveTrain*>(C(C(front).linkNW.Get()).linkNW.Get());
  ASSERT_NE(rear, nullptr);
  ASSERT_EQ(front->Start(20, 20, kRouteShuttle, 10), 1);
  // The return cell is where the other engine stands at the start, which is where the train's
  // western end has to come back to.
  EXPECT_EQ(C(front).returnX, 8);
  for (i32 t = 0; t < 300 && front->IsMoving(); ++t) TickAll();
  EXPECT_EQ(front->position.CellX(), 20);
  EXPECT_EQ(C(rear).routeMode, kRouteShuttle);
  // When the front engine arrives, the route passes to the engine at the other end, with the
  // return cell as its target.
  EXPECT_EQ(C(rear).targetX, 8);
  // The wait is ten ticks: after nine the rear engine is still idle, and the tenth starts it.
  TickAll(9);
  EXPECT_EQ(C(rear).state, kTrainIdle);
  TickAll();
  EXPECT_EQ(C(rear).state, kTrainRunning);
  for (i32 t = 0; t < 300 && C(rear).IsMoving(); ++t) TickAll();
  EXPECT_EQ(rear->position.CellX(), 8);
  EXPECT_EQ(C(front).routeMode, kRouteShuttle);

  CPassiveTrain* lone = PlaceWagon("Loco", 30, 20, 64);
  ASSERT_EQ(lone->Start(40, 20, kRouteShuttle, 5), 1);
  for (i32 t = 0; t < 300 && lone->IsMoving(); ++t) TickAll();
  // With no engine at the other end nobody can take the route over, so the shuttle ends after one
  // run. Twenty more ticks, well past its wait of five, show that it stays.
  EXPECT_EQ(C(lone).routeMode, kRouteNone);
  TickAll(20);
  EXPECT_EQ(lone->position.CellX(), 40);
}

TEST_F(TrainLineTest, ShuttleWhoseRailsEndEarlyStopsThere) {
  CPassiveTrain* loco = ThreeWagons(44);
  // The target at 60 lies beyond the last rail at 50, so the run can never get there.
  ASSERT_EQ(loco->Start(60, 20, kRouteShuttle, 10), 1);
  TickAll(20);
  // Waits for the change of mode and not for the halt, as the train gives up shuttling once it
  // notices that the rails end.
  for (i32 t = 0; t < 300 && C(loco).routeMode == kRouteShuttle; ++t) TickAll();
  EXPECT_EQ(C(loco).routeMode, kRouteToTarget);
}

TEST_F(TrainLineTest, HitsAParkedCrateAndGoesOnAtTwoThirds) {
  CPassiveTrain* loco = ThreeWagons(10);
  TCrate* crate = PlaceHeldCrate(13, 20);
  // The cell is marked as taken by hand, so that the train finds something on the rails at the
  // crate's place.
  SetOccupancyKind(13, 20, 0, kOccupancyBuilding);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  C(loco).speed = 30;
  // The speed is restored to 30 before each tick and the loop ends after the tick of the impact,
  // so the speed read below is the collision's own result: 30 * 2 / 3 = 20.
  for (i32 t = 0; t < 40 && crate->IsActive() && crate->GetHitPoints() == crate->GetMaxHitPoints(); ++t) {
    C(loco).speed = 30;
    C(loco).timer = 100;
    TickAll();
  }
  EXPECT_LT(crate->GetHitPoints(), crate->GetMaxHitPoints());
  EXPECT_EQ(C(loco).speed, 20);
  EXPECT_EQ(loco->GetHitPoints(), loco->GetMaxHitPoints() - 50);
}

TEST_F(TrainLineTest, AMiddleWagonWithoutRailsDerailsAndSinks) {
  // The rails stand 200 above the ground; the middle car's cell loses its rail.
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = kTrainGround - 200;
  CPassiveTrain* loco = ThreeWagons(12);
  CMapObject* middle = C(loco).linkNW.Get();
  CMapObject* rear = C(middle).linkNW.Get();
  // With the engine at 12 the middle car stands on 11. Its neighbours keep their rails, so one
  // wagon derails and not the train.
  cellMaps.cellFlags[CellIndex(11, 20)] &= u8(~0x08);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  C(loco).speed = 20;
  TickAll();
  EXPECT_EQ(C(middle).state, kTrainDerailed);
  EXPECT_EQ(C(loco).linkNW.Get(), nullptr);
  EXPECT_EQ(C(rear).linkSE.Get(), nullptr);
  // Cut off from the engine, the rear car brakes by itself, while the engine runs on without its
  // cars.
  EXPECT_EQ(C(rear).state, kTrainBraking);
  EXPECT_EQ(C(loco).state, kTrainRunning);
  // The low 13 bits of z hold the height, so the upper bits are masked off before heights are
  // compared.
  std::vector<i32> heights = {middle->position.z & 0x1FFF};
  for (i32 t = 0; t < 40 && middle->IsActive(); ++t) {
    TickAll();
    heights.push_back(middle->position.z & 0x1FFF);
  }
  EXPECT_FALSE(middle->IsActive());
  ASSERT_GE(heights.size(), 4u);
  // The fall grows by 7 each tick, so after n ticks the car is 7n(n + 1) / 2 lower: 196 after
  // seven and 252 after eight. That passes the 200 down to the ground well within the 40 ticks.
  EXPECT_EQ(heights[0] - heights[1], 7);
  EXPECT_EQ(heights[1] - heights[2], 14);
  EXPECT_EQ(heights[2] - heights[3], 21);
  for (i32 t = 0; t < 100 && C(rear).IsMoving(); ++t) TickAll();
  EXPECT_EQ(C(rear).state, kTrainIdle);
}

TEST_F(TrainTest, ADerailedWagonNearHeightZeroDiesInsteadOfWrapping) {
  LoadTrainRecords();
  // Ground and floor are set to zero before the rails are laid at height 10, which is why this
  // test uses the plain fixture and not the one with ready rails.
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = cellMaps.floor[0][i] = 0;
  LayRails(2, 20, 50, 20, 64, 10);
  PlaceWagon("Car", 10, 20, 64);
  CPassiveTrain* loco = PlaceWagon("Loco", 11, 20, 64);
  CMapObject* car = loco->controller.linkNW.Get();
  cellMaps.cellFlags[CellIndex(10, 20)] &= u8(~0x08);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  loco->controller.speed = 10;
  TickAll();
  ASSERT_EQ(C(car).state, kTrainDerailed);
  for (i32 t = 0; t < 5 && car->IsActive(); ++t) {
    TickAll();
    // The first fall takes the car from 10 to 3, and the next, of 14, would lead to -11. Masked to
    // 13 bits that would read 8181, far above the rails, which this limit would catch.
    EXPECT_LE(car->position.z & 0x1FFF, 10);
  }
  EXPECT_FALSE(car->IsActive());
}

TEST_F(TrainLineTest, LeavesAtTheEdgeAndComesBackAtFullSpeed) {
  // The line is continued to both edges, because the train leaves in the east and comes back in
  // the west.
  LayRails(0, 20, 1, 20, 64);
  LayRails(51, 20, 63, 20, 64);
  CPassiveTrain* loco = ThreeWagons(50);
  ASSERT_EQ(loco->Start(-1, -1, kRouteLeaveAlways, 100), 1);
  i32 t = 0;
  for (; t < 400 && loco->IsInBlockGrid(); ++t) TickAll();
  EXPECT_EQ(C(loco).state, kTrainOffMap);
  EXPECT_EQ(loco->IsFinished(), 1);
  // While it is away the train is kept in the level's list, which is what brings it back later.
  ASSERT_EQ(level.trains.GetSize(), 1);
  for (t = 0; t < 600 && !loco->IsInBlockGrid(); ++t) TickAll();
  EXPECT_TRUE(loco->IsInBlockGrid());
  EXPECT_EQ(C(loco).speed, 30);
  EXPECT_LE(loco->position.CellX(), 1);
  // At speed 30 twenty ticks cover 600 units, more than two cells, which is enough for the first
  // car to follow the engine in.
  for (t = 0; t < 20; ++t) TickAll();
  EXPECT_TRUE(C(loco).linkNW && C(loco).linkNW->IsInBlockGrid());
}

TEST_F(TrainLineTest, ARunLeavesTheCellsAsTheyWere) {
  const CCellRect area{0, 16, 64, 24};
  // Taken before any wagon is placed, so that the marks of placing, running and removing must all
  // cancel out.
  const u64 before = HashObjectMarks(area);
  CPassiveTrain* loco = ThreeWagons(10);
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  for (i32 t = 0; t < 400 && loco->IsMoving(); ++t) TickAll();
  // All three wagons are collected first, because removing one breaks its couplings and the others
  // could no longer be reached from the engine.
  std::vector<CMapObject*> wagons = {loco, C(loco).linkNW.Get(), C(C(loco).linkNW.Get()).linkNW.Get()};
  for (CMapObject* w : wagons) w->Remove(0, nullptr);
  EXPECT_EQ(HashObjectMarks(area), before);
  EXPECT_EQ(C(loco).linkNW.Get(), nullptr);
}

TEST_F(TrainLineTest, RemovingAWagonBreaksItsCouplings) {
  CPassiveTrain* loco = ThreeWagons(10);
  CMapObject* middle = C(loco).linkNW.Get();
  CMapObject* rear = C(middle).linkNW.Get();
  // The middle wagon is the one removed because it has a coupling on both sides, so all four link
  // ends can be checked.
  middle->Remove(0, nullptr);
  EXPECT_EQ(C(loco).linkNW.Get(), nullptr);
  EXPECT_EQ(C(rear).linkSE.Get(), nullptr);
  EXPECT_EQ(C(middle).linkNW.Get(), nullptr);
  EXPECT_EQ(C(middle).linkSE.Get(), nullptr);
}

TEST(TrainCommandSlots, CrewExitPlaces) {
  EXPECT_EQ(CommandSlotIndex(26), 24u);
  EXPECT_EQ(CommandSlotIndex(27), 255u);
  EXPECT_EQ(CommandSlotIndex(259), 0u);
  EXPECT_EQ(CommandSlotIndex(260), 28u);
  EXPECT_EQ(CommandSlotIndex(7), 255u);
}

TEST_F(TrainLineTest, PlayersWagonNeedsItsDriverAndHoldsFire) {
  CTrain* engine = PlaceWagon<CTrain>("Engine", 10, 20, 64);
  EXPECT_NE(engine->crewFlags & kCrewHoldFire, 0u);
  // Without the driver bit Start refuses, even though the engine stands on good rails with nothing
  // ahead.
  engine->crewFlags &= ~kCrewCanDrive;
  EXPECT_EQ(engine->Start(-1, -1, 1, 0), 0);
  COrder order;
  order.commandId = 58;  // no entry in the command table: it needs the driver
  EXPECT_EQ(engine->BeginOrder(&order), 0);
  engine->crewFlags |= kCrewCanDrive;
  EXPECT_EQ(engine->Start(-1, -1, 1, 0), 1);

  CCommandEntryList list;
  engine->CollectCommands(&list);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(engine->IsCommandAvailable(7), 1);
  EXPECT_EQ(engine->IsCommandAvailable(10), 0);
  // Entries are told apart by their command, so the test does not depend on the order in which
  // they were collected.
  for (i32 i = 0; i < list.GetSize(); ++i) {
    const CCommandEntry& e = list[i];
    if (e.command == 7) {
      EXPECT_EQ(e.hidden, 1u);
      EXPECT_EQ(e.sortKey, 21);
      EXPECT_EQ(e.optionSkin, 102);
    } else {
      EXPECT_EQ(e.command, 5u);
      EXPECT_EQ(e.sortKey, 30);
      EXPECT_EQ(e.optionSkin, 123);
    }
    EXPECT_EQ(e.available, 1u);
    EXPECT_EQ(e.titleSkin, -1);
  }
}

TEST_F(TrainLineTest, APlayersWagonStaysInItsPlayersListWhileItIsOffTheMap) {
  CPlayer player;
  CTrain* engine = Make<CTrain>("Engine");
  engine->SetPlayer(&player);
  engine->PlaceAtCell(10, 20, 0, 64, 1);
  held.push_back(engine);
  ASSERT_TRUE(ListContains(*player.GetTrains(), engine));
  // The first argument decides about the list: with 1 the wagon leaves the cells but stays its
  // player's, with 0 it leaves the list too. The cells are freed either way.
  engine->Remove(1, nullptr);
  EXPECT_TRUE(ListContains(*player.GetTrains(), engine));
  EXPECT_EQ(GetOccupancyKind(10, 20, 0), kOccupancyFree);
  engine->PlaceAtCell(10, 20, 0, 64, 1);
  engine->Remove(0, nullptr);
  EXPECT_FALSE(ListContains(*player.GetTrains(), engine));
  EXPECT_EQ(GetOccupancyKind(10, 20, 0), kOccupancyFree);
  // The player is a local and is destroyed before the fixture lets go of the engine, so the engine
  // must not keep pointing at it.
  engine->SetPlayer(nullptr);
}

TEST_F(TrainLineTest, MoveOrdersStartStopOrIgnore) {
  CTrain* engine = PlaceWagon<CTrain>("Engine", 10, 20, 64);
  engine->crewFlags |= kCrewCanDrive;
  // A target need not lie on the rails. Up to four rows off it still counts as a move along the
  // line, and at five the order is ignored.
  engine->MoveToCell(30, 25);  // five cells aside
  EXPECT_EQ(engine->controller.state, kTrainIdle);
  engine->MoveToCell(30, 24);  // four cells aside
  EXPECT_EQ(engine->controller.state, kTrainRunning);
  TickAll(20);
  // A target within the train's own extent asks for no travel, so a running train takes it as an
  // order to stop.
  engine->MoveToCell(engine->position.CellX(), 20);  // inside its own extent
  EXPECT_EQ(engine->controller.state, kTrainBraking);
}

TEST_F(TrainLineTest, AMoveBehindARunningTrainBrakesItThenTheOtherEndStarts) {
  CTrain* rear = PlaceWagon<CTrain>("Engine", 8, 20, 192);
  PlaceWagon("Car", 9, 20, 64);
  CTrain* front = PlaceWagon<CTrain>("Engine", 10, 20, 64);
  rear->crewFlags |= kCrewCanDrive;
  front->crewFlags |= kCrewCanDrive;
  front->MoveToCell(40, 20);
  ASSERT_EQ(front->controller.state, kTrainRunning);
  TickAll(30);
  // The target lies behind the running engine, which cannot reverse. It brakes and keeps the cell
  // as a deferred move.
  front->MoveToCell(3, 20);
  EXPECT_EQ(front->controller.state, kTrainBraking);
  EXPECT_EQ(front->deferredMoveX, 3);
  for (i32 t = 0; t < 200 && rear->controller.state != kTrainRunning; ++t) TickAll();
  EXPECT_EQ(rear->controller.state, kTrainRunning);
  // The deferred move is cleared when the engine at the other end takes it over, so it is not
  // carried out twice.
  EXPECT_EQ(front->deferredMoveX, -1);
  for (i32 t = 0; t < 400 && rear->IsMoving(); ++t) TickAll();
  EXPECT_EQ(rear->position.CellX(), 3);
}

}  // namespace

namespace {

// A wagon on cell 20 of a row moved east by a step: height and pitch come from the rail of
// its own cell and the next one, by how far its middle lies past the cell centre.
class TrainTrackTest : public TrainTest {
 protected:
  TrainTrackTest() { LoadTrainRecords(); }
  void LayRail(i32 x, i32 y, u8 direction, u16 z, u8 pitch) {
    CPassive* rail = Make<CPassive>("Rail");
    // The rail is placed with an explicit height and pitch, so that neighbouring pieces can
    // differ, and is held for the fixture to clean up.
    rail->PlaceRailroad(x, y, 0, z, direction, pitch, 0);
    held.push_back(rail);
  }
};

TEST_F(TrainTrackTest, HeightAndPitchBlendTheTwoRailsUnderTheWagonsMiddle) {
  struct Case {
    // A step of 64 is a quarter of a cell, so the height is 3/4 * 1000 + 1/4 * 1400 = 1100 and the
    // pitch 6 + 4 = 10. With the next piece reversed, the pitch is 6 - 4 = 2.
    i32 step;
    u8 nextDirection;
    bool crossing;
    i32 z;
    i32 pitch;
  } cases[] = {
      {0, 64, false, 1000, 8},    // on the centre: its own rail alone
      {64, 64, false, 1100, 10},  // a quarter on: 3/4 of its own, 1/4 of the next
      {64, 192, false, 1100, 2},  // the next piece laid the other way: its pitch negated
      {64, 64, true, 1100, 10},   // a crossing piece of the other axis is ignored
  };
  i32 row = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(row);
    LayRail(20, row, 64, 1000, 8);
    LayRail(21, row, k.nextDirection, 1400, 16);
    // The crossing piece shares the next cell but differs widely in height and pitch, so blending
    // it in by mistake would miss the expected values clearly.
    if (k.crossing) LayRail(21, row, 0, 3000, 40);
    CPassiveTrain* wagon = PlaceWagon("Car", 20, row, 64);
    EXPECT_EQ(wagon->position.z, 1000);
    // The wagon is moved directly and never started, so the heading that Start would choose is set
    // by hand; 1 is east.
    wagon->controller.heading = 1;
    ASSERT_TRUE(wagon->controller.MoveWagon(k.step));
    EXPECT_EQ(wagon->position.x, 20 * 256 + 128 + k.step);
    EXPECT_EQ(wagon->position.z, k.z);
    // The pitch is stored in a byte but is a signed value, hence the cast before comparing.
    EXPECT_EQ(i8(wagon->angles.values[1]), k.pitch);
    row += 4;
  }
}

}  // namespace
