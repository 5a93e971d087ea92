// What effects read of a mesh: its key poses and the points of kinds 4..12.
#include "mesh/mesh.h"

#include <cmath>

namespace {

constexpr i32 kFirstPoseKind = 4;
constexpr i32 kPoseKinds = 9;

u16 FinePoint(float value) { return u16(i32(std::lround(value * 256.0f))); }

}  // namespace

u16 CMesh::GetPoseCount() const { return frameCounts[0]; }

// Poses do not move the points yet: every pose answers the mesh's rest points.
i32 CMesh::GetPosePoint(i32, i32 kind, CMapPos* out) const {
  const i32 index = kind - kFirstPoseKind;
  if (!out || index < 0 || index >= kPoseKinds) return 0;
  out->x = FinePoint(slotPointsB[index][0]);
  out->y = FinePoint(slotPointsB[index][1]);
  out->z = FinePoint(slotPointsB[index][2]);
  return 1;
}
