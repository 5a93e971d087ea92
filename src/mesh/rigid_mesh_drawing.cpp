// The rigid batch's drawing: each part through its shader effect in the pass the frame is in,
// and transparent parts handed to the transparency queue.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh/terrain_lights.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/matrix_rows.h"
#include "render/render_state_slots.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"

using namespace platform::gfx;

namespace {

constexpr u32 kPartTextureQuality = 4096;
constexpr u32 kSecondImageSet = 0x10000;  // entry 1 of the fourth frame dimension
constexpr u32 kSpecularTexture = 0x02;
constexpr float kBumpSpecularPower = 16.0f;
constexpr float kPlainSpecularPower = 32.0f;
// Past this a float has no fraction and may not fit a cell number: such a point is off the map.
constexpr float kLargestCellCoordinate = 1 << 20;

GfxMatrix AsGfx(const CMatrix& m) {
  GfxMatrix out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

// (x, y, z, 1) x m, the first three components.
void TransformPoint(const float in[3], const GfxMatrix& m, float out[3]) {
  for (i32 c = 0; c < 3; ++c) out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + m.m[3][c];
}

i32 CellCoordinate(float v) {
  if (!(std::fabs(v) < kLargestCellCoordinate)) return -1;
  return i32(v);
}

// The terrain's light of the cell under (x, y). Off the map a cell has no light of its own and
// the fallback brightness.
void CellLight(float x, float y, float fallbackBrightness, float light[4]) {
  light[0] = light[1] = light[2] = 0.0f;
  light[3] = fallbackBrightness;
  terrainLights->CellLocalLight(CellCoordinate(x) * 256, CellCoordinate(y) * 256, light);
}

u32 ColourByte(float unit) {
  const float scaled = unit * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : u32(scaled);
}

// The hand-off's vertices as the queue takes them: the light packed per cell, looked up once
// for a run of vertices on the same cell.
class CCellColours {
 public:
  void Pack(float x, float y, u32& diffuse, u32& specular) {
    const i32 cellX = CellCoordinate(x), cellY = CellCoordinate(y);
    if (!known || cellX != lastX || cellY != lastY) {
      float light[4];
      CellLight(x, y, 0.0f, light);
      const u32 fog = ColourByte(light[3]);
      lastDiffuse = fog << 24 | ColourByte(light[0]) << 16 | ColourByte(light[1]) << 8 | ColourByte(light[2]);
      lastSpecular = fog << 24;
      lastX = cellX, lastY = cellY, known = true;
    }
    diffuse = lastDiffuse;
    specular = lastSpecular;
  }

 private:
  bool known = false;
  i32 lastX = 0, lastY = 0;
  u32 lastDiffuse = 0, lastSpecular = 0;
};

void SetDrawMatrix(const GfxMatrix& partViewProjection) {
  GfxMatrix transposed;
  MatrixTranspose(&transposed, &partViewProjection);
  renderDevice->SetVertexShaderConstant(0, &transposed, 4);
}

// The whole part in one draw; nothing when its buffer has no device buffers.
template <class Buffer>
void DrawRange(const Buffer& buffer, const CBatchPart& part) {
  if (!buffer.CanDraw() || part.indexCount < 3) return;
  renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, part.vertexCount, part.startIndex,
                                     part.indexCount / 3);
}

template <class Buffer>
void BindBuffer(Buffer& buffer, const CBatchPart& part) {
  if (!buffer.ReadyToDraw()) return;
  buffer.Bind(0);
  buffer.BindIndices(part.baseVertex);
}

// The part's triangles as RigidVertex records read from the system copies, in order.
template <class Buffer, class Visit>
void ForEachTriangle(const Buffer& buffer, const CBatchPart& part, Visit&& visit) {
  const u32 vertexCount = u32(buffer.vertices.GetSize());
  const u32 indexEnd = std::min<u32>(part.startIndex + part.indexCount, u32(buffer.indices.GetSize()));
  RigidVertex corners[3];
  for (u32 at = part.startIndex; at + 3 <= indexEnd; at += 3) {
    bool inside = true;
    for (u32 k = 0; k < 3 && inside; ++k) {
      const u32 vertex = u32(buffer.indices[i32(at + k)]) + part.baseVertex;
      inside = vertex < vertexCount;
      if (inside) std::memcpy(&corners[k], buffer.vertices[i32(vertex)].words, sizeof(RigidVertex));
    }
    if (inside) visit(corners);
  }
}

}  // namespace

u32 CRigidMeshBatch::Draw(CMeshObject&) {
  cameraSystem->BuildDrawingView(eye);
  MatrixMultiply(&viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  RenderApplyViewTransform();
  RenderApplyProjectionTransform();
  for (i32 i = 0; i < parts.GetSize(); ++i) DrawPart(i);
  return 0;
}

void CRigidMeshBatch::DrawPart(i32 index) {
  if (renderDevice == nullptr || index < 0 || index >= parts.GetSize()) return;
  const CBatchPart& part = parts[index];
  CTexture* texture = part.texture.Get();
  const bool bump = HasSecondImageSet(texture);
  const u32 flags = texture != nullptr ? texture->renderFlags : 0;
  const GfxMatrix m = AsGfx(part.transform);
  const u32 frameCode = ObjectFrameCode;

  if (texture != nullptr && bump) {
    texture->Bind(frameCode | kSecondImageSet, kPartTextureQuality, 0);
    texture->Bind(frameCode, kPartTextureQuality, 1);
  } else if (texture != nullptr) {
    texture->Bind(frameCode, kPartTextureQuality, 0);
  }
  if (bump) {
    BindBuffer(*bumpBuffer, part);
  } else {
    BindBuffer(*plainBuffer, part);
  }
  auto draw = [&] {
    if (bump) {
      DrawRange(*bumpBuffer, part);
    } else {
      DrawRange(*plainBuffer, part);
    }
  };
  const u32 triangles = part.indexCount / 3;
  GfxMatrix partViewProjection;
  MatrixMultiply(&partViewProjection, &m, &viewProjection);
  float light[4];
  CellLight(m.m[3][0], m.m[3][1], 1.0f, light);

  if ((RenderPassFlags & (kPassTrees | kPassSky)) != 0) {
    const bool trees = (RenderPassFlags & kPassTrees) != 0;
    SelectShaderEffect(trees ? kEffectTrees : kEffectSky);
    CShaderEffect& effect = CurrentEffect();
    if (!effect.Drawable()) return;
    effect.Begin();
    effect.Pass(0);
    SetDrawMatrix(partViewProjection);
    if (trees) {
      const float* tree = environmentState.treeColor;
      const float* fog = environmentState.fogColor;
      effect.SetAmbientLightColor(tree[0], tree[1], tree[2]);
      effect.SetFogColor(fog[0], fog[1], fog[2]);
      effect.SetLocalAmbientAndFogFactor(light[0], light[1], light[2], light[3]);
    } else {
      const float* sky = environmentState.skyColor;
      effect.SetDiffuseLightColor(sky[0], sky[1], sky[2]);
    }
    draw();
    if (trees) TrianglesDrawn += triangles;
    effect.End();
    return;
  }
  if ((flags & kTextureAlphaBlended) != 0 && TransparencySwitch == 1) {
    HandOffTransparent(part);
    return;
  }

  for (u32 stage = 0; stage < 2; ++stage) {
    renderDevice->SetTextureStageState(stage, kTssAddressU, kAddressWrap);
    renderDevice->SetTextureStageState(stage, kTssAddressV, kAddressWrap);
  }
  const bool specular = (flags & kSpecularTexture) != 0;
  SelectShaderEffect((bump ? 1u : 0u) + (specular ? 2u : 0u));
  CShaderEffect& effect = CurrentEffect();
  if (!effect.Drawable()) return;
  GfxMatrix inverse;
  float determinant = 0.0f;
  if (MatrixInverse(&inverse, &determinant, &m) == nullptr) inverse = GfxMatrix();
  // The sun's direction turns into the part's space without the part's translation: taken as a
  // point, it pointed from the part towards the map's origin, nearly level far from it, and left
  // every roof in the dark.
  const GfxVector4 direction{sceneLight.direction[0], sceneLight.direction[1], sceneLight.direction[2], 0.0f};
  GfxVector4 objectDirection;
  Vec4Transform(&objectDirection, &direction, &inverse);
  GfxVector lightDirection{objectDirection.x, objectDirection.y, objectDirection.z};
  Vec3Normalize(&lightDirection, &lightDirection);
  float objectEye[3];
  TransformPoint(eye, inverse, objectEye);

  effect.Begin();
  SetDrawMatrix(partViewProjection);
  const float* fog = environmentState.fogColor;
  effect.SetViewerPosition(objectEye[0], objectEye[1], objectEye[2]);
  effect.SetDiffuseDirection(lightDirection.x, lightDirection.y, lightDirection.z);
  effect.SetFogColor(fog[0], fog[1], fog[2]);
  effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
  effect.SetLocalAmbientAndFogFactor(light[0], light[1], light[2],
                                     (RenderPassFlags & kPassNoFog) != 0 ? 1.0f : light[3]);
  effect.SetDiffuseLightColor(sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2]);
  if (specular) {
    const CTextureImage* first = texture->images.GetSize() > 0 ? texture->images[0] : nullptr;
    const float g = first != nullptr ? float(first->values[4]) / 255.0f : 0.0f;
    const float* colour = environmentState.specularColor;
    effect.SetSpecularColorAndPower(colour[0] * g, colour[1] * g, colour[2] * g,
                                    bump ? kBumpSpecularPower : kPlainSpecularPower);
  }
  const u32 passes = effect.technique.passes;
  for (u32 pass = 0; pass < passes; ++pass) {
    effect.Pass(pass);
    draw();
    if (!bump) TrianglesDrawn += triangles;
  }
  if (bump) TrianglesDrawn += triangles;
  effect.End();
}

void CRigidMeshBatch::HandOffTransparent(const CBatchPart& part) {
  const CMatrixRow rows[4] = {LoadRow(part.transform, 0), LoadRow(part.transform, 1), LoadRow(part.transform, 2),
                              LoadRow(part.transform, 3)};
  // (x, y, z, 1) x the transform, as TransformPoint sums it, in all lanes at once.
  auto place = [&](float x, float y, float z) {
    return Broadcast(x) * rows[0] + Broadcast(y) * rows[1] + Broadcast(z) * rows[2] + rows[3];
  };
  const CRefPtr<CTexture> held(part.texture.Get());
  CCellColours colours;
  auto handOff = [&](const RigidVertex corners[3]) {
    RigidVertex world[3];
    for (i32 k = 0; k < 3; ++k) {
      const RigidVertex& in = corners[k];
      RigidVertex& out = world[k];
      const CMatrixRow p = place(in.x, in.y, in.z);
      // The translation is added to the normal too: the transparency effect reads it so.
      const CMatrixRow n = place(in.nx, in.ny, in.nz);
      out.x = p[0], out.y = p[1], out.z = p[2];
      out.nx = n[0], out.ny = n[1], out.nz = n[2];
      out.u = in.u, out.v = in.v;
      colours.Pack(p[0], p[1], out.diffuse, out.specular);
    }
    TransparencyQueue.AddTriangle(world, held.Get(), 0);
  };
  if (HasSecondImageSet(part.texture.Get())) {
    ForEachTriangle(*bumpBuffer, part, handOff);
  } else {
    ForEachTriangle(*plainBuffer, part, handOff);
  }
}
