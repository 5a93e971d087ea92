// The depth walk over a mesh object's flat node list: before each node the levels it closes
// go, then it opens one of its own when it says so.
#pragma once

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
