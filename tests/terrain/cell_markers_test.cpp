// The cell marker overlay: the frame of a marker value, the heights over water and bridges,
// the passage arrows of a cell and of its neighbours, the overlay switch, the map's last
// column, and the draws on the device.
#include "terrain/cell_markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/terrain_queries.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"
#include "terrain/terrain_view.h"
#include "terrain/tile_orientation.h"

namespace {

using terrain_view::ScopedTerrainView;

void Collect(void* context, const CCellMarkerSquare& square) {
  static_cast<std::vector<CCellMarkerSquare>*>(context)->push_back(square);
}

std::vector<CCellMarkerSquare> Walk(bool edgeGrid = false) {
  std::vector<CCellMarkerSquare> squares;
  WalkCellMarkers(edgeGrid, Collect, &squares);
  return squares;
}

// The squares of one cell.
std::vector<CCellMarkerSquare> WalkCell(i32 x, i32 y) {
  std::vector<CCellMarkerSquare> squares;
  for (const CCellMarkerSquare& s : Walk(true))
    if (s.x == x && s.y == y) squares.push_back(s);
  return squares;
}

void Mark(i32 x, i32 y, u32 marker) {
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  word = (word & ~(kCellMarkerMask << kCellMarkerShift)) | marker << kCellMarkerShift;
}

class TBridge : public IBridgeDecks {
 public:
  i32 DeckHeight(i32 x, i32 y) override { return x == 11 && y == 20 ? 700 : -1; }
};

class CellMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override { CTerrainX::SetVABRect({10, 20, 14, 24}); }
  void TearDown() override {
    MarkerOverlay = 1;
    for (u32 n = 0; n < kMarkerColours; ++n) CTerrainX::SetOverlayFrame(n, 0);
    CTerrainX::SetVABRect({});
  }
  ScopedTerrainView view;
};

TEST_F(CellMarkersTest, EachMarkedCellDrawsTheFrameOfItsValueInsideTheFramesBorder) {
  CTerrainX::SetOverlayFrame(4, 0x1234);
  CTerrainX::SetOverlayFrame(0, 0x77);
  Mark(10, 20, 5);
  Mark(12, 21, 1);
  Mark(14, 21, 3);  // the visible area's last column is not drawn
  const auto squares = Walk();
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0].frameCode, 0x1234u) << "marker value 5 takes entry 4";
  EXPECT_EQ(squares[1].frameCode, 0x77u);
  EXPECT_EQ(squares[1].x, 12);
  EXPECT_FALSE(squares[0].arrow);
  const float low = 1.0f / 32.0f, high = 31.0f / 32.0f;
  const float uv[4][2] = {{low, low}, {high, low}, {low, high}, {high, high}};
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(squares[0].corners[k].u, uv[k][0]) << k;
    EXPECT_FLOAT_EQ(squares[0].corners[k].v, uv[k][1]) << k;
    EXPECT_EQ(squares[0].corners[k].colour, 0xFFFFFFFFu);
  }
}

TEST_F(CellMarkersTest, MarkersLieOnTheGroundTheWaterOrTheBridgeDeck) {
  TBridge bridge;
  testing_support::ScopedService<IBridgeDecks> served(bridgeDecks, bridge);
  constexpr u32 kBridgeKind = 5;
  for (i32 x = 10; x <= 13; ++x)
    for (i32 y = 20; y <= 21; ++y) cellMaps.heightLayer[CellIndex(x, y)] = 0xE000 | 600;  // layer bits above the surface
  cellMaps.altitude[CellIndex(10, 20)] = 800;  // one corner above the water
  cellMaps.cellWords[CellIndex(11, 20)] = kBridgeKind;
  cellMaps.cellWords[CellIndex(12, 20)] = kBridgeKind;  // a bridge cell whose bridge has no deck
  for (i32 x : {10, 11, 12}) Mark(x, 20, 1);
  const auto squares = Walk();
  ASSERT_EQ(squares.size(), 3u);
  const float ground = (800.0f + 3.0f) / 256.0f, water = (600.0f + 3.0f) / 256.0f;
  EXPECT_FLOAT_EQ(squares[0].corners[0].z, ground);
  EXPECT_FLOAT_EQ(squares[0].corners[1].z, water);
  for (const OverlayVertex& corner : squares[1].corners) EXPECT_FLOAT_EQ(corner.z, (700.0f + 3.0f) / 256.0f);
  for (const OverlayVertex& corner : squares[2].corners) EXPECT_FLOAT_EQ(corner.z, water);
}

// Bits 4-7 of a cell open its edges to (x, y - 1), (x - 1, y), (x - 1, y - 1), (x + 1, y - 1); the
// opposite four are its neighbours'. Each set draws one arrow frame, upright or half-turned.
TEST_F(CellMarkersTest, PassageArrowsShowTheCellsEdgesUprightAndItsNeighboursHalfTurned) {
  const i32 x = 11, y = 21;
  cellMaps.cellWords[CellIndex(x, y)] = 0xF0;
  EXPECT_TRUE(Walk(false).empty()) << "only while the key is held";
  auto squares = WalkCell(x, y);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_TRUE(squares[0].arrow);
  EXPECT_EQ(squares[0].frameCode, 15u);
  for (i32 k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(squares[0].corners[k].u, TileOrientationTable[0][2 * k]) << k;
  const struct {
    i32 dx, dy;
    u32 bit;
  } lower[] = {{0, 1, 0x10}, {1, 0, 0x20}, {1, 1, 0x40}, {-1, 1, 0x80}};
  for (const auto& n : lower) cellMaps.cellWords[CellIndex(x + n.dx, y + n.dy)] |= n.bit;
  squares = WalkCell(x, y);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[1].frameCode, 15u);
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(squares[1].corners[k].u, TileOrientationTable[2][2 * k]) << k;
    EXPECT_FLOAT_EQ(squares[1].corners[k].v, TileOrientationTable[2][2 * k + 1]) << k;
  }
  // One open edge of the neighbours alone: its own bit of the second code.
  cellMaps.cellWords[CellIndex(x, y)] = 0;
  for (const auto& n : lower) cellMaps.cellWords[CellIndex(x + n.dx, y + n.dy)] = 0;
  cellMaps.cellWords[CellIndex(x + 1, y)] = 0x20;
  squares = WalkCell(x, y);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0].frameCode, 2u);
}

TEST_F(CellMarkersTest, TheOverlaySwitchHidesMarkersAndArrowsAndTheDeviceDrawsEachSquare) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  Mark(10, 20, 2);
  Mark(11, 20, 2);
  cellMaps.cellWords[CellIndex(12, 22)] |= 0x10;  // its own arrow and the one of (12, 21) below
  device.Names();
  CTerrainX::DrawCellMarkers(true);
  EXPECT_EQ(device.Calls("DrawIndexedPrimitiveUP").size(), 4u);
  MarkerOverlay = 0;
  EXPECT_TRUE(Walk(true).empty());
  device.Names();
  CTerrainX::DrawCellMarkers(true);
  EXPECT_TRUE(device.Names().empty());
}

// A visible area to the map's edge: the last column's far corners read the last grid column.
TEST_F(CellMarkersTest, AnAreaAtTheMapsEdgeReadsNoHeightOutsideTheMap) {
  CTerrainX::SetVABRect({250, 250, kMapSize, kMapSize});
  cellMaps.altitude[CellIndex(255, 255)] = 900;
  Mark(255, 255, 1);
  cellMaps.cellWords[CellIndex(255, 255)] |= 0xF0;
  const auto squares = WalkCell(255, 255);
  ASSERT_EQ(squares.size(), 2u);
  for (const OverlayVertex& corner : squares[0].corners) EXPECT_FLOAT_EQ(corner.z, (900.0f + 3.0f) / 256.0f);
  EXPECT_EQ(squares[1].frameCode, 15u) << "no neighbour past the edge opens an edge";
}

}  // namespace
