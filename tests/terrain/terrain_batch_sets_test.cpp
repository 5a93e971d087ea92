// The terrain's batches and batch sets on the null device: which batch a cell or triangle
// goes to, the index order, reuse after a reset without new device buffers, buffers that only
// grow, the vertex sharing of the chunk and quad batches, and the draw of every kind.
#include "terrain/terrain_batch_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/null_render_device.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// Six corners whose word 0 holds the bits of x + 0 to x + 5. The memcpy stores the float's bit
// pattern in the word, where an assignment would convert the number to an integer. Neighbouring
// cells overlap: corner 1 of Cell(0) and corner 0 of Cell(1) both hold 1.0 there.
std::vector<CTerrainBatch::Record> Cell(float x) {
  std::vector<CTerrainBatch::Record> corners(6);
  for (u32 i = 0; i < 6; ++i) {
    const float value = x + float(i);
    std::memcpy(&corners[i].words[0], &value, 4);
  }
  return corners;
}

class TerrainBatchSetTest : public ::testing::Test {
 protected:
  // The two numbers show up in the tests below: 20 batches ready for each kind, and room for 1000
  // cells in a batch.
  void SetUp() override { set.Init(20, 1000); }
  CTerrainBatchSet set;
};

TEST_F(TerrainBatchSetTest, CellsGoToTheFirstBatchOfTheirTextureWithRoom) {
  // One texture, so only the room decides: 1000 cells fill batch 0 with 1000 * 6 = 6000 indices,
  // and the last cell opens batch 1 with its 6.
  for (u32 i = 0; i < 1001; ++i) set.AddCellQuad(Cell(float(i)).data(), 7, kTerrainKind);
  ASSERT_EQ(set.InUse(kTerrainKind), 2u);
  EXPECT_EQ(set.Batch(kTerrainKind, 0)->indices.GetSize(), 6000);
  EXPECT_EQ(set.Batch(kTerrainKind, 1)->indices.GetSize(), 6);
  EXPECT_EQ(set.TextureIndex(kTerrainKind, 1), 7u);

  // Two textures take turns, and each cell must go back to the batch of its own texture rather
  // than to the newest one. Five cells each give 5 * 6 = 30 vertices.
  for (u32 i = 0; i < 10; ++i) set.AddCellQuad(Cell(float(i)).data(), i % 2 == 0 ? 3 : 4, kBlendedKind);
  ASSERT_EQ(set.InUse(kBlendedKind), 2u);
  EXPECT_EQ(set.TextureIndex(kBlendedKind, 0), 3u);
  EXPECT_EQ(set.TextureIndex(kBlendedKind, 1), 4u);
  EXPECT_EQ(set.Batch(kBlendedKind, 1)->vertices.GetSize(), 30);
  EXPECT_EQ(set.InUse(kWaterKind), 0u);

  // A water cell keeps four vertices and reaches them through six indices. Two equal cells still
  // make eight vertices, since nothing is shared from one cell to the next; the second cell's
  // indices are the first's plus 4.
  set.AddCellQuad(Cell(0).data(), 1, kWaterKind);
  set.AddCellQuad(Cell(0).data(), 1, kWaterKind);
  const CTerrainBatch* water = set.Batch(kWaterKind, 0);
  ASSERT_EQ(water->vertices.GetSize(), 8);
  EXPECT_EQ(std::vector<u16>(water->indices.begin(), water->indices.end()),
            (std::vector<u16>{2, 1, 0, 3, 1, 2, 6, 5, 4, 7, 5, 6}));
  // A ground cell keeps all six corners, and each triangle lists its own three in reverse order.
  EXPECT_EQ(std::vector<u16>(set.Batch(kTerrainKind, 1)->indices.begin(), set.Batch(kTerrainKind, 1)->indices.end()),
            (std::vector<u16>{2, 1, 0, 5, 4, 3}));
  EXPECT_EQ(set.Batch(kTerrainKind, 0)->FindVertex(Cell(0)[0]), -1);  // cell batches share nothing
}

TEST_F(TerrainBatchSetTest, AResetKindReusesBatchesAndBuffersThatOnlyGrow) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  auto fill = [&](u32 cells) {
    for (u32 i = 0; i < cells; ++i) set.AddCellQuad(Cell(float(i)).data(), 2, kUnderwaterKind);
  };
  fill(100);
  // The log is emptied right before each upload, so the counts below hold only what that upload
  // created.
  device.log.clear();
  set.UploadAll();
  EXPECT_EQ(device.Calls("CreateVertexBuffer").size(), 1u);
  CTerrainBatch* first = set.Batch(kUnderwaterKind, 0);
  // 100 cells * 6 corners.
  EXPECT_EQ(first->vertexCapacity, 600u);

  set.ResetKind(kUnderwaterKind);
  EXPECT_EQ(set.InUse(kUnderwaterKind), 0u);
  fill(50);
  device.log.clear();
  set.UploadAll();
  EXPECT_EQ(set.Batch(kUnderwaterKind, 0), first);
  // 50 cells need 300 vertices, which fit in the 600 already there, so neither buffer may be
  // created again.
  for (const char* create : {"CreateVertexBuffer", "CreateIndexBuffer"}) {
    EXPECT_TRUE(device.Calls(create).empty()) << create;
  }
  EXPECT_EQ(first->vertexCapacity, 600u);

  set.ResetKind(kUnderwaterKind);
  // 606 vertices, one cell more than the buffer holds: it is replaced once, by one of exactly the
  // new size.
  fill(101);
  device.log.clear();
  set.UploadAll();
  EXPECT_EQ(device.Calls("CreateVertexBuffer").size(), 1u);
  EXPECT_EQ(first->vertexCapacity, 606u);
  // BatchCount tells the batches that exist, InUse those that hold cells, so a reset changes only
  // the second.
  EXPECT_EQ(set.BatchCount(kUnderwaterKind), 20u);
}

TEST_F(TerrainBatchSetTest, DrawAllDrawsEveryKindAndEmptiesThemWhenAsked) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  set.AddCellQuad(Cell(0).data(), 1, kTerrainKind);
  set.AddCellQuad(Cell(0).data(), 2, kTerrainKind);
  set.AddCellQuad(Cell(0).data(), 1, kWaterKind);
  set.AddCellQuad(Cell(0).data(), 1, kResourceKind);  // not uploaded below: drawn by nobody
  set.UploadAll();
  // Emptied after the upload, the batch stays in use but has nothing to draw, so it must add no
  // call to the three counted below.
  set.Batch(kResourceKind, 0)->ClearGeometry();
  TerrainTrianglesDrawn = 0;
  device.log.clear();
  ASSERT_EQ(renderDevice->BeginScene(), kGfxOk);
  // With 1 the kinds are emptied after drawing, the resource kind included although it drew
  // nothing. Two ground textures and one water batch make three draws of two triangles each.
  set.DrawAll(1);
  renderDevice->EndScene();
  const auto draws = device.Calls("DrawIndexedPrimitive");
  EXPECT_EQ(draws.size(), 3u);
  EXPECT_EQ(TerrainTrianglesDrawn, 6u);
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) EXPECT_EQ(set.InUse(kind), 0u) << kind;
}

TEST(TerrainBatches, ChunksIgnoreNormalsWhenSharingAndQuadsShareEqualVertices) {
  CTerrainChunkBatch chunk;
  CTerrainChunkBatch::Record vertex;
  const float position[3] = {1.0f, 2.0f, 3.0f};
  std::memcpy(vertex.words, position, 12);
  vertex.words[6] = 0xFF808080;
  chunk.vertices.Add(vertex);
  CTerrainChunkBatch::Record otherNormal = vertex;
  // Word 3 lies right after the three position words and is left out of the comparison, so the
  // vertex is still found at index 0.
  otherNormal.words[3] = 0x3F800000;
  otherNormal.words[9] = 0x3F000000;  // the second texture pair is not compared either
  EXPECT_EQ(chunk.FindVertex(otherNormal), 0);
  CTerrainChunkBatch::Record otherColour = vertex;
  // A difference of one in the lowest byte of the colour is enough to make another vertex.
  otherColour.words[6] = 0xFF808081;
  EXPECT_EQ(chunk.FindVertex(otherColour), -1);

  CTerrainQuadBatch quads;
  CTerrainQuadBatch::Record corner;
  corner.words[4] = 0xFFFFFFFF;
  // The answer is the vertex's index: a new one is appended, an equal one gives back its old
  // place, so the third call answers 0 and the count stays at 2.
  EXPECT_EQ(quads.FindOrAddVertex(corner), 0);
  CTerrainQuadBatch::Record next = corner;
  next.words[5] = 0xFF000000;
  EXPECT_EQ(quads.FindOrAddVertex(next), 1);
  EXPECT_EQ(quads.FindOrAddVertex(corner), 0);
  EXPECT_EQ(quads.vertices.GetSize(), 2);
}

TEST(TerrainTriangleSet, TextureAndKeyChooseTheBatchAndEachHoldsItsTextureOnce) {
  CTerrainTriangleSet triangles;
  // No batches to begin with, so they are made on demand, and room for two triangles in each.
  triangles.Init(0, 2);
  CTexture* texture = CTexture::Create(2, 2, 1, 0, "Textures\\Overlay.tex", -1);
  std::vector<CTerrainOverlayBatch::Record> three(3);
  const struct {
    CTexture* texture;
    u32 key;
    // The fourth step has the texture and key of batch 0, but that one is full after two
    // triangles, so it opens batch 2. A null texture is a choice like the others and gets batch 3.
    u32 batch;
  } steps[] = {{texture, 0, 0}, {texture, 1, 1}, {texture, 0, 0}, {texture, 0, 2}, {nullptr, 0, 3}};
  for (const auto& step : steps) {
    triangles.AddTriangle(three.data(), step.texture, step.key);
    EXPECT_EQ(triangles.Texture(step.batch), step.texture);
    EXPECT_EQ(triangles.Key(step.batch), step.key);
  }
  EXPECT_EQ(triangles.InUse(), 4u);
  EXPECT_EQ(triangles.Batch(0)->indices.GetSize(), 6);
  // Both triangles came from the same three corners, yet six separate indices appear: overlay
  // vertices are not shared, and their order is kept.
  EXPECT_EQ(std::vector<u16>(triangles.Batch(0)->indices.begin(), triangles.Batch(0)->indices.end()),
            (std::vector<u16>{0, 1, 2, 3, 4, 5}));
  // One reference from Create and one from each of batches 0, 1 and 2. Batch 0 was given the
  // texture twice but counts once.
  EXPECT_EQ(texture->GetRefCount(), 4u);
  // The reset drops the batches' references, which leaves the one from Create for the Release
  // below.
  triangles.Reset();
  EXPECT_EQ(texture->GetRefCount(), 1u);
  texture->Release();
}

}  // namespace
