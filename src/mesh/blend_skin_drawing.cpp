// The blended skin batch's drawing: fixed-function lighting and vertex blending for the bone
// sections, the skinning shader for the rest.
#include <cstring>

#include "mesh/blend_skin_batch.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/skin_bones.h"
#include "platform/gfx_math.h"
#include "render/hardware_bones.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"

using namespace platform::gfx;

namespace {

// First of the seven registers that take the light values, 89 to 95.
constexpr u32 kLightRegister = 89;

// The mask keeps a channel inside its own byte of the packed colour; 0.5 gives 127.
u32 AmbientByte(float channel) { return u32(i32(channel * 255.0f)) & 0xFF; }

GfxMatrix AsGfx(const CMatrix& m) {
  GfxMatrix out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

void SetLightAndMaterial(const CTexture* texture) {
  // Bone matrices that scale change the length of the normals, and the lighting needs them at unit
  // length.
  renderDevice->SetRenderState(kRsNormalizeNormals, 1);
  renderDevice->SetRenderState(kRsLighting, 1);
  renderDevice->SetRenderState(kRsFogEnable, 0);
  GfxLight light;
  light.type = kLightDirectional;
  light.diffuse = {sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2], 0.0f};
  light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
  // The device wants the direction in which the light travels, whereas sceneLight holds the
  // direction towards the light; DrawShaderPart passes the same values without the sign change.
  light.direction = {-sceneLight.direction[0], -sceneLight.direction[1], -sceneLight.direction[2]};
  renderDevice->SetLight(0, &light);
  renderDevice->LightEnable(0, true);
  const u32 ambient = 0xFF000000u | AmbientByte(sceneLight.ambient[0]) << 16 | AmbientByte(sceneLight.ambient[1]) << 8 |
                      AmbientByte(sceneLight.ambient[2]);
  renderDevice->SetRenderState(kRsAmbient, ambient);
  GfxMaterial material;
  material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  // Highlights are only for textures that carry the flag; a mesh without a texture gets none.
  const bool specular = texture != nullptr && (texture->renderFlags & kSkinSpecularTexture) != 0;
  if (specular) {
    material.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    material.power = 64.0f;
  }
  renderDevice->SetRenderState(kRsSpecularEnable, specular ? 1 : 0);
  renderDevice->SetMaterial(&material);
}

}  // namespace

// Sets up what the two parts need before either draws: the sections rely on the view and
// projection transforms applied here, while eye and viewProjection are kept in members for
// DrawShaderPart, which hands them to the shader itself.
u32 CBlendSkinBatch::Draw(CMeshObject& mesh) {
  if (renderDevice == nullptr || refused) return 0;
  cameraSystem->BuildDrawingView(eye);
  MatrixMultiply(&viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  RenderApplyViewTransform();
  RenderApplyProjectionTransform();
  CTexture* texture = mesh.rootNode.texture;
  if (texture != nullptr) texture->Bind(ObjectFrameCode, kFullTextureQuality, 0);
  SetLightAndMaterial(texture);
  renderDevice->SetRenderState(kRsVertexBlend, HardwareBlend.vertexBlend);
  for (i32 i = 0; i < boneSets.GetSize(); ++i) DrawBoneSet(i);
  DrawShaderPart(mesh);
  renderDevice->SetRenderState(kRsVertexBlend, kVertexBlendDisable);
  return 0;
}

void CBlendSkinBatch::DrawBoneSet(i32 index) {
  const u32 n = HardwareBlend.matrixCount;
  // Without blend matrices there is no fixed-function skinning; the only sections such a device
  // can have are those without bones.
  if (n == 0 || index < 0 || index >= boneSets.GetSize()) return;
  const CSkinSection& set = boneSets[index];
  renderDevice->SetVertexShader(HardwareBlend.vertexFormat);
  const bool one = n == 2;
  if (one) {
    if (!blend1Buffer.ReadyToDraw()) return;
    blend1Buffer.Bind(0);
    blend1Buffer.BindIndices(0);
  } else {
    if (!blend3Buffer.ReadyToDraw()) return;
    blend3Buffer.Bind(0);
    blend3Buffer.BindIndices(0);
  }
  if (u32(set.bones.GetSize()) > n) return;
  const GfxMatrix zero;
  // All n matrices are set, as the device blends that many and would otherwise use one left from
  // the section before. A section of 2 bones on 4 matrices stores weights such as 0.7, 0.3 and
  // 0.0, which leaves nothing for the fourth, so the unused matrices do not move the vertex.
  for (u32 k = 0; k < n; ++k) {
    const bool used = k < u32(set.bones.GetSize()) && set.bones[i32(k)] < boneMatrices.GetSize();
    const GfxMatrix bone = used ? AsGfx(boneMatrices[set.bones[i32(k)]]) : zero;
    renderDevice->SetTransform(WorldMatrix(k), &bone);
  }
  const CBatchPart& part = set.part;
  if (part.indexCount < 3) return;
  // The vertex range starts at 0 rather than at baseVertex because the section may reuse records
  // stored by earlier ones.
  renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, part.baseVertex + part.vertexCount, part.startIndex,
                                     part.indexCount / 3);
  TrianglesDrawn += part.indexCount / 3;
}

void CBlendSkinBatch::DrawShaderPart(CMeshObject&) {
  if (!shaderBuffer.ReadyToDraw() || boneMatrices.GetSize() > kMaxPaletteBones) return;
  GfxMatrix transposed;
  // The shader constants take the matrix by columns, so that each result coordinate is one dot
  // product with a register.
  MatrixTranspose(&transposed, &viewProjection);
  FillBonePalette(boneMatrices.begin(), boneMatrices.GetSize());
  SelectShaderEffect(kEffectSkinDiffusePerVertex);
  CShaderEffect& effect = CurrentEffect();
  effect.Begin();
  effect.Pass(0);
  // The rows stand in register order: row r goes to register 89 + r, so moving one changes what
  // the shader reads.
  const float light[7][4] = {
      {64.0f, 0.0f, 0.0f, 0.0f},
      {eye[0], eye[1], eye[2], 0.0f},
      {0.0f, 1.0f, 0.0f, 0.0f},
      {sceneLight.direction[0], sceneLight.direction[1], sceneLight.direction[2], 0.0f},
      {sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2], 1.0f},
      {sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2], 1.0f},
      // No light of the cell's own; the skin effect scales the lit colour by the fourth value,
      // which must be 1 here or the part would draw black.
      {0.0f, 0.0f, 0.0f, 1.0f},
  };
  renderDevice->SetVertexShaderConstant(0, &transposed, 4);
  for (u32 r = 0; r < 7; ++r) renderDevice->SetVertexShaderConstant(kLightRegister + r, light[r], 1);
  renderDevice->SetVertexShaderConstant(0, &transposed, 4);
  // Three registers go to each bone: 28 bones take 84, and the palette must end before the light
  // values at 89.
  renderDevice->SetVertexShaderConstant(kPaletteRegister, BonePalette.begin(), 3 * u32(boneMatrices.GetSize()));
  shaderBuffer.Bind(0);
  shaderBuffer.BindIndices(0);
  const u32 triangles = u32(shaderBuffer.indices.GetSize()) / 3;
  renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(shaderBuffer.vertices.GetSize()), 0, triangles);
  effect.End();
  TrianglesDrawn += triangles;
}
