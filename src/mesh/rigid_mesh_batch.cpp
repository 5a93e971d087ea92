// The rigid batch's building from the nodes and its transforms from the node walk.
#include "mesh/rigid_mesh_batch.h"

#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "render/batch_vertices.h"
#include "render/render_device.h"

using namespace platform::gfx;

namespace {

// A source index from the file names a vertex of the same node; one outside it means the vertex
// itself, so a damaged mesh cannot read past the node.
const CMeshVertex& SourceVertex(const CMeshNode& node, i32 used, i32 self, u16 source) {
  return i32(source) < used ? node[source] : node[self];
}

// Position and normal may come from two different vertices of the node, while the texture
// coordinate is always the vertex's own.
RigidVertex RigidRecord(const CMeshNode& node, i32 used, i32 i) {
  const CMeshVertex& vertex = node[i];
  const CMeshVertex& at = SourceVertex(node, used, i, vertex.firstOfPosition);
  const CMeshVertex& normal = vertex.sameNormal == kNoMeshVertex ? vertex : SourceVertex(node, used, i, vertex.sameNormal);
  RigidVertex record;
  record.x = at.position.x, record.y = at.position.y, record.z = at.position.z;
  record.nx = normal.normal.x, record.ny = normal.normal.y, record.nz = normal.normal.z;
  record.u = vertex.texcoord.x, record.v = vertex.texcoord.y;
  return record;
}

// The start values are read before anything is appended, so they mark where the node begins in the
// shared buffer. After a first node of 4 vertices and 2 emitted triangles, the next node in that
// buffer gets startIndex 6 and baseVertex 4, and its corner 0 means buffer vertex 4.
template <class Buffer>
void AppendNode(const CMeshNode& node, Buffer& buffer, CBatchPart& part) {
  part.startIndex = u32(buffer.indices.GetSize());
  for (i32 t = 0; t < node.triangles.GetSize(); ++t) {
    const CMeshTriangle& triangle = node.triangles[t];
    if ((triangle.flags & kTriangleEmitted) == 0) continue;
    for (u16 corner : triangle.corner) buffer.indices.Add(corner);
  }
  part.indexCount = u32(buffer.indices.GetSize()) - part.startIndex;
  part.baseVertex = u32(buffer.vertices.GetSize());
  const i32 used = UsedVertexCount(node);
  for (i32 i = 0; i < used; ++i) {
    const RigidVertex rigid = RigidRecord(node, used, i);
    if constexpr (Buffer::kRecordSize == sizeof(BumpVertex)) {
      // The tangent comes from the vertex that supplies the position, not from the one that
      // supplies the normal.
      const CMeshVertex& at = SourceVertex(node, used, i, node[i].firstOfPosition);
      const BumpVertex bump{rigid, at.tangent.x, at.tangent.y, at.tangent.z};
      buffer.vertices.Add(Buffer::Record::From(bump));
    } else {
      buffer.vertices.Add(Buffer::Record::From(rigid));
    }
  }
  part.vertexCount = u32(used);
}

// The root node is part of the count, so a mesh has at least one part.
i32 CountNodes(const CMeshObject& mesh) {
  i32 count = 0;
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) ++count;
  return count;
}

}  // namespace

u32 RigidBufferUsage() {
  return deviceCaps.vertexShaderVersion >= VertexShaderVersion(1, 1) ? kUsageWriteOnly
                                                                      : kUsageWriteOnly | kUsageSoftwareProcessing;
}

// The parts must already be sized, because nodes beyond them are dropped. Both buffers are created
// even if one stays empty, since Build uploads both without a test.
void CRigidMeshBatch::BuildBuffers(CMeshObject& mesh) {
  bumpBuffer.Attach(new CRenderBuffer52(kPrimitiveTriangleList));
  plainBuffer.Attach(new CRenderBuffer40(kPrimitiveTriangleList));
  i32 i = 0;
  for (const CMeshNode* node = &mesh.rootNode; node && i < parts.GetSize(); node = node->next, ++i) {
    CBatchPart& part = parts[i];
    part.texture.Reset(node->texture);
    // DrawPart and HandOffTransparent repeat this test on the part's texture to choose the buffer.
    // The answer must not change after the build, or the part's ranges would be applied to the
    // wrong buffer.
    if (HasSecondImageSet(node->texture)) {
      AppendNode(*node, *bumpBuffer, part);
    } else {
      AppendNode(*node, *plainBuffer, part);
    }
  }
}

u32 CRigidMeshBatch::Build(CMeshObject& mesh) {
  parts.SetSize(CountNodes(mesh));
  BuildBuffers(mesh);
  const u32 usage = RigidBufferUsage();
  plainBuffer->Upload(usage, kPoolManaged, usage, kPoolManaged, 0, 0);
  bumpBuffer->Upload(usage, kPoolManaged, usage, kPoolManaged, 0, 0);
  return 0;
}

// The current frame is set twice: track 0's frame holds while the root translation is added, then
// the root node's own frame holds for the walk.
u32 CRigidMeshBatch::Animate(CMeshObject& mesh, u32) {
  CurrentAnimationFrame = mesh.GetTrackFrame(0);
  AddMeshRootTranslation(mesh);
  CurrentAnimationFrame = NodeFrame(mesh, mesh.rootNode);
  i32 i = 0;
  // Parts are matched to nodes by visit count alone, so the walk has to visit nodes in the order
  // of the next list that BuildBuffers followed. The world matrix is copied at each visit because
  // it is shared state that holds one node at a time.
  WalkNodeTransforms(mesh, CameraNodeView(), [this, &i](const CMeshNode&) {
    if (i < parts.GetSize()) parts[i].transform = CurrentWorldMatrix;
    ++i;
    return true;
  });
  return 0;
}

