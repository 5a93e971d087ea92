// The effects' screen-space quads and the decals' overlay triangles: batched by texture and
// key while the frame draws, then drawn a batch a call and emptied.
#include <cmath>
#include <cstring>

#include "mesh/camera.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/shader_effects.h"
#include "terrain/shader_terrain_path.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"

using namespace platform::gfx;

namespace {

// Collects quads and triangles during the frame and draws them with one call per batch.
// AddEffectQuad picks a batch of EffectQuadSet by texture and key and appends vertices and
// indices; DrawEffectQuads uploads and draws the slots in use with additive blending. Overlay
// triangles go through TerrainTriangleSet and are drawn with a shader effect under the scene's
// light. Drawing empties neither set, so the two reset methods must run before the next frame's
// geometry is added.
struct CEffectQuadVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 0.0f;
  u32 diffuse = 0;
  u32 specular = 0;
  float u = 0.0f, v = 0.0f;
};
// Corners are stored as fixed-size records, so a field added here must be matched there; now eight
// 4-byte fields, 32 bytes.
static_assert(sizeof(CEffectQuadVertex) == CTerrainQuadBatch::kRecordSize);

// Channels are on a 0..255 scale: the fraction is dropped, 127.9 giving 127, and only the low
// eight bits stay, so 256 wraps to 0.
u32 ByteOf(float channel) { return u32(i32(channel)) & 0xFF; }

CTerrainQuadBatch::Record QuadCorner(float x, float y, float z, float u, float v, u32 colour, u32 specular) {
  CEffectQuadVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  // Pre-transformed vertices carry a reciprocal depth; z serves for it, so 4 gives 0.25 and z must
  // not be 0.
  vertex.rhw = 1.0f / z;
  vertex.diffuse = colour;
  vertex.specular = specular;
  vertex.u = u;
  vertex.v = v;
  return CTerrainQuadBatch::Record::From(vertex);
}

// The first in-use batch of that texture and key with room, else the next slot taken.
u32 EffectQuadSlot(CTexture* texture, u32 key) {
  CEffectQuadSet& set = EffectQuadSet;
  for (u32 i = 0; i < set.inUse; ++i) {
    const CTerrainQuadBatch* batch = set.batches[i32(i)].Get();
    // A quad adds six indices, so cap counts quads: with a cap of 100, 594 indices (99 quads)
    // still leave room and 600 do not.
    if (u32(set.keys[i32(i)]) == key && set.textures[i32(i)].Get() == texture && batch != nullptr &&
        u32(batch->indices.GetSize()) / 6 < set.cap) {
      return i;
    }
  }
  // The new slot's key and texture are not written here; the caller must set them, or later
  // searches cannot match the slot.
  const u32 slot = set.inUse++;
  if (set.batches.GetSize() < i32(set.inUse)) set.batches.SetSize(i32(set.inUse));
  if (set.keys.GetSize() < i32(set.inUse)) set.keys.SetSize(i32(set.inUse));
  if (set.textures.GetSize() < i32(set.inUse)) set.textures.SetSize(i32(set.inUse));
  // The reset keeps batch objects, so a slot used in an earlier frame is taken again without an
  // allocation.
  if (!set.batches[i32(slot)]) set.batches[i32(slot)].Attach(new CTerrainQuadBatch());
  return slot;
}

// Transposed so that each of the four constant registers holds a column of the product, ready for
// a shader's dot products.
GfxMatrix TransposedViewProjection() {
  GfxMatrix product, transposed;
  MatrixMultiply(&product, &cameraMatrices.view, &cameraMatrices.projection);
  MatrixTranspose(&transposed, &product);
  return transposed;
}

// Uploads what changed and draws one indexed list; false when the batch has nothing to draw.
template <class Batch>
bool DrawBatch(Batch& batch, CTexture* texture, u32 key) {
  // Only binds the buffers and texture: the callers upload beforehand and issue the draw call
  // themselves on true.
  if (!batch.CanDraw()) return false;
  batch.Bind(0);
  batch.BindIndices(0);
  if (texture != nullptr) texture->Bind(key, kFullTextureQuality, 0);
  return true;
}

}  // namespace

void CTerrainX::AddEffectQuad(CTexture* texture, u32 key, float ax, float ay, float az, float bx, float by, float bz,
                              float cx, float cy, float cz, float dx, float dy, float dz, float tu0, float tu1,
                              float tv0, float tv1, float red, float green, float blue, float alpha, float fog) {
  // Packed as alpha, red, green, blue from the top byte: 255, 128, 0, 64 gives 0xFF800040.
  const u32 colour = ByteOf(alpha) << 24 | ByteOf(red) << 16 | ByteOf(green) << 8 | ByteOf(blue);
  // Direct3D takes the fog factor of pre-transformed vertices from the specular alpha.
  const u32 specular = ByteOf(fog) << 24;
  const u32 slot = EffectQuadSlot(texture, key);
  EffectQuadSet.keys[i32(slot)] = key;
  EffectQuadSet.textures[i32(slot)].Reset(texture);
  CTerrainQuadBatch& batch = *EffectQuadSet.batches[i32(slot)];
  // Indices are 16 bits wide and a quad brings up to four vertices, so a batch must not exceed
  // 16384 quads.
  const u16 a = u16(batch.FindOrAddVertex(QuadCorner(ax, ay, az, tu0, tv0, colour, specular)));
  const u16 c = u16(batch.FindOrAddVertex(QuadCorner(cx, cy, cz, tu1, tv0, colour, specular)));
  const u16 b = u16(batch.FindOrAddVertex(QuadCorner(bx, by, bz, tu0, tv1, colour, specular)));
  const u16 d = u16(batch.FindOrAddVertex(QuadCorner(dx, dy, dz, tu1, tv1, colour, specular)));
  // Corners a and d are opposite; the two triangles share the edge between b and c.
  for (u16 index : {b, c, a, d, c, b}) batch.indices.Add(index);
  batch.changed = 1;
}

void CTerrainX::DrawEffectQuads() {
  if (renderDevice == nullptr) return;
  CEffectQuadSet& set = EffectQuadSet;
  renderDevice->SetVertexShader(kFvfScreenVertex);
  for (u32 i = 0; i < set.inUse; ++i) {
    if (CTerrainQuadBatch* batch = set.batches[i32(i)].Get()) {
      batch->Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
    }
  }
  // Without depth writes, a near quad cannot hide a farther one drawn after it; they are switched
  // on again at the end.
  RenderSetDepthWrite(0);
  renderDevice->SetRenderState(kRsCullMode, kCullNone);
  for (u32 i = 0; i < set.inUse; ++i) {
    CTerrainQuadBatch* batch = set.batches[i32(i)].Get();
    if (batch == nullptr || !DrawBatch(*batch, set.textures[i32(i)].Get(), u32(set.keys[i32(i)]))) continue;
    RenderSetAdditiveBlend();
    const u32 triangles = u32(batch->indices.GetSize()) / 3;
    batch->lastResult =
        renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(batch->vertices.GetSize()), 0, triangles);
    statistics.triangles += i32(triangles);
  }
  RenderDisableBlend();
  RenderSetDepthWrite(1);
}

void CTerrainX::ResetEffectQuads() {
  CEffectQuadSet& set = EffectQuadSet;
  for (CRefPtr<CTerrainQuadBatch>& batch : set.batches) {
    if (batch) batch->ClearGeometry();
  }
  set.inUse = 0;
  set.keys.SetSize(0);
  // Drops the references so that the emptied set keeps no texture alive.
  for (CRefPtr<CTexture>& texture : set.textures) texture.Release();
  set.textures.SetSize(0);
}

// Needs four corner records, with 0 opposite 3. A non-zero diagonal splits the quad along the edge
// 1-2, zero along 0-3.
void CTerrainX::AddOverlayQuad(const CTerrainOverlayBatch::Record* corners, u32 diagonal, CTexture* texture) {
  if (corners == nullptr) return;
  static constexpr u32 kOnDiagonal[2][3] = {{2, 1, 0}, {3, 1, 2}};
  static constexpr u32 kOtherwise[2][3] = {{3, 1, 0}, {2, 3, 0}};
  const u32(&split)[2][3] = diagonal != 0 ? kOnDiagonal : kOtherwise;
  for (const u32(&triangle)[3] : split) {
    const CTerrainOverlayBatch::Record three[3] = {corners[triangle[0]], corners[triangle[1]], corners[triangle[2]]};
    TerrainTriangleSet.AddTriangle(three, texture, 0);
  }
}

void CTerrainX::DrawOverlayBatches() {
  const GfxMatrix transform = TransposedViewProjection();
  SelectShaderEffect(kEffectOverlay);
  CShaderEffect& effect = CurrentEffect();
  effect.Begin();
  effect.Pass(0);
  if (renderDevice != nullptr) renderDevice->SetVertexShaderConstant(0, transform.m, 4);
  const float* fog = environmentState.fogColor;
  effect.SetFogColor(fog[0], fog[1], fog[2]);
  effect.SetDiffuseLightColor(sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2]);
  effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
  effect.SetDiffuseDirection(sceneLight.direction[0], sceneLight.direction[1], sceneLight.direction[2]);
  RenderSetTextureAddress(0);
  CTerrainTriangleSet& set = TerrainTriangleSet;
  for (u32 i = 0; i < set.BatchCount(); ++i) {
    if (CTerrainOverlayBatch* batch = set.Batch(i)) {
      batch->Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
    }
  }
  for (u32 i = 0; i < set.InUse() && renderDevice != nullptr; ++i) {
    CTerrainOverlayBatch* batch = set.Batch(i);
    if (batch == nullptr || !DrawBatch(*batch, set.Texture(i), set.Key(i))) continue;
    batch->lastResult = renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(batch->vertices.GetSize()), 0,
                                                           u32(batch->indices.GetSize()) / 3);
  }
  RenderSetTextureAddress(1);
  effect.End();
}

void CTerrainX::ResetOverlayBatches() { TerrainTriangleSet.Reset(); }
