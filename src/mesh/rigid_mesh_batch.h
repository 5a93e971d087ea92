// CRigidMeshBatch: the batch of a mesh whose nodes move as rigid bodies. One part per node, in
// node order; nodes whose texture has a second image set go to the bump buffer (52-byte
// records with a tangent), all others to the plain buffer (RigidVertex).
//
// - Every node's vertices are in one of the buffers, even without a drawn face; a part
//   addresses them through baseVertex, its indices staying relative to the node.
// - Only triangles flagged kTriangleEmitted are indexed.
// - A buffer without vertices or indices gets no device buffers.
// - The system copies stay after the upload: the transparent hand-off reads them.
#pragma once

#include "core/base_objects.h"
#include "mesh/mesh_batch.h"
#include "render/batch_records.h"
#include "render/render_buffer.h"

// Render buffer usage: write-only, with software processing below vertex shader 1.1.
u32 RigidBufferUsage();

class CRigidMeshBatch : public CMeshBatch {
 public:
  CRigidMeshBatch() = default;
  ~CRigidMeshBatch() override = default;

  u32 Build(CMeshObject& mesh) override;
  u32 Animate(CMeshObject& mesh, u32 extra) override;
  // Drawing through the effects is not built yet: nothing is drawn.
  u32 Draw(CMeshObject& mesh) override;
  // Fresh buffers filled from the nodes; the parts' ranges and textures set.
  void BuildBuffers(CMeshObject& mesh);

  CBatchPartArray parts;
  CRefPtr<CRenderBuffer52> bumpBuffer;
  CRefPtr<CRenderBuffer40> plainBuffer;
};
