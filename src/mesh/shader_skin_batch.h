// CShaderSkinBatch: the skinned batch of devices with hardware transform and lighting and vertex
// shaders 1.1. The whole skin is one buffer of SkinVertex records whose bone fields name their
// bone's first palette register; each frame the bone matrices go up as the palette and the skin
// draws once per material texture, over the triangles its face records give it.
//
// - One part per bone (a node with weights, in node order); part 0 also holds the root's range
//   and texture.
// - A texture's range is (first face record << 16) | records, a double-sided record counting
//   two; a range that is empty or starts outside the buffer draws nothing.
// - The palette must stay below the light registers: with more than 28 bones the batch draws
//   nothing (traced once at the build).
#pragma once

#include "mesh/mesh_batch.h"
#include "mesh/mesh_object_records.h"
#include "mesh/skin_vertices.h"
#include "platform/gfx_device.h"
#include "render/batch_records.h"
#include "render/render_buffer.h"

class CShaderSkinBatch : public CMeshBatch {
 public:
  CShaderSkinBatch() = default;
  ~CShaderSkinBatch() override = default;

  u32 Build(CMeshObject& mesh) override;
  u32 Animate(CMeshObject& mesh, u32 extra) override;
  u32 Draw(CMeshObject& mesh) override;

  void BuildBuffer(CMeshObject& mesh);
  void DrawRange(u32 range, CMeshObject& mesh, bool specular);

  CBatchPartArray parts;
  CTextureRefArray textures;
  CGrowArray<u32> textureRanges;
  CRefPtr<CRenderBuffer52> buffer;

 private:
  platform::gfx::GfxMatrix viewProjection;
  float eye[3] = {};
  float glossFactor = 0.0f;
};
