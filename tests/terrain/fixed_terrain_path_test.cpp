// The fixed-function terrain path on the null device: chunks at absolute positions, vertex
// sharing within a cell only, the triangles of both diagonals, indices grouped by tile and
// reversed, one draw per tile, vertex colours from the light table at every frame, the empty
// chunk list, and frames that neither grow the cell batch set nor miss the visible chunks.
#include "terrain/fixed_terrain_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../mesh/camera_fixture.h"
#include "gamedata/cell_maps.h"
#include "gamedata/worlds.h"
#include "support/null_render_device.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"
#include "terrain/tile_orientation.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// Builds terrain chunks from a level rectangle with InitFixedPath, marks chunks visible by hand,
// draws them and reads the result from the chunk batches and the device's call log. The tests
// write tiles and heights into global cell maps before InitFixedPath, because the geometry is
// built there, while light colours are read at each draw. Draws empties the log, so each look sees
// only what came after the one before. The last test goes through the installed render path
// instead, where the frame's own culling marks the chunks.
constexpr u32 kDiagonal = 0x8000;

// The index counts within the chunk's main batch, so the corners of a CellRecord can be passed
// straight in.
CChunkVertex VertexOf(const CTerrainChunk& chunk, u32 index) {
  return chunk.mainBatch->vertices[i32(index)].As<CChunkVertex>();
}

// Keeps one scene open from SetUp to TearDown with a 1024 by 768 view selected, and puts the
// global chunk list, batch set, render path and tile choices back afterwards.
class FixedTerrainPathTest : public CameraWorldTest {
 protected:
  void SetUp() override {
    CameraWorldTest::SetUp();
    NewCamera();
    ViewTable.SetSize(1);
    const i32 rect[4] = {0, 0, 1024, 768};
    CCamera::SetViewRectByIndex(0, rect, 0);
    CCamera::SetViewFlag(0, 1);
    ASSERT_EQ(CCamera::SelectView(0), 1);
    ASSERT_EQ(device.Create(), 1u);
    // Every cell starts as tile 0 with the diagonal flag clear, so a test sets only the cells it
    // cares about.
    std::fill(std::begin(cellMaps.tileChoice), std::end(cellMaps.tileChoice), 0u);
    CTerrainX::cellLights.SetSize(kMapCells);
    for (CCellLight& light : CTerrainX::cellLights) light = CCellLight();
    currentWorld = world;
    renderDevice->BeginScene();
    // Forgets the calls made while setting up, so a test's log starts empty.
    device.log.clear();
  }
  void TearDown() override {
    renderDevice->EndScene();
    // The chunk list is global; the test of the empty list depends on no earlier test leaving
    // chunks in it.
    FixedPathChunks.chunks.RemoveAll();
    FixedPathChunks.visibility.RemoveAll();
    TerrainBatchSet.Init(0, 1000);
    CTerrainX::renderPath = CTerrainRenderPath();
    std::fill(std::begin(cellMaps.tileChoice), std::end(cellMaps.tileChoice), 0u);
    CameraWorldTest::TearDown();
  }
  CTerrainChunk& Chunk(u32 index) { return *FixedPathChunks.chunks[i32(index)]; }
  // The draws of the chunks since the last look: start index and triangles.
  std::vector<std::pair<u32, u32>> Draws() {
    std::vector<std::pair<u32, u32>> draws;
    for (const GfxCall& call : device.log) {
      // Only draws the device accepted are counted.
      if (std::string(call.name) == "DrawIndexedPrimitive" && call.result == kGfxOk) draws.push_back({call.args[2], call.args[3]});
    }
    device.log.clear();
    return draws;
  }
  NullRenderDevice device;
};

TEST_F(FixedTerrainPathTest, CellsFallIntoTheChunksOfTheirAbsolutePosition) {
  // The right and bottom edges are exclusive, giving 16 by 8 cells. The left edge cuts through a
  // chunk, so the chunk columns hold 4, 8 and 4 cells across and the two chunk rows 4 each.
  world->rect = {20, 36, 36, 44};
  ASSERT_EQ(CTerrainX::InitFixedPath(), 0);
  ASSERT_EQ(FixedPathChunks.chunks.GetSize(), i32(kChunkCount));
  ASSERT_EQ(FixedPathChunks.visibility.GetSize(), i32(kChunkCount));
  i32 total = 0;
  for (u32 index = 0; index < kChunkCount; ++index) {
    // Chunks are numbered row by row, and each covers 8 by 8 cells.
    const i32 cx = i32(index % kChunksAcross) * 8, cy = i32(index / kChunksAcross) * 8;
    // The overlap of chunk and level, held at 0 when they do not meet. For the chunk at (16, 32)
    // it is 24 - 20 = 4 across and 40 - 36 = 4 down, so 16 cells.
    const i32 across = std::max(0, std::min(cx + 8, 36) - std::max(cx, 20));
    const i32 down = std::max(0, std::min(cy + 8, 44) - std::max(cy, 36));
    EXPECT_EQ(Chunk(index).cellRecords.GetSize(), across * down) << index;
    total += Chunk(index).cellRecords.GetSize();
    for (const CellRecord& record : Chunk(index).cellRecords) {
      for (u32 corner : record.corners) {
        const CChunkVertex v = VertexOf(Chunk(index), corner);
        // The upper bounds are inclusive because the last cells' far corners lie on the chunk's
        // border.
        EXPECT_TRUE(v.x >= float(cx) && v.x <= float(cx + 8) && v.y >= float(cy) && v.y <= float(cy + 8)) << index;
      }
    }
  }
  EXPECT_EQ(total, 16 * 8);
  // A chunk outside the level is never drawn, even when marked.
  FixedPathChunks.visibility[0] = kChunkVisible;
  EXPECT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawGround), 0);
  EXPECT_TRUE(Draws().empty());
  // The counter goes by the mark: this chunk has no cells and makes no draw, yet counts as 1.
  EXPECT_EQ(CTerrainX::statistics.chunksDrawn, 1);
}

TEST_F(FixedTerrainPathTest, ACellSharesCornersWithinItselfButNotWithItsNeighbour) {
  // Without the flag the cut runs from (0, 0) to (1, 1), with it from (1, 0) to (0, 1).
  struct Case {
    u32 diagonal;
    float triangles[6][2];  // corner positions relative to the cell
  } cases[] = {
      {0, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}},
      {kDiagonal, {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    world->rect = {0, 0, 2, 1};
    // The flag shares a word with the tile number. Different tiles, 7 and 9, let the loop below
    // tell which record belongs to which cell.
    cellMaps.tileChoice[CellIndex(0, 0)] = 7 | c.diagonal;
    cellMaps.tileChoice[CellIndex(1, 0)] = 9;
    // Raises the grid point at the bottom of the shared edge, so both cells must pick it up: 512 /
    // 256 gives z 2.
    cellMaps.altitude[CellIndex(1, 1)] = 512;
    ASSERT_EQ(CTerrainX::InitFixedPath(), 0);
    CTerrainChunk& chunk = Chunk(0);
    ASSERT_EQ(chunk.cellRecords.GetSize(), 2);
    // Orientation 0 on both: the shared edge has u 63/64 in the left cell and 1/64 in the right.
    EXPECT_EQ(chunk.mainBatch->vertices.GetSize(), 8);
    for (i32 cell = 0; cell < 2; ++cell) {
      const CellRecord& record = chunk.cellRecords[cell];
      EXPECT_EQ(std::set<u32>(std::begin(record.corners), std::end(record.corners)).size(), 4u);
      for (u32 i = 0; i < 6; ++i) {
        const CChunkVertex v = VertexOf(chunk, record.corners[i]);
        const float dx = v.x - float(record.tile == 9 ? 1 : 0), dy = v.y;
        if (record.tile == 7) {
          EXPECT_EQ(dx, c.triangles[i][0]) << c.diagonal << " corner " << i;
          EXPECT_EQ(dy, c.triangles[i][1]) << c.diagonal << " corner " << i;
        }
        EXPECT_EQ(v.z, (v.x == 1 && v.y == 1) ? 2.0f : 0.0f);
        // Nothing has been drawn since InitFixedPath, so the vertices still have their starting
        // white rather than a colour from the light table.
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_EQ(v.u, dx == 0 ? kTileLow : kTileHigh);
      }
    }
    // TearDown above resets the tile choices but not the heights, so the test takes its own back.
    cellMaps.altitude[CellIndex(1, 1)] = 0;
  }
}

TEST_F(FixedTerrainPathTest, IndicesGoByTileReversedAndEachTileIsOneDraw) {
  world->rect = {0, 0, 8, 8};
  for (i32 i = 0; i < 64; ++i) cellMaps.tileChoice[CellIndex(i % 8, i / 8)] = 3;
  ASSERT_EQ(CTerrainX::InitFixedPath(), 0);
  FixedPathChunks.visibility[0] = kChunkVisible;
  // The underwater flag adds no draw of its own here: 64 cells of one tile stay a single draw of
  // 128 triangles.
  ASSERT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawGround | kTerrainDrawUnderwater), 0);
  EXPECT_EQ(Draws(), (std::vector<std::pair<u32, u32>>{{0, 128}}));
  EXPECT_EQ(CTerrainX::statistics.triangles, 128);
  EXPECT_EQ(CTerrainX::statistics.materialChanges, 1);
  // The water call after the effect quads leaves the ground as drawn.
  ASSERT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawWater), 0);
  EXPECT_TRUE(Draws().empty());

  // Two tiles: the lower tile's cells first, each triangle's corners reversed.
  cellMaps.tileChoice[CellIndex(5, 5)] = 2;
  cellMaps.tileChoice[CellIndex(6, 6)] = 2;
  // Changed tile choices take effect only when the chunks are built again.
  ASSERT_EQ(CTerrainX::InitFixedPath(), 0);
  CTerrainChunk& chunk = Chunk(0);
  EXPECT_EQ(std::vector<u32>(chunk.tileGroups.begin(), chunk.tileGroups.end()), (std::vector<u32>{2, 3}));
  EXPECT_EQ(std::vector<u32>(chunk.groupCellCounts.begin(), chunk.groupCellCounts.end()), (std::vector<u32>{2, 62}));
  ASSERT_EQ(chunk.mainBatch->indices.GetSize(), 64 * 6);
  for (i32 cell = 0; cell < 64; ++cell) {
    const CellRecord& record = chunk.cellRecords[cell];
    // Each triangle is reversed by itself: corners 0, 1, 2 become 2, 1, 0 and 3, 4, 5 become 5, 4,
    // 3.
    static constexpr u32 kReversed[6] = {2, 1, 0, 5, 4, 3};
    // Record number and index position agree, so the records themselves must be sorted by tile as
    // well.
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(chunk.mainBatch->indices[cell * 6 + i32(i)], record.corners[kReversed[i]]);
  }
  FixedPathChunks.visibility[0] = kChunkVisible;
  ASSERT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawGround), 0);
  // Tile 2 has 2 cells, so 4 triangles from 12 indices; tile 3 follows at index 12 with 62 cells,
  // so 124 triangles.
  EXPECT_EQ(Draws(), (std::vector<std::pair<u32, u32>>{{0, 4}, {12, 124}}));
}

TEST_F(FixedTerrainPathTest, VertexColoursComeFromTheLightTableAtEveryDraw) {
  // The last eight columns of the map, so the chunk's right corners lie at x 256, where no cell
  // has a light.
  world->rect = {248, 0, 256, 8};
  ASSERT_EQ(CTerrainX::InitFixedPath(), 0);
  const u32 index = ChunkIndexOf(248, 0);
  FixedPathChunks.visibility[i32(index)] = kChunkVisible;
  // The chunks are not rebuilt between the frames; only green changes, from 0 to 63, so a colour
  // kept from the first draw would show.
  for (i32 frame = 0; frame < 2; ++frame) {
    // Down to row 8: the chunk's bottom corners read the cells below it.
    for (i32 y = 0; y <= 8; ++y) {
      for (i32 x = 248; x < 256; ++x) {
        CTerrainX::cellLights[CellIndex(x, y)] = {0.5f, 0.25f * float(frame), float(x - 248) / 8.0f, 0.75f};
      }
    }
    ASSERT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawGround), 0);
    const CTerrainChunk& chunk = Chunk(index);
    u32 before = 0;
    for (i32 i = 0; i < chunk.mainBatch->vertices.GetSize(); ++i) {
      const CChunkVertex v = VertexOf(chunk, u32(i));
      if (v.x >= 256.0f || v.y >= 256.0f) {
        EXPECT_EQ(v.colour, before) << "vertex " << i;  // past the last grid line
      } else {
        // Fractions are cut, not rounded: at x 252 the light is 0.5, and 127.5 becomes 127.
        const u32 blue = u32((v.x - 248.0f) / 8.0f * 255.0f);
        EXPECT_EQ(v.colour, 0xBF7F0000u | u32(frame * 63) << 8 | blue) << "vertex " << i << " frame " << frame;
      }
      // A vertex past the map keeps the colour of the vertex before it in the batch, so this check
      // depends on the vertex order.
      before = v.colour;
    }
  }
}

TEST_F(FixedTerrainPathTest, AnEmptyChunkListAnswersMinusOneAndTouchesNothing) {
  // A stale count shows that the counter is cleared even when the call gives up early.
  CTerrainX::statistics.triangles = 5;
  EXPECT_EQ(CTerrainX::DrawFixedPath(kTerrainDrawGround), -1);
  EXPECT_EQ(CTerrainX::statistics.triangles, 0);
  EXPECT_TRUE(device.Names().empty());
}

TEST_F(FixedTerrainPathTest, FramesDrawTheChunksTheCullingSawAndGrowNoCellBatches) {
  CTerrainX::Startup();
  CTerrainX::renderPath = FixedTerrainPath;
  ASSERT_EQ(CTerrainX::renderPath.init(), 0);
  i32 drawn = 0;
  for (i32 frame = 0; frame < 100; ++frame) {
    CTerrainX::PrepareFrame();
    CTerrainX::Draw(kTerrainDrawGround | kTerrainDrawUnderwater);
    // Reading the draws here also clears the log, so the check after the water call sees that call
    // alone.
    drawn = std::max(drawn, i32(Draws().size()));
    CTerrainX::Draw(kTerrainDrawWater);
    EXPECT_TRUE(Draws().empty());
    for (u32 kind = 0; kind < kTerrainKindCount; ++kind) EXPECT_EQ(TerrainBatchSet.InUse(kind), 0u) << frame;
  }
  // The camera at (30, 30) sees the chunks around it.
  EXPECT_GT(drawn, 0);
  // The mark is one bit of the visibility value, so it is tested with a mask.
  EXPECT_NE(FixedPathChunks.visibility[i32(ChunkIndexOf(30, 30))] & kChunkVisible, 0u);
  EXPECT_EQ(FixedPathChunks.visibility[i32(ChunkIndexOf(200, 200))] & kChunkVisible, 0u);
  CTerrainX::Shutdown();
}

}  // namespace
