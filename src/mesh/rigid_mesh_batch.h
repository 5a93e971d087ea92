// CRigidMeshBatch: the batch of a mesh whose nodes move as rigid bodies. One part per node, in
// node order; nodes whose texture has a second image set go to the bump buffer (52-byte
// records with a tangent), all others to the plain buffer (RigidVertex).
//
// - Every node's vertices are in one of the buffers, even without a drawn face; a part
//   addresses them through baseVertex, its indices staying relative to the node.
// - Only triangles flagged kTriangleEmitted are indexed.
// - A buffer without vertices or indices gets no device buffers.
// - The system copies stay after the upload: the transparent hand-off reads them.
//
// Drawing (rigid_mesh_drawing.cpp), by RenderPassFlags: the tree pass draws every part with
// effect 9, the sky pass with effect 6; otherwise a transparent part's triangles go to the
// transparency queue in world space while TransparencySwitch is 1, and every other part draws
// with effect 0-3 (bit 0: second image set, bit 1: specular). A part whose effect cannot draw,
// or whose buffer has no device buffers, draws nothing. Drawn triangles count in TrianglesDrawn.
#pragma once

#include "core/base_objects.h"
#include "mesh/mesh_batch.h"
#include "render/batch_records.h"
#include "render/render_buffer.h"

// A texture with a second image set (a fourth frame dimension) draws per pixel from the bump
// buffer.
inline bool HasSecondImageSet(const CTexture* texture) { return texture != nullptr && texture->maskD != 0; }

// Render buffer usage: write-only, with software processing below vertex shader 1.1.
u32 RigidBufferUsage();

class CRigidMeshBatch : public CMeshBatch {
 public:
  CRigidMeshBatch() = default;
  ~CRigidMeshBatch() override = default;

  u32 Build(CMeshObject& mesh) override;
  u32 Animate(CMeshObject& mesh, u32 extra) override;
  // The camera's view and projection to the device, then every part in order; 0.
  u32 Draw(CMeshObject& mesh) override;
  // One part with the view and eye the last Draw took.
  void DrawPart(i32 index);
  // The part's triangles in world space, lit by the cells they stand on, to the queue.
  void HandOffTransparent(const CBatchPart& part);
  // Fresh buffers filled from the nodes; the parts' ranges and textures set.
  void BuildBuffers(CMeshObject& mesh);

  CBatchPartArray parts;
  CRefPtr<CRenderBuffer52> bumpBuffer;
  CRefPtr<CRenderBuffer40> plainBuffer;

 private:
  platform::gfx::GfxMatrix viewProjection;
  float eye[3] = {};
};
