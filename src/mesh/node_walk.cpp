/*
 * Places mesh nodes by changing the global CurrentWorldMatrix along a flat node list. EnterNode
 * pops the levels a node closes, then pushes one and applies the node's transform, so the nodes
 * after it inherit the matrix until one closes that level. LeaveNodes pops what is still open
 * after the last node. Keys are chosen by the frame of the node's channel, while the Object angles
 * add turns that belong to the drawn object.
 */
#include "mesh/node_walk.h"

#include "core/random.h"
#include "mesh/camera.h"
#include "render/matrix_rows.h"

namespace {

// Byte angles have 256 steps to a full turn: 64 steps give about 1.5708, a quarter.
constexpr float kByteToRadians = 0.024543673f;
constexpr float kQuarterTurn = 1.570795f;

// With 4 keys, frame 2 takes key 2 and frame 9 takes key 3. Null means no keys, which lets a
// caller use another value.
template <class T, class Traits>
const T* KeyAt(const CGrowArray<T, Traits>& keys, u32 frame) {
  const i32 size = keys.GetSize();
  if (size == 0) return nullptr;
  return &keys[frame < u32(size) ? i32(frame) : size - 1];
}

// The offset is measured along the matrix's own axes, so it is multiplied by rows 0 to 2 before it
// joins row 3.
void TranslateThroughAxes(CMatrix& m, const CMeshVec3& by) {
  const CMatrixRow r3 = LoadRow(m, 3);
  const CMatrixRow moved = r3 + (Broadcast(by.x) * LoadRow(m, 0) + Broadcast(by.y) * LoadRow(m, 1) + Broadcast(by.z) * LoadRow(m, 2));
  StoreRow(m, 3, WithLastOf(moved, r3));
}

void ScaleAxes(CMatrix& m, const CMeshVec3& by) {
  const float factors[3] = {by.x, by.y, by.z};
  for (i32 r = 0; r < 3; ++r) {
    const CMatrixRow row = LoadRow(m, r);
    StoreRow(m, r, WithLastOf(row * Broadcast(factors[r]), row));
  }
}

void TurnByRotor(CMatrix& m) {
  const u8 r = u8(ObjectRotorAngle);
  const CMatrixRow s = Broadcast(Sine(r));
  const CMatrixRow c = Broadcast(Cosine(r));
  // Both rows are read before either is stored, since each result needs both old values.
  const CMatrixRow row0 = LoadRow(m, 0);
  const CMatrixRow row1 = LoadRow(m, 1);
  StoreRow(m, 0, WithLastOf(row0 * s - row1 * c, row0));
  StoreRow(m, 1, WithLastOf(row0 * c + row1 * s, row1));
  // The next rotor node turns the opposite way: 10 becomes 246.
  ObjectRotorAngle = u32(-i32(r)) & 255;
}

}  // namespace

CMatrix ViewerFacingAxes(const CNodeView& view) {
  // With a zero view and ObjectDirection 0, both angles come to -1.570795.
  const float a = float(view.cameraDirection - i32(ObjectDirection)) * kByteToRadians - kQuarterTurn;
  const float b = -(kQuarterTurn - float(view.cameraPitch) * kByteToRadians);
  return AxesFromRadians(a, b, 0.0f);
}

CNodeView CameraNodeView() { return CNodeView{CurrentCamera.yawByte, CurrentCamera.pitchByte}; }

u32 NodeFrame(const CMeshObject& mesh, const CMeshNode& node) {
  // The mask keeps the channel within 0 to 3.
  return mesh.currentFrames[node.animationChannel & 3];
}

i32 ApplyNodeTransform(const CMeshObject& mesh, const CMeshNode& node, const CNodeView& view) {
  const u32 frame = NodeFrame(mesh, node);
  CMatrix& m = CurrentWorldMatrix;
  // A viewer-faced node ignores its translation and rotation keys, barrel and rotor; scale keys
  // still apply.
  if (node.flags & kNodeViewerFaced) {
    TranslateThroughAxes(m, node.position);
    m.MultiplyAffine(ViewerFacingAxes(view));
  } else {
    const CMeshVec3* key = KeyAt(node.translationKeys, frame);
    // A key replaces the node's position; the two are not added.
    TranslateThroughAxes(m, key ? *key : node.position);
    if (node.flags & kNodeBarrel) m.MultiplyAffine(AxesFromAngles(64, u8(-i32(ObjectBarrelAngle)), 0));
    if (node.flags & kNodeRotor) TurnByRotor(m);
    if (const CMeshMatrix* rotation = KeyAt(node.rotationKeys, frame)) m.MultiplyAffine(*rotation);
  }
  if (const CMeshVec3* scale = KeyAt(node.scaleKeys, frame)) ScaleAxes(m, *scale);
  CurrentAnimationFrame = frame;
  return 1;
}

const CMeshVec3* AddRootTranslation(const CMeshNode& node, u32 frame) {
  const CMeshVec3* key = KeyAt(node.translationKeys, frame);
  if (!key) return nullptr;
  CurrentWorldMatrix.m[3][0] += key->x;
  CurrentWorldMatrix.m[3][1] += key->y;
  CurrentWorldMatrix.m[3][2] += key->z;
  return key;
}

const CMeshVec3* AddMeshRootTranslation(const CMeshObject& mesh) {
  return AddRootTranslation(mesh.rootNode, mesh.currentFrames[1]);
}

void EnterNode(const CMeshObject& mesh, const CMeshNode& node, const CNodeView& view) {
  if (const u32 pops = node.flags & kNodeClosesMask) PopWorldMatrices(pops);
  // The transform runs only after a successful push; otherwise it would alter the parent's matrix.
  if ((node.flags & kNodeOpensLevel) && PushWorldMatrix()) ApplyNodeTransform(mesh, node, view);
}

void LeaveNodes(const CMeshObject& mesh) {
  // The count includes the root block, for which ParseChild opened no level, so one pop fewer is
  // due.
  if (mesh.closingLevelCount > 1) PopWorldMatrices(mesh.closingLevelCount - 1);
}
