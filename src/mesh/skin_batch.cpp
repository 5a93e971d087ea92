// Which skinned batch a device draws, and the meshes no skinned batch takes.
#include "mesh/skin_batch.h"

#include "mesh/blend_skin_batch.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "mesh/shader_skin_batch.h"
#include "mesh/skin_vertices.h"
#include "platform/gfx_device.h"
#include "render/render_device.h"

using namespace platform::gfx;

namespace {

// Why the mesh cannot be skinned, or null.
const char* SkinRefusal(const CMeshObject& mesh) {
  // Bone numbers start at the node after the root, while CountWeightedNodes includes the root. A
  // weighted root would therefore shift each matrix by one against the vertex records.
  if (!mesh.rootNode.weights.IsEmpty() && !mesh.rootNode.weightIndices.IsEmpty()) return "its root carries weights";
  if (CountWeightedNodes(mesh) == 0) return "no node carries weights";
  if (!SkinWeightsFit(mesh)) return "a weight names no vertex of the root";
  // Indices are 16 bits wide and reach vertices 0 to 65535.
  if (UsedVertexCount(mesh.rootNode) > kMaxSkinRecords) return "more than 65536 vertices in one buffer";
  return nullptr;
}

bool ShaderSkinning() {
  return deviceCaps.hardwareTransformAndLight != 0 &&
         deviceCaps.vertexShaderVersion >= VertexShaderVersion(1, 1);
}

}  // namespace

CMeshBatch* CreateSkinBatch(CMeshObject& mesh) {
  if (const char* why = SkinRefusal(mesh)) {
    DebugTrace("\nSkinned mesh %s refused: %s", mesh.name.Text(), why);
    return nullptr;
  }
  // A skin with too many bones for the palette still gets a shader batch, one that draws nothing;
  // it does not fall back to the blended kind.
  if (ShaderSkinning()) {
    CShaderSkinBatch* batch = new CShaderSkinBatch;
    batch->Build(mesh);
    return batch;
  }
  CBlendSkinBatch* batch = new CBlendSkinBatch;
  batch->Build(mesh);
  // The blended batch learns only while building whether it can take the mesh, so a refused one
  // gives up its reference here.
  if (!batch->refused) return batch;
  batch->Release();
  return nullptr;
}
