// Fog detail against the device and the camera, the render options' start values and
// switches, and the surface textures a level's environment loads and a shutdown frees.
#include "terrain/render_options.h"

#include <gtest/gtest.h>

#include "mesh/camera.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "support/null_render_device.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_display.h"

namespace {

using testing_support::NullRenderDevice;

// Checks settings held in globals by writing them, switching them and reading them back. The
// stored fog detail is limited when it is set, and GetFogDetail limits it again by camera layer
// and black fog each time it is read. Switching the display mode also drops device images, and
// loading surface textures empties the entries of a shared list. The globals outlive a test, so
// SetUp and TearDown both reset the options, and TearDown also restores the fog inputs and frees
// the surface data.
class RenderOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRenderOptions(); }
  void TearDown() override {
    ResetRenderOptions();
    vertexFogAvailable = 0;
    environmentState.blackFog = 0;
    CurrentCamera.layer = 0;
    FreeSurfaceData();
  }
};

TEST_F(RenderOptionsTest, FogDetailFollowsTheDeviceTheBlackFogAndTheUnderground) {
  const struct {
    u32 vertexFog;
    i32 set, stored;
  } cases[] = {{0, 2, 1}, {1, 2, 2}, {0, 1, 1}, {0, 0, 0}};
  // Only a request for 2 on a device without vertex fog is lowered; 1 and 0 are stored as given.
  for (const auto& c : cases) {
    vertexFogAvailable = c.vertexFog;
    SetFogDetail(c.set);
    EXPECT_EQ(GetStoredFogDetail(), c.stored) << c.vertexFog << " " << c.set;
  }
  vertexFogAvailable = 1;
  SetFogDetail(2);
  EXPECT_EQ(GetFogDetail(), 2);
  CurrentCamera.layer = 1;
  EXPECT_EQ(GetFogDetail(), 1);
  // Back above ground the 2 returns, because the layer limits only the answer and leaves the
  // stored value alone.
  CurrentCamera.layer = 0;
  EXPECT_EQ(GetFogDetail(), 2);
  environmentState.blackFog = 1;
  EXPECT_EQ(GetFogDetail(), 1);
  environmentState.blackFog = 0;
  SetFogDetail(1);
  CurrentCamera.layer = 1;
  // The limit is a ceiling of 1, so a stored 1 is not lowered further.
  EXPECT_EQ(GetFogDetail(), 1);
}

TEST_F(RenderOptionsTest, OptionsStartAtTheirValuesAndOnlyFlaggedOnesSwitch) {
  const i32 start[] = {1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0};
  for (u32 n = 0; n < kRenderOptionCount; ++n) {
    if (n != 3 && n != 4) {
      EXPECT_EQ(RenderOptionFlag(n), start[n]) << n;
    }
  }
  EXPECT_EQ(&RenderOptionFlag(13), &terrainDisplayMode);
  DisableRenderOption(0);
  EnableRenderOption(6);
  EXPECT_EQ(RenderOptionFlag(0), 0);
  EXPECT_EQ(RenderOptionFlag(6), 1);
  // Option 3 is compared with whatever it held before, since it takes no switching; 14 and 99 lie
  // past the last option and must change nothing.
  const i32 three = RenderOptionFlag(3);
  EnableRenderOption(3);
  EnableRenderOption(14);
  DisableRenderOption(99);
  EXPECT_EQ(RenderOptionFlag(3), three);
  ResetRenderOptions();
  EXPECT_EQ(RenderOptionFlag(0), 1);
  EXPECT_EQ(RenderOptionFlag(6), 0);
}

TEST_F(RenderOptionsTest, SwitchingTheDisplayModeDropsTheDeviceImagesOncePerChange) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CTexture* texture = CTexture::Create(8, 8, 1, 0, "Textures\\Dropped.tex", -1);
  ASSERT_NE(texture, nullptr);
  // Binding creates the device image, so there is something to drop.
  texture->Bind(0);
  ASSERT_NE(texture->images[0]->deviceTexture, nullptr);
  EnableRenderOption(13);
  EXPECT_EQ(texture->images[0]->deviceTexture, nullptr);
  EXPECT_EQ(terrainDisplayMode, 1);
  // Makes the image anew; without this the next check could not tell a kept image from one already
  // dropped.
  texture->Bind(0);
  EnableRenderOption(13);  // already on: the images stay
  EXPECT_NE(texture->images[0]->deviceTexture, nullptr);
  DisableRenderOption(13);
  EXPECT_EQ(texture->images[0]->deviceTexture, nullptr);
  EXPECT_EQ(terrainDisplayMode, 0);
  texture->Release();
}

TEST_F(RenderOptionsTest, SurfaceTexturesLoadClampTheFogAndReleaseTheirList) {
  vertexFogAvailable = 0;
  SetFogDetail(0);
  SetFogDetail(2);  // a device without vertex fog keeps 1
  CTexture* extra = CTexture::Create(2, 2, 1, 0, "Textures\\Extra.tex", -1);
  SurfaceTextureList.SetSize(2);
  // Slot 0 stays empty, so the load has to cope with a null entry beside a held one.
  SurfaceTextureList[1].Reset(extra);
  EXPECT_EQ(extra->GetRefCount(), 2u);
  EXPECT_EQ(LoadSurfaceTextures("Terrains\\Missing.tex"), 1);
  EXPECT_EQ(extra->GetRefCount(), 1u);
  // The load lets go of the entries but keeps the list's length; only FreeSurfaceData shortens it
  // to 0.
  EXPECT_EQ(SurfaceTextureList.GetSize(), 2);
  EXPECT_EQ(SurfaceTextures.tiles.Get(), nullptr);  // no such file here
  EXPECT_EQ(GetStoredFogDetail(), 1);
  SurfaceTextureList[0].Reset(extra);
  FreeSurfaceData();
  EXPECT_EQ(SurfaceTextureList.GetSize(), 0);
  EXPECT_EQ(extra->GetRefCount(), 1u);
  extra->Release();
}

}  // namespace
