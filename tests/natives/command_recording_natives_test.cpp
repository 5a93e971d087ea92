// Recording and replay through the queue-control natives on units that the test ticks: the
// unit's script sends it on with MoveTo and ends each order once the unit is idle again.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "natives_fixture.h"

namespace {

using namespace natives_testing;

using Cell = std::pair<i32, i32>;

// Sends a unit orders through queue-control natives looked up by name, and then advances the unit
// by hand with Tick, since nothing else moves it. RunUntilIdle turns a run into the list of cells
// where orders ended, Recorded reads the orders kept in the queue, and the tests compare the two.
// Recording has to be opened before the moves are sent, and what happens next depends on the mode:
// a plain recording waits for ExecuteRecord, while a quick one starts at a tick.
class RecordingNativesTest : public NativesTest {
 protected:
  void Control(CUnit* unit, const char* native) { CallRow(0, RowOf(native), HandleOf(unit)); }
  void Move(CUnit* unit, Cell cell) {
    CallRow(0, RowOf("CommandMove"), HandleOf(unit), {u32(cell.first), u32(cell.second), 0});
  }
  // Ticks until the unit stands idle with no order ahead (or the ticks run out), noting the
  // cells where an order of the unit ended.
  std::vector<Cell> RunUntilIdle(CUnit* unit, i32 ticks = 3000) {
    std::vector<Cell> stops;
    for (i32 t = 0; t < ticks; ++t) {
      // An order counts as ended when the current order is a different one after the tick, so an
      // order followed at once by the next still gives a stop of its own.
      const COrder* before = unit->GetCurrentOrder();
      unit->Tick(0);
      if (before && unit->GetCurrentOrder() != before) stops.push_back(CellOf(unit));
      // The pending order is checked too: a quick recording can leave a unit with no current order
      // but one waiting for the next tick, and stopping there would cut the run short.
      if (!unit->GetCurrentOrder() && !unit->pendingOrder) break;
    }
    return stops;
  }
  static Cell CellOf(CUnit* unit) { return {unit->GetCellX(), unit->GetCellY()}; }
  static std::vector<Cell> Recorded(CUnit* unit) {
    std::vector<Cell> cells;
    for (CObjectRef<>& entry : unit->orderQueue) {
      const auto* order = static_cast<COrder*>(entry.Get());
      cells.push_back({order->firstPoint[0], order->firstPoint[1]});
    }
    return cells;
  }
  u32 Executing(CUnit* unit, u32 command) {
    return CallNative(2610, HandleOf(unit), {command});
  }

  const Cell a{12, 5};
  const Cell b{12, 14};
};

TEST_F(RecordingNativesTest, RecordedOrdersWaitAndThenRunInOrderAndStayRecorded) {
  CUnit* unit = Scripted(4, 5);
  Control(unit, "BeginRecord");
  Move(unit, a);
  Move(unit, b);
  Control(unit, "EndRecord");
  EXPECT_EQ(RunUntilIdle(unit, 20), std::vector<Cell>{});
  EXPECT_EQ(CellOf(unit), Cell(4, 5)) << "recording moves nothing";
  EXPECT_EQ(Recorded(unit), (std::vector<Cell>{a, b}));

  Control(unit, "ExecuteRecord");
  EXPECT_EQ(RunUntilIdle(unit), (std::vector<Cell>{a, b}));
  EXPECT_EQ(CellOf(unit), b);
  EXPECT_EQ(Recorded(unit), (std::vector<Cell>{a, b})) << "kept for another run";
  // The entries stay in the queue after a run, so this flag tells whether a run is still on, not
  // the queue's length.
  EXPECT_EQ(unit->queueFlags & kQueueRunning, 0u);
  EXPECT_TRUE(Lines().empty()) << Lines()[0];
}

TEST_F(RecordingNativesTest, ARepeatingRunPatrolsUntilAStopEmptiesIt) {
  CUnit* unit = Scripted(4, 5);
  Control(unit, "BeginRecord");
  Move(unit, a);
  Move(unit, b);
  Control(unit, "RepeatRecordExecution");
  Control(unit, "ExecuteRecord");
  // A repeating run does not go idle, so the tick limit ends this loop and the number of stops
  // depends on it.
  const std::vector<Cell> stops = RunUntilIdle(unit, 1500);
  ASSERT_GE(stops.size(), 4u);
  // Stops 0 and 2 are a, 1 and 3 are b. At least four stops are required above, so the run must
  // have started over once.
  for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i], i % 2 ? b : a) << i;
  EXPECT_NE(unit->queueFlags & kQueueRunning, 0u);

  CallRow(0, RowOf("CommandStop"), HandleOf(unit));
  EXPECT_TRUE(Recorded(unit).empty());
  EXPECT_EQ(unit->queueFlags & kQueueRunning, 0u);
}

TEST_F(RecordingNativesTest, QuickRecordingStartsAtTheNextTickOnAnIdleUnit) {
  CUnit* unit = Scripted(4, 5);
  Control(unit, "BeginQuickRecord");
  Move(unit, a);
  Move(unit, b);
  EXPECT_EQ(Executing(unit, 7), 0u) << "nothing runs before the tick";
  ASSERT_NE(unit->pendingOrder.Get(), nullptr);
  unit->Tick(0);
  EXPECT_EQ(Executing(unit, 7), 1u);
  EXPECT_EQ(RunUntilIdle(unit), (std::vector<Cell>{a, b}));
  Control(unit, "EndQuickRecord");
  EXPECT_EQ(Recorded(unit), (std::vector<Cell>{a, b}));
}

TEST_F(RecordingNativesTest, QuickRecordingOnABusyUnitStartsAfterItsOrder) {
  CUnit* unit = Scripted(4, 5);
  const Cell first{4, 12};
  Move(unit, first);
  ASSERT_EQ(Executing(unit, 7), 1u);
  Control(unit, "BeginQuickRecord");
  Move(unit, a);
  // The recorded move must hold back while the earlier order to (4, 12) is under way; the stops
  // below then show that order ending first.
  EXPECT_EQ(unit->queueIndex, kQueueWaiting);
  EXPECT_EQ(RunUntilIdle(unit), (std::vector<Cell>{first, a}));
}

TEST_F(RecordingNativesTest, ModeCommandsRunAtOnceAndAreNeverRecorded) {
  CUnit* unit = Scripted(4, 5);
  Control(unit, "BeginRecord");
  CallRow(0, RowOf("CommandSetLights"), HandleOf(unit), {3});
  EXPECT_TRUE(Recorded(unit).empty());
  EXPECT_EQ(unit->GetScriptInstance()->ReadDataWord(2), 3u) << "the script got it at once";
}

TEST_F(RecordingNativesTest, ARecordingKeepsAtMostItsCapOfOrders) {
  CUnit* unit = Scripted(4, 5);
  Control(unit, "BeginRecord");
  // Sends one order more than the cap. The column wraps at 200, so order 199 goes to (199, 0) and
  // order 200 to (0, 1), which gives each order a cell of its own.
  for (i32 i = 0; i <= kMaxRecordedOrders; ++i) Move(unit, {i % 200, i / 200});
  const std::vector<Cell> recorded = Recorded(unit);
  ASSERT_EQ(recorded.size(), std::size_t(kMaxRecordedOrders));
  // The last entry is the order with index cap - 1, so the surplus order is the one dropped and
  // the oldest stays. No error line is printed for it.
  EXPECT_EQ(recorded.back(), Cell((kMaxRecordedOrders - 1) % 200, (kMaxRecordedOrders - 1) / 200));
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
