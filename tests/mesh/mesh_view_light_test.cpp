// The project's effects on the GL device: a flat grey box of each texture kind, and in the tree
// pass, lit by the cell it stands on. The sun and the ambient light (with the highlight) fade with
// the cell's brightness and the cell's own lights add to them: a cell that no terrain light
// reaches leaves the box as it is in the open, not black.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "mesh/mesh_object.h"
#include "mesh/terrain_lights.h"
#include "mesh_view/mesh_view_scene.h"
#include "render/render_state.h"
#include "support/fixture_meshes.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support::fixture_meshes_detail;

constexpr u32 kGrey = 128;

// Every cell has the same light.
class EveryCellLight : public ITerrainLights {
 public:
  void CellLocalLight(i32, i32, float out[4]) override {
    for (i32 i = 0; i < 4; ++i) out[i] = light[i];
  }
  float light[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

enum BoxKind { kPlainBox, kBumpBox, kShinyBox, kShinyBumpBox, kSeeThroughBox, kBoxKinds };

// A flat box whose top face the view's centre looks at, in one grey texture of the kind.
void BuildGreyBox(CMeshObject& mesh, BoxKind kind) {
  const bool bump = kind == kBumpBox || kind == kShinyBumpBox;
  const bool shiny = kind == kShinyBox || kind == kShinyBumpBox;
  const u32 mode = (shiny ? kSpecularTexture : 0) | (kind == kSeeThroughBox ? kTextureAlphaBlended : 0);
  CTexture* texture = MakeTexture(("#grey box " + std::to_string(kind) + "#").c_str(), bump ? 2 : 1, mode,
                                  [](i32 image, u32, u32) { return image == 0 ? Texel(kGrey, kGrey, kGrey) : Texel(128, 128, 255); });
  if (bump) texture->SetDimensions(1, 1, 1, 2);
  if (shiny) texture->images[0]->values[4] = 40;
  const float lo[3] = {-2.0f, -2.0f, 0.0f}, hi[3] = {2.0f, 2.0f, 0.5f};
  AddBox(mesh.rootNode, lo, hi);
  mesh.rootNode.SetTexture(texture);
}

TEST(MeshViewLight, TheCellsLightsAddToTheSunAndTheAmbientThatFadeWithItsBrightness) {
  ResetVirtualFileSystem();
  mesh_view::MountProjectEffects();
  EveryCellLight cell;
  testing_support::ScopedService<ITerrainLights> lights(terrainLights, cell);
  const struct {
    float light[4];
  } lightCases[] = {{{0.0f, 0.0f, 0.0f, 0.5f}}, {{0.3f, 0.15f, 0.0f, 1.0f}}, {{0.3f, 0.15f, 0.0f, 0.5f}}};
  {
    mesh_view::CMeshView view;
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    for (i32 kind = 0; kind <= kBoxKinds; ++kind) {
      // One more round than kinds: the plain box in the tree pass.
      const bool trees = kind == kBoxKinds;
      SCOPED_TRACE(trees ? "tree pass" : "kind " + std::to_string(kind));
      CMeshObject box;
      BuildGreyBox(box, trees ? kPlainBox : BoxKind(kind));
      ASSERT_TRUE(view.Show(box));
      ASSERT_TRUE(mesh_view::UndrawableParts(*view.Batch()).empty());
      // A dimmer light than the view's, so that no sum passes 1 and the colours stay unclamped.
      for (i32 c = 0; c < 3; ++c) sceneLight.ambient[c] = 0.2f, sceneLight.diffuse[c] = 0.4f;
      const u32 passFlags = trees ? kPassTrees : kPassFlagsOutsideFrame;
      auto centre = [&](const float light[4]) {
        std::copy_n(light, 4, cell.light);
        view.DrawFrame(passFlags);
        const testing_support::RgbImage picture = view.Capture();
        const u8* pixel = picture.At(mesh_view::kViewWidth / 2, mesh_view::kViewHeight / 2);
        return std::vector<i32>{pixel[0], pixel[1], pixel[2]};
      };
      const float unlit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      const std::vector<i32> open = centre(unlit);
      for (i32 c = 0; c < 3; ++c) EXPECT_GT(open[c], 40) << c;
      for (const auto& lc : lightCases) {
        const std::vector<i32> lit = centre(lc.light);
        for (i32 c = 0; c < 3; ++c) {
          const float expected = float(open[c]) * lc.light[3] + float(kGrey) * lc.light[c];
          EXPECT_NEAR(float(lit[c]), expected, 3.0f) << "channel " << c << " under " << lc.light[0] << ", "
                                                     << lc.light[1] << ", " << lc.light[2] << ", " << lc.light[3];
        }
      }
    }
  }
  ResetVirtualFileSystem();
  cameraMatrices = CCameraMatrices();
  sceneLight = CSceneLight();
  environmentState = CEnvironmentState();
}

}  // namespace
