// Where a mesh object seats its crew: the seat slot through the node walk for a pose, the
// seat offset from the node flags alone, and the barrel byte.
#include "core/random.h"
#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "render/float_to_int.h"

namespace {

constexpr i32 kFirstSeatSlot = 4;
// Nine bits from 0x1000 up, 0x1FF000, so one test tells whether a node carries a seat at all.
constexpr u32 kAnySeat = ((1u << kNodeSeatCount) - 1) * kNodeFirstSeat;

i16 ToSlotUnits(float cells) { return i16(TruncateToInt(cells * 256.0f)); }

}  // namespace

// Answers 0 for a slot outside 4..12 or a seat that no node carries, and then leaves out
// untouched. The pose goes through the global matrix and the mesh's current frames, which stay
// changed after the call; only the barrel and rotor angles are put back.
i32 CMeshObject::GetSeatPosition(u16 frame0, u16 frame1, u16 frame2, u16 frame3, i32 slot,
                                 i16 out[3]) {
  if (slot < kFirstSeatSlot || slot >= kFirstSeatSlot + kNodeSeatCount) return 0;
  CurrentWorldMatrix = AxesFromAngles(0, 0, 0);
  ObjectDirection = 0;
  ObjectPitch = 0;
  currentFrames[0] = frame0, currentFrames[1] = frame1;
  currentFrames[2] = frame2, currentFrames[3] = frame3;
  AddMeshRootTranslation(*this);
  // Logic reads the answer, so barrels and rotors stand at rest rather than at whatever the
  // last object drawn on this machine left.
  const u32 barrel = ObjectBarrelAngle;
  const u32 rotor = ObjectRotorAngle;
  ObjectBarrelAngle = 0;
  ObjectRotorAngle = 0;
  const u32 seat = kNodeFirstSeat << (slot - kFirstSeatSlot);
  // The visitor answers false at the seat's node, which stops the walk while CurrentWorldMatrix is
  // still that node's; a stopped walk therefore means found.
  const bool found = !WalkNodeTransforms(*this, kLogicNodeView, [seat](const CMeshNode& node) {
    if (node.flags & kAnySeat) ObjectDrawingMode = 0;
    return (node.flags & seat) == 0;
  });
  // Restored before the not-found return, so both outcomes leave the angles as they were.
  ObjectBarrelAngle = barrel;
  ObjectRotorAngle = rotor;
  ClearMatrixStack();
  if (!found) return 0;
  const CMeshSlot& at = slots[slot];
  const float p[3] = {float(at.x) / 256.0f, float(at.y) / 256.0f, float(at.z) / 256.0f};
  const CMatrix& m = CurrentWorldMatrix;
  // The point is a row vector and row 3 of the matrix the translation: a slot x of 384 is 1.5
  // cells, and under unturned axes moved by 2 it gives 3.5, stored as 896.
  for (i32 c = 0; c < 3; ++c)
    out[c] = ToSlotUnits(p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
  return 1;
}

void CMeshObject::GetSeatOffset(i16 out[3], i32 seat, u8 direction) const {
  out[0] = out[1] = out[2] = kUndefinedSlot;
  if (seat < 0 || seat >= kNodeSeatCount) return;
  const CMeshNode* carrier = nullptr;
  i32 carrierDepth = 0;
  WalkNodeDepths(rootNode, [&](const CMeshNode& node, i32 depth) {
    // The first carrier in list order wins; the walk itself runs on to the end.
    if (carrier || !(node.flags & (kNodeFirstSeat << seat))) return;
    carrier = &node;
    carrierDepth = depth;
  });
  if (!carrier) return;
  const CMeshSlot& at = slots[kFirstSeatSlot + seat];
  // Away from depth 1 the direction and the node's position play no part: a slot at (100, 40, 20)
  // answers (40, -100, 20).
  if (carrierDepth != 1) {
    out[0] = at.y, out[1] = i16(-i32(at.x)), out[2] = at.z;
    return;
  }
  const float x = float(at.x);
  const float z = float(at.z);
  const i16 a = i16(TruncateToInt(Cosine(direction) * x - Sine(direction) * z));
  const i16 b = i16(TruncateToInt(Cosine(direction) * z + Sine(direction) * x));
  const CMeshVec3& position = carrier->position;
  // Subtracting the negated product adds the position: a slot y of 64 with a node y of 0.5 gives
  // 64 + 128 = 192.
  out[0] = i16(at.y - TruncateToInt(-256.0f * position.y));
  out[1] = i16(-TruncateToInt(256.0f * position.x + float(a)));
  out[2] = i16(TruncateToInt(float(b) + 256.0f * position.z));
}

u8 CMeshObject::GetBarrelValue() const {
  for (const CMeshNode* node = &rootNode; node; node = node->next)
    if (node->flags & kNodeBarrel) return node->barrelAngle;
  return 0;
}
