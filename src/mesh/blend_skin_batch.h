// CBlendSkinBatch: the skinned batch of devices without vertex shaders 1.1 in hardware. Triangles
// whose bones of positive weight fit the device's blend matrices (HardwareBlend) are grouped by
// their exact bone set and drawn with fixed-function vertex blending, one world matrix per bone;
// all other triangles go to one buffer of SkinVertex records drawn by the skinning shader under
// software vertex processing.
//
// - A section's bone list is sorted and without duplicates; triangles join only the section of
//   exactly their bones. A section without bones draws nothing on a device without blending.
// - Records equal in every field are stored once per buffer (the first stays); a buffer whose
//   records would pass 65536 refuses the whole batch, which then draws nothing.
// - The shader part needs the palette below the light registers: with more than 28 bones it is
//   skipped (traced once at the build) and only the sections draw.
// - Animate must run before Draw in each frame; Draw leaves lighting on, fog off, light 0, the
//   material and the ambient state set, and the vertex blend off.
#pragma once

#include "mesh/mesh_batch.h"
#include "mesh/skin_bones.h"
#include "mesh/skin_vertices.h"
#include "platform/gfx_device.h"
#include "render/batch_records.h"
#include "render/render_buffer.h"

// The records a buffer of 16-bit indices addresses.
inline constexpr i32 kMaxSkinRecords = 65536;

using CMatrixArray = CGrowArray<CMatrix, CUnsavedRecordTraits<CMatrix>>;

class CBlendSkinBatch : public CMeshBatch {
 public:
  CBlendSkinBatch();
  ~CBlendSkinBatch() override = default;

  u32 Build(CMeshObject& mesh) override;
  u32 Animate(CMeshObject& mesh, u32 extra) override;
  u32 Draw(CMeshObject& mesh) override;

  // 1 when a section took the triangle (three indices into SkinVertexList), 0 when its bones
  // outnumber the blend matrices.
  u32 AssignTriangle(const u16 corners[3]);
  void FillBlend1Buffer(CRenderBuffer44& buffer);
  void FillBlend3Buffer(CRenderBuffer52& buffer);
  void DrawBoneSet(i32 index);
  void DrawShaderPart(CMeshObject& mesh);

  // Set by Build when a buffer would need more records than 16-bit indices reach.
  bool refused = false;
  CMatrixArray boneMatrices;
  CRenderBuffer52 shaderBuffer;
  CRenderBuffer44 blend1Buffer;
  CRenderBuffer52 blend3Buffer;
  CSkinSectionArray boneSets;

 private:
  template <class Record, class Buffer>
  void FillBlendBuffer(Buffer& buffer);
  platform::gfx::GfxMatrix viewProjection;
  float eye[3] = {};
};
