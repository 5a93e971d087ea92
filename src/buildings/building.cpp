// Buildings: store percentages and the footprint in the cell maps.
#include "buildings/building.h"

#include "buildings/passives/passive.h"

namespace {

i32 MaxStore(const CGeneric& building) { return i32(RecordValue(building, kValueMaxStore)); }

}  // namespace

void CBuilding::MarkFootprintCells(i32 on) { MarkCells(on ? kOccupancyStructure : 0, -1, -1, -1, -1); }

bool CBuilding::HoldsStore() const {
  return (state == kBuildingStateWorking || state == kBuildingStateWorkingAlt) && MaxStore(*this) > 0;
}

void CBuilding::SetStorePercent(i32 percent) {
  if (!HoldsStore()) return;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  store = i32(i64(MaxStore(*this)) * percent / 100);
}

i32 CBuilding::GetStorePercent() const {
  return HoldsStore() ? i32(i64(store) * 100 / MaxStore(*this)) : 0;
}

CBuilding* AsBuilding(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassBuilding) ? dynamic_cast<CBuilding*>(object)
                                                                    : nullptr;
}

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
