// The shader skin batch: its one buffer with the texture ranges, the bone matrices and the
// palette draw per texture.
#include "mesh/shader_skin_batch.h"

#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/skin_bones.h"
#include "mesh/terrain_lights.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"

using namespace platform::gfx;

namespace {

constexpr float kSkinSpecularPower = 32.0f;

// Packs the first matching face record into the high 16 bits and the triangle count into the low
// 16. If records 5 and 6 match and 6 is double-sided, the result is 5 << 16 | 3 = 0x00050003. The
// range is one run, so a material's records have to lie next to each other.
u32 TextureRange(const CMeshFaceArray& faces, i32 material) {
  i32 first = -1;
  u32 count = 0;
  for (i32 k = 0; k < faces.GetSize(); ++k) {
    if (faces[k].material != material) continue;
    if (first < 0) first = k;
    count += (faces[k].flags & kMeshFaceDoubleSided) != 0 ? 2 : 1;
  }
  // With no match, first is still -1 and the result is 0xFFFF0000; its count of 0 makes DrawRange
  // return.
  return u32(first) << 16 | (count & 0xFFFF);
}

}  // namespace

// Sizes parts first, because BuildBuffer writes to part 0 and Animate stores one matrix per part.
// With too many bones the buffer is still built and uploaded, but Animate and Draw return early.
u32 CShaderSkinBatch::Build(CMeshObject& mesh) {
  parts.SetSize(CountWeightedNodes(mesh));
  BuildBuffer(mesh);
  if (parts.GetSize() > kMaxPaletteBones)
    DebugTrace("\nSkinned mesh %s: %d bones, not drawn", mesh.name.Text(), parts.GetSize());
  buffer->Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
  return 0;
}

void CShaderSkinBatch::BuildBuffer(CMeshObject& mesh) {
  buffer.Attach(new CRenderBuffer52(kPrimitiveTriangleList));
  textures.SetSize(0);
  textureRanges.SetSize(0);
  for (CTexture* texture : mesh.materials) {
    // The batch takes a reference of its own. Null entries are stored too, so that an index means
    // the same material here, in textureRanges and in the face records.
    if (texture != nullptr) texture->AddRef();
    textures.Add(texture);
  }
  // Ranges count face records but are used as triangle numbers in the index buffer, which is
  // filled from root.triangles, so both lists must run in the same order.
  for (i32 i = 0; i < textures.GetSize(); ++i) textureRanges.Add(TextureRange(mesh.faces, i));
  if (parts.IsEmpty()) return;
  const CMeshNode& root = mesh.rootNode;
  BuildSkinVertexList(mesh);
  // Part 0 describes the whole buffer; the other parts receive only a bone matrix, in Animate.
  CBatchPart& part = parts[0];
  part.texture.Reset(root.texture);
  part.startIndex = 0;
  part.baseVertex = 0;
  const i32 count = SkinVertexList.GetSize();
  for (const CMeshTriangle& face : root.triangles) {
    if ((face.flags & kFaceDrawn) == 0) continue;
    // A corner beyond the vertex list would make the device read outside the vertex buffer.
    if (i32(face.corner[0]) >= count || i32(face.corner[1]) >= count || i32(face.corner[2]) >= count) continue;
    for (u16 corner : face.corner) buffer->indices.Add(corner);
  }
  // Each record is copied by value, so the shared list keeps bone numbers while the buffer gets
  // registers: bone 2 becomes 4 + 3 * 2 = 10.
  for (SkinVertex record : SkinVertexList) {
    for (u16& bone : record.bones) bone = BoneRegister(bone);
    buffer->vertices.Add(CRenderBuffer52::Record::From(record));
  }
  part.indexCount = u32(buffer->indices.GetSize());
  part.vertexCount = u32(count);
}

u32 CShaderSkinBatch::Animate(CMeshObject& mesh, u32) {
  // The stack array holds kMaxPaletteBones matrices, so this test has to come before it is filled.
  if (parts.GetSize() > kMaxPaletteBones) return 0;
  CMatrix bones[kMaxPaletteBones];
  ComputeBoneMatrices(mesh, bones, parts.GetSize());
  for (i32 k = 0; k < parts.GetSize(); ++k) parts[k].transform = bones[k];
  return 0;
}

u32 CShaderSkinBatch::Draw(CMeshObject& mesh) {
  if (renderDevice == nullptr || parts.IsEmpty() || parts.GetSize() > kMaxPaletteBones) return 0;
  cameraSystem->BuildDrawingView(eye);
  MatrixMultiply(&viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  RenderApplyViewTransform();
  RenderApplyProjectionTransform();
  for (i32 i = 0; i < textures.GetSize() && i < textureRanges.GetSize(); ++i) {
    CTexture* texture = textures[i];
    // A null texture binds nothing, but its range is still drawn, without specular light.
    if (texture != nullptr) texture->Bind(ObjectFrameCode, kFullTextureQuality, 0);
    const bool specular = texture != nullptr && (texture->renderFlags & kSkinSpecularTexture) != 0;
    if (specular) {
      const CTextureImage* first = texture->images.GetSize() > 0 ? texture->images[0] : nullptr;
      // Scales 0..255 to 0..1, so 51 gives 0.2. The factor is read only for specular ranges, so a
      // value left from an earlier texture does no harm.
      glossFactor = first != nullptr ? float(first->values[4]) / 255.0f : 0.0f;
    }
    DrawRange(textureRanges[i], mesh, specular);
  }
  return 0;
}

void CShaderSkinBatch::DrawRange(u32 range, CMeshObject&, bool specular) {
  const u32 first = range >> 16, triangles = u32(buffer->indices.GetSize()) / 3;
  u32 count = range & 0xFFFF;
  // The test of first also protects the unsigned subtraction below, which would wrap if first lay
  // past the last triangle.
  if (count == 0 || !buffer->ReadyToDraw() || first >= triangles) return;
  // Face records counted twice for double-sided faces can reach past the last triangle.
  if (count > triangles - first) count = triangles - first;
  GfxMatrix transposed;
  // Transposed, each of the four registers holds one column of the matrix, so the shader gets each
  // output coordinate from one dot product.
  MatrixTranspose(&transposed, &viewProjection);
  // The size relies on Draw having turned away larger skins; another caller must make the same
  // check.
  CMatrix bones[kMaxPaletteBones];
  for (i32 k = 0; k < parts.GetSize(); ++k) bones[k] = parts[k].transform;
  FillBonePalette(bones, parts.GetSize());
  SelectShaderEffect(specular ? kEffectSkinSpecularPerVertex : kEffectSkinDiffusePerVertex);
  CShaderEffect& effect = CurrentEffect();
  // The early returns all lie above this line, which keeps Begin and End paired.
  effect.Begin();
  effect.Pass(0);
  if (specular) {
    const float* colour = environmentState.specularColor;
    effect.SetSpecularColorAndPower(colour[0] * glossFactor, colour[1] * glossFactor, colour[2] * glossFactor,
                                    kSkinSpecularPower);
  }
  effect.SetDiffuseDirection(sceneLight.direction[0], sceneLight.direction[1], sceneLight.direction[2]);
  effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
  float light[4];
  // Floats 3 and 7 are the x and y translation of bone 0, so the whole skin takes its local light
  // from that one point. FillBonePalette must have run first.
  CellLightUnder(BonePalette[3], BonePalette[7], light);
  effect.SetLocalAmbientAndFogFactor(light[0], light[1], light[2], (RenderPassFlags & kPassNoFog) != 0 ? 1.0f : light[3]);
  effect.SetDiffuseLightColor(sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2]);
  const float* fog = environmentState.fogColor;
  effect.SetFogColor(fog[0], fog[1], fog[2]);
  renderDevice->SetVertexShaderConstant(0, &transposed, 4);
  // Three registers per bone: 28 bones fill 84 registers, 4 to 87.
  renderDevice->SetVertexShaderConstant(kPaletteRegister, BonePalette.begin(), 3 * u32(parts.GetSize()));
  buffer->Bind(0);
  buffer->BindIndices(0);
  u32 vertices = 0, indices = 0;
  for (const CBatchPart& part : parts) vertices += part.vertexCount, indices += part.indexCount;
  // The start is counted in indices, so triangle 5 starts at index 15. The vertex span covers the
  // whole buffer, since a range may use any of its vertices.
  renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, vertices, 3 * first, count);
  effect.End();
  TrianglesDrawn += indices / 3;
}
