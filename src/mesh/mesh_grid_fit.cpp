/*
 * Moves a parsed model by half a cell, or measures how high it reaches. The text loader calls one
 * or the other: the shift when the footprint mask is set, the height when it is 0. Both follow the
 * node chain and its levels, since a child's place depends on its ancestors. The shift changes the
 * mesh in place, so a second call would move it again.
 */
#include "mesh/mesh_grid_fit.h"

#include "core/grow_array.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"

namespace {

constexpr float kHalfCell = 0.5f;
// Half a cell in the slots' fixed point, 256 to the cell: 0.5 * 256 = 128.
constexpr i16 kHalfCellFixed = 128;
constexpr i32 kFirstSeatSlot = 4;

void ShiftSlot(CMeshSlot& slot) {
  // The mark in x must survive, or the slot would no longer be recognised as undefined.
  if (slot.x == kUndefinedSlot) return;
  slot.x = i16(slot.x - kHalfCellFixed);
  slot.y = i16(slot.y - kHalfCellFixed);
}

void ShiftPoint(float* point) {
  point[0] -= kHalfCell;
  point[1] -= kHalfCell;
}

void ShiftVec(CMeshVec3& v) {
  v.x -= kHalfCell;
  v.y -= kHalfCell;
}

}  // namespace

void ShiftMeshHalfCell(CMeshObject& mesh) {
  WalkNodeDepths(mesh.rootNode, [&mesh](CMeshNode& node, i32 depth) {
    if (depth == 0) {
      const i32 used = UsedVertexCount(node);
      for (i32 v = 0; v < used; ++v) ShiftVec(node[v].position);
      for (i32 seat = 0; seat < kNodeSeatCount; ++seat)
        if (node.flags & (kNodeFirstSeat << seat)) ShiftSlot(mesh.slots[kFirstSeatSlot + seat]);
    } else if (depth == 1) {
      // Only the position and its keys move here, not the vertices; deeper nodes are left alone
      // because they follow this one.
      ShiftVec(node.position);
      for (CMeshVec3& key : node.translationKeys) ShiftVec(key);
    }
  });
  for (float* point : mesh.slotPointsA) ShiftPoint(point);
  for (float* point : mesh.slotPointsB) ShiftPoint(point);
  for (float* light : mesh.headLights) ShiftPoint(light);
  for (float* light : mesh.omniLights) ShiftPoint(light);
  for (i32 slot = 0; slot < kMeshSlotCount; ++slot) {
    // Seat slots were handled in the walk, where a node's flag decides whether they move; shifting
    // them here too would move them twice.
    if (slot >= kFirstSeatSlot && slot < kFirstSeatSlot + kNodeSeatCount) continue;
    ShiftSlot(mesh.slots[slot]);
  }
}

float GetMeshTopHeight(const CMeshObject& mesh) {
  // A level is raised by the position of the node that opens it, as drawing raises it.
  CGrowArray<float, CUnsavedRecordTraits<float>> offsets;
  offsets.Add(0.0f);
  float top = 0.0f;
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    const i32 closes = i32(node->flags & kNodeClosesMask);
    const i32 keep = offsets.GetSize() - closes;
    // The first entry, 0, is never closed. With offsets 0, 2, 3, a node that closes one level
    // leaves 0, 2 and starts from 2; if it opens a level at z 1.5, it adds 3.5.
    offsets.SetSize(keep < 1 ? 1 : keep);
    const float base = offsets[offsets.GetSize() - 1];
    float own = base;
    if ((node->flags & kNodeOpensLevel) && node != &mesh.rootNode) {
      own = base + node->position.z;
      offsets.Add(own);
    }
    const i32 used = UsedVertexCount(*node);
    for (i32 v = 0; v < used; ++v)
      if ((*node)[v].position.z + own > top) top = (*node)[v].position.z + own;
  }
  return top;
}
