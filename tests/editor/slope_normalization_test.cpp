// Slope normalisation on the editor's level: the band rule, the spike, flat ground, the early
// stop of the whole-level form and the never-visited last row and column.
#include "editor/slope_normalization.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class SlopeNormalizationTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) {
        cellMaps.altitude[CellIndex(x, y)] = 3000;
        cellMaps.surface[CellIndex(x, y)] &= 0x7F;
      }
    FlushEditorLighting();
  }
  // Cells cx - 5 .. cx + 5: the centre cell is (cx, cy).
  CCellRect Around() const { return CellsThrough(cx - 5, cy - 5, cx + 5, cy + 5); }

};

TEST(ClampTriangleCornerTest, TheFreeCornerMovesIntoTheBandOfTheOtherTwo) {
  struct Case { i32 free, a, b, answer, result; };
  const Case cases[] = {
      {1200, 1000, 1400, 0, 1200},  // inside the band
      {100, 1000, 1400, 1, 888},    // below: the band's low end, 1400 - 512
      {3000, 1000, 1400, 1, 1512},  // above: the band's high end, 1000 + 512
      {0, 1000, 2100, 1, 1550},     // 1100 apart: the middle of the empty band, 550 above the lower
  };
  for (const Case& c : cases)
    for (i32 k = 0; k < 3; ++k) {
      i32 corners[3];
      corners[k] = c.free;
      corners[(k + 1) % 3] = c.a;
      corners[(k + 2) % 3] = c.b;
      EXPECT_EQ(ClampTriangleCorner(corners, k, 512), c.answer) << c.free << " k " << k;
      EXPECT_EQ(corners[k], c.result) << c.free << " k " << k;
    }
}

TEST_F(SlopeNormalizationTest, FlatGroundChangesNothing) {
  EXPECT_EQ(editor->NormalizeSlopes(Around(), 0, kSlopeTolerance), 0);
  EXPECT_TRUE(PendingLightingRect().IsEmpty());
  EXPECT_EQ(editor->NormalizeSlopes(CCellRect{}, 0, kSlopeTolerance), 0);  // an empty rectangle
}

TEST_F(SlopeNormalizationTest, ASpikeAtTheStartCornerEndsOneToleranceAboveTheGround) {
  cellMaps.altitude[CellIndex(cx, cy)] = 5000;
  EXPECT_EQ(editor->NormalizeSlopes(Around(), 0, kSlopeTolerance), 1);
  FlushEditorLighting();
  EXPECT_EQ(At(cx, cy), 3512);
}

TEST_F(SlopeNormalizationTest, TheWholeLevelFormStopsOnceTheRippleHasPassedTheExtent) {
  EXPECT_EQ(editor->NormalizeSlopes(CellsThrough(cx - 5, cy - 5, cx + 4, cy + 4), 1, kSlopeTolerance), 0);
  EXPECT_EQ(LastNormalizeWaveCount(), 12u);  // extent 10: waves 0 to 11
}

TEST_F(SlopeNormalizationTest, TheLastRowAndColumnOfTheRectangleAreNeverVisited) {
  const CCellRect r = Around();
  struct Spike { i32 x, y; bool moves; };
  const Spike spikes[] = {{r.x1, cy, false}, {cx, r.y1, false}, {r.x1 - 1, cy, true}, {cx, r.y1 - 1, true}};
  for (const Spike& s : spikes) cellMaps.altitude[CellIndex(s.x, s.y)] = 6000;
  editor->NormalizeSlopes(r, 0, kSlopeTolerance);
  FlushEditorLighting();
  for (const Spike& s : spikes) EXPECT_EQ(At(s.x, s.y) != 6000, s.moves) << s.x << ", " << s.y;
}

}  // namespace
}  // namespace editor_test
