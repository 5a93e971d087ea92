// The editor's instant bridges over a fixture river: ramps shaped at once to the deck, water
// corners lowered only where they stood higher, stand-on bridges without ramps, pieces on new
// cells only and without owner, and refusals that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "build_robot_fixture.h"
#include "gamedata/block_grid.h"
#include "units/construction_cells.h"
#include "units/editor_bridges.h"

namespace {

using namespace testing_support;

// Runs the editor's bridge tools on the river laid by LayRiver and then reads the results from
// cellMaps and the block lists. The constructor makes the fixture's level the current world for
// the tools, and the destructor removes the pieces before it clears that pointer.
class EditorBridgesTest : public BuildRobotTest {
 protected:
  EditorBridgesTest() {
    LayRiver();
    currentWorld = &level;
  }
  ~EditorBridgesTest() override {
    for (CPassive* piece : Pieces()) piece->Remove(0, nullptr);
    currentWorld = nullptr;
  }
  // The passives standing in the blocks around the river, in block order.
  static std::vector<CPassive*> Pieces() {
    // A passive can be listed in more than one block, so one already found is not added again;
    // otherwise the piece counts would be too high.
    std::vector<CPassive*> found;
    for (i32 by = 3; by <= 7; ++by)
      for (i32 bx = 1; bx <= 5; ++bx)
        WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
          if (CPassive* passive = AsPassive(AsGenericOrNull(entry));
              passive && std::find(found.begin(), found.end(), passive) == found.end())
            found.push_back(passive);
        });
    return found;
  }
  static std::vector<std::vector<i32>> PieceCells() {
    std::vector<std::vector<i32>> cells;
    for (CPassive* piece : Pieces()) {
      // Checked here so that every test that lists the pieces also checks that they have no owner.
      EXPECT_EQ(piece->GetPlayer(), nullptr);
      cells.push_back({piece->position.CellX(), piece->position.CellY(), piece->position.z});
    }
    // Sorting by x, y and height frees the expected lists from the block order.
    std::sort(cells.begin(), cells.end());
    return cells;
  }
  static i32 Bridge() { return GetRecordIdByName("Bridge0"); }
};

// The deck height is 400 and water corners may stand at most 32 below it, at 368. Land corners go
// to 400 from either side, here from 380 and 420. The water corner at 390 comes down to 368, while
// (11, 20) stays on the river bed, which is lower already.
TEST_F(EditorBridgesTest, ANarrowBridgeShapesBothRampsAtOnceAndLaysEveryPiece) {
  SetAltitude(10, 20, 380);
  SetAltitude(10, 21, 420);
  SetAltitude(11, 21, 390);
  ASSERT_EQ(BuildNarrowBridgeInstantly(10, 20, 16, 20, Bridge()), 1);
  struct Corner {
    i32 x, y, altitude;
  } corners[] = {{10, 20, 400}, {10, 21, 400}, {11, 21, 368}, {11, 20, kRiverBed},
                 {16, 20, 400}, {16, 21, 400}, {15, 20, 368}, {15, 21, 368}};
  for (const Corner& c : corners) EXPECT_EQ(Altitude(c.x, c.y), c.altitude) << c.x << "," << c.y;
  EXPECT_EQ(cellMaps.surface[CellIndex(10, 20)] & 7, 3);
  EXPECT_EQ(cellMaps.surface[CellIndex(11, 21)] & 7, 0) << "water corners are no ramp cells";
  std::vector<std::vector<i32>> expected;
  for (i32 x = 10; x <= 15; ++x) expected.push_back({x, 20, 400});
  EXPECT_EQ(PieceCells(), expected) << "the code-0 cell at 16 ends the walk";
}

TEST_F(EditorBridgesTest, AWideBridgeLaysBothRowsAndStandOnBridgesGetNoRamps) {
  ASSERT_EQ(BuildWideBridgeInstantly(10, 20, 15, 20, Bridge()), 1);
  // Six cells from x 10 to 15, in two rows.
  EXPECT_EQ(PieceCells().size(), 12u);
  EXPECT_EQ(Altitude(10, 22), 400) << "the near ramp's third land corner";
  EXPECT_EQ(Altitude(11, 20), kRiverBed) << "a water corner below D - 32 stays";
  EXPECT_EQ(Altitude(15, 22), 368) << "the far ramp's third water corner";
  // The first bridge is taken away so that the pieces found below can only belong to the second
  // one.
  for (CPassive* piece : Pieces()) piece->Remove(0, nullptr);

  SetGround(10, 24, kGroundShallows);
  ASSERT_EQ(BuildNarrowBridgeInstantly(10, 24, 15, 24, GetRecordIdByName("Deck0")), 1);
  EXPECT_FALSE(PieceCells().empty());
  // No cell around the second bridge may carry the value 3 in its low surface bits, the mark that
  // the narrow bridge's ramp gets at (10, 20).
  for (i32 y = 23; y <= 26; ++y)
    for (i32 x = 8; x <= 18; ++x) EXPECT_NE(cellMaps.surface[CellIndex(x, y)] & 7, 3) << x << "," << y;
  EXPECT_EQ(Altitude(16, 24), 400);
}

TEST_F(EditorBridgesTest, PiecesGoOnlyOnCellsThatAreNoBridgeYet) {
  SetGround(12, 20, kGroundBridge);
  ASSERT_EQ(BuildNarrowBridgeInstantly(10, 20, 16, 20, Bridge()), 1);
  EXPECT_EQ(PieceCells(), (std::vector<std::vector<i32>>{{10, 20, 400}, {11, 20, 400}}))
      << "the plan joins the bridge cell at 12, which gets no piece of its own";
}

TEST_F(EditorBridgesTest, RefusedPlansChangeNothing) {
  // A copy of the whole altitude map, so that a change anywhere would show, not just one near the
  // river.
  const std::vector<u16> before(std::begin(cellMaps.altitude), std::end(cellMaps.altitude));
  EXPECT_EQ(BuildNarrowBridgeInstantly(10, 20, 16, 20, -1), 0);
  EXPECT_EQ(BuildWideBridgeInstantly(3, 3, 6, 3, Bridge()), 0) << "no water ahead";
  EXPECT_EQ(BuildNarrowBridgeInstantly(300, 20, 16, 20, Bridge()), 0) << "off the map";
  EXPECT_TRUE(Pieces().empty());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(cellMaps.altitude)));
}

}  // namespace
