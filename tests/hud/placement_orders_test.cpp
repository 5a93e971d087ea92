// The interface through its placement cursor: a wall line marks its cells as the mouse moves
// and the second click sends the order with both corners; the turn keys turn a record being
// placed; the two marking keys switch the overlays.
#include <gtest/gtest.h>

#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface_command_start.h"
#include "hud/cursor/cell_marks.h"
#include "hud/placement_fixture.h"
#include "hud/selection_fixture.h"
#include "support/scoped_service.h"

namespace {

using testing_support::SelectionTest;

class PlacementOrdersTest : public SelectionTest {
 protected:
  static CCommandEntry Entry(u32 id) {
    CCommandEntry entry;
    entry.command = id;
    return entry;
  }
  // The position is set before the interface is told of the move, and ClickAt keeps the same
  // order, so each event is handled at the cell just given.
  void MoveTo(i32 x, i32 y) {
    Hover(x, y);
    Ui().OnMouseHover(0);
  }
  void ClickAt(i32 x, i32 y) {
    Hover(x, y);
    Ui().HandleViewClick();
  }
};

TEST_F(PlacementOrdersTest, AWallLineMarksItsCellsAndTheSecondClickSendsBothCorners) {
  SelectOnly({Tank(local, 20, 20)});
  for (i32 y = 40; y <= 60; ++y) cellMaps.cellWords[CellIndex(30, y)] = 0;
  // This has to follow the loop, which clears rows 40 to 60 of column 30. Of the line tested, rows
  // 49 to 55, only row 52 is then refused.
  cellMaps.cellWords[CellIndex(30, 52)] = 8;  // water under one cell: refused
  Ui().BeginCommand(Entry(31), 0, nullptr, 0);
  ASSERT_EQ(Ui().interactionState, kPlacingState);
  EXPECT_EQ(Ui().placementCursor.mode, kCursorModeLine) << "the wall command is a line";
  MoveTo(30, 49);
  ClickAt(30, 49);
  EXPECT_EQ(Ui().placementCursor.state, 3);
  MoveTo(30, 55);
  // The move alone must mark the whole line, both ends included: seven cells, with 20 where the
  // wall may stand and 21 at row 52.
  for (i32 y = 49; y <= 55; ++y) EXPECT_EQ(ReadCellMarker(30, y, 0), y == 52 ? 21u : 20u) << y;
  // Read after the first click, so the one order expected below can only come from the second.
  const i32 queued = local->orderQueue.GetSize();
  ClickAt(30, 55);
  ASSERT_EQ(local->orderQueue.GetSize(), queued + 1);
  const COrder& order = *LastOrder()->order;
  EXPECT_EQ(order.commandId, 31);
  // The corners arrive whole, (30, 49) and (30, 55): the refused cell between them neither stops
  // nor shortens the order.
  EXPECT_EQ((std::vector<u8>{order.firstPoint[0], order.firstPoint[1], order.secondPoint[0], order.secondPoint[1]}),
            (std::vector<u8>{30, 49, 30, 55}));
  EXPECT_EQ(Ui().interactionState, 0);
  for (i32 y = 49; y <= 55; ++y) EXPECT_EQ(ReadCellMarker(30, y, 0), 0u) << y;
}

TEST_F(PlacementOrdersTest, TheTurnKeysTurnARecordBeingPlacedAndTheMarkingKeysSwitchTheOverlays) {
  testing_support::TRecordObjects records;
  // Declared after records, so it is destroyed first and the service is given up while records
  // still exists.
  testing_support::ScopedService<IRecordObjects> served(recordObjects, records);
  Ui().BeginRecordPlacement(0x30007);
  ASSERT_TRUE(Ui().placementCursor.ghost);
  Ui().ExecuteCommand(132, 1, 0);
  Ui().ExecuteCommand(132, 1, 0);
  // Two turns by 132 and one back by 133 leave a net single step, hence facing 1 below.
  Ui().ExecuteCommand(133, 1, 0);
  EXPECT_EQ(Ui().placementCursor.facing, 1);
  i32 record = 0, facing = 0;
  CMapPos cell{};
  Ui().placementCursor.GetPosition(record, cell, facing);
  EXPECT_EQ(record, 0x30007);
  EXPECT_EQ(facing, 1);

  EXPECT_EQ(Ui().placementCursor.overlaysOn, 1u);
  // Command 153 flips overlaysOn and empties the entries with it. The second 153 brings the
  // planned entry back although 154 has turned orderOverlaysOn off in between, so the two switches
  // are independent.
  Ui().ExecuteCommand(153, 1, 0);
  EXPECT_EQ(Ui().placementCursor.overlaysOn, 0u);
  EXPECT_TRUE(Ui().placementCursor.entries.IsEmpty());
  Ui().ExecuteCommand(154, 1, 0);
  EXPECT_EQ(Ui().placementCursor.orderOverlaysOn, 0u);
  Ui().ExecuteCommand(153, 1, 0);
  EXPECT_EQ(Ui().placementCursor.overlaysOn, 1u);
  EXPECT_FALSE(Ui().placementCursor.entries.IsEmpty()) << "the planned entry is back";
}

}  // namespace
