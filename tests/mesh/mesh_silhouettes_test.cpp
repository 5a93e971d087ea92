// Shadow and top-view silhouettes of a hand-made mesh object: built once per quadrant and key,
// projected along the sun, from the static nodes only, in the darkness the console sets.
#include "mesh/mesh_silhouettes.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/render_state.h"

namespace {

// A node holding the square 0..4 x 0..4 as two triangles, raised by height.
void AddSquare(CMeshNode& node, float height) {
  const float corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  for (const auto& c : corners) {
    CMeshVertex vertex;
    vertex.position = {c[0], c[1], height};
    node.Add(vertex);
  }
  node.vertexCount = 4;
  node.triangles.Add(CMeshTriangle{{0, 1, 2}, 0});
  node.triangles.Add(CMeshTriangle{{0, 2, 3}, 0});
}

class MeshSilhouettesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = sceneLight;
    SetLight(0, 0, 1);
    ShadowDarkness = 0.4f;
    AddSquare(mesh.rootNode, 0);
  }
  void TearDown() override {
    sceneLight = saved;
    ShadowDarkness = 0.4f;
  }
  static void SetLight(float x, float y, float z) {
    sceneLight.direction[0] = x;
    sceneLight.direction[1] = y;
    sceneLight.direction[2] = z;
  }
  static std::vector<u32> PixelsOf(CTexture* texture) {
    const u32* pixels = texture->images[0]->Pixels32();
    return std::vector<u32>(pixels, pixels + kSilhouetteSize * kSilhouetteSize);
  }

  CSceneLight saved;
  CMeshObject mesh;
};

TEST_F(MeshSilhouettesTest, EachQuadrantIsBuiltOnceAndAgainOnlyForANewKey) {
  SilhouetteBounds bounds;
  CTexture* first = GetShadowSilhouette(mesh, 1, 7, &bounds);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetRefCount(), 2u);  // the mesh's and the caller's
  CTexture* again = GetShadowSilhouette(mesh, 1, 7, nullptr);
  EXPECT_EQ(again, first);
  CTexture* other = GetShadowSilhouette(mesh, 2, 7, nullptr);
  CTexture* rebuilt = GetShadowSilhouette(mesh, 1, 8, nullptr);
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(first->GetRefCount(), 2u);  // the mesh let go of it
  EXPECT_EQ(GetShadowSilhouette(mesh, 2, 7, nullptr), other);
  EXPECT_EQ(mesh.shadowSilhouettes[2]->GetRefCount(), 3u);
  for (CTexture* texture : {first, again, other, rebuilt, other}) texture->Release();
  // Straight down, the square fills cells 2..30 of a 0..4 bounds.
  EXPECT_EQ(bounds.minX, 0.0f);
  EXPECT_EQ(bounds.maxX, 4.0f);
  EXPECT_EQ(bounds.minY, 0.0f);
  EXPECT_EQ(bounds.maxY, 4.0f);
  EXPECT_EQ(GetShadowSilhouette(mesh, 4, 7, nullptr), nullptr);  // no such quadrant
}

TEST_F(MeshSilhouettesTest, ShadowsFallAlongTheSunAndQuadrantsOutsideFallStraightDown) {
  // A second, raised square on the static level: its shadow moves by its height times the
  // offsets, and so do the bounds.
  AddSquare(*mesh.rootNode.AppendNode(), 2);
  SetLight(0.6f, 0.0f, 0.8f);
  const float along = 0.6f / 1.3f;
  const struct {
    i32 quadrant;
    float dx, dy;
  } cases[] = {{0, 0, -along}, {1, -along, 0}, {2, 0, along}, {3, along, 0}, {5, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    float dx = 9, dy = 9;
    ShadowProjectionOffsets(c.quadrant, sceneLight.direction, &dx, &dy);
    EXPECT_NEAR(dx, c.dx, 1e-6) << c.quadrant;
    EXPECT_NEAR(dy, c.dy, 1e-6) << c.quadrant;
  }
  SilhouetteBounds bounds;
  CTexture* texture = GetShadowSilhouette(mesh, 3, 1, &bounds);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(bounds.minX, 0.0f);
  EXPECT_NEAR(bounds.maxX, 4.0f + 2 * along, 1e-5);
  EXPECT_EQ(bounds.maxY, 4.0f);
  texture->Release();
}

TEST_F(MeshSilhouettesTest, OnlyNodesOutsideEveryTransformLevelCount) {
  // The root opens a level: everything sits in it, and the silhouette is empty.
  mesh.rootNode.flags |= kNodeOpensLevel;
  AddSquare(*mesh.rootNode.AppendNode(), 0);
  SilhouetteBounds bounds;
  CTexture* texture = GetShadowSilhouette(mesh, 0, 1, &bounds);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(bounds.minX, 10000.0f);
  EXPECT_EQ(bounds.maxX, -10000.0f);
  EXPECT_EQ(bounds.minY, 10000.0f);
  EXPECT_EQ(bounds.maxY, -10000.0f);
  for (u32 pixel : PixelsOf(texture)) ASSERT_EQ(pixel, 0u);
  texture->Release();
  // A node that closes the level is static again.
  CMeshNode* closing = mesh.rootNode.next->AppendNode();
  closing->flags = 1;
  AddSquare(*closing, 0);
  texture = GetShadowSilhouette(mesh, 0, 2, &bounds);
  EXPECT_EQ(bounds.maxX, 4.0f);
  texture->Release();
}

TEST_F(MeshSilhouettesTest, TheAlphaComesFromTheSunsHeightAndTheDarkness) {
  const struct {
    float lz, darkness;
    u32 colour;
  } cases[] = {{1.0f, 0.4f, 0x99000000}, {1.0f, 0.0f, 0}, {0.5f, 0.5f, 0x7F000000}, {1.0f, 1.0f, 0x7E000000}};
  u32 key = 0;
  for (const auto& c : cases) {
    SetLight(0, 0, c.lz);
    ShadowDarkness = c.darkness;
    CTexture* texture = GetShadowSilhouette(mesh, 0, ++key, nullptr);
    ASSERT_NE(texture, nullptr);
    const std::vector<u32> pixels = PixelsOf(texture);
    EXPECT_EQ(pixels[16 * kSilhouetteSize + 16], c.colour) << c.lz << " " << c.darkness;
    EXPECT_EQ(pixels[0], 0u);
    texture->Release();
  }
}

TEST_F(MeshSilhouettesTest, TheTopViewIsTheOutlineInBlackAtAlpha64) {
  SetLight(0.6f, 0.0f, 0.8f);  // the sun does not move a top view
  AddSquare(*mesh.rootNode.AppendNode(), 3);
  BuildTopSilhouette(mesh);
  ASSERT_NE(mesh.topSilhouette, nullptr);
  const std::vector<u32> pixels = PixelsOf(mesh.topSilhouette);
  for (i32 row = 0; row < kSilhouetteSize; ++row)
    for (i32 column = 0; column < kSilhouetteSize; ++column) {
      const bool inside = row >= 2 && row <= 29 && column >= 2 && column <= 29;
      ASSERT_EQ(pixels[row * kSilhouetteSize + column], inside ? 0x40000000u : 0u) << row << ", " << column;
    }
  CTexture* first = mesh.topSilhouette;
  first->AddRef();
  BuildTopSilhouette(mesh);
  EXPECT_EQ(first->GetRefCount(), 1u);  // replaced and released
  first->Release();
}

}  // namespace
