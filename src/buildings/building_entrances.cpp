// Entrance cells of buildings, kept per record and quarter turn; the depot's dock point and
// the free cell near it.
#include "buildings/building.h"

void CBuilding::GetDockPoint(CMapPos* out, u8* direction) {
  const u8 facing = angles.values[0];
  CObjectMesh* mesh = GetMesh(0);
  const CMeshPoint point = mesh ? mesh->GetPoint(kDockMeshPoint, facing) : CMeshPoint{};
  const bool defined = point.x != kUndefinedMeshPoint;
  const i32 x = position.x + (defined ? point.x : 0);
  const i32 y = position.y + (defined ? point.y : 0);
  out->x = u16((x & 0xFF00) | 0x80);
  out->y = u16((y & 0xFF00) | 0x80);
  out->z = u16(position.z + (defined ? point.z : 0));
  *direction = u8((facing + 16) & 0xE0);
}
void CBuilding::FindFreeDockCell(CMapPos* out) { (void)out; }
i32 CBuilding::MakeRoomAtExit(i32 exit) {
  (void)exit;
  return 0;
}
