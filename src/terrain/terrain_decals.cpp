// Decals: a texture laid over a rectangle of cells, one terrain-following quad a cell, drawn
// at once with the overlay effect or handed to the overlay batches.
#include "terrain/terrain_decals.h"

#include <algorithm>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/shader_effects.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

// Turns a decal request into textured quads that follow the terrain. Both entries reject a
// placement rectangle of zero width or height, pack the rest into a CDecalPlacement and pass it to
// LayDecal, which clips to the map and builds four vertices a cell from the altitude map, the
// point normals and the light table. The light table must therefore be filled first. DecalSwitches
// decides at call time where the quads go and whether DrawDecal flattens them.
CDecalSwitches DecalSwitches;

namespace {

namespace gfx = platform::gfx;

constexpr u32 kCellDiagonalFlag = 0x8000;
// Indices into corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1): this split shares edge 1-2,
// the plain one edge 0-3.
constexpr u16 kDiagonalTriangles[6] = {2, 1, 0, 3, 1, 2};
constexpr u16 kPlainTriangles[6] = {3, 1, 0, 2, 3, 0};

// f1 and f2 are the reciprocals of the placement rectangle's width and height; alpha and the flat
// fields matter only while lit is true, since unlit decals leave them at their defaults.
struct CDecalPlacement {
  float cx, cy, f1, f2, cosine, sine;
  u32 alpha;
  bool lit;
  bool flat;
  float flatHeight;
};

i32 Inner(i32 v) { return std::clamp(v, 0, kMapSize - 1); }

OverlayVertex DecalVertex(const CDecalPlacement& p, i32 gx, i32 gy) {
  OverlayVertex v;
  v.x = float(gx);
  v.y = float(gy);
  const i32 index = CellIndex(Inner(gx), Inner(gy));
  v.z = p.flat ? p.flatHeight : float(u32(cellMaps.altitude[index]) + DecalHeightOffset) / 256.0f;
  CTerrainX::ComputePointNormal(&v.nx, &v.ny, &v.nz, Inner(gx), Inner(gy));
  const CCellLight& light = CTerrainX::cellLights[index];
  v.brightness = light.brightness;
  if (!p.lit) {
    v.colour = 0xFF000000u;
  } else {
    v.colour = p.alpha << 24;
    if (gx < kMapSize && gy < kMapSize) {
      v.colour |= u32(i32(light.r * 255.0f)) << 16 | u32(i32(light.g * 255.0f)) << 8 | u32(i32(light.b * 255.0f));
    }
  }
  // Only the rectangle's size counts, not its position. With angle 0 and a 4 x 4 rectangle, (cx,
  // cy) maps to u 1, v 0 and the point (cx - 4, cy - 4) to u 0, v 1.
  const float dx = float(gx) - p.cx, dy = float(gy) - p.cy;
  v.u = 1.0f + p.f1 * (p.cosine * dx - p.sine * dy);
  v.v = -p.f2 * (p.sine * dx + p.cosine * dy);
  return v;
}

void DrawCellQuad(const OverlayVertex (&quad)[4], const u16* triangles, float brightness, bool lit) {
  gfx::GfxMatrix viewProjection, transposed;
  gfx::MatrixMultiply(&viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  gfx::MatrixTranspose(&transposed, &viewProjection);
  // The four constants from register 0 hold the transposed view-projection matrix, uploaded again
  // for each quad.
  if (renderDevice != nullptr) renderDevice->SetVertexShaderConstant(0, &transposed.m[0][0], 4);
  SelectShaderEffect(kDecalEffectSlot);
  CShaderEffect& effect = CurrentEffect();
  effect.Begin();
  effect.Pass(0);
  effect.SetLocalAmbientAndFogFactor(1.0f, 1.0f, 1.0f, brightness);
  const float* fog = environmentState.fogColor;
  effect.SetFogColor(fog[0], fog[1], fog[2]);
  if (lit) {
    const float* d = sceneLight.direction;
    effect.SetDiffuseDirection(d[0], d[1], d[2]);
    effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
    effect.SetDiffuseLightColor(sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2]);
  }
  // Without culling, the winding of the index tables can't hide a triangle.
  RenderSetCullMode(gfx::kCullNone);
  if (renderDevice != nullptr) {
    renderDevice->DrawIndexedPrimitiveUP(gfx::kPrimitiveTriangleList, 0, 4, 2, triangles, gfx::kFormatIndex16, quad,
                                         sizeof(OverlayVertex));
  }
  effect.End();
}

// The upper bounds are exclusive: x0 = -3, x1 = 2 covers columns 0 and 1. Clipping doesn't shift
// the texture, because its coordinates are measured from (cx, cy). The texture argument serves the
// batches only; direct drawing uses whatever the caller has bound.
i32 LayDecal(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, const CDecalPlacement& placement) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kMapSize);
  y1 = std::min(y1, kMapSize);
  RenderSetTextureAddress(0);
  for (i32 x = x0; x < x1; ++x) {
    for (i32 y = y0; y < y1; ++y) {
      const OverlayVertex quad[4] = {DecalVertex(placement, x, y), DecalVertex(placement, x + 1, y),
                                     DecalVertex(placement, x, y + 1), DecalVertex(placement, x + 1, y + 1)};
      const u32 diagonal = cellMaps.tileChoice[CellIndex(x, y)] & kCellDiagonalFlag;
      if (DecalSwitches.overlayRedraw != 0) {
        CTerrainOverlayBatch::Record corners[4];
        for (i32 i = 0; i < 4; ++i) corners[i] = CTerrainOverlayBatch::Record::From(quad[i]);
        CTerrainX::AddOverlayQuad(corners, diagonal, texture);
      } else {
        DrawCellQuad(quad, diagonal ? kDiagonalTriangles : kPlainTriangles,
                     CTerrainX::cellLights[CellIndex(x, y)].brightness, placement.lit);
      }
    }
  }
  RenderSetTextureAddress(1);
  return -1;
}

// Zero width or height would make the texture scale infinite: such a decal draws nothing.
bool Placeable(float rx0, float ry0, float rx1, float ry1) { return rx1 != rx0 && ry1 != ry0; }

CDecalPlacement Placement(float cx, float cy, i32 angle, float rx0, float ry0, float rx1, float ry1) {
  // The cast wraps the angle to one turn of 256 steps, so -64 becomes 192.
  const u8 a = u8(angle);
  return {cx, cy, 1.0f / (rx1 - rx0), 1.0f / (ry1 - ry0), Cosine(a), Sine(a), 0, true, false, 0.0f};
}

}  // namespace

i32 CTerrainX::DrawDecal(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle, float rx0,
                         float ry0, float rx1, float ry1, float alpha) {
  if (!Placeable(rx0, ry0, rx1, ry1)) return -1;
  CDecalPlacement placement = Placement(cx, cy, angle, rx0, ry0, rx1, ry1);
  // The fraction is dropped and the low byte kept: 127.9 gives 127.
  placement.alpha = u32(i32(alpha)) & 0xFF;
  placement.flat = DecalSwitches.flatMode != 0;
  placement.flatHeight = DecalSwitches.flatHeight;
  return LayDecal(texture, x0, y0, x1, y1, placement);
}

i32 CTerrainX::DrawUnlitDecal(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle,
                              float rx0, float ry0, float rx1, float ry1) {
  if (!Placeable(rx0, ry0, rx1, ry1)) return -1;
  CDecalPlacement placement = Placement(cx, cy, angle, rx0, ry0, rx1, ry1);
  // The flat switches aren't copied here, so the vertices stay on the ground; overlayRedraw still
  // applies in LayDecal.
  placement.lit = false;
  return LayDecal(texture, x0, y0, x1, y1, placement);
}
