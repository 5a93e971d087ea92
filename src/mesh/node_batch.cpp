/*
 * Chooses and attaches the batch that draws a mesh, rigid or skinned, after preparing the shared
 * position scratch.
 */
#include "mesh/node_batch.h"

#include "mesh/bind_matrices.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh/skin_batch.h"
#include "render/position_scratch.h"

CMeshBatch* CreateNodeMeshBatch(CMeshObject& mesh) {
  CRigidMeshBatch* batch = new CRigidMeshBatch;
  batch->Build(mesh);
  return batch;
}

CMeshBatch* CreateSkinnedMeshBatch(CMeshObject& mesh) { return CreateSkinBatch(mesh); }

void BuildNodeBatch(CMeshObject& mesh, i32 withBindPass) {
  PreparePositionScratch();
  if (!mesh.IsSkinned()) {
    mesh.nodeBatch.Attach(CreateNodeMeshBatch(mesh));
    return;
  }
  // Must come before the batch, which is built from the mesh as this pass leaves it.
  if (withBindPass) ComputeBindMatrices(mesh);
  mesh.nodeBatch.Attach(CreateSkinnedMeshBatch(mesh));
}
