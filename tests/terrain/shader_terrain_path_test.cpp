// The shader render path on the null device: which effects each call begins and ends, the
// constants of a pass, which kinds each call draws and empties, switches that are off, and
// batches whose device buffers could not be made.
#include "terrain/shader_terrain_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "../mesh/camera_fixture.h"
#include "platform/gfx_math.h"
#include "render/render_state.h"
#include "render/shader_effects.h"
#include "support/null_render_device.h"
#include "support/texture_files.h"
#include "terrain/lighting_vectors.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

constexpr u32 kFactorPutBack = 0xFFFFFFFF;

// Each effect marks its pass by the texture factor it sets; End puts the factor back.
std::string MarkingEffect(u32 slot) {
  // Slot 10 gives a pass that sets TextureFactor = 10, the number Marks later reports.
  return "technique T { pass P0 { TextureFactor = " + std::to_string(slot) + "; } }\n";
}

// A world and a camera of view 0 over it, so that the path's view and projection are whole.
class ShaderTerrainPathTest : public CameraWorldTest {
 protected:
  void SetUp() override {
    CameraWorldTest::SetUp();
    SelectScreenView();
    // A fatal assertion inside a helper returns only from that helper, so SetUp has to stop by
    // itself.
    if (HasFatalFailure()) return;
    for (u32 slot : {kEffectBumpTerrain, kEffectWater, kEffectUnderwaterTerrain, kEffectBlendedTerrain}) {
      const std::string text = MarkingEffect(slot);
      // The effect files are in place before any draw can ask for them.
      files.Put(std::string("shaders\\") + ShaderEffectFileName(slot), fixture::Bytes(text.begin(), text.end()));
    }
    device.fixture.vertexConstants = &constants;
    ASSERT_EQ(device.Create(), 1u);
    WaterSimulation = 1;
    // Room for 20 batches in each kind, the count the growth test expects to stay the same.
    TerrainBatchSet.Init(20, 1000);
    device.log.clear();
  }
  void TearDown() override {
    TerrainBatchSet.Init(0, 1000);
    ResourcePass = 0;
    UnderwaterPass = 1;
    TerrainPasses = 1;
    // The effects sit in global slots, so they are released while the fixture's device still
    // exists.
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    CameraWorldTest::TearDown();
  }
  // The texture factors set since the last look: each pass's mark, then 0 at its end.
  std::vector<u32> Marks() {
    std::vector<u32> marks;
    for (const std::vector<u32>& call : device.Calls("SetRenderState")) {
      // Takes the value of each texture factor change; the end of a pass shows up as
      // kFactorPutBack.
      if (call[0] == kRsTextureFactor) marks.push_back(call[1]);
    }
    return marks;
  }
  // One uploaded cell in each of the five kinds.
  void FillEveryKind() {
    CTerrainBatch::Record six[6];
    for (u32 kind = 0; kind < kTerrainKindCount; ++kind) TerrainBatchSet.AddCellQuad(six, kind, kind);
    // Batches are drawn from device buffers, so they have to be uploaded first; the log is then
    // cleared of the upload's own calls.
    TerrainBatchSet.UploadAll();
    device.log.clear();
  }
  // The draws since the last look.
  size_t Draws() { return device.Calls("DrawIndexedPrimitive").size(); }

  fixture::TextureFiles files;
  std::vector<float> constants;
  NullRenderDevice device;
};

TEST_F(ShaderTerrainPathTest, EmptyKindsStillBeginAndEndTheGroundAndUnderwaterEffects) {
  CTerrainX::statistics.triangles = 5;
  CTerrainX::DrawShaderPath(kTerrainDrawGround | kTerrainDrawUnderwater);
  EXPECT_EQ(Marks(), (std::vector<u32>{15, kFactorPutBack, 8, kFactorPutBack, 12, kFactorPutBack}));
  EXPECT_EQ(CTerrainX::statistics.triangles, 0);
  CTerrainX::DrawShaderPath(kTerrainDrawWater);
  EXPECT_EQ(Marks(), (std::vector<u32>{10, kFactorPutBack}));
  // Switching the resource pass on adds a second effect, marked 8, after the water's.
  ResourcePass = 1;
  CTerrainX::DrawShaderPath(kTerrainDrawWater);
  EXPECT_EQ(Marks(), (std::vector<u32>{10, kFactorPutBack, 8, kFactorPutBack}));
}

TEST_F(ShaderTerrainPathTest, APassSetsTheTransposedViewProjectionTheLightAndForWaterTheAxes) {
  // Three different values, so that swapped components would show.
  sceneLight.direction[0] = 0.25f;
  sceneLight.direction[1] = -0.5f;
  sceneLight.direction[2] = 2.0f;
  CTerrainX::DrawShaderPath(kTerrainDrawWater);
  GfxMatrix product;
  MatrixMultiply(&product, &cameraMatrices.view, &cameraMatrices.projection);
  ASSERT_GE(constants.size(), 96u * 4);
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(constants[r * 4 + c], product.m[c][r]) << r << " " << c;
  // Registers 92 to 95, four floats each: the light direction with 1 in its last place, then the
  // x, y and z axes.
  EXPECT_EQ(std::vector<float>(constants.begin() + 92 * 4, constants.begin() + 96 * 4),
            (std::vector<float>{0.25f, -0.5f, 2.0f, 1.0f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

TEST_F(ShaderTerrainPathTest, EachCallDrawsItsKindsAndEmptiesThem) {
  const struct {
    i32 resource;
    size_t groundDraws, waterDraws;
  } cases[] = {{0, 3, 1}, {1, 4, 1}};
  // The ground call draws terrain, blended and underwater cells, 3 draws, and a fourth when the
  // resource pass is on. Each kind holds one cell, so there are two triangles a draw.
  for (const auto& c : cases) {
    ResourcePass = c.resource;
    FillEveryKind();
    CTerrainX::DrawShaderPath(kTerrainDrawGround | kTerrainDrawUnderwater);
    EXPECT_EQ(Draws(), c.groundDraws) << c.resource;
    EXPECT_EQ(CTerrainX::statistics.triangles, i32(2 * c.groundDraws)) << c.resource;
    for (u32 kind : {kTerrainKind, kBlendedKind, kUnderwaterKind, kResourceKind}) {
      // The resource kind is emptied even in the case where its pass is off and nothing of it was
      // drawn.
      EXPECT_EQ(TerrainBatchSet.InUse(kind), 0u) << c.resource << " kind " << kind;
    }
    // Water waits for its own call, so the first call must leave that batch alone.
    EXPECT_EQ(TerrainBatchSet.InUse(kWaterKind), 1u) << c.resource;
    CTerrainX::DrawShaderPath(kTerrainDrawWater);
    EXPECT_EQ(Draws(), c.waterDraws) << c.resource;
    EXPECT_EQ(TerrainBatchSet.InUse(kWaterKind), 0u) << c.resource;
  }
}

TEST_F(ShaderTerrainPathTest, BlendedBatchesDrawWithAlphaBlending) {
  FillEveryKind();
  CTerrainX::DrawShaderPath(kTerrainDrawGround);
  std::vector<std::vector<u32>> blending;
  for (const std::vector<u32>& call : device.Calls("SetRenderState")) {
    if (call[0] == kRsAlphaBlendEnable || call[0] == kRsSrcBlend || call[0] == kRsDestBlend) blending.push_back(call);
  }
  // The count also shows that the ground call does not touch these three states again after the
  // blended draw.
  ASSERT_EQ(blending.size(), 4u);
  EXPECT_EQ(blending[0][1], 0u);  // the draw starts with blending off
  EXPECT_EQ(blending[1], (std::vector<u32>{kRsAlphaBlendEnable, 1, 0}));
  EXPECT_EQ(blending[2], (std::vector<u32>{kRsSrcBlend, kBlendSrcAlpha, 0}));
  EXPECT_EQ(blending[3], (std::vector<u32>{kRsDestBlend, kBlendInvSrcAlpha, 0}));
}

TEST_F(ShaderTerrainPathTest, ASwitchedOffPassEmptiesItsKindEveryFrameWithoutGrowing) {
  UnderwaterPass = 0;
  TerrainPasses = 0;
  u32 capacity = 0;
  for (u32 frame = 0; frame < 100; ++frame) {
    // Fresh cells arrive each frame, so a kind that was skipped without being emptied would pile
    // up.
    FillEveryKind();
    CTerrainX::DrawShaderPath(kTerrainDrawWater);  // neither flag of the switched-off passes
    ASSERT_EQ(TerrainBatchSet.InUse(kUnderwaterKind), 0u) << frame;
    ASSERT_EQ(TerrainBatchSet.InUse(kTerrainKind), 0u) << frame;
    ASSERT_EQ(TerrainBatchSet.BatchCount(kUnderwaterKind), 20u) << frame;
    // The capacity of the first batch after one frame is the measure: if emptying failed, its
    // vertex array would have to grow.
    const u32 now = u32(TerrainBatchSet.Batch(kUnderwaterKind, 0)->vertices.GetCapacity());
    if (frame == 0) capacity = now;
    ASSERT_EQ(now, capacity) << frame;
    ASSERT_EQ(Draws(), 1u) << frame;  // the water alone
  }
}

// The memory budget is set before the base SetUp because the device is created there. With 0 bytes
// to give, the device cannot make the batches' buffers.
class ShaderTerrainPathWithoutMemoryTest : public ShaderTerrainPathTest {
 protected:
  void SetUp() override {
    device.fixture.memoryBudget = 0;
    ShaderTerrainPathTest::SetUp();
  }
};

TEST_F(ShaderTerrainPathWithoutMemoryTest, ABatchWithoutDeviceBuffersIsLeftOutAndTheFrameGoesOn) {
  CTerrainBatch::Record six[6];
  TerrainBatchSet.AddCellQuad(six, 3, kTerrainKind);
  TerrainBatchSet.UploadAll();
  device.log.clear();
  CTerrainX::DrawShaderPath(kTerrainDrawGround);
  EXPECT_EQ(Draws(), 0u);
  // The batch was never drawn but is still emptied, so failed batches do not collect from frame to
  // frame.
  EXPECT_EQ(TerrainBatchSet.InUse(kTerrainKind), 0u);
}

}  // namespace

namespace {

TEST(ShaderTerrainPathInit, FillsTheLevelsPointsAndSkipsThoseOffTheMap) {
  CLevel level;
  // The rectangle runs to x 300 on a map 256 wide, so columns 256 and up must be skipped.
  level.rect = {250, 0, 300, 3};
  CLevel* const previous = currentWorld;
  currentWorld = &level;
  // Both points start at 0, one in column 255 inside the level and one in column 249 just left of
  // it, so a 1 can only come from the call.
  LightingVectors.third[255 * 256 + 2][2] = 0.0f;
  LightingVectors.third[249 * 256 + 2][2] = 0.0f;
  EXPECT_EQ(CTerrainX::InitShaderPath(), 0);
  EXPECT_EQ(LightingVectors.third[255 * 256 + 2][2], 1.0f);
  EXPECT_EQ(LightingVectors.third[249 * 256 + 2][2], 0.0f);
  // The level lives on this function's stack, so the global pointer must be put back before it
  // goes.
  currentWorld = previous;
}

}  // namespace
