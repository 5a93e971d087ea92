// The unit a building packs into: keeping the building and taking its place and crew.
#include "units/moving_building.h"

#include "buildings/building.h"
#include "buildings/building_mobile_form.h"
#include "core/archive_stream.h"

namespace {

class CMovingBuildingForms : public IMobileForms {
 public:
  i32 TakeBuilding(CGeneric& unit, i32 x, i32 y, i32 layer, u8 direction,
                   CBuilding& building) override {
    if (!IsOfClass(unit.GetClassId(), kClassMovingBuilding)) return 0;
    static_cast<CMovingBuilding&>(unit).TakeBuilding(x, y, layer, direction, building);
    return 1;
  }
};
CMovingBuildingForms theMovingBuildingForms;

}  // namespace

void RegisterMovingBuildingServices() { mobileForms.Install(&theMovingBuildingForms); }

CMovingBuilding::~CMovingBuilding() { building.Reset(nullptr); }

bool CMovingBuilding::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) return false;
  archive->WriteObjectRef(building.Get());
  return stream.IsGood();
}

bool CMovingBuilding::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) return false;
  building.Reset(nullptr);
  building.Attach(ReadObjectAs<CBuilding>(*archive, kClassBuilding));
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

void CMovingBuilding::ReleaseLinks(i32 reason) {
  if (reason == 0) building.Reset(nullptr);
  CUnit::ReleaseLinks(reason);
}

void CMovingBuilding::TakeBuilding(i32 x, i32 y, i32 layer, u8 direction, CBuilding& from) {
  building.Reset(&from);
  CBuilding* source = &from;
  if (from.kind == kBuildingFrame)
    if (CBuilding* held = AsBuilding(from.contained.Get())) source = held;
  MoveCrewBySeat(*source, *this);
  PlaceAtCellEx(x, y, layer, direction, 1, 1, 1, 0);
}
