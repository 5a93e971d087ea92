// What weapons read of their meshes: the firing points turned by the elevation, and the
// highest elevation the barrel allows.
#include "core/direction_math.h"
#include "core/random.h"
#include "mesh/mesh.h"
#include "mesh/mesh_object.h"

namespace {

constexpr i32 kFirstFiringPointKind = 4;

}  // namespace

// Forward is towards decreasing y; raising turns forward into up.
i32 CMesh::GetFiringPoint(i32 index, i8 elevation, CMapPos* out) const {
  CMapPos point;
  if (!out || index < 0 || !GetPosePoint(0, kFirstFiringPointKind + index, &point)) return 0;
  const u8 angle = u8(elevation);
  const i32 forward = -i32(i16(point.y));
  const i32 up = i16(point.z);
  const i32 raisedForward = RoundedTableProduct(forward, Cosine(angle)) - RoundedTableProduct(up, Sine(angle));
  const i32 raisedUp = RoundedTableProduct(forward, Sine(angle)) + RoundedTableProduct(up, Cosine(angle));
  *out = CMapPos{point.x, u16(-raisedForward), u16(raisedUp)};
  return 1;
}

i8 CMesh::GetBarrelElevation() const {
  const auto* model = dynamic_cast<const CMeshObject*>(this);
  if (!model) return 0;
  for (const CMeshNode* node = &model->rootNode; node; node = node->next)
    if (node->flags & kNodeBarrel) return i8(node->barrelAngle);
  return 0;
}
