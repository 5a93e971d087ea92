// Skinned bodies on a device without vertex shaders: the blended skin batch draws its bone sets
// through the GL device's fixed-function vertex blending and lighting, after the fixed terrain
// path has left clockwise culling on. A rod of two bones bent at its joint draws where and as
// bright as the shader skin draws it; the demo's soldier at walk pose 4, close up, against its
// golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "demo_data/demo_skins.h"
#include "demo_skins_fixture.h"
#include "level_view/level_view_scene.h"
#include "mesh/blend_skin_batch.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_text.h"
#include "mesh/shader_skin_batch.h"
#include "objects/map_object.h"
#include "platform/gfx_device.h"
#include "render/hardware_bones.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "without_vertex_shaders.h"

namespace blended_skin_golden_test {

using testing_support::RgbImage;

constexpr float kSpot = 30.5f;
constexpr u16 kSoldierWalkFour = 165 + 4;

// A frame of the level with and without the body standing at the spot.
struct CDrawnBody {
  RgbImage ground, body;
};

struct CView {
  float distance, pitch;
  u8 facing;  // the body's direction, 256 a turn
};

enum class SkinKind { kShader, kBlended, kBlendedWithoutMatrices };

// Draws the body of that mesh text at that animation frame with that skin kind: the blended kind
// while vertex shaders are off, and without blend matrices it draws every weighted triangle
// through the skin effect.
void DrawBody(SkinKind kind, const std::string& text, u16 frame, CView view, CDrawnBody& drawn) {
  const bool blended = kind != SkinKind::kShader;
  std::optional<testing_support::WithoutVertexShaders> noShaders;
  if (blended) noShaders.emplace();
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  const CHardwareBlend deviceBlend = HardwareBlend;
  if (kind == SkinKind::kBlendedWithoutMatrices) HardwareBlend = CHardwareBlend();
  ASSERT_TRUE(demo_skins::InstallOliveTexture());
  CRefPtr<CMeshObject> mesh = demo_skins::ParseSkin(text, "Meshes\\Body.aod");
  ASSERT_NE(mesh.Get(), nullptr);
  if (blended) {
    ASSERT_NE(dynamic_cast<CBlendSkinBatch*>(mesh->nodeBatch.Get()), nullptr);
  } else {
    ASSERT_NE(dynamic_cast<CShaderSkinBatch*>(mesh->nodeBatch.Get()), nullptr);
  }
  // Closer than the game's zoom goes, so the body fills the middle of the frame.
  const float zoomMin = ZoomMin;
  ZoomMin = view.distance;
  scene.MoveCamera(kSpot, kSpot);
  CCamera::SetViewPosition(kSpot, kSpot, view.distance, 0.0f, view.pitch, 0, 1);
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  scene.SetTick(0x1800);
  scene.DrawGameFrame();
  drawn.ground = scene.Capture();
  CMapObject* shown = scene.AddObject(mesh.Get(), kSpot, kSpot, view.facing);
  ASSERT_NE(shown, nullptr);
  shown->animationFrame = frame;
  scene.DrawGameFrame();
  drawn.body = scene.Capture();
  ZoomMin = zoomMin;
  HardwareBlend = deviceBlend;
  mesh.Release();
  demo_skins::RemoveOliveTexture();
}

bool Differs(const u8* a, const u8* b) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(a[k] - b[k]) > 8) return true;
  return false;
}

// The two kinds against each other over the pixels the body covers in either.
struct CBodyComparison {
  u32 bothCover = 0, onlyOneCovers = 0;
  i32 largestChannelGap = 0;  // over the pixels both cover
};

CBodyComparison Compare(const CDrawnBody& shader, const CDrawnBody& blended) {
  CBodyComparison result;
  for (u32 y = 0; y < shader.body.height; ++y) {
    for (u32 x = 0; x < shader.body.width; ++x) {
      const bool inShader = Differs(shader.body.At(x, y), shader.ground.At(x, y));
      const bool inBlended = Differs(blended.body.At(x, y), blended.ground.At(x, y));
      if (inShader != inBlended) ++result.onlyOneCovers;
      if (!inShader || !inBlended) continue;
      ++result.bothCover;
      for (int k = 0; k < 3; ++k) {
        const i32 gap = std::abs(shader.body.At(x, y)[k] - blended.body.At(x, y)[k]);
        if (gap > result.largestChannelGap) result.largestChannelGap = gap;
      }
    }
  }
  return result;
}

// Culling needs the mesh files' winding: once the reader has mirrored y, (P2 - P1) x (P1 - P0)
// points out of the box, along the side's normal, and only the top triangles face upwards.
TEST(BlendedSkinGolden, TheDemoBoxesFaceOutOnceRead) {
  CRefPtr<CMeshObject> block;
  block.Attach(new CMeshObject);
  const std::string text = demo_skins::DemoMeshText("Block");
  CNarrowString message;
  ASSERT_TRUE(ParseMeshTextMemory(*block, text.data(), u32(text.size()), "Meshes\\Block.aod", -1, message))
      << message.Text();
  const CMeshNode& root = block->rootNode;
  ASSERT_EQ(root.triangles.GetSize(), 12);
  i32 upwards = 0;
  for (const CMeshTriangle& triangle : root.triangles) {
    const CMeshVec3& p0 = root[triangle.corner[0]].position;
    const CMeshVec3& p1 = root[triangle.corner[1]].position;
    const CMeshVec3& p2 = root[triangle.corner[2]].position;
    const float a[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, b[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const CMeshVec3& normal = root[triangle.corner[0]].normal;
    EXPECT_GT(n[0] * normal.x + n[1] * normal.y + n[2] * normal.z, 0.0f);
    if ((triangle.flags & kTriangleFacesUp) != 0) {
      ++upwards;
      EXPECT_GT(normal.z, 0.5f);
    }
  }
  EXPECT_EQ(upwards, 2);
}

// Bone sets {lower}, {lower, upper} and {upper}: the joint's set keeps the first set's world
// matrix 0 and takes a new matrix 1, and every side faces the light or turns from it.
TEST(BlendedSkinGolden, ARodBentAtItsJointDrawsAsTheShaderSkinDrawsIt) {
  demo_data::CSkinShape rod{"Rod", "Olive.tex", 17, 1, {}};
  rod.bones.push_back({{"Lower", 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.6f}, "", demo_data::SkinJoint::kNone, 0.0f});
  rod.bones.push_back({{"Upper", 0.0f, 0.0f, 0.6f, 0.25f, 0.25f, 0.6f}, "Lower", demo_data::SkinJoint::kBottom, 0.4f});
  std::string text, why;
  ASSERT_TRUE(demo_data::SkinnedMeshText(rod, text, why)) << why;
  // Turned so the bend shows sideways, the lit top, a side in the sun and one away from it.
  const CView view{5.0f, 0.6f, 192};
  CDrawnBody shader;
  DrawBody(SkinKind::kShader, text, 9, view, shader);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  for (const SkinKind kind : {SkinKind::kBlended, SkinKind::kBlendedWithoutMatrices}) {
    SCOPED_TRACE(kind == SkinKind::kBlended ? "bone sets" : "the skin effect alone");
    CDrawnBody blended;
    DrawBody(kind, text, 9, view, blended);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const CBodyComparison c = Compare(shader, blended);
    EXPECT_GT(c.bothCover, 4000u);
    // Rasterised by the same device from the same matrices and light: the same pixels, the same
    // shades but for rounding.
    EXPECT_LT(c.onlyOneCovers, c.bothCover / 100) << c.bothCover;
    EXPECT_LE(c.largestChannelGap, 4);
  }
}

TEST(BlendedSkinGolden, TheSoldierAtWalkPoseFourCloseUp) {
  CDrawnBody soldier;
  DrawBody(SkinKind::kBlended, demo_skins::DemoMeshText("Soldier"), kSoldierWalkFour, {5.5f, 1.0f, 224}, soldier);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/render_world/goldens/soldier_blended_walk4_close.png"), soldier.body));
}

}  // namespace blended_skin_golden_test
