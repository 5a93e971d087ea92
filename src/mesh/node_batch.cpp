#include "mesh/node_batch.h"

#include "mesh/bind_matrices.h"
#include "mesh/mesh_object.h"
#include "render/position_scratch.h"

CRefCounted* CreateNodeMeshBatch(CMeshObject&) { return nullptr; }

CRefCounted* CreateSkinnedMeshBatch(CMeshObject&) { return nullptr; }

void BuildNodeBatch(CMeshObject& mesh, i32 withBindPass) {
  PreparePositionScratch();
  if (!mesh.IsSkinned()) {
    mesh.nodeBatch.Attach(CreateNodeMeshBatch(mesh));
    return;
  }
  if (withBindPass) ComputeBindMatrices(mesh);
  mesh.nodeBatch.Attach(CreateSkinnedMeshBatch(mesh));
}
