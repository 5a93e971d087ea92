// The view culling: the reach of the flood fill, the water marks, the first cells accepted
// off screen, a target off the map, a fill over the whole map, the view distance's limits; the
// ground pick's rule for two hits; the frame's pre-pass with the ground and the bridge picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gamedata/cell_word.h"
#include "gamedata/terrain_queries.h"
#include "support/scoped_service.h"
#include "terrain/terrain_view.h"

namespace {

using terrain_view::AimCamera;
using terrain_view::ScopedTerrainView;

u8 Mark(i32 x, i32 y) { return VisibilityMap.marks[VisibilityIndex(x, y)]; }

// High above (128, 128): the whole neighbourhood of the target projects inside the window.
void AimFromAbove() { AimCamera(128.0f, 128.0f, 0.0f, 300.0f, 0.0f, 0.2f); }

TEST(ViewCullingTest, AcceptsCellsWithinTheViewDistancePlusThree) {
  ScopedTerrainView view;
  AimFromAbove();
  ASSERT_EQ(CTerrainX::CullView(), 1);
  struct Case {
    i32 x, y;
    bool accepted;
  };
  const Case cases[] = {{181, 128, true}, {182, 128, false}, {128, 75, true},  {128, 74, false},
                        {168, 154, true}, {169, 154, false}, {88, 102, true}, {128, 128, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mark(c.x, c.y) == kCellVisible, c.accepted) << c.x << ", " << c.y;
  }
  i32 x0, x1, y0, y1;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  EXPECT_EQ(x0, 75);
  EXPECT_EQ(x1, 181);
  EXPECT_EQ(y0, 75);
  EXPECT_EQ(y1, 181);
}

TEST(ViewCullingTest, MarksWaterByItsDepthAboveTheGround) {
  ScopedTerrainView view;
  terrain_view::FillAltitude(512);
  struct Case {
    i32 x;
    u16 water;
    i32 layer;
    u8 mark;
  };
  const Case cases[] = {{120, 512 + 300, 0, kCellVisibleDeepWater}, {121, 512 + 200, 0, kCellVisibleWater},
                        {122, 512 + 256, 0, kCellVisibleWater},     {123, 512, 0, kCellVisible},
                        {124, 0, 0, kCellVisible},                  {120, 512 + 300, 1, kCellVisible}};
  for (const Case& c : cases) {
    cellMaps.heightLayer[CellIndex(c.x, 128)] = u16(0xE000 | c.water);  // the top bits are not height
    AimCamera(128.0f, 128.0f, 2.0f, 300.0f, 0.0f, 0.2f, c.layer);
    ASSERT_EQ(CTerrainX::CullView(), 1);
    EXPECT_EQ(Mark(c.x, 128), c.mark) << c.x << " layer " << c.layer;
  }
}

TEST(ViewCullingTest, TheFirstTenCellsCountEvenOffScreen) {
  ScopedTerrainView view;
  terrain_view::FillAltitude(60000);  // far above the eye: nothing projects inside
  AimCamera(128.0f, 128.0f, 2.0f, 8.0f, 0.0f, 0.5f);
  EXPECT_EQ(CTerrainX::CullView(), 1);
  EXPECT_EQ(VisibleCells.acceptedCount, kCellsAlwaysInside);
  EXPECT_EQ(Mark(128, 128), kCellVisible);
}

TEST(ViewCullingTest, ATargetOffTheMapSeedsTheFillFromTheNearestCell) {
  ScopedTerrainView view;
  AimCamera(-5.0f, 260.0f, 0.0f, 300.0f, 0.0f, 0.2f);
  EXPECT_EQ(CTerrainX::CullView(), 1);
  EXPECT_EQ(Mark(0, 255), kCellVisible);
  EXPECT_EQ(Mark(5, 250), kCellVisible);  // the fill went on into the map
}

TEST(ViewCullingTest, AFillOverTheWholeMapKeepsWithinTheLevelBounds) {
  ScopedTerrainView view;
  AimCamera(128.0f, 128.0f, 0.0f, 520.0f, 0.0f, 0.01f);
  VisibleCells.viewDistance = 1000.0f;  // past the limits, as only a test sets it
  EXPECT_EQ(CTerrainX::CullView(), 1);
  EXPECT_EQ(VisibleCells.acceptedCount, 255u * 255u);
  EXPECT_EQ(Mark(0, 0), 0);
  EXPECT_EQ(Mark(255, 255), kCellVisible);
  // Each run of cells is listed once, so the stack never grows past one entry per cell.
  EXPECT_LE(VisibleCells.pending.size(), std::size_t(kMapCells));
}

TEST(ViewCullingTest, AdjustViewDistanceKeepsWithinItsLimits) {
  ScopedTerrainView view;
  struct Case {
    float start, delta, expected;
  };
  for (const Case& c : {Case{50.0f, -100.0f, 40.0f}, Case{80.0f, 0.25f, 80.0f}, Case{50.0f, 0.25f, 50.25f},
                        Case{60.0f, 100.0f, 80.0f}}) {
    VisibleCells.viewDistance = c.start;
    CTerrainX::AdjustViewDistance(c.delta);
    EXPECT_FLOAT_EQ(VisibleCells.viewDistance, c.expected) << c.start << " + " << c.delta;
  }
}

// Cell (x, y) drawn over the whole view, its four corners marked.
void CoverView(i32 x, i32 y) {
  const float ndc[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
  const i32 corner[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
  for (i32 i = 0; i < 4; ++i) {
    const i32 at = VisibilityIndex(corner[i][0], corner[i][1]);
    VisibilityMap.marks[at] = kCellVisible;
    VisibleCells.screenPositions[at] = {ndc[i][0], ndc[i][1]};
  }
}

TEST(ViewCullingTest, ALaterGroundHitWinsOnlyWhenMoreThanFourCellsNearer) {
  ScopedTerrainView view;
  struct Case {
    i32 secondRow;
    i32 pickedRow;
  };
  // Eye at row 30: the first hit (row 10) is 20 away; row 13 is 3 nearer, row 15 is 5 nearer.
  for (const Case& c : {Case{13, 10}, Case{15, 15}}) {
    ScopedTerrainView::Clear();
    CoverView(10, 10);
    CoverView(10, c.secondRow);
    terrain_view::PlaceCursor(320.0f, 240.0f);
    const float best = PickGroundCell({0, 0, 40, 40}, 10.0f, 30.0f);
    EXPECT_EQ(CTerrainX::CursorCell().y, c.pickedRow) << c.secondRow;
    EXPECT_EQ(CTerrainX::CursorCell().x, 10);
    EXPECT_FLOAT_EQ(best, 30.0f - float(c.pickedRow));
  }
  ScopedTerrainView::Clear();
  EXPECT_EQ(PickGroundCell({0, 0, 40, 40}, 10.0f, 30.0f), 65535.0f);
  EXPECT_EQ(CTerrainX::CursorCell().x, 0);
  EXPECT_EQ(CTerrainX::CursorCell().level, 0);
}

TEST(ViewCullingTest, ACellWithACornerOnlyTheDilationDrewIsNotPicked) {
  ScopedTerrainView view;
  terrain_view::PlaceCursor(320.0f, 240.0f);
  struct Case {
    u8 cornerMark;
    i32 pickedX;
  };
  // The corner (10, 11) has no projected point: its (0, 0) lies under the cursor.
  for (const Case& c : {Case{kCellVisible, 10}, Case{kCellMarkDrawn, 0}, Case{kCellVisible & ~kCellMarkDrawn, 0}}) {
    ScopedTerrainView::Clear();
    CoverView(10, 10);
    VisibleCells.screenPositions[VisibilityIndex(10, 11)] = {};
    VisibilityMap.marks[VisibilityIndex(10, 11)] = c.cornerMark;
    PickGroundCell({0, 0, 40, 40}, 10.0f, 30.0f);
    EXPECT_EQ(CTerrainX::CursorCell().x, c.pickedX) << int(c.cornerMark);
  }
}

// The pixel where a world point is drawn.
CScreenPixel PixelOf(float x, float y, float z) {
  CCamera::BuildWorldViewProjection();
  CCamera::ProjectPoint(x, y, z);
  return {x, y};
}

TEST(ViewCullingTest, PrepareFrameClearsTheLightsDilatesAndPicksTheGroundCell) {
  ScopedTerrainView view;
  terrain_view::FillAltitude(512);
  AimCamera(128.0f, 128.0f, 2.0f, 40.0f, 0.3f, 0.6f);
  CTerrainX::cellLights[CellIndex(3, 3)].r = 1.0f;
  const CScreenPixel pixel = PixelOf(131.4f, 126.7f, 2.0f);
  terrain_view::PlaceCursor(pixel.x, pixel.y);
  CTerrainX::PrepareFrame();
  EXPECT_EQ(CTerrainX::cellLights[CellIndex(3, 3)].r, 0.0f);
  EXPECT_EQ(CTerrainX::CursorCell().x, 131);
  EXPECT_EQ(CTerrainX::CursorCell().y, 126);
  EXPECT_EQ(CTerrainX::CursorCell().level, 0);
  i32 x0, x1, y0, y1;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  EXPECT_EQ(VisibleCells.areaCopy.x0, x0);
  EXPECT_EQ(VisibleCells.areaCopy.y1, y1);
  // The dilation draws a ring of unaccepted cells around the accepted ones.
  EXPECT_EQ(Mark(x0 - 1, 128), kCellMarkDrawn);
  EXPECT_EQ(Mark(x0 - 4, 128), 0);
  EXPECT_GT(CTerrainX::cellLights[CellIndex(128, 128)].brightness, 0.0f);
}

// A view that does not hold the cursor culls its cells but keeps the cell an earlier view
// picked; the next view that holds it starts the pick afresh.
TEST(ViewCullingTest, PickingEndedKeepsTheCursorCellUntilItBeginsAgain) {
  ScopedTerrainView view;
  terrain_view::FillAltitude(512);
  AimCamera(128.0f, 128.0f, 2.0f, 40.0f, 0.3f, 0.6f);
  const CScreenPixel first = PixelOf(131.4f, 126.7f, 2.0f);
  terrain_view::PlaceCursor(first.x, first.y);
  CTerrainX::BeginCursorPick();
  CTerrainX::PrepareFrame();
  ASSERT_EQ(CTerrainX::CursorCell().x, 131);

  const CScreenPixel second = PixelOf(124.4f, 129.7f, 2.0f);
  terrain_view::PlaceCursor(second.x, second.y);
  CTerrainX::EndCursorPick();
  CTerrainX::PrepareFrame();
  EXPECT_EQ(CTerrainX::CursorCell().x, 131);
  EXPECT_EQ(CTerrainX::CursorCell().y, 126);

  CTerrainX::BeginCursorPick();
  EXPECT_EQ(CTerrainX::CursorCell().x, -1) << "reset as the pick begins";
  CTerrainX::PrepareFrame();
  EXPECT_EQ(CTerrainX::CursorCell().x, 124);
  EXPECT_EQ(CTerrainX::CursorCell().y, 129);
}

TEST(ViewCullingTest, TheDilationGrowsTheDrawnCellsByTwoPastTheRectanglesLastRow) {
  ScopedTerrainView view;
  AimFromAbove();  // the eye above row 187: the rows past 181 stay lit
  CTerrainX::PrepareFrame();
  i32 x0, x1, y0, y1;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  ASSERT_EQ(y1, 181);
  EXPECT_EQ(Mark(128, y1), kCellVisible);
  // Each pass draws only what it marked inside its own range, which ends a row later each time.
  EXPECT_EQ(Mark(128, y1 + 1), kCellMarkDrawn);
  EXPECT_EQ(Mark(128, y1 + 2), kCellMarkDrawn);
  EXPECT_EQ(Mark(128, y1 + 3), 0);
}

// The dilation as written out: every drawn cell of a pass's range marks its eight neighbours.
void SpreadFromEveryDrawnCell(u8* v, const CVisibleArea& area) {
  for (i32 r = 1; r <= 3; ++r) {
    const i32 xa = std::max(area.x0 - r, 1), xb = std::min(area.x1 + r - 1, 254);
    const i32 ya = std::max(area.y0 - r, 1), yb = std::min(area.y1 + r - 1, 254);
    for (i32 x = xa; x <= xb; ++x) {
      for (i32 y = ya; y <= yb; ++y) {
        if ((v[VisibilityIndex(x, y)] & kCellMarkDrawn) == 0) continue;
        for (i32 n = 0; n < 9; ++n) {
          u8& m = v[VisibilityIndex(x + n % 3 - 1, y + n / 3 - 1)];
          if ((m & kCellMarkDrawn) == 0) m |= kCellDilationMark;
        }
      }
    }
    for (i32 x = xa; x <= xb; ++x) {
      for (i32 y = ya; y <= yb; ++y) {
        u8& m = v[VisibilityIndex(x, y)];
        if (m & kCellDilationMark) m = u8((m & ~kCellDilationMark) | kCellMarkDrawn);
      }
    }
  }
}

TEST(ViewCullingTest, TheDilationMarksWhatSpreadingFromEveryDrawnCellMarks) {
  ScopedTerrainView view;
  const CVisibleArea areas[] = {{40, 50, 90, 70}, {0, 0, 20, 30}, {240, 230, 255, 255}, {100, 100, 100, 100}};
  u32 seed = 99;
  for (const CVisibleArea& area : areas) {
    ScopedTerrainView::Clear();
    for (i32 x = area.x0; x <= area.x1; ++x) {
      for (i32 y = area.y0; y <= area.y1; ++y) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 3 != 0) VisibilityMap.marks[VisibilityIndex(x, y)] = kCellVisible;
      }
    }
    std::vector<u8> expected(VisibilityMap.marks, VisibilityMap.marks + kVisibilityCells);
    SpreadFromEveryDrawnCell(expected.data(), area);
    DilateVisibleCells(area);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), VisibilityMap.marks)) << area.x0 << ", " << area.y0;
  }
}

class DeckOnOneCell : public IBridgeDecks {
 public:
  i32 DeckHeight(i32 x, i32 y) override { return x == 130 && y == 128 ? 2560 : -1; }
};

TEST(ViewCullingTest, ABridgeDeckUnderTheCursorIsPickedAtItsHeight) {
  ScopedTerrainView view;
  DeckOnOneCell decks;
  testing_support::ScopedService<IBridgeDecks> served(bridgeDecks, decks);
  cellMaps.cellWords[CellIndex(130, 128)] = WithCellKind(0, kCellKindBridge);
  AimCamera(128.0f, 128.0f, 0.0f, 40.0f, 0.0f, 0.7f);
  const CScreenPixel onDeck = PixelOf(130.5f, 128.5f, 10.0f);
  const CScreenPixel ground = PixelOf(130.5f, 128.5f, 0.0f);
  ASSERT_GT(std::abs(onDeck.y - ground.y), 20.0f);  // the deck is drawn well apart from its cell
  terrain_view::PlaceCursor(onDeck.x, onDeck.y);
  CTerrainX::PrepareFrame();
  EXPECT_EQ(CTerrainX::CursorCell().x, 130);
  EXPECT_EQ(CTerrainX::CursorCell().y, 128);
  // Without the deck the same pixel shows other ground.
  cellMaps.cellWords[CellIndex(130, 128)] = 0;
  CTerrainX::PrepareFrame();
  EXPECT_NE(CTerrainX::CursorCell().y, 128);
}

}  // namespace
