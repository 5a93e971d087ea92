// The effect quads and the overlay triangles on the null device: batching by texture and key,
// the shared vertices and index order of a quad, the diagonal's split of a cell, the draws
// one call a batch, and the resets that let go of every texture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/shader_effects.h"
#include "support/null_render_device.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// A unit quad at column x, texture u from x to x + 1.
void AddQuadAt(CTexture* texture, u32 key, float x) {
  // The corners go in as (x, 0), (x, 1), (x + 1, 0), (x + 1, 1). Because u follows x, quads at x 0
  // and x 1 agree in both position and texture on their common edge.
  CTerrainX::AddEffectQuad(texture, key, x, 0, 0.5f, x, 1, 0.5f, x + 1, 0, 0.5f, x + 1, 1, 0.5f, x, x + 1, 0, 1, 10, 20,
                           30, 40, 50);
}

// Holds two textures that differ only in identity, enough to force separate batches. The batches
// keep references to them, so TearDown resets both sets before it releases its own.
class QuadBatchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CTerrainX::Startup();
    texture = CTexture::Create(4, 4, 1, 0, nullptr, -1);
    other = CTexture::Create(4, 4, 1, 0, nullptr, -1);
  }
  void TearDown() override {
    CTerrainX::ResetEffectQuads();
    CTerrainX::ResetOverlayBatches();
    texture->Release();
    other->Release();
    CTerrainX::Shutdown();
    CTerrainX::Textures() = CTerrainTextures();
  }
  CTexture* texture = nullptr;
  CTexture* other = nullptr;
};

TEST_F(QuadBatchesTest, EffectQuadsFillBatchesOfTwentyByTextureAndKey) {
  // Steps of 3 leave a gap between quads, so none share vertices. Twenty fill the first batch with
  // 20 * 6 = 120 indices, and the last opens a second batch for the same texture and key.
  for (u32 i = 0; i < 21; ++i) AddQuadAt(texture, 7, float(3 * i));
  AddQuadAt(texture, 8, 0);
  AddQuadAt(other, 7, 0);
  // Two batches for the 21 quads, one for key 8 and one for the other texture.
  ASSERT_EQ(EffectQuadSet.inUse, 4u);
  EXPECT_EQ(EffectQuadSet.batches[0]->indices.GetSize(), 120);
  EXPECT_EQ(EffectQuadSet.batches[1]->indices.GetSize(), 6);
  EXPECT_EQ(u32(EffectQuadSet.keys[2]), 8u);
  EXPECT_EQ(EffectQuadSet.textures[3].Get(), other);
}

TEST_F(QuadBatchesTest, QuadsSharingAnEdgeShareItsVertices) {
  AddQuadAt(texture, 0, 0);
  AddQuadAt(texture, 0, 1);
  const CTerrainQuadBatch& batch = *EffectQuadSet.batches[0];
  // The second quad adds only its two right corners, 4 and 5, and reuses 1 and 3 of the first.
  ASSERT_EQ(batch.vertices.GetSize(), 6);
  EXPECT_EQ(std::vector<u16>(batch.indices.begin(), batch.indices.end()),
            (std::vector<u16>{2, 1, 0, 3, 1, 2, 3, 4, 1, 5, 4, 3}));
  float xyzw[4];
  u32 colours[2];
  // A vertex is raw words: four floats of position, then the two colours.
  std::memcpy(xyzw, batch.vertices[1].words, sizeof xyzw);
  std::memcpy(colours, batch.vertices[1].words + 4, sizeof colours);
  EXPECT_EQ(std::vector<float>(xyzw, xyzw + 4), (std::vector<float>{1, 0, 0.5f, 2}));  // C, rhw 1 / z
  // The bytes are 40, 10, 20, 30, so the fourth colour value goes on top; the fifth, 50, is the
  // top byte of the second colour.
  EXPECT_EQ(colours[0], 0x280A141Eu);
  EXPECT_EQ(colours[1], 0x32000000u);
}

TEST_F(QuadBatchesTest, TheDiagonalFlagChoosesTheSplitOfAnOverlayCell) {
  // With the flag the triangles share corners 1 and 2, without it corners 0 and 3.
  const struct {
    u32 diagonal;
    std::vector<float> corners;
  } cases[] = {{1, {2, 1, 0, 3, 1, 2}}, {0, {3, 1, 0, 2, 3, 0}}};
  for (const auto& c : cases) {
    CTerrainOverlayBatch::Record corners[4];
    for (u32 i = 0; i < 4; ++i) {
      // Each corner carries its own number in its first word, so the order can be read back from
      // the finished batch.
      const float tag = float(i);
      std::memcpy(corners[i].words, &tag, 4);
    }
    CTerrainX::AddOverlayQuad(corners, c.diagonal, texture);
    ASSERT_EQ(TerrainTriangleSet.InUse(), 1u);
    const CTerrainOverlayBatch& batch = *TerrainTriangleSet.Batch(0);
    std::vector<float> tags;
    for (const auto& vertex : batch.vertices) {
      float tag = 0;
      std::memcpy(&tag, vertex.words, 4);
      tags.push_back(tag);
    }
    EXPECT_EQ(tags, c.corners) << c.diagonal;
    // Overlay vertices are not shared: six are stored for each cell, with plain ascending indices.
    EXPECT_EQ(std::vector<u16>(batch.indices.begin(), batch.indices.end()), (std::vector<u16>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(TerrainTriangleSet.Key(0), 0u);
    // Empties the set so that the next case again finds exactly one batch in use.
    CTerrainX::ResetOverlayBatches();
  }
}

TEST_F(QuadBatchesTest, TheResetsReleaseEveryTextureReference) {
  AddQuadAt(texture, 1, 0);
  AddQuadAt(other, 1, 0);
  CTerrainOverlayBatch::Record corners[4];
  CTerrainX::AddOverlayQuad(corners, 0, texture);
  // One reference is the test's own, one the effect batch's and one the overlay batch's.
  EXPECT_EQ(texture->GetRefCount(), 3u);
  CTerrainX::ResetEffectQuads();
  CTerrainX::ResetOverlayBatches();
  EXPECT_EQ(texture->GetRefCount(), 1u);
  EXPECT_EQ(other->GetRefCount(), 1u);
  EXPECT_EQ(EffectQuadSet.inUse, 0u);
  // The batch object stays in the set after a reset and only its contents go.
  EXPECT_EQ(EffectQuadSet.batches[0]->vertices.GetSize(), 0);
  AddQuadAt(texture, 1, 0);  // the set is usable again
  EXPECT_EQ(EffectQuadSet.inUse, 1u);
}

TEST_F(QuadBatchesTest, EachSetDrawsOneCallABatch) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  for (u32 i = 0; i < 21; ++i) AddQuadAt(texture, 0, float(3 * i));
  // The corner contents do not matter here, as only the calls and their counts are checked.
  CTerrainOverlayBatch::Record corners[4];
  CTerrainX::AddOverlayQuad(corners, 1, texture);
  // The same cell with another texture needs a batch of its own, hence two overlay draws of six
  // vertices each.
  CTerrainX::AddOverlayQuad(corners, 1, other);
  device.log.clear();
  CTerrainX::statistics.triangles = 0;
  CTerrainX::DrawEffectQuads();
  // primitive kind, vertex count, first index
  EXPECT_EQ(device.Calls("DrawIndexedPrimitive"), (std::vector<std::vector<u32>>{{4, 80, 0}, {4, 4, 0}}));
  // Two triangles for each of the 21 quads.
  EXPECT_EQ(CTerrainX::statistics.triangles, 42);
  CTerrainX::DrawOverlayBatches();
  EXPECT_EQ(CurrentShaderEffectIndex, 11u);
  EXPECT_EQ(device.Calls("DrawIndexedPrimitive"), (std::vector<std::vector<u32>>{{4, 6, 0}, {4, 6, 0}}));
  CTerrainX::ResetEffectQuads();
  CTerrainX::ResetOverlayBatches();
  // Drawing the overlays leaves a shader effect in a global that TearDown does not clear, so it is
  // let go here.
  CurrentShaderEffect.Release();
  CurrentShaderEffectIndex = kNoShaderEffect;
}

}  // namespace
