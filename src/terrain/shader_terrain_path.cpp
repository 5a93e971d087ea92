// The render path for devices with vertex shaders: the kinds of the batch set drawn in five
// passes, each through its effect slot, each kind emptied at its place in the order.
#include "terrain/shader_terrain_path.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "platform/gfx_math.h"
#include "render/debug_text.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/shader_effects.h"
#include "terrain/lighting_vectors.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/water_simulation.h"

using namespace platform::gfx;

namespace {

constexpr u32 kBumpFrameCode = 0x10000;
constexpr u32 kTerrainTextureDetail = 0x1000;
constexpr u32 kWaterCubeStage = 3;
constexpr u32 kClampedStages = 4;
constexpr u32 kFillSolid = 3;

// What the five passes differ in.
struct CTerrainPass {
  u32 kind = kTerrainKind;
  u32 effect = kEffectBumpTerrain;
  bool clamp = false;
  bool water = false;       // the water constants, viewer position and the water light
  bool underwater = false;  // the water fog colour
  CTexture* perBatch = nullptr;
};

// The frame's constants: transpose(V x P) in c0..c3, the light in c92.
struct CPassConstants {
  GfxMatrix transposed;
  float light[4] = {};
};

void SetState(u32 state, u32 value) {
  if (renderDevice != nullptr) renderDevice->SetRenderState(state, value);
}

void SetConstantsAndParameters(const CTerrainPass& pass, const CPassConstants& constants) {
  static constexpr float kWaterAxes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  if (renderDevice != nullptr) {
    renderDevice->SetVertexShaderConstant(0, constants.transposed.m, 4);
    renderDevice->SetVertexShaderConstant(92, constants.light, 1);
    if (pass.water) renderDevice->SetVertexShaderConstant(93, kWaterAxes, 3);
  }
  CShaderEffect& effect = CurrentEffect();
  const float* diffuse = pass.water ? environmentState.skyColor : sceneLight.diffuse;
  effect.SetDiffuseLightColor(diffuse[0], diffuse[1], diffuse[2]);
  effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
  effect.SetFogColor(environmentState.fogColor[0], environmentState.fogColor[1], environmentState.fogColor[2]);
  if (pass.underwater) {
    const float* fog = environmentState.waterFogColor;
    effect.SetWaterFogColor(fog[0], fog[1], fog[2]);
  }
  if (pass.water) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    CCamera::GetEyePosition(x, y, z);
    effect.SetViewerPosition(x, y, z);
  }
}

// The simulation's normal map on stage 0 and the cube on stage 3; false when the device refused
// the normal map, and the pass then draws no batch.
bool BindWaterTextures() {
  if (renderDevice == nullptr) return false;
  // Without a simulation stage 0 is emptied, so the water never reads a ground tile as normals.
  IGfxTexture* normals = WaterSimulationObject != nullptr ? WaterSimulationObject->OutputTexture() : nullptr;
  if (renderDevice->SetTexture(0, normals) != kGfxOk) return false;
  renderDevice->SetTexture(kWaterCubeStage, CTerrainX::Textures().cube.Get());
  return true;
}

void DrawKind(const CTerrainPass& pass) {
  const u32 count = TerrainBatchSet.InUse(pass.kind);
  CRefPtr<CTexture> texture(pass.perBatch);
  for (u32 j = 0; j < count && renderDevice != nullptr; ++j) {
    CTerrainBatch* batch = TerrainBatchSet.Batch(pass.kind, j);
    // A batch whose buffers could not be made or filled is left out; the frame goes on.
    if (batch == nullptr || !batch->CanDraw() || batch->lastResult != kGfxOk) continue;
    batch->Bind(0);
    batch->BindIndices(0);
    if (TerrainTextures != 0 && texture)
      texture->Bind(TerrainBatchSet.TextureIndex(pass.kind, j), kTerrainTextureDetail, 0);
    if (pass.kind == kBlendedKind) {
      renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
      renderDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
      renderDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    }
    const u32 triangles = u32(batch->indices.GetSize()) / 3;
    batch->lastResult =
        renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(batch->vertices.GetSize()), 0, triangles);
    CTerrainX::statistics.triangles += i32(triangles);
  }
}

void RunPass(const CTerrainPass& pass, const CPassConstants& constants) {
  SelectShaderEffect(pass.effect);
  CShaderEffect& effect = CurrentEffect();
  effect.Begin();
  effect.Pass(0);
  SetConstantsAndParameters(pass, constants);
  if (pass.clamp && renderDevice != nullptr) {
    for (u32 stage = 0; stage < kClampedStages; ++stage) {
      renderDevice->SetTextureStageState(stage, kTssAddressU, kAddressClamp);
      renderDevice->SetTextureStageState(stage, kTssAddressV, kAddressClamp);
    }
  }
  SetState(kRsCullMode, kCullNone);
  if (!pass.water || BindWaterTextures()) DrawKind(pass);
  TerrainBatchSet.ResetKind(pass.kind);
  effect.End();
}

i32 InitEntry() { return CTerrainX::InitShaderPath(); }
void DrawEntry(u32 flags) { CTerrainX::DrawShaderPath(flags); }
i32 ReleaseEntry() { return CTerrainX::ReleaseShaderPath(); }
void UploadEntry() { CTerrainX::UploadShaderPath(); }

}  // namespace

CTerrainRenderPath ShaderTerrainPath = {InitEntry, DrawEntry, ReleaseEntry, UploadEntry};

i32 CTerrainX::InitShaderPath() {
  if (currentWorld == nullptr) return 0;
  const CCellRect& rect = currentWorld->rect;
  for (i32 y = rect.y0; y < rect.y1; ++y) {
    for (i32 x = rect.x0; x < rect.x1; ++x) LightingVectors.Recompute(x, y);
  }
  return 0;
}

void CTerrainX::DrawShaderPath(u32 flags) {
  statistics = CTerrainStatistics();
  CCamera::BuildViewProjection();
  const GfxMatrix view = cameraMatrices.view;
  const GfxMatrix projection = cameraMatrices.projection;
  if (TerrainBump != 0 && Textures().bump) Textures().bump->Bind(kBumpFrameCode, kTerrainTextureDetail, 1);
  SetState(kRsFogEnable, 0);
  SetState(kRsAlphaBlendEnable, 0);
  SetState(kRsFillMode, kFillSolid);
  GfxMatrix product;
  MatrixMultiply(&product, &view, &projection);
  const float* light = sceneLight.direction;
  DebugTextPrintAt(20, 1, ">%f<>%f<>%f<", double(light[0]), double(light[1]), double(light[2]));
  CPassConstants constants;
  MatrixTranspose(&constants.transposed, &product);
  constants.light[0] = light[0];
  constants.light[1] = light[1];
  constants.light[2] = light[2];
  constants.light[3] = 1.0f;

  CTexture* tiles = SurfaceTextures.tiles.Get();
  // Off: the kind is emptied undrawn; on without its flag: left for the frame's other call.
  auto run = [&](const CTerrainPass& pass, bool on, bool flagged) {
    if (!on) {
      TerrainBatchSet.ResetKind(pass.kind);
    } else if (flagged) {
      RunPass(pass, constants);
    }
  };
  const bool ground = (flags & kTerrainDrawGround) != 0;
  run({.kind = kBlendedKind, .effect = kEffectBlendedTerrain, .clamp = true, .perBatch = tiles}, TerrainPasses != 0,
      ground);
  run({.kind = kTerrainKind, .effect = kEffectBumpTerrain, .clamp = true, .perBatch = tiles}, TerrainPasses != 0,
      ground);
  run({.kind = kUnderwaterKind, .effect = kEffectUnderwaterTerrain, .underwater = true, .perBatch = tiles},
      UnderwaterPass != 0, (flags & kTerrainDrawUnderwater) != 0);
  run({.kind = kWaterKind, .effect = kEffectWater, .water = true}, WaterSimulation != 0,
      (flags & kTerrainDrawWater) != 0);
  run({.kind = kResourceKind, .effect = kEffectBumpTerrain, .clamp = true, .perBatch = Textures().resource.Get()},
      ResourcePass != 0, true);
}

i32 CTerrainX::ReleaseShaderPath() { return 0; }

void CTerrainX::UploadShaderPath() {}
