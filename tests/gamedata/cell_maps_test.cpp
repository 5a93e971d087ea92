// Rebuild of a world's part of the maps, the rectangle update's stages, the flight map,
// the setters' repaints and the editor's squaring.
#include "gamedata/cell_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "gamedata/level_services.h"
#include "gamedata/session_state.h"
#include "support/scoped_service.h"

namespace {

using testing_support::ScopedService;

// Stands in for every service the maps call, recording what they ask.
struct Recorder : ILoadingProgress, ISessionState, IMiniMapView, ITerrainAnalysis,
                  ITerrainShading {
  void AdvanceLoadingProgress(i32 step) override { steps.push_back(step); }
  i32 GameMode() override { return gameMode; }
  bool ShowsLevel(const CLevelMaps&) override { return true; }
  void RedrawCell(i32 x, i32 y, i32 kind, i32 layer) override { redraws.push_back({x, y, kind, layer}); }
  // Appends three numbers per call to one flat list, so call n starts at index 3 * n.
  void RedrawArea(i32 x0, i32, i32, i32, i32 layer, i32 mode) override {
    areas.insert(areas.end(), {x0, layer, mode});
  }
  // The test chooses through this result whether the analysis reports a passability change.
  bool RecomputeTerrainCells(CLevelMaps&, const CCellRect&, i32) override { return changed; }
  void RecomputeShading(CLevelMaps&, const CCellRect&, i32) override { ++shadings; }
  void RefreshShadeTexture(CLevelMaps&, const CCellRect&) override { ++refreshes; }

  std::vector<i32> steps;
  std::vector<std::vector<i32>> redraws;
  std::vector<i32> areas;
  i32 gameMode = 0;
  bool changed = false;
  i32 shadings = 0;
  i32 refreshes = 0;
};

// Works on the global cellMaps, emptied before each test, with a level of 64 x 64 cells at the
// map's corner. The recorder answers for all five services.
class CellMapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(static_cast<void*>(&cellMaps), 0, sizeof cellMaps);
    // Zero is a tile number like any other, so the cleared map still needs its tiles set to none.
    for (u8& t : cellMaps.tile) t = kTileNone;
    level.rect = {0, 0, 64, 64};
  }

  // Must stay ahead of the scoped services: members are destroyed in reverse order, so the
  // recorder outlives their use of it.
  Recorder record;
  ScopedService<ILoadingProgress> progress{loadingProgress, record};
  ScopedService<ISessionState> session{sessionState, record};
  ScopedService<IMiniMapView> miniMap{miniMapView, record};
  ScopedService<ITerrainAnalysis> analysis{terrainAnalysis, record};
  ScopedService<ITerrainShading> shading{terrainShading, record};
  CLevelMaps level;
};

// Plants stray values inside the level and just beside it, then checks that the reset wipes the
// first and keeps the second. Cell 20, 20 has a tile, so it comes out with a layer 1 floor instead
// of an empty word.
TEST_F(CellMapsTest, ResetMarksFloorsAndBorderAndClearsOnlyItsOwnCells) {
  cellMaps.tile[CellIndex(20, 20)] = 3;
  cellMaps.cellWords[CellIndex(30, 30)] = 0x12345;
  SetElevationStep(21, 21, 9);
  SetElevationStep(64, 10, 7);  // first cell of a world beside this one
  cellMaps.cellFlags[CellIndex(22, 22)] = 4;
  cellMaps.cover[BlockIndex(3, 3)] = 200;
  // A block is 4 cells wide, so the level covers blocks 0 to 15 and block 16 already belongs to
  // its neighbour.
  cellMaps.cover[BlockIndex(16, 3)] = 201;
  ASSERT_EQ(level.RebuildCellMaps(kRebuildReset | kRebuildSkipRecompute), 1);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(20, 20)], kCellLayer1Floor);
  EXPECT_EQ(cellMaps.floor[1][CellIndex(20, 20)], kEmptyGroundHeight);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(30, 30)], 0u);
  // With a border of 16 in 64 cells, the border takes cells 0 to 15 and 48 to 63 on both axes; 16
  // and 47 are the first and last inner cells.
  for (i32 i : {0, 15, 48, 63}) {
    EXPECT_EQ(cellMaps.cellWords[CellIndex(i, 30)], kCellWordBorder) << i;
    EXPECT_EQ(cellMaps.cellWords[CellIndex(30, i)], kCellWordBorder) << i;
  }
  EXPECT_EQ(cellMaps.cellWords[CellIndex(16, 16)], 0u);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(47, 47)], 0u);
  EXPECT_EQ(GetElevationStep(21, 21), 0u);
  EXPECT_EQ(GetElevationStep(64, 10), 7u);
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(22, 22)], 0);
  EXPECT_EQ(cellMaps.cover[BlockIndex(3, 3)], 0);
  EXPECT_EQ(cellMaps.cover[BlockIndex(16, 3)], 201);
  EXPECT_EQ(level.levelFlags & kLevelUpdatesSuspended, 0u);
}

// A new level starts suspended: an update reports success but does no work. A rebuild lifts the
// suspension unless it is told to keep it.
TEST_F(CellMapsTest, SuspendedLevelSkipsUpdatesUntilRebuilt) {
  CLevelMaps fresh;
  fresh.rect = {0, 0, 64, 64};
  EXPECT_NE(fresh.levelFlags & kLevelUpdatesSuspended, 0u);
  EXPECT_EQ(fresh.UpdateCellMapsInRect({16, 16, 32, 32}, 0, 0), 1);
  EXPECT_TRUE(record.steps.empty());
  fresh.RebuildCellMaps(kRebuildSkipRecompute | kRebuildKeepSuspended);
  EXPECT_NE(fresh.levelFlags & kLevelUpdatesSuspended, 0u);
  fresh.RebuildCellMaps(0);
  EXPECT_EQ(fresh.levelFlags & kLevelUpdatesSuspended, 0u);
  // The recorder is not cleared between the two rebuilds, so this is the sum of both; the
  // suspended update added nothing.
  EXPECT_EQ(record.steps, (std::vector<i32>{8, 9, 10, 11, 8, 9}));
}

// Sectors are rebuilt only when the analysis reports a change. Shades are recomputed for a
// rectangle covering the whole level, in game mode 3, or when forced; a partial update in mode 0
// does without.
TEST_F(CellMapsTest, PassabilityChangeRebuildsSectorsAndWholeRectShades) {
  // Without this rebuild the level would still be suspended and every update below would be
  // skipped.
  level.RebuildCellMaps(kRebuildSkipRecompute);
  struct Case {
    bool changed;
    CCellRect rect;
    i32 mode, force;
    i32 sectors, shadings;
  } cases[] = {{false, {16, 16, 32, 32}, 0, 0, 0, 0},
               {true, {16, 16, 32, 32}, 0, 0, 1, 0},
               {false, {0, 0, 64, 64}, 0, 0, 0, 1},
               {false, {16, 16, 32, 32}, 3, 0, 0, 1},
               {false, {16, 16, 32, 32}, 0, 1, 0, 1}};
  for (const Case& c : cases) {
    record.changed = c.changed;
    record.gameMode = c.mode;
    record.shadings = 0;
    // A rebuilt sector renumbers its regions, so a stray region byte shows the rebuild.
    u8& regionByte = cellMaps.regions[2][CellIndex(20, 20)];
    // Set again for each case, since a rebuilt sector leaves 0 here and would hide what the next
    // case does.
    regionByte = 7;
    level.UpdateCellMapsInRect(c.rect, 1, c.force);
    EXPECT_EQ(regionByte == 0 ? 1 : 0, c.sectors);
    EXPECT_EQ(record.shadings, c.shadings);
  }
}

// The refresh needs four things at once: the level flag, a kept texture, layer 0 and force. The
// first case has them all and each later one lacks exactly one.
TEST_F(CellMapsTest, ForcedGroundUpdateRefreshesAKeptShadeTexture) {
  i32& refreshes = record.refreshes;
  std::vector<i32>& areas = record.areas;
  areas.clear();
  level.RebuildCellMaps(kRebuildSkipRecompute);
  struct Case {
    u32 flags;
    bool kept;
    i32 layer, force, refreshes;
  } cases[] = {{kLevelShadeTexture, true, 0, 1, 1}, {kLevelShadeTexture, true, 1, 1, 0},
               {kLevelShadeTexture, true, 0, 0, 0}, {0, true, 0, 1, 0},
               {kLevelShadeTexture, false, 0, 1, 0}};
  for (const Case& c : cases) {
    refreshes = 0;
    // Assigning the whole word also drops any other flag, so each case starts from exactly these.
    level.levelFlags = c.flags;
    level.hasShadeTexture = c.kept;
    level.UpdateCellMapsInRect({20, 20, 24, 24}, c.layer, c.force);
    EXPECT_EQ(refreshes, c.refreshes);
  }
  // Five updates with three numbers each, so the rebuild itself must not have asked for an area
  // redraw.
  EXPECT_EQ(areas.size(), 15u);
  // The second update's call: its left edge 20 as passed, not widened, then layer 1 and mode 1.
  EXPECT_EQ((std::vector<i32>(areas.begin() + 3, areas.begin() + 6)), (std::vector<i32>{20, 1, 1}));
}

// A flight word holds a height in its low 12 bits and a class in the top 4. On flat ground of 2048
// the height is (2048 + 384) / 2 = 1216, with class 1.
TEST_F(CellMapsTest, FlightMapAveragesStandingHeights) {
  for (u16& a : cellMaps.altitude) a = 2048;
  level.RebuildCellMaps(kRebuildSkipRecompute);
  cellMaps.altitude[CellIndex(30, 30)] = 2048 + 64 * 25;  // a peak corner
  // The update widens its rectangle by two cells, as a changed corner reaches that far into the
  // averages: from 28 it writes back to 26, while 25 stays untouched.
  level.UpdateCellMapsInRect({28, 28, 34, 34}, 0, 0);
  const u16 flat = u16(((2048 + 384) >> 1) | 1 << 12);
  EXPECT_EQ(cellMaps.flight[CellIndex(26, 26)], flat);
  EXPECT_EQ(cellMaps.flight[CellIndex(25, 25)], 0);  // outside the widened rect
  // The peak lifts the averages of the 5 x 5 neighbourhoods around it.
  EXPECT_GT(cellMaps.flight[CellIndex(29, 29)] & 0xFFF, flat & 0xFFF);
  EXPECT_EQ(cellMaps.flight[CellIndex(29, 29)] >> 12, 3);
  // Cells of the level's edge get class 15 from the altitude.
  level.UpdateCellMapsInRect({0, 0, 4, 4}, 0, 0);
  // The 5 x 5 neighbourhood of cell 1, 1 would leave the level; that of 2, 2 spans cells 0 to 4
  // and just fits, so it is averaged as usual.
  EXPECT_EQ(cellMaps.flight[CellIndex(1, 1)], u16(((2048 + 384) >> 1) | 0xF000));
  EXPECT_EQ(cellMaps.flight[CellIndex(2, 2)], flat);
}

// Each setter writes its own map and asks for one cell redraw, so the recorded list follows the
// order of the calls.
TEST_F(CellMapsTest, SettersWriteTheirMapAndRepaint) {
  level.SetCellValue(7, 5, 6);
  level.SetCellAltitude(3000, 5, 6);
  level.SetCellFlagBit(5, 6, 1, 1);
  level.SetCellFlags(9, 5, 6, 0);
  level.SetCellSurface(0x0D, 5, 6);
  cellMaps.heightLayer[CellIndex(5, 6)] = 0xE000;
  level.SetCellLevelHeight(0xFFFF, 5, 6);
  level.SetCellFlags(1, 5, 6, 2);
  const i32 i = CellIndex(5, 6);
  EXPECT_EQ(cellMaps.cellValue[i], 7);
  EXPECT_EQ(cellMaps.altitude[i], 3000);
  // The 9 fills the low bits, and the two calls for layers 1 and 2 give one bit each, 19 and 20,
  // without disturbing it.
  EXPECT_EQ(cellMaps.cellWords[i], (1u << 19) | (1u << 20) | 9u);
  // Only the low three bits are kept: 0x0D is 13, and 13 & 7 is 5.
  EXPECT_EQ(cellMaps.surface[i], 5);
  EXPECT_EQ(cellMaps.heightLayer[i], 0xFFFF);
  EXPECT_EQ(record.redraws, (std::vector<std::vector<i32>>{
                                {5, 6, 4, 0}, {5, 6, 2, 0}, {5, 6, 1, 1}, {5, 6, 1, 0},
                                {5, 6, 8, 0}, {5, 6, 2, 0}, {5, 6, 1, 2}}));
  // Cells off the map, at 256 or -1, are ignored without a redraw, so the count stays at seven.
  level.SetCellValue(1, 256, 0);
  level.SetCellFlagBit(0, -1, 0, 1);
  EXPECT_EQ(record.redraws.size(), 7u);
}

TEST_F(CellMapsTest, MakeSquareCopiesTheLastColumnInTheEditorOnly) {
  level.rect = {0, 0, 32, 64};
  level.RebuildCellMaps(kRebuildSkipRecompute);
  for (i32 y = 0; y < 64; ++y) {
    cellMaps.altitude[CellIndex(31, y)] = u16(3000 + y);
    cellMaps.surface[CellIndex(31, y)] = 3;
    // Stray flags in the part to be added; squaring must clear them.
    cellMaps.cellFlags[CellIndex(40, y)] = 1;
  }
  level.MakeSquare();
  EXPECT_EQ(level.rect.x1, 32);
  // Mode 3 is the editor; in the earlier call, under mode 0, the level kept its width of 32.
  record.gameMode = 3;
  level.MakeSquare();
  EXPECT_EQ(level.rect, (CCellRect{0, 0, 64, 64}));
  // Column 31 is repeated to the right row by row, so row 20 carries 3000 + 20 out to column 63.
  // The floor heights follow the new altitudes.
  EXPECT_EQ(cellMaps.altitude[CellIndex(63, 20)], 3020);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(40, 20)], 3020);
  EXPECT_EQ(cellMaps.surface[CellIndex(50, 5)], 3);
  EXPECT_EQ(cellMaps.cellFlags[CellIndex(40, 5)], 0);
}


// Takes the larger lower end and the smaller upper end on each axis, in either argument order.
// Rectangles that don't meet give crossed ends such as 7 to 5, which are kept as they are and
// count as empty.
TEST(CellRect, IntersectKeepsTheSharedCellsOnly) {
  struct Case {
    CCellRect a, b, result;
    bool empty;
  } cases[] = {
      {{0, 0, 10, 10}, {5, -3, 20, 4}, {5, 0, 10, 4}, false},
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, false},
      {{0, 0, 5, 5}, {5, 0, 10, 5}, {5, 0, 5, 5}, true},  // upper ends are exclusive
      {{0, 0, 5, 5}, {7, 7, 9, 9}, {7, 7, 5, 5}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Intersect(c.a, c.b), c.result) << c.a.x0 << "," << c.b.x0;
    EXPECT_EQ(Intersect(c.b, c.a), c.result) << c.a.x0 << "," << c.b.x0;
    EXPECT_EQ(Intersect(c.a, c.b).IsEmpty(), c.empty) << c.a.x0 << "," << c.b.x0;
  }
}

// Each end is clamped by itself to 0 through kMapSize, so a rectangle off one side loses its width
// but keeps its rows, as 10 to 20 in the third case.
TEST(CellRect, ClampToMapCollapsesRectanglesOffTheMapOntoItsEdge) {
  struct Case {
    CCellRect in, out;
  } cases[] = {
      {{-5, 250, 10, 300}, {0, 250, 10, kMapSize}},
      {{-10, -10, -5, -5}, {0, 0, 0, 0}},
      {{300, 10, 310, 20}, {kMapSize, 10, kMapSize, 20}},
      {{0, 0, kMapSize, kMapSize}, {0, 0, kMapSize, kMapSize}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToMap(c.in), c.out) << c.in.x0 << "," << c.in.y0;
}

// CellsThrough takes the last cell itself and stores one past it: cell 3, 4 becomes {3, 4, 4, 5},
// and growing by 1 moves every end outwards.
TEST(CellRect, InclusiveRangesAndGrowing) {
  const CCellRect one = CellsThrough(3, 4, 3, 4);
  EXPECT_TRUE(one.Contains(3, 4));
  EXPECT_FALSE(one.Contains(4, 4));
  EXPECT_FALSE(one.Contains(3, 5));
  EXPECT_EQ(one.Grown(1), (CCellRect{2, 3, 5, 6}));
  EXPECT_TRUE(CellsThrough(0, 0, 1, 1).Grown(-1).IsEmpty());
  // The last column lies before the first, which gives x ends of 5 and 5: empty, although the rows
  // 5 to 9 are valid.
  EXPECT_TRUE(CellsThrough(5, 5, 4, 9).IsEmpty());
}

}  // namespace
