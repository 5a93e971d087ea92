// The walks over a mesh object's flat node list. Before each node the levels it closes go,
// then it opens one of its own when it says so. The depth walk counts levels only; the
// transform walk keeps CurrentWorldMatrix on MatrixStack and gives each node its world matrix
// through ApplyNodeTransform.
// Invariants: a key read past a node's key count takes its last key; a completed transform
// walk leaves the stack's levels as it found them.
#pragma once

#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_object_node.h"

// visit(node, depth) in list order with the depth after the node; a list that closes more
// levels than are open stays at 0 rather than going below.
template <class Node, class Visit>
void WalkNodeDepths(Node& root, Visit visit) {
  i32 depth = 0;
  for (Node* node = &root; node; node = node->next) {
    depth -= i32(node->flags & kNodeClosesMask);
    if (depth < 0) depth = 0;
    if (node->flags & kNodeOpensLevel) ++depth;
    visit(*node, depth);
  }
}

// The vertices the node uses: its vertex count, never past its array.
inline i32 UsedVertexCount(const CMeshNode& node) {
  const i32 size = node.GetSize();
  return node.vertexCount < u32(size) ? i32(node.vertexCount) : size;
}

// What viewer-faced nodes turn towards: the camera's yaw and pitch bytes.
struct CNodeView {
  i32 cameraDirection = 0;
  i32 cameraPitch = 0;
};
// The view of CurrentCamera, for drawing.
CNodeView CameraNodeView();
// The constant view of walks whose results game logic reads, the same on every machine.
inline constexpr CNodeView kLogicNodeView{};

// The turn of a viewer-faced node at ObjectDirection towards the view, no translation.
CMatrix ViewerFacingAxes(const CNodeView& view);

// The frame of the node's animation channel.
u32 NodeFrame(const CMeshObject& mesh, const CMeshNode& node);

// The node's own transform applied to CurrentWorldMatrix (translation or viewer facing,
// barrel, rotor, rotation and scale keys); sets CurrentAnimationFrame and negates
// ObjectRotorAngle after a rotor node. Always 1.
i32 ApplyNodeTransform(const CMeshObject& mesh, const CMeshNode& node, const CNodeView& view);
// Adds the node's translation key of frame to the translation row, not through the axes; the
// key, or null when the node has none.
const CMeshVec3* AddRootTranslation(const CMeshNode& node, u32 frame);
// AddRootTranslation for the mesh's root with the frame of channel 1, as every walk starts.
const CMeshVec3* AddMeshRootTranslation(const CMeshObject& mesh);

// The node's closes, then its push with its transform; false when the push was refused.
void EnterNode(const CMeshObject& mesh, const CMeshNode& node, const CNodeView& view);
// After the last node: the closing-level count less one.
void LeaveNodes(const CMeshObject& mesh);

// visit(node) -> bool after each node has entered; false stops the walk there, without the
// closing pops.
template <class Visit>
bool WalkNodeTransforms(CMeshObject& mesh, const CNodeView& view, Visit visit) {
  for (CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    EnterNode(mesh, *node, view);
    if (!visit(*node)) return false;
  }
  LeaveNodes(mesh);
  return true;
}
