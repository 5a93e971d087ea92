// The recomputation through the level's rectangle update: cell kinds by slope, border, water
// and lava, dry blocks, repeatable loads with a golden hash, and sub-rectangles keeping tiles.
#include "terrain_analysis/terrain_recompute.h"

#include "gamedata/cell_map_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "core/stream_header.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/level_files.h"
#include "gamedata/terrain_set.h"
#include "support/stream_buffers.h"
#include "terrain_fixture.h"

namespace {

using namespace terrain_fixture;
using testing_support::OwnedBuffer;

class TerrainRecomputeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMaps();
    BuildTerrainSet();
    RegisterTerrainAnalysis();
    level.rect = {0, 0, 64, 64};
    level.borderWidth = 4;
    level.levelFlags = 0;
  }
  void TearDown() override { terrainAnalysis.Install(nullptr); }
  void Update(const CCellRect& r) { level.UpdateCellMapsInRect(r, 0, 0); }
  void Water(i32 x, i32 y, u16 surface) {
    for (i32 vy = y; vy <= y + 1; ++vy)
      for (i32 vx = x; vx <= x + 1; ++vx) cellMaps.heightLayer[CellIndex(vx, vy)] = surface;
  }
  CLevelMaps level;
};

TEST_F(TerrainRecomputeTest, RegisteringServesTheMapsTerrainAnalysis) { EXPECT_TRUE(terrainAnalysis.IsServed()); }

TEST_F(TerrainRecomputeTest, KindsBySlope) {
  struct {
    u16 c[4];
    u32 kind;
  } cases[] = {
      {{2000, 2050, 2090, 2000}, 2},   // span 90: level ground, refined in a level field
      {{2000, 2050, 2100, 2000}, 7},   // span 100: rough
      {{2000, 2050, 2179, 2000}, 7},   // span 179
      {{2000, 2050, 2180, 2000}, 11},  // span 180: impassable
  };
  for (const auto& c : cases) {
    ResetMaps();
    Corners(30, 30, c.c[0], c.c[1], c.c[2], c.c[3]);
    Update(level.rect);
    EXPECT_EQ(KindAt(30, 30), c.kind) << c.c[2];
  }
  ResetMaps();
  Update(level.rect);
  EXPECT_EQ(KindAt(30, 30), 2u);
  EXPECT_EQ(KindAt(5, 30), 0u);  // its window reaches the border band
}

TEST_F(TerrainRecomputeTest, CliffFootAndBorderBand) {
  // A cliff west of (30, 30) whose far corners rise above the cell.
  cellMaps.altitude[CellIndex(29, 30)] = 2300;
  cellMaps.altitude[CellIndex(29, 31)] = 2300;
  Update(level.rect);
  EXPECT_EQ(KindAt(28, 30), 11u);
  EXPECT_EQ(KindAt(30, 30), 7u);
  // Border band: 4 cells here, and the last row and column of the level.
  Corners(3, 30, 2000, 2500, 2000, 2500);
  Update(level.rect);
  for (i32 x : {0, 3, 4, 59, 62}) EXPECT_EQ(KindAt(x, 30), 15u) << x;
  EXPECT_NE(KindAt(5, 30), 15u);
  EXPECT_NE(KindAt(58, 30), 15u);
}

TEST_F(TerrainRecomputeTest, WaterByDepthAndLava) {
  struct {
    u16 surface;
    i32 liquid;
    u32 kind;
  } cases[] = {{2255, 0, 8}, {2256, 0, 9}, {2255, 2, 14}, {2256, 2, 14}};  // lava: closed off
  for (const auto& c : cases) {
    ResetMaps();
    Water(30, 30, c.surface);
    CTerrainLevelParams params;
    params.liquidKind = c.liquid;
    RecomputeTerrainCells(level, params, 0, 0, 64, 64, 0);
    EXPECT_EQ(KindAt(30, 30), c.kind) << c.surface;
    EXPECT_EQ(KindAt(31, 30), c.liquid == 2 ? 11u : 6u);  // shore
    const u32 edges = cellMaps.cellWords[CellIndex(30, 30)] & 0xF0;
    EXPECT_EQ(edges, c.liquid == 2 ? 0u : 0xF0u);
    if (c.liquid == 2) {
      EXPECT_EQ(cellMaps.cellWords[CellIndex(31, 30)] & 0x20, 0u);
    }
  }
}

TEST_F(TerrainRecomputeTest, DryBlockLosesItsWater) {
  Water(30, 30, 1990);
  Water(40, 40, 1990);
  cellMaps.heightLayer[CellIndex(42, 42)] = 2010;  // one wet corner within the 4 x 4 block
  Update(level.rect);
  EXPECT_EQ(cellMaps.heightLayer[CellIndex(30, 30)] & kHeightMask, 0);
  EXPECT_EQ(cellMaps.heightLayer[CellIndex(31, 31)] & kHeightMask, 0);
  EXPECT_EQ(cellMaps.heightLayer[CellIndex(41, 41)] & kHeightMask, 1990);
  EXPECT_EQ(cellMaps.heightLayer[CellIndex(42, 42)] & kHeightMask, 2010);
  EXPECT_FALSE(IsWaterCellKind(KindAt(30, 30)));
}

TEST_F(TerrainRecomputeTest, ClosedPocketsThroughTheUpdate) {
  // A ring of cliffs around one cell and around three.
  for (i32 y = 20; y <= 40; ++y)
    for (i32 x = 20; x <= 40; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(((x + y) & 1) ? 2600 : 2000);
  for (i32 y = 30; y <= 31; ++y)
    for (i32 x = 30; x <= 31; ++x) cellMaps.altitude[CellIndex(x, y)] = 2000;
  Update(level.rect);
  EXPECT_EQ(KindAt(30, 30), 15u);
}

// Random altitudes and blocks of surface kinds in code; kinds 0 and 4 meet without a tile
// between them, so painting runs.
void PaintRandomTerrain(const CCellRect& r) {
  u32 seed = 99;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      cellMaps.altitude[CellIndex(x, y)] = u16(2000 + next() % 120 + ((x / 8 + y / 8) % 3) * 90);
      static constexpr u8 kKinds[3] = {0, 3, 4};
      cellMaps.surface[CellIndex(x, y)] = kKinds[(x / 8 * 7 + y / 8 * 3) % 3];
      cellMaps.heightLayer[CellIndex(x, y)] = u16(x > 40 && y > 40 ? 2150 : 0);
    }
}

u64 HashLevelMaps(const CCellRect& r) {
  u64 hash = HashBytes(nullptr, 0);
  for (i32 y = r.y0; y < r.y1; ++y) {
    hash = HashBytes(&cellMaps.tileChoice[CellIndex(r.x0, y)], sizeof(u32) * std::size_t(r.x1 - r.x0), hash);
    hash = HashBytes(&cellMaps.surface[CellIndex(r.x0, y)], std::size_t(r.x1 - r.x0), hash);
    hash = HashBytes(&cellMaps.cellWords[CellIndex(r.x0, y)], sizeof(u32) * std::size_t(r.x1 - r.x0), hash);
  }
  return hash;
}

std::vector<u8> SaveLevelFile(const CLevel& source) {
  OwnedBuffer buffer;
  {
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    const u8 guid[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    stream.WriteStreamHeader(guid, "Analysed", kLevelTagV4, false);
    EXPECT_TRUE(WriteLevelFileBody(source, stream));
    stream.Close();
  }
  return buffer.Bytes();
}

// editorState: what the editor's random state holds before the load.
u64 LoadAndHash(const std::vector<u8>& file, u32 editorState) {
  ResetMaps(0, 0);
  StreamHeaderInfo header;
  EXPECT_TRUE(ReadMemoryStreamHeader(file.data(), u32(file.size()), &header));
  OwnedBuffer body(std::vector<u8>(file.begin() + header.headerLength, file.end()));
  CMemoryStream in(&body.data, &body.size, kModeRead);
  u32 width = 0, height = 0;
  in.ReadU32(width).ReadU32(height);
  CLevel loaded;
  const u8 noId[16] = {};
  EXPECT_EQ(loaded.LoadLevelFile(in, noId, i32(width), i32(height), 4u << 24, 0, 0), 1);
  randomBank[kRandomEditor] = editorState;
  loaded.RebuildCellMaps(kRebuildReset);
  return HashLevelMaps(loaded.rect);
}

TEST_F(TerrainRecomputeTest, LoadingTwiceGivesIdenticalMaps) {
  u8 id[16] = {};
  ResolveTerrainSetGuid(id);
  terrainSet.id = CInt4::FromBytes(id);  // the fixture table stands for the current set
  CLevel source;
  ASSERT_EQ(source.CreateEmpty(64, 64, 0, 0), 1);
  source.borderWidth = 4;
  PaintRandomTerrain(source.rect);
  const std::vector<u8> file = SaveLevelFile(source);
  // The tiles follow from the level alone, whatever the editor drew before the load.
  const u64 first = LoadAndHash(file, 4242);
  const u64 second = LoadAndHash(file, 4242);
  const u64 afterOtherDraws = LoadAndHash(file, 777);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, afterOtherDraws);
  EXPECT_EQ(first, 0x1bd11434cefc5ef3ull) << std::hex << first;
  terrainSet.id = CInt4();
}

TEST_F(TerrainRecomputeTest, SubRectangleKeepsValidTiles) {
  PaintRandomTerrain(level.rect);
  Update(level.rect);
  const std::vector<u32> tiles(cellMaps.tileChoice, cellMaps.tileChoice + kMapCells);
  Update({20, 20, 30, 30});
  // Inside, the diagonal may follow the row's new carried value; the tile numbers stay.
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) {
      const u32 mask = (x >= 20 && x < 30 && y >= 20 && y < 30) ? 0x7FFF : 0xFFFFFFFF;
      ASSERT_EQ(cellMaps.tileChoice[CellIndex(x, y)] & mask, tiles[std::size_t(CellIndex(x, y))] & mask) << x << "," << y;
    }
  // The whole level draws every tile anew.
  Update(level.rect);
  EXPECT_NE(std::vector<u32>(cellMaps.tileChoice, cellMaps.tileChoice + kMapCells), tiles);
}

TEST_F(TerrainRecomputeTest, EmptyCandidateSetPlacesNothing) {
  ResetTileTransitions();
  cellMaps.tileChoice[CellIndex(30, 30)] = 77;
  const u32 state = randomBank[kRandomEditor];
  RecomputeTerrainCells(level, CTerrainLevelParams(), 30, 30, 31, 31, 0);
  EXPECT_EQ(cellMaps.tileChoice[CellIndex(30, 30)] & 0x7FFF, 77u);
  EXPECT_EQ(randomBank[kRandomEditor], state);
}

}  // namespace
