// The points of a map object that effects and shots start from: mesh points turned with the
// object's direction, and the top of its mesh.
#include "objects/map_object.h"
#include "objects/object_services.h"

namespace {

constexpr i32 kFirstLaunchPoint = 34;
constexpr i32 kFirstEmitterPoint = 38;

u16 MeshHeight(CObjectMesh* mesh) { return mesh ? mesh->GetHeight() : 0; }

// The position plus the offset of the mesh point; the plain position when it is undefined.
void MeshPointPosition(const CMapObject& object, i32 point, CMapPos* out) {
  *out = object.position;
  CObjectMesh* mesh = object.GetMesh(0);
  if (!mesh) return;
  CMeshPoint offset = mesh->GetPoint(point, object.angles.values[0]);
  if (offset.x == kUndefinedMeshPoint) return;
  out->x = u16(out->x + offset.x);
  out->y = u16(out->y + offset.y);
  out->z = u16(out->z + offset.z);
}

}  // namespace

i32 CMapObject::GetLaunchPointPosition(i32 i, CMapPos* out) {
  MeshPointPosition(*this, kFirstLaunchPoint + i, out);
  return 0;
}

i32 CMapObject::GetFirstLaunchPoint(i32, CMapPos* out) {
  return CMapObject::GetLaunchPointPosition(0, out);
}

i32 CMapObject::GetEmitterPointPosition(i32 i, CMapPos* out) {
  MeshPointPosition(*this, kFirstEmitterPoint + i, out);
  return 0;
}

i32 CMapObject::GetFirstEmitterPoint(i32, CMapPos* out) {
  return CMapObject::GetEmitterPointPosition(0, out);
}

void CMapObject::GetTopCentre(CMapPos* out) {
  *out = position;
  out->z = u16(out->z + MeshHeight(GetMesh(0)));
}

i32 CMapObject::GetDoubleTopZ() { return position.z + 2 * MeshHeight(GetMesh(0)); }
