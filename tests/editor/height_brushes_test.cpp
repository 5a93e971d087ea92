// The altitude tool on the editor's own level: the range rule, the shapes, the fit into the
// editing range and the undo.
#include <algorithm>
#include <vector>

#include "core/random.h"
#include "mesh/camera.h"
#include "editor/height_brushes.h"
#include "editor_fixture.h"
#include "gamedata/cell_word.h"
#include "terrain_analysis/passability_edges.h"
#include "terrain_analysis/terrain_recompute.h"

namespace editor_test {
namespace {

class HeightBrushTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    editor = StartedEditor();
    ASSERT_NE(editor, nullptr);
    level = worlds[0]->rect;
    editorGlobals.flags &= ~kEditorHeightOverflow;
    heightBrushState = CHeightBrushState{};
    AllocateHeightUndo(level);
    randomBank[kRandomEditor] = 3;
  }
  void Fill(i32 altitude) {
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) SetEditorAltitude(u16(altitude), x, y);
    FlushEditorLighting();
  }
  void Brush(i32 shape, i32 size, i32 force) {
    editor->toolMode = kToolAltitudes;
    editor->heightShape = shape;
    editor->heightSize = size;
    editor->heightForce = force;
    editor->BuildBrushMask();
  }
  // The brush rectangle of size S whose mask centre lies on (cx, cy).
  void Apply(i32 cx, i32 cy, i32 direction) {
    const i32 s = editor->heightSize, x0 = cx - s / 2, y0 = cy - s / 2;
    editor->ApplyAltitudeBrush(x0, y0, x0 + s, y0 + s, direction);
    FlushEditorLighting();
  }
  static i32 At(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }
  i32 Mid(i32 along) const { return along == 0 ? (level.x0 + level.x1) / 2 : (level.y0 + level.y1) / 2; }

  CEditorInterface* editor = nullptr;
  CCellRect level{};
};

TEST_F(HeightBrushTest, ResultsBeyondTheRangeAreRefusedUnlessTheOverflowBitIsSet) {
  struct Case { i32 start, direction; bool overflow; i32 expected; };
  const Case cases[] = {
      {6715, 1, false, 6715}, {6715, 1, true, 6719}, {6700, 1, false, 6710},
      {770, 2, false, 770},   {770, 2, true, 768},   {800, 2, false, 790},
  };
  for (const Case& c : cases) {
    Fill(c.start);
    editorGlobals.flags = c.overflow ? kEditorHeightOverflow : 0;
    Brush(kHeightFlat, 4, 10);
    const i32 cx = Mid(0), cy = Mid(1);
    Apply(cx, cy, c.direction);
    EXPECT_EQ(At(cx, cy), c.expected) << c.start << " direction " << c.direction << " overflow " << c.overflow;
  }
}

TEST_F(HeightBrushTest, ARandomBrushLowersBelowTheRangeWithoutAClamp) {
  Fill(772);
  Brush(kHeightRandom, 8, 20);
  const i32 cx = Mid(0), cy = Mid(1);
  Apply(cx, cy, 1);
  i32 lowest = 100000, highest = 0;
  for (i32 y = cy - 4; y <= cy + 4; ++y)
    for (i32 x = cx - 4; x <= cx + 4; ++x) {
      lowest = std::min(lowest, At(x, y));
      highest = std::max(highest, At(x, y));
    }
  EXPECT_LT(lowest, 768);  // a negative weight is not tested against the lower limit
  EXPECT_GT(highest, 772);
  EXPECT_EQ(editorGlobals.flags & kEditorHeightOverflow, 0u);
}

TEST_F(HeightBrushTest, FitHeightRangeShiftsTheLevelAndItsWaterIntoTheRange) {
  struct Case { i32 lo, hi, mode, answer, newLo, newHi, seaLevel; bool overflow; };
  const Case cases[] = {
      {1000, 3000, 0, 0, 1000, 3000, -1, false},
      {1000, 3000, 1, 1, 2743, 4743, 3743, false},
      {0, 7000, 0, 1, 768, 6719, 4268, true},
  };
  for (const Case& c : cases) {
    const u16 sea = worlds[0]->seaLevel;
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) SetEditorAltitude(u16(c.lo), x, y);
    const i32 hx = Mid(0), hy = Mid(1);
    SetEditorAltitude(u16(c.hi), hx, hy);
    // Above 5951: ends at the top once shifted by 768.
    SetEditorAltitude(u16(c.hi > 5952 ? 5952 : c.lo), hx + 1, hy);
    worlds[0]->SetCellLevelHeight(1500, hx, hy + 1);
    FlushEditorLighting();
    editorGlobals.flags = 0;
    EXPECT_EQ(editor->FitHeightRange(c.mode), c.answer) << c.lo << ".." << c.hi << " mode " << c.mode;
    EXPECT_EQ(At(level.x0, level.y0), c.newLo);
    EXPECT_EQ(At(hx, hy), c.newHi);
    EXPECT_EQ((editorGlobals.flags & kEditorHeightOverflow) != 0, c.overflow);
    EXPECT_EQ(worlds[0]->seaLevel, c.seaLevel < 0 ? sea : u16(c.seaLevel));
    const i32 shift = c.newLo - c.lo;
    EXPECT_EQ(WaterSurfaceAt(CellIndex(hx, hy + 1)), 1500 + shift);
    if (c.overflow) {
      EXPECT_EQ(At(hx + 1, hy), 6719);
    }
    worlds[0]->SetCellLevelHeight(0, hx, hy + 1);
  }
}

TEST_F(HeightBrushTest, FitHeightRangeCarriesTheObjectsOnTheGroundWithTheShift) {
  Fill(1000);
  SetEditorAltitude(3000, Mid(0) + 5, Mid(1));
  FlushEditorLighting();
  CObjectRef<CGeneric> object = PlaceOwnedObject(0, Mid(0), Mid(1));
  ASSERT_TRUE(object.Get());
  const i32 before = object->position.Height();
  ASSERT_EQ(object->position.Layer(), 0);
  EXPECT_EQ(editor->FitHeightRange(1), 1);
  EXPECT_EQ(object->position.Height(), std::min(before + 1743, kHighestLevelHeight));
}

// Units whose record floats (movement class 1 amphibious, 2 boat) take their cell's shifted level
// height, here below the ground so that only they follow it; a ground unit moves with the ground.
TEST_F(HeightBrushTest, FitHeightRangePutsBoatsAndAmphibiansOnTheirCellsWater) {
  Fill(1000);
  SetEditorAltitude(3000, Mid(0) + 5, Mid(1));
  FlushEditorLighting();
  const struct {
    u32 movementClass;
    bool onWater;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  std::vector<CObjectRef<CGeneric>> units;
  for (const auto& c : cases) {
    const i32 x = Mid(0) - 4 + 2 * i32(c.movementClass), y = Mid(1);
    worlds[0]->SetCellLevelHeight(800, x, y);
    units.push_back(PlaceUnit(x, y, c.movementClass));
    ASSERT_TRUE(units.back().Get()) << c.movementClass;
    ASSERT_EQ(units.back()->position.Layer(), 0);
    // Standing on the ground, 200 above the level height.
    CMapPos at = units.back()->position;
    at.z = u16((at.z & ~kHeightMask) | 1000);
    units.back()->SetPosition(at, units.back()->angles, 0);
  }
  std::vector<i32> before;
  for (const CObjectRef<CGeneric>& unit : units) before.push_back(unit->position.Height());
  EXPECT_EQ(editor->FitHeightRange(1), 1);
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(cases[i].movementClass);
    const i32 x = units[i]->position.CellX(), y = units[i]->position.CellY();
    ASSERT_EQ(WaterSurfaceAt(CellIndex(x, y)), 800 + 1743);
    if (cases[i].onWater)
      EXPECT_EQ(units[i]->position.Height(), 800 + 1743);
    else
      EXPECT_EQ(units[i]->position.Height(), std::min(before[i] + 1743, kHighestLevelHeight));
  }
}

TEST_F(HeightBrushTest, AverageMovesByTheForcesShareOfTheDistanceToTheNeighbours) {
  struct Case { i32 force, low, high; };
  const Case cases[] = {{5, 1050, 1050}, {20, 1589, 1590}};
  for (const Case& c : cases) {
    Fill(2000);
    const i32 cx = Mid(0), cy = Mid(1);
    SetEditorAltitude(1000, cx, cy);
    Brush(kHeightAverage, 4, c.force);
    Apply(cx, cy, 1);
    EXPECT_GE(At(cx, cy), c.low) << "force " << c.force;
    EXPECT_LE(At(cx, cy), c.high) << "force " << c.force;
  }
}

TEST_F(HeightBrushTest, MinMaxHalfOutsideTheLevelReadsAndWritesOnlyTheCornersInside) {
  Fill(2000);
  const i32 cx = Mid(0), edge = level.y1 - 1;
  SetEditorAltitude(2600, cx, edge);
  const bool belowOnMap = IsCellOnMap(cx, edge + 1);
  if (belowOnMap) cellMaps.altitude[CellIndex(cx, edge + 1)] = 5000;  // outside the level
  FlushEditorLighting();
  Brush(kHeightMinMax, 4, 10);
  Apply(cx, edge, 1);
  EXPECT_EQ(At(cx, edge), 2600);
  EXPECT_EQ(At(cx - 1, edge - 1), 2600);
  EXPECT_EQ(At(cx - 10, edge), 2000);
  if (belowOnMap) {
    EXPECT_EQ(At(cx, edge + 1), 5000);
  }
  SetEditorAltitude(1500, cx, edge);
  Apply(cx, edge, 2);
  EXPECT_EQ(At(cx - 1, edge - 1), 1500);
}

TEST_F(HeightBrushTest, PassableRoughensFlatGroundDownByEightyToOneHundredTwenty) {
  Fill(3000);
  // Cell kinds left by an earlier stroke go: flat ground is open everywhere.
  RecomputeTerrainCells(*worlds[0], TerrainParamsOf(*worlds[0]), level.x0, level.y0, level.x1, level.y1, 0);
  Brush(kHeightPassable, 6, 20);
  const i32 cx = Mid(0), cy = Mid(1);
  Apply(cx, cy, 1);

  i32 sunk = 0;
  for (i32 y = cy - 3; y <= cy + 3; ++y)
    for (i32 x = cx - 3; x <= cx + 3; ++x) {
      const i32 drop = 3000 - At(x, y);
      if (drop == 0) continue;
      EXPECT_GE(drop, 80) << x << ", " << y;
      EXPECT_LE(drop, 120) << x << ", " << y;
      ++sunk;
    }
  EXPECT_GT(sunk, 0);
  EXPECT_EQ(editor->CheckAreaPassable(CellsThrough(cx - 4, cy - 4, cx + 4, cy + 4)), 1);
  std::vector<u16> before(cellMaps.altitude, cellMaps.altitude + kMapCells);
  Apply(cx, cy, 2);  // the secondary action changes nothing
  EXPECT_TRUE(std::equal(before.begin(), before.end(), cellMaps.altitude));
}

TEST_F(HeightBrushTest, PassableIsTakenBackWhenACellWouldBeCutOff) {
  Fill(3000);
  RecomputeTerrainCells(*worlds[0], TerrainParamsOf(*worlds[0]), level.x0, level.y0, level.x1, level.y1, 0);
  const i32 cx = Mid(0), cy = Mid(1);
  // A cliff cell opens none of its edges, and no neighbour opens one towards it.
  u32& word = cellMaps.cellWords[CellIndex(cx, cy)];
  word = WithCellKind(word, 11);
  std::vector<u16> before(cellMaps.altitude, cellMaps.altitude + kMapCells);
  Brush(kHeightPassable, 6, 20);
  Apply(cx, cy, 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), cellMaps.altitude));
}

TEST_F(HeightBrushTest, ACellWithoutAnyOfItsEightEdgesIsIsolated) {
  const i32 x = Mid(0), y = Mid(1);
  const CCellRect around = CellsThrough(x - 1, y - 1, x + 1, y + 1);
  struct Edge { i32 dx, dy; u32 bit; };
  const Edge edges[] = {{0, 0, kEdgeNorth}, {0, 0, kEdgeWest}, {0, 0, kEdgeNorthWest}, {0, 0, kEdgeNorthEast},
                        {1, 0, kEdgeWest},  {0, 1, kEdgeNorth}, {1, 1, kEdgeNorthWest}, {-1, 1, kEdgeNorthEast}};
  for (const Edge& e : edges) {
    for (i32 cy = y - 2; cy <= y + 2; ++cy)
      for (i32 cx = x - 2; cx <= x + 2; ++cx) cellMaps.cellWords[CellIndex(cx, cy)] |= kLayer0Edges;
    for (const Edge& clear : edges) cellMaps.cellWords[CellIndex(x + clear.dx, y + clear.dy)] &= ~u32(clear.bit);
    EXPECT_EQ(editor->CheckAreaPassable(around), 0);
    cellMaps.cellWords[CellIndex(x + e.dx, y + e.dy)] |= e.bit;
    EXPECT_EQ(editor->CheckAreaPassable(around), 1) << e.dx << ", " << e.dy << " bit " << i32(e.bit);
  }
}

TEST_F(HeightBrushTest, ACrackJoinsItsEndPointThroughAMidpointOnlyWhenTwoAway) {
  struct Case { i32 away; bool midpoint; };
  const Case cases[] = {{2, true}, {3, false}, {1, false}};
  for (const Case& c : cases) {
    Fill(3000);
    Brush(kHeightCrack, 4, 10);
    const i32 cx = Mid(0), cy = Mid(1);
    heightBrushState.crackEndX = cx - c.away;
    heightBrushState.crackEndY = cy;
    editor->ApplyCrackBrush(CellsThrough(cx - 2, cy - 2, cx + 2, cy + 2), 1);
    FlushEditorLighting();
    const i32 px = c.midpoint ? cx - c.away / 2 : cx;
    EXPECT_EQ(At(cx, cy), c.midpoint ? 3000 - 2048 : 3000 - 1024) << "away " << c.away;
    if (c.midpoint) {
      EXPECT_EQ(At(px, cy), 3000 - 1024);
    }
    EXPECT_EQ(heightBrushState.crackEndX, px);
    EXPECT_EQ(cellMaps.surface[CellIndex(cx + 1, cy + 1)] & 7, 0);
  }
  // The secondary action starts a crack at the centre.
  Fill(3000);
  const i32 sx = Mid(0) + 10, sy = Mid(1);
  editor->ApplyCrackBrush(CellsThrough(sx - 2, sy - 2, sx + 2, sy + 2), 2);
  FlushEditorLighting();
  EXPECT_EQ(heightBrushState.crackEndX, sx);
  EXPECT_EQ(At(sx, sy), 3000 - 1024);
}

TEST_F(HeightBrushTest, NormalizeWorksOnTheBrushRectangleAndNoFurther) {
  Fill(3000);
  Brush(kHeightNormalize, 6, 10);
  const i32 cx = Mid(0), cy = Mid(1), s = editor->heightSize;
  const i32 x1 = cx - s / 2 + s, y1 = cy - s / 2 + s;
  struct Spike { i32 x, y; bool moves; };
  const Spike spikes[] = {{x1, cy, false}, {cx, y1, false}, {x1 - 1, cy, true}, {cx, y1 - 1, true}};
  for (const Spike& p : spikes) SetEditorAltitude(6000, p.x, p.y);
  FlushEditorLighting();
  Apply(cx, cy, 1);
  for (const Spike& p : spikes) EXPECT_EQ(At(p.x, p.y) != 6000, p.moves) << p.x << ", " << p.y;
}

TEST_F(HeightBrushTest, ConstantPicksTheMeanWithShiftAndStampsIt) {
  Fill(2000);
  const i32 cx = Mid(0), cy = Mid(1);
  Brush(kHeightConstant, 4, 10);
  for (i32 y = cy - 2; y <= cy + 2; ++y)
    for (i32 x = cx - 2; x <= cx + 2; ++x) SetEditorAltitude(u16(2000 + (x - cx) * 10), x, y);
  FlushEditorLighting();
  Apply(cx, cy, 2);
  const i32 picked = heightBrushState.pickedHeight;
  EXPECT_GT(picked, 1970);
  EXPECT_LT(picked, 2030);
  Fill(4000);
  Apply(cx + 20, cy, 1);
  EXPECT_EQ(At(cx + 20, cy), picked);
  EXPECT_EQ(At(cx + 40, cy), 4000);
}

TEST_F(HeightBrushTest, UndoPutsBackAltitudesOrWaterTwiceTheSame) {
  struct Case { i32 mode; };
  for (const Case c : {Case{kToolAltitudes}, Case{kToolWater}}) {
    Fill(2000);
    const i32 x = Mid(0), y = Mid(1);
    worlds[0]->SetCellLevelHeight(2100, x, y);
    Run(kEditorCmdToolMode, u32(c.mode));  // selecting a tool takes its snapshot
    auto change = [&] {
      SetEditorAltitude(1900, x, y);
      worlds[0]->SetCellLevelHeight(2600, x, y);
      FlushEditorLighting();
    };
    for (i32 time = 0; time < 2; ++time) {
      change();
      Run(360, 0);
      if (c.mode == kToolAltitudes) {
        EXPECT_EQ(At(x, y), 2000) << "time " << time;
        EXPECT_EQ(WaterSurfaceAt(CellIndex(x, y)), 2600);
      } else {
        EXPECT_EQ(At(x, y), 1900) << "time " << time;
        EXPECT_EQ(WaterSurfaceAt(CellIndex(x, y)), 2100);
      }
    }
    worlds[0]->SetCellLevelHeight(0, x, y);
  }
}

TEST_F(HeightBrushTest, AHeldLeftButtonRaisesAHillAndShiftLowersIt) {
  Fill(3000);
  Run(kEditorCmdToolMode, kToolAltitudes);
  Run(kEditorCmdShape, kHeightSmooth);
  CurrentCamera.layer = 0;
  const i32 cx = Mid(0), cy = Mid(1);
  editor->editorCursor.MoveTo(cx, cy, kToolAltitudes);
  for (i32 frame = 0; frame < 3; ++frame) editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton);
  const i32 raised = At(cx, cy);
  EXPECT_GT(raised, 3000);
  EXPECT_EQ(At(cx + 10, cy), 3000);
  KeyStateTable[0x2A] = 0x80;  // left Shift
  editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton);
  EXPECT_LT(At(cx, cy), raised);
  EXPECT_TRUE(PendingLightingRect().IsEmpty());
}

TEST_F(HeightBrushTest, EnlargePushesAwayFromTheBrushMeanAndSecondaryPullsTowardsIt) {
  for (const i32 direction : {1, 2}) {
    Fill(2000);
    const i32 cx = Mid(0), cy = Mid(1);
    SetEditorAltitude(2100, cx, cy);
    SetEditorAltitude(1900, cx - 1, cy);
    FlushEditorLighting();
    Brush(kHeightEnlarge, 4, 10);
    Apply(cx, cy, direction);
    const i32 step = direction == 1 ? 10 : -10;
    EXPECT_EQ(At(cx, cy), 2100 + step);
    EXPECT_EQ(At(cx - 1, cy), 1900 - step);
    EXPECT_EQ(At(cx + 1, cy), 2000);  // the mean itself stays
  }
}

}  // namespace
}  // namespace editor_test
