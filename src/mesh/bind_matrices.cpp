/*
 * Turns the weights and the rest pose of a skinned mesh into the form that skinning uses.
 * ComputeBindMatrices walks the nodes from an identity world matrix; at each one ConvertWeights
 * renumbers the weights through RootCornerMap, and the node then stores the inverse of the world
 * matrix it was reached with. RootCornerMap must therefore be filled before the call. The world
 * matrix, the matrix stack and both object angles are set aside first and put back after the walk.
 */
#include "mesh/bind_matrices.h"

#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "mesh/render_vertices.h"

namespace {

void ConvertWeights(CMeshNode& node) {
  CMeshIndexArray indices;
  CMeshWeightArray weights;
  const i32 count = node.weightIndices.GetSize() < node.weights.GetSize() ? node.weightIndices.GetSize()
                                                                          : node.weights.GetSize();
  for (i32 j = 0; j < count; ++j) indices.Add(node.weightIndices[j]);
  for (i32 j = 0; j < count; ++j) weights.Add(node.weights[j]);
  // Positions are compared with the node's untouched array, as indices[j] is overwritten on the
  // first match. If position 4 belongs to vertices 7 and 9, its entry becomes 7 and a new entry 9
  // gets the same weight; the loop ends at the old count, so added entries are not converted
  // again.
  for (i32 j = 0; j < count; ++j) {
    bool first = true;
    for (const CMeshCorner& corner : RootCornerMap) {
      if (u32(corner.position) != node.weightIndices[j]) continue;
      if (first) {
        indices[j] = u32(corner.vertex);
        first = false;
      } else {
        indices.Add(u32(corner.vertex));
        weights.Add(node.weights[j]);
      }
    }
  }
  node.weightIndices.RemoveAll();
  node.weights.RemoveAll();
  for (const u32 index : indices) node.weightIndices.Add(index);
  for (const float weight : weights) node.weights.Add(weight);
}

}  // namespace

i32 ComputeBindMatrices(CMeshObject& mesh) {
  if (!mesh.IsSkinned()) return 0;
  const CMatrix saved = CurrentWorldMatrix;
  const CMatrixStack savedStack = MatrixStack;
  // The root translation only moves the matrix that the identity replaces next.
  AddMeshRootTranslation(mesh);
  CurrentAnimationFrame = NodeFrame(mesh, mesh.rootNode);
  CurrentWorldMatrix = CMatrix::Identity();
  const u32 barrel = ObjectBarrelAngle;
  const u32 rotor = ObjectRotorAngle;
  ObjectBarrelAngle = 0;
  ObjectRotorAngle = 0;
  const bool inverted = WalkNodeTransforms(mesh, kLogicNodeView, [](CMeshNode& node) {
    ConvertWeights(node);
    node.bindMatrix = CurrentWorldMatrix;
    return node.bindMatrix.Invert() != 0;
  });
  ObjectBarrelAngle = barrel;
  ObjectRotorAngle = rotor;
  RootCornerMap.RemoveAll();
  MatrixStack = savedStack;
  CurrentWorldMatrix = saved;
  return inverted ? 1 : 0;
}
