// The editor's tunnel tools: the start test, the traced codes and the dig with its tiles.
#include "units/editor_tunnels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/cell_word.h"
#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

// Starts each test with no tunnel tiles and an undug floor on layer 1, then runs the tools on the
// shared cellMaps. The destructor sets the tiles back to 0, so the fill does not reach tests of
// other fixtures.
class EditorTunnelsTest : public MapObjectTest {
 protected:
  EditorTunnelsTest() {
    std::memset(cellMaps.tile, kTunnelTileNone, sizeof cellMaps.tile);
    for (u16& floor : cellMaps.floor[1]) floor = kUndugFloor;
  }
  ~EditorTunnelsTest() override { std::memset(cellMaps.tile, 0, sizeof cellMaps.tile); }
  // Sets the floor bit alone and leaves tile and floor height as they are, which lets a test see
  // whether a tool touches a cell that was dug before.
  static void Dig(i32 x, i32 y) { cellMaps.cellWords[CellIndex(x, y)] |= kCellLayer1Floor; }
  static bool Dug(i32 x, i32 y) { return (cellMaps.cellWords[CellIndex(x, y)] & kCellLayer1Floor) != 0; }
  static u8 Tile(i32 x, i32 y) { return cellMaps.tile[CellIndex(x, y)]; }
  static std::vector<u16> Codes(const CMapPosArray& cells) {
    std::vector<u16> codes;
    for (const CMapPos& cell : cells) codes.push_back(cell.z);
    return codes;
  }
};

TEST_F(EditorTunnelsTest, ATunnelStartsOnlyNextToATunnelOnLayerOne) {
  Dig(20, 20);
  Dig(0, 5);
  cellMaps.tile[CellIndex(20, 22)] = kTunnelTileForbidden;
  Dig(20, 23);
  struct Case {
    i32 x, y, layer, expected;
  };
  // The dug cell (0, 5) serves the edge cases: (0, 4) lies next to it on the map and may start a
  // tunnel, while (-1, 5) also lies next to it but is off the map.
  const Case cases[] = {
      {21, 20, 1, 1}, {20, 21, 1, 1}, {19, 20, 1, 1}, {20, 19, 1, 1},
      {21, 20, 0, 0},  // not the tunnel layer
      {20, 20, 1, 0},  // already tunnel
      {22, 20, 1, 0},  // no tunnel next to it
      {20, 22, 1, 0},  // forbidden, though next to a tunnel
      {0, 0, 1, 0},    // on the edge, its neighbours off the map count as none
      {0, 4, 1, 1},    {-1, 5, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanStartTunnelAt(c.x, c.y, c.layer), c.expected) << c.x << "," << c.y << " " << c.layer;
}

TEST_F(EditorTunnelsTest, TheTraceMarksDugCellsAndStopsAtForbiddenGround) {
  Dig(12, 10);
  cellMaps.tile[CellIndex(14, 10)] = kTunnelTileForbidden;
  CMapPosArray cells;
  ASSERT_EQ(TraceNarrowTunnelLine({10, 10, 1}, {16, 10, 1}, cells), 1);
  // Code 1 marks a cell to dig. The cell at 12 gets 0 because it is dug already, and the trace
  // goes on to 13; from the forbidden cell at 14 onwards all codes are 0.
  EXPECT_EQ(Codes(cells), (std::vector<u16>{1, 1, 0, 1, 0, 0, 0}));
  ASSERT_EQ(TraceWideTunnelLine({10, 10, 1}, {11, 11, 1}, cells), 1);
  EXPECT_GE(cells.GetSize(), 3);
  // Both ends must be on layer 1, so a wrong layer at either one is refused.
  EXPECT_EQ(TraceNarrowTunnelLine({10, 10, 0}, {16, 10, 1}, cells), 0);
  EXPECT_EQ(TraceWideTunnelLine({10, 10, 1}, {16, 10, 2}, cells), 0);
}

TEST_F(EditorTunnelsTest, ANarrowLineCountsTheVariantsUpWithinTheSetAndKeepsTheEnds) {
  Dig(12, 10);
  cellMaps.tile[CellIndex(12, 10)] = 0x07;
  ASSERT_EQ(DigNarrowTunnelLine(10, 10, 17, 10, 0x2E), 1);
  // The high digit is the tile set and the low one the variant, which runs through four values
  // from the given one and wraps within the set: E, F, 0, 1, then E again. The dug cell at 12
  // keeps 0x07 but still uses up its turn, so 13 gets 0x21. The last cell would be 0x21 by the
  // count, but as an end it keeps 0x2E.
  const u8 expected[] = {0x2E, 0x2F, 0x07, 0x21, 0x2E, 0x2F, 0x20, 0x2E};
  for (i32 i = 0; i < 8; ++i) {
    EXPECT_EQ(Tile(10 + i, 10), expected[i]) << i;
    EXPECT_TRUE(Dug(10 + i, 10)) << i;
    EXPECT_EQ(cellMaps.floor[1][CellIndex(10 + i, 10)], i == 2 ? kUndugFloor : kTunnelFloor)
        << "the dug cell " << i << " keeps its floor";
  }
  EXPECT_FALSE(Dug(18, 10));
}

TEST_F(EditorTunnelsTest, AWideLineKeepsTheTileForTwoCellsAtEachEndAndDigsEachCellOnce) {
  ASSERT_EQ(DigWideTunnelLine(30, 30, 36, 36, 0x10), 1);
  CMapPosArray cells;
  // Tracing the same line again gives the cells that the dig went through, now with code 0.
  ASSERT_EQ(TraceWideTunnelLine({30, 30, 1}, {36, 36, 1}, cells), 1);
  const i32 count = cells.GetSize();
  // More than eight cells ensure that some lie between the two kept at each end.
  ASSERT_GT(count, 8);
  for (i32 i = 0; i < count; ++i) {
    const CMapPos& cell = cells[i];
    EXPECT_EQ(cell.z, 0) << "all dug now";
    EXPECT_EQ(cellMaps.floor[1][CellIndex(cell.x, cell.y)], kTunnelFloor);
    if (i < 2 || i >= count - 2) {
      EXPECT_EQ(Tile(cell.x, cell.y), 0x10) << i;
    }
    // Between the ends the variant changes, so only the tile set is compared.
    EXPECT_EQ(Tile(cell.x, cell.y) & 0xF0, 0x10) << i;
  }
}

TEST_F(EditorTunnelsTest, ATileByteThatIsNoTunnelTileIsRefused) {
  for (u8 tile : {kTunnelTileNone, kTunnelTileForbidden, u8(0xFF)}) {
    EXPECT_EQ(DigNarrowTunnelLine(10, 10, 14, 10, tile), 0) << int(tile);
    EXPECT_EQ(DigWideTunnelLine(10, 10, 14, 10, tile), 0) << int(tile);
  }
  // A refused tile must leave the whole line as it was: not dug, without tiles and with its old
  // floor.
  for (i32 x = 10; x <= 14; ++x) {
    EXPECT_FALSE(Dug(x, 10));
    EXPECT_EQ(Tile(x, 10), kTunnelTileNone);
    EXPECT_EQ(cellMaps.floor[1][CellIndex(x, 10)], kUndugFloor);
  }
}

}  // namespace
